#pragma once
// What the end screen, the hall of fame's list and a replay from it say, as
// overlay messages: lines of code page 437 text that the presenter draws over
// the picture in the 8x8 font, each line within kOverlayColumns. The words
// come from a FameWords table; the layout and the numbers are made here, once
// for every host.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "host/common/fame_words.h"
#include "host/common/hall_of_fame.h"

// What a host offers on these screens besides the keys every host has.
struct FameKeys {
  bool tap = false;        // a touch screen, where a tap plays again
  bool share = false;      // a link to the game to give away (the page)
  bool copy_path = false;  // the kept file's path to the clipboard (the window)
};

// What the end screen shows of a game just ended.
struct EndFacts {
  uint16_t best = 0;
  uint16_t end = 0;
  uint64_t length_ms = 0;
  FamePlace place;  // where the hall of fame put it
};

// The end screen, for the overlay's centre.
std::string EndScreenText(const EndFacts& facts, const FameKeys& keys, const FameWords& words = kEnglishFameWords);

// The list of the best (HallOfFame::Best), the one at chosen marked, for
// the overlay's centre.
std::string FameListText(const std::vector<const FameEntry*>& best, size_t chosen, const FameKeys& keys,
                         const FameWords& words = kEnglishFameWords);

// A replay's sign: the game's best as the hall of fame keeps it, and how it
// runs (speed 1, 2 or 4; 0 for "to the end").
std::string ReplaySignText(uint16_t best, bool paused, int speed, const FameWords& words = kEnglishFameWords);
// What the replay's keys do, for the overlay's bottom.
std::string ReplayKeysText(const FameWords& words = kEnglishFameWords);
// At a replay's end: the kept best against the replay's own.
std::string ReplayCheckText(uint16_t kept, uint16_t replayed, const FameWords& words = kEnglishFameWords);
// That games cannot be kept, and why (a store's one line, wrapped to fit).
std::string CannotKeepText(std::string_view problem, const FameWords& words = kEnglishFameWords);

// A time played: "m:ss", or "h:mm:ss" from an hour on; seconds cut, not rounded.
std::string FormatPlayed(uint64_t length_ms);
// A pattern with "{0}" .. "{9}" replaced by the values in that order.
std::string FillWords(std::string_view pattern, std::initializer_list<std::string_view> values);
// Text broken into lines of at most columns characters, at spaces where it
// can be and inside a word where one is longer than a line.
std::string WrapText(std::string_view text, size_t columns);
