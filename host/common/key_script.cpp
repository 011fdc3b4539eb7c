#include "host/common/key_script.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <limits>

#include "host/common/keys.h"
#include "host/common/trace.h"

namespace {

constexpr int kMaxFractionDigits = 9;  // picoseconds per millisecond

std::string_view Trim(std::string_view s) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

// Splits off the next blank-separated word.
std::string_view NextWord(std::string_view& s) {
  s = Trim(s);
  size_t end = s.find_first_of(" \t");
  std::string_view word = s.substr(0, end);
  s = end == std::string_view::npos ? std::string_view{} : s.substr(end);
  return word;
}

bool ParseHexByte(std::string_view text, uint8_t& byte) {
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) text.remove_prefix(2);
  if (text.empty() || text.size() > 2) return false;
  unsigned value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
  if (ec != std::errc{} || end != text.data() + text.size()) return false;
  byte = static_cast<uint8_t>(value);
  return true;
}

void Append(std::vector<ScriptedByte>& out, MachineTime when, const KeyBytes& bytes) {
  for (uint8_t b : bytes.View()) out.push_back({when, b});
}

}  // namespace

bool ReadKeyScriptFile(const std::string& path, std::string& text, std::string& error) {
  const auto fail = [&](const std::string& why) {
    error = path + ": " + why;
    return false;
  };
  // Opened without waiting, so that a FIFO with no writer is judged, not waited on.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return fail(std::string("cannot read the key script: ") + std::strerror(errno));
  struct FdCloser {
    int fd;
    ~FdCloser() { ::close(fd); }
  } closer{fd};
  struct stat info;
  if (::fstat(fd, &info) != 0) return fail(std::string("cannot read the key script: ") + std::strerror(errno));
  if (S_ISDIR(info.st_mode)) return fail("the key script is a directory");
  if (!S_ISREG(info.st_mode)) return fail("the key script is not a regular file");
  if (static_cast<uint64_t>(info.st_size) > kLargestKeyScript) {
    return fail("the key script is larger than " + std::to_string(kLargestKeyScript >> 20) + " MiB");
  }
  // The file may grow while it is read: one byte beyond the limit is enough to refuse it.
  std::string content(static_cast<size_t>(info.st_size) + 1, '\0');
  size_t got = 0;
  for (;;) {
    if (got == content.size()) {
      if (content.size() > kLargestKeyScript) {
        return fail("the key script is larger than " + std::to_string(kLargestKeyScript >> 20) + " MiB");
      }
      content.resize(std::min<size_t>(content.size() * 2, kLargestKeyScript + 1));
    }
    const ssize_t n = ::read(fd, content.data() + got, content.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail(std::string("cannot read the key script: ") + std::strerror(errno));
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  content.resize(got);
  text = std::move(content);
  return true;
}

bool ParseMilliseconds(std::string_view text, MachineTime& time) {
  const size_t dot = text.find('.');
  std::string_view whole = text.substr(0, dot);
  std::string_view fraction = dot == std::string_view::npos ? std::string_view{} : text.substr(dot + 1);
  if (whole.empty() || (dot != std::string_view::npos && fraction.empty())) return false;
  if (fraction.size() > kMaxFractionDigits) return false;
  const auto digits = [](std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  if (!digits(whole) || !digits(fraction)) return false;
  int64_t ms = 0;
  auto [end, ec] = std::from_chars(whole.data(), whole.data() + whole.size(), ms);
  if (ec != std::errc{} || ms > std::numeric_limits<MachineTime>::max() / kPicosecondsPerMillisecond / 2) return false;
  int64_t picoseconds = 0;
  int64_t scale = kPicosecondsPerMillisecond;
  for (char c : fraction) {
    scale /= 10;
    picoseconds += (c - '0') * scale;
  }
  time = ms * kPicosecondsPerMillisecond + picoseconds;
  return true;
}

bool ParseKeyScript(std::string_view text, std::vector<ScriptedByte>& bytes, KeyScriptError& error) {
  std::vector<ScriptedByte> out;
  uint64_t line_number = 0;
  for (size_t start = 0; start <= text.size();) {
    ++line_number;
    const size_t newline = std::min(text.find('\n', start), text.size());
    std::string_view line = text.substr(start, newline - start);
    start = newline + 1;
    line = Trim(line.substr(0, line.find('#')));
    if (line.empty()) continue;
    const auto fail = [&](std::string message) {
      error = {line_number, std::move(message)};
      return false;
    };
    std::string_view rest = line;
    const std::string_view time_word = NextWord(rest);
    std::string action(NextWord(rest));
    for (char& c : action) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const std::string_view argument = NextWord(rest);
    MachineTime when = 0;
    if (!ParseMilliseconds(time_word, when)) {
      return fail("'" + std::string(time_word) + "' is not a time in milliseconds");
    }
    if (action.empty()) return fail("expected 'down', 'up', 'tap' or 'byte' after the time");
    if (argument.empty()) return fail("'" + action + "' needs a key name or a byte");
    if (!Trim(rest).empty()) return fail("unexpected '" + std::string(Trim(rest)) + "' at the end of the line");
    if (action == "byte") {
      uint8_t byte = 0;
      if (!ParseHexByte(argument, byte)) return fail("'" + std::string(argument) + "' is not a hex byte (00-FF)");
      out.push_back({when, byte});
      continue;
    }
    if (action != "down" && action != "up" && action != "tap") {
      return fail("unknown action '" + action + "' (down, up, tap or byte)");
    }
    const std::optional<KeyCodes> codes = KeyCodesByName(argument);
    if (!codes) return fail("unknown key '" + std::string(argument) + "'");
    if (action == "down" || action == "tap") Append(out, when, codes->make);
    if (action == "up") Append(out, when, codes->release);
    if (action == "tap") Append(out, when + kTapHold, codes->release);
  }
  std::stable_sort(out.begin(), out.end(),
                   [](const ScriptedByte& a, const ScriptedByte& b) { return a.when < b.when; });
  bytes = std::move(out);
  return true;
}

bool LoadKeyScript(const std::string& path, std::vector<ScriptedByte>& bytes, std::string& error) {
  std::string text;
  if (!ReadKeyScriptFile(path, text, error)) return false;
  KeyScriptError script_error;
  if (ParseKeyScript(text, bytes, script_error)) return true;
  error = path + ":" + std::to_string(script_error.line) + ": " + script_error.message;
  return false;
}

namespace {

// Every key's make and release as the words of a script line.
struct NamedBytes {
  std::string_view action;
  std::string_view name;
  KeyBytes bytes;
};

const std::vector<NamedBytes>& NamedSequences() {
  static const std::vector<NamedBytes> table = [] {
    std::vector<NamedBytes> t;
    for (std::string_view name : KeyNames()) {
      const KeyCodes codes = *KeyCodesByName(name);
      t.push_back({"down", name, codes.make});
      if (codes.release.length > 0) t.push_back({"up", name, codes.release});
    }
    // The longest first, so that a prefixed key is not read as its prefix.
    std::stable_sort(t.begin(), t.end(),
                     [](const NamedBytes& a, const NamedBytes& b) { return a.bytes.length > b.bytes.length; });
    return t;
  }();
  return table;
}

}  // namespace

std::string KeyScriptLines(MachineTime when, std::span<const uint8_t> bytes) {
  const std::string time = FormatMilliseconds(when);
  std::string lines;
  for (size_t i = 0; i < bytes.size();) {
    const std::span<const uint8_t> rest = bytes.subspan(i);
    const auto named = std::find_if(NamedSequences().begin(), NamedSequences().end(), [&](const NamedBytes& n) {
      const std::span<const uint8_t> seq = n.bytes.View();
      return seq.size() <= rest.size() && std::equal(seq.begin(), seq.end(), rest.begin());
    });
    if (named != NamedSequences().end()) {
      lines += time + " " + std::string(named->action) + " " + std::string(named->name) + "\n";
      i += named->bytes.length;
    } else {
      char hex[3];
      std::snprintf(hex, sizeof hex, "%02X", bytes[i]);
      lines += time + " byte " + hex + "\n";
      ++i;
    }
  }
  return lines;
}

KeyScriptWriter::~KeyScriptWriter() { Finish(); }

bool KeyScriptWriter::Open(const std::string& path, std::string_view comment) {
  file_ = std::fopen(path.c_str(), "w");
  if (!file_) return false;
  failed_ = std::fprintf(file_, "# %.*s\n", static_cast<int>(comment.size()), comment.data()) < 0;
  return !failed_;
}

void KeyScriptWriter::Add(MachineTime when, std::span<const uint8_t> bytes) {
  if (!file_) return;
  const std::string lines = KeyScriptLines(when, bytes);
  failed_ |= std::fwrite(lines.data(), 1, lines.size(), file_) != lines.size();
  failed_ |= std::fflush(file_) != 0;
}

bool KeyScriptWriter::Finish() {
  if (!file_) return !failed_;
  failed_ |= std::fclose(file_) != 0;
  file_ = nullptr;
  return !failed_;
}
