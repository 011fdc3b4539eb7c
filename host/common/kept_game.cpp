/*
 * Writes a game as a text file and reads it back: a mark line, lines of "# word value", then the
 * key script. The line with the keys' digest closes the numbers, so whatever follows it is script,
 * even if it starts with "# ". ParseKeptGame tells a foreign file from a damaged one by the mark
 * alone, then wants each known word exactly once and a digest that matches the script.
 * FormatKeptDate stands apart and turns seconds since 1970 into UTC text.
 */
#include "host/common/kept_game.h"

#include <charconv>
#include <limits>
#include <optional>

#include "host/common/hex_text.h"

namespace {

// The words of the numbers' lines, in the order they are written.
constexpr std::string_view kBest = "best";
constexpr std::string_view kEnd = "end";
constexpr std::string_view kLength = "length_ms";
constexpr std::string_view kDate = "date";
constexpr std::string_view kBuild = "build";
constexpr std::string_view kNumber = "number";
constexpr std::string_view kKeys = "keys";  // the digest, and the last of them

// What follows the mark on its line, for whoever opens the file.
constexpr std::string_view kMarkTail = ": play it with paddle13-headless --keys FILE or paddle13 --replay FILE";

// Keeps a label on its one line: a newline inside a date or build would otherwise start a line of
// its own. The cast matters where char is signed, as bytes from 0x80 up would be negative and be
// replaced too.
std::string Harmless(std::string_view text) {
  std::string out(text.substr(0, kLongestKeptLabel));
  for (char& c : out) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) c = '?';
  }
  return out;
}

void AppendNumber(std::string& out, uint64_t value) {
  // The largest 64-bit value has 20 digits, so to_chars cannot run out of room; it writes no
  // terminator, hence the append up to its end pointer.
  char digits[24];
  out.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

void AppendLine(std::string& out, std::string_view word, std::string_view value) {
  out += "# ";
  out += word;
  out += ' ';
  out += value;
  out += '\n';
}

void AppendLine(std::string& out, std::string_view word, uint64_t value) {
  std::string digits;
  AppendNumber(digits, value);
  AppendLine(out, word, digits);
}

// A whole decimal number no larger than most, without sign or spaces.
std::optional<uint64_t> Number(std::string_view text, uint64_t most) {
  uint64_t value = 0;
  const char* end = text.data() + text.size();
  auto [stop, ec] = std::from_chars(text.data(), end, value);
  // Each test catches something else: "12x" stops short of the end, a number beyond 64 bits sets
  // ec, and 65536 parses but exceeds a limit of 65535.
  if (text.empty() || ec != std::errc() || stop != end || value > most) return std::nullopt;
  return value;
}

}  // namespace

// Xors in a byte, then multiplies modulo 2^64. The result is stored in files as 16 lower-case
// digits, high half first, so any change here makes games already kept read as damaged.
std::string KeysDigest(std::string_view keys) {
  uint64_t hash = 0xcbf29ce484222325u;
  for (char c : keys) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3u;
  }
  std::string out;
  AppendHex(out, static_cast<uint32_t>(hash >> 32), 8, false);
  AppendHex(out, static_cast<uint32_t>(hash), 8, false);
  return out;
}

std::string FormatKeptGame(const KeptGame& game) {
  std::string keys = game.keys;
  // Done before the digest is taken, so that it covers exactly the bytes written.
  if (!keys.empty() && keys.back() != '\n') keys += '\n';
  std::string out;
  out.reserve(keys.size() + 256);
  out += kKeptGameMark;
  out += kMarkTail;
  out += '\n';
  AppendLine(out, kBest, game.best);
  AppendLine(out, kEnd, game.end);
  AppendLine(out, kLength, game.length_ms);
  AppendLine(out, kDate, Harmless(game.date));
  AppendLine(out, kBuild, Harmless(game.build));
  AppendLine(out, kNumber, game.number);
  AppendLine(out, kKeys, KeysDigest(keys));
  return out + keys;
}

KeptGameRead ParseKeptGame(std::string_view text, KeptGame& game, std::string& why) {
  size_t newline = text.find('\n');
  // Only the start of the line is compared, so the words after the mark may change without making
  // older files foreign.
  if (text.substr(0, newline).substr(0, kKeptGameMark.size()) != kKeptGameMark) return KeptGameRead::kForeign;
  KeptGame read;
  std::optional<uint64_t> best, end, length, number;
  std::optional<std::string> date, build, digest;
  const auto damaged = [&](std::string_view what) {
    why = what;
    return KeptGameRead::kDamaged;
  };
  // Each pass takes one line, up to the digest's. The check for npos must come first: npos + 1
  // wraps to 0 and the same line would be read again.
  while (!digest) {
    if (newline == std::string_view::npos) return damaged("its numbers end before its keys");
    text.remove_prefix(newline + 1);
    newline = text.find('\n');
    const std::string_view line = text.substr(0, newline);
    if (line.substr(0, 2) != "# ") return damaged("its numbers end before its keys");
    const std::string_view rest = line.substr(2);
    const size_t space = rest.find(' ');
    const std::string_view word = rest.substr(0, space);
    const std::string_view value = space == std::string_view::npos ? std::string_view() : rest.substr(space + 1);
    const auto take = [&](auto& field, auto parsed, std::string_view what) {
      // A repeated word fails with why still empty, which is how the code below tells it from a
      // bad value.
      if (field) return false;
      if (!parsed) {
        why = what;
        return false;
      }
      field = *parsed;
      return true;
    };
    bool taken = true;
    // Text left by the caller would otherwise be reported in place of the repeated line.
    why.clear();
    if (word == kBest) {
      taken = take(best, Number(value, std::numeric_limits<uint16_t>::max()), "its best score is not a score");
    } else if (word == kEnd) {
      taken = take(end, Number(value, std::numeric_limits<uint16_t>::max()), "its end score is not a score");
    } else if (word == kLength) {
      taken = take(length, Number(value, std::numeric_limits<uint64_t>::max()), "its length is not a number");
    } else if (word == kNumber) {
      taken = take(number, Number(value, std::numeric_limits<uint64_t>::max()), "its number is not a number");
    } else if (word == kDate) {
      taken = take(date, std::optional<std::string>(Harmless(value)), "");
    } else if (word == kBuild) {
      taken = take(build, std::optional<std::string>(Harmless(value)), "");
    } else if (word == kKeys) {
      taken = take(digest, std::optional<std::string>(std::string(value)), "");
    }
    // A word this build does not know is a later build's, and is passed over.
    if (!taken) return damaged(why.empty() ? "a line of its numbers is there twice" : why);
  }
  if (!best) return damaged("it has no best score");
  if (!end) return damaged("it has no end score");
  if (!length) return damaged("it has no length");
  if (!date) return damaged("it has no date");
  if (!build) return damaged("it has no build");
  if (!number) return damaged("it has no number");
  // A digest line without a newline after it means an empty script.
  const std::string_view keys = newline == std::string_view::npos ? std::string_view() : text.substr(newline + 1);
  if (KeysDigest(keys) != *digest) return damaged("its keys are not those it was kept with");
  read.keys = std::string(keys);
  read.best = static_cast<uint16_t>(*best);
  read.end = static_cast<uint16_t>(*end);
  read.length_ms = *length;
  read.date = std::move(*date);
  read.build = std::move(*build);
  read.number = *number;
  // The caller's game is replaced only here, after every check, so a damaged file leaves it as it
  // was.
  game = std::move(read);
  return KeptGameRead::kKept;
}

std::string FormatKeptDate(int64_t seconds) {
  // Days to a civil date in the proleptic Gregorian calendar, by 400-year eras.
  int64_t days = seconds / 86400;
  int64_t second_of_day = seconds % 86400;
  // Division rounds toward zero, so times before 1970 need a step back: -1 gives day 0 and second
  // -1, which become day -1 and second 86399, 1969-12-31T23:59:59Z.
  if (second_of_day < 0) {
    second_of_day += 86400;
    --days;
  }
  // Counts from 1 March of year 0, so that a leap day falls at the end of its year. For day 0 of
  // 1970, z is 719468, era 4, year_of_era 369 and day_of_year 306; shifted_month 10 and day 1 then
  // make 1 January, and January's extra year makes 1970.
  const int64_t z = days + 719468;
  // The subtraction makes the division round down for negative z, which keeps day_of_era from 0 to
  // 146096.
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t day_of_era = z - era * 146097;
  const int64_t year_of_era = (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const int64_t day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const int64_t shifted_month = (5 * day_of_year + 2) / 153;  // from March
  const int64_t day = day_of_year - (153 * shifted_month + 2) / 5 + 1;
  const int64_t month = shifted_month < 10 ? shifted_month + 3 : shifted_month - 9;
  const int64_t year = year_of_era + era * 400 + (month <= 2 ? 1 : 0);

  std::string out;
  const auto two = [&](int64_t value) {
    out += static_cast<char>('0' + value / 10);
    out += static_cast<char>('0' + value % 10);
  };
  // Two digits per half is all that two can write, so other years get a fixed text of the same
  // length.
  if (year < 0 || year > 9999) return "0000-00-00T00:00:00Z";
  two(year / 100);
  two(year % 100);
  out += '-';
  two(month);
  out += '-';
  two(day);
  out += 'T';
  two(second_of_day / 3600);
  out += ':';
  two(second_of_day / 60 % 60);
  out += ':';
  two(second_of_day % 60);
  out += 'Z';
  return out;
}
