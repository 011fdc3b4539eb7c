#include "host/common/key_script.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <limits>
#include <utility>

#include "host/common/hex_text.h"
#include "host/common/keys.h"
#include "host/common/trace.h"
#include "platform/os/files.h"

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

// A word of the script as an error shows it: printable ASCII as it is, every
// other byte escaped and the whole cut short, so that neither a huge line nor
// a terminal's escape sequences reach the one reading the error.
std::string Quote(std::string_view word) {
  std::string quoted = "'";
  for (const char c : word) {
    const auto byte = static_cast<unsigned char>(c);
    std::string piece(1, c);
    if (byte == 0 || byte == '\\') {
      piece = byte == 0 ? "\\0" : "\\\\";
    } else if (byte < 0x20 || byte >= 0x7F) {
      piece = "\\x";
      AppendHex(piece, byte, 2, false);
    }
    if (quoted.size() - 1 + piece.size() > kLongestQuote) return quoted + "...'";
    quoted += piece;
  }
  return quoted + "'";
}

bool SameWord(std::string_view word, std::string_view lower_case) {
  const auto same = [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; };
  return std::equal(word.begin(), word.end(), lower_case.begin(), lower_case.end(), same);
}

// The widths of a Line's lengths: the pool's size fits the first, and a
// script of kLargestKeyScript sends fewer bytes; the second holds any key's.
constexpr uint32_t kLargestPool = (uint32_t{1} << 29) - 1;
constexpr uint32_t kLongestKeyBytes = 7;

// One script line's bytes before they are put in time order: a run of the
// pool at one time, for a tap its make followed by its release.
struct Line {
  MachineTime when;
  uint32_t first;            // in the pool
  uint32_t length : 29;      // for a tap: the make's
  uint32_t release : 3 = 0;  // a tap's release, sent kTapHold later
};
static_assert(sizeof(Line) == 16 && sizeof KeyBytes::bytes <= kLongestKeyBytes);

constexpr size_t kShortestLine = sizeof "0 up A" - 1;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Puts the lines' bytes in time order, bytes of one time in script order: the
// lines sorted by (time, place in the pool) and their taps' releases, which
// follow in that same order, merged into them.
KeyScript Arrange(std::vector<Line>& lines, const std::vector<uint8_t>& pool) {
  KeyScript script;
  script.Reserve(2 * lines.size(), pool.size());
  std::sort(lines.begin(), lines.end(),
            [](const Line& a, const Line& b) { return std::pair{a.when, a.first} < std::pair{b.when, b.first}; });
  const auto next_tap = [&](size_t i) {
    while (i < lines.size() && lines[i].release == 0) ++i;
    return i;
  };
  // Where a line's make and a tap's release stand in the order; past the end, last.
  constexpr std::pair<MachineTime, uint32_t> kLast{std::numeric_limits<MachineTime>::max(), 0};
  const auto make_at = [&](size_t i) { return i < lines.size() ? std::pair{lines[i].when, lines[i].first} : kLast; };
  const auto release_at = [&](size_t i) {
    return i < lines.size() ? std::pair{lines[i].when + kTapHold, lines[i].first + lines[i].length} : kLast;
  };
  const std::span<const uint8_t> bytes(pool);
  for (size_t made = 0, released = next_tap(0); made < lines.size() || released < lines.size();) {
    if (release_at(released) < make_at(made)) {
      const Line& tap = lines[released];
      script.Append(tap.when + kTapHold, bytes.subspan(tap.first + tap.length, tap.release));
      released = next_tap(released + 1);
    } else {
      script.Append(lines[made].when, bytes.subspan(lines[made].first, lines[made].length));
      ++made;
    }
  }
  return script;
}

// Reads the script's lines into lines and their bytes into pool.
bool ParseLines(std::string_view text, std::vector<Line>& lines, std::vector<uint8_t>& pool, KeyScriptError& error) {
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  // Room for the most a text of this size can send: untouched room costs no
  // memory, while growing would briefly hold the old copy too.
  lines.reserve(text.size() / kShortestLine + 1);
  pool.reserve(text.size());
  std::string_view last_name;
  KeyCodes last_codes;
  uint64_t line_number = 0;
  for (size_t start = 0; start <= text.size();) {
    ++line_number;
    const size_t newline = std::min(text.find('\n', start), text.size());
    const std::string_view line = text.substr(start, newline - start);
    start = newline + 1;
    std::string_view rest = Trim(line.substr(0, line.find('#')));
    if (rest.empty()) continue;
    const auto fail = [&](std::string message) {
      error = {line_number, std::move(message)};
      return false;
    };
    const std::string_view time_word = NextWord(rest);
    const std::string_view action = NextWord(rest);
    const std::string_view argument = NextWord(rest);
    MachineTime when = 0;
    if (!ParseMilliseconds(time_word, when)) return fail(Quote(time_word) + " is not a time in milliseconds");
    if (action.empty()) return fail("expected 'down', 'up', 'tap' or 'byte' after the time");
    if (argument.empty()) return fail(Quote(action) + " needs a key name or a byte");
    if (!Trim(rest).empty()) return fail("unexpected " + Quote(Trim(rest)) + " at the end of the line");
    if (pool.size() + 2 * sizeof KeyBytes::bytes > kLargestPool) return fail("the script sends too many bytes");
    const uint32_t first = static_cast<uint32_t>(pool.size());
    const auto add = [&](const KeyBytes& k) { pool.insert(pool.end(), k.bytes, k.bytes + k.length); };
    if (SameWord(action, "byte")) {
      uint8_t byte = 0;
      if (!ParseHexByte(argument, byte)) return fail(Quote(argument) + " is not a hex byte (00-FF)");
      pool.push_back(byte);
    } else {
      const bool down = SameWord(action, "down"), up = SameWord(action, "up"), tap = SameWord(action, "tap");
      if (!down && !up && !tap) return fail("unknown action " + Quote(action) + " (down, up, tap or byte)");
      // Long scripts name the same key line after line.
      if (argument != last_name) {
        const std::optional<KeyCodes> codes = KeyCodesByName(argument);
        if (!codes) return fail("unknown key " + Quote(argument));
        last_name = argument;
        last_codes = *codes;
      }
      add(up ? last_codes.release : last_codes.make);
      if (tap && last_codes.release.length > 0) {
        add(last_codes.release);
        lines.push_back({when, first, last_codes.make.length, last_codes.release.length & kLongestKeyBytes});
        continue;
      }
    }
    // Lines of one time in a row make one run: the pool holds them back to back.
    const uint32_t length = static_cast<uint32_t>(pool.size()) - first;
    if (!lines.empty() && lines.back().release == 0 && lines.back().when == when) {
      lines.back().length = (lines.back().length + length) & kLargestPool;
    } else if (length > 0) {
      lines.push_back({when, first, length & kLargestPool});
    }
  }
  return true;
}

}  // namespace

bool ReadKeyScriptFile(const std::string& path, std::string& text, std::string& error) {
  const auto fail = [&](const std::string& why) {
    error = path + ": " + why;
    return false;
  };
  // Opened without waiting, so that a FIFO with no writer is judged, not waited on.
  const int fd = os::OpenForReading(path);
  if (fd < 0) return fail(std::string("cannot read the key script: ") + std::strerror(errno));
  struct FdCloser {
    int fd;
    ~FdCloser() { ::close(fd); }
  } closer{fd};
  struct stat info;
  if (::fstat(fd, &info) != 0) return fail(std::string("cannot read the key script: ") + std::strerror(errno));
  if (S_ISDIR(info.st_mode)) return fail("the key script is a directory");
  if (!S_ISREG(info.st_mode)) return fail("the key script is not a regular file");
  const std::string too_large = "the key script is larger than " + std::to_string(kLargestKeyScript >> 20) + " MiB";
  if (static_cast<uint64_t>(info.st_size) > kLargestKeyScript) return fail(too_large);
  // The file may grow while it is read: one byte beyond the limit is enough to refuse it.
  std::string content(static_cast<size_t>(info.st_size) + 1, '\0');
  size_t got = 0;
  for (;;) {
    if (got == content.size()) {
      if (content.size() > kLargestKeyScript) return fail(too_large);
      content.resize(std::min<size_t>(content.size() * 2, kLargestKeyScript + 1));
    }
    const std::ptrdiff_t n = os::ReadSome(fd, content.data() + got, content.size() - got);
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

void KeyScript::Append(MachineTime when, std::span<const uint8_t> bytes) {
  if (bytes.empty()) return;
  bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
  if (runs_.empty() || runs_.back().when != when) runs_.push_back({when, 0});
  runs_.back().end = bytes_.size();
}

bool ParseKeyScript(std::string_view text, KeyScript& script, KeyScriptError& error) {
  std::vector<Line> lines;
  std::vector<uint8_t> pool;
  if (!ParseLines(text, lines, pool, error)) return false;
  script = Arrange(lines, pool);
  return true;
}

bool LoadKeyScript(const std::string& path, KeyScript& script, std::string& error) {
  std::string text;
  if (!ReadKeyScriptFile(path, text, error)) return false;
  std::vector<Line> lines;
  std::vector<uint8_t> pool;
  KeyScriptError script_error;
  if (!ParseLines(text, lines, pool, script_error)) {
    error = path + ":" + std::to_string(script_error.line) + ": " + script_error.message;
    return false;
  }
  std::string().swap(text);  // not held while the bytes are put in time order
  script = Arrange(lines, pool);
  return true;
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
    std::vector<NamedBytes> all;
    for (std::string_view name : KeyNames()) {
      const KeyCodes codes = *KeyCodesByName(name);
      all.push_back({"down", name, codes.make});
      if (codes.release.length > 0) all.push_back({"up", name, codes.release});
    }
    // The longest first, so that a prefixed key is not read as its prefix;
    // those of one length in the key table's order. (A pass a length costs
    // the page's download less than a stable sort.)
    std::vector<NamedBytes> t;
    for (size_t length = std::size(KeyBytes{}.bytes); length > 0; --length) {
      for (const NamedBytes& n : all) {
        if (n.bytes.length == length) t.push_back(n);
      }
    }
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
      lines += time + " byte ";
      AppendHex(lines, bytes[i], 2, true);
      lines += "\n";
      ++i;
    }
  }
  return lines;
}
