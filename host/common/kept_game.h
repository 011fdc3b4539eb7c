#pragma once
// A finished game as the hall of fame keeps it: its key script whole, with
// its numbers in comment lines above the script, so the kept text is still a
// key script that paddle13-headless --keys and paddle13 --replay play as it
// is. The last of those lines carries a digest of the script, so that a file
// cut short or edited is known as damaged rather than replayed wrong.
#include <cstdint>
#include <string>
#include <string_view>

struct KeptGame {
  std::string keys;         // the key script, as recorded
  uint16_t best = 0;        // the game's best score
  uint16_t end = 0;         // the score when it ended
  uint64_t length_ms = 0;   // machine milliseconds from the start to the end
  std::string date;         // when it ended, UTC: "2027-01-05T01:11:02Z"
  std::string build;        // the version of the program that played it
  uint64_t number = 0;      // its order of keeping: 1 for the first game kept
};

// The first line of every kept game: a file without it is not one of ours.
inline constexpr std::string_view kKeptGameMark = "# paddle13 kept game";

// The longest date or build kept; longer ones are cut, as a name of a build
// is for reading, not for matching.
inline constexpr size_t kLongestKeptLabel = 40;

// The text of a kept game: the comment lines with its numbers, then its keys
// (a last newline added where they lack one). Control characters and
// overlong text in date and build are made harmless first.
std::string FormatKeptGame(const KeptGame& game);

// What a text turned out to be.
enum class KeptGameRead : uint8_t {
  kKept,     // one of ours, whole
  kForeign,  // not a kept game at all
  kDamaged,  // ours, but a number is missing or wrong, or the keys changed
};
// Reads a kept game's text; on kDamaged, why says what is wrong, in a few
// words that a host prints after the file's name.
KeptGameRead ParseKeptGame(std::string_view text, KeptGame& game, std::string& why);

// A key script's digest as the kept text carries it: 64-bit FNV-1a, 16 hex digits.
std::string KeysDigest(std::string_view keys);

// UTC seconds since 1970 as the date a kept game carries.
std::string FormatKeptDate(int64_t seconds_since_1970);
