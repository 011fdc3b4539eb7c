#pragma once
// The PC keyboard as the SDL host plays it: physical keys (SDL scancodes,
// which are USB HID usages of the keyboard page) onto the keys of the common
// key table, and the typematic repeat that the keyboard itself generates.
#include <array>
#include <cstdint>
#include <limits>
#include <span>
#include <string_view>
#include <vector>

#include "host/common/keys.h"

using ScanBytes = KeyBytes;

// An SDL scancode and the name of its PC key in the key table.
struct ScancodeKey {
  int scancode;
  std::string_view key;
};
// Every scancode that has a PC key.
std::span<const ScancodeKey> ScancodeKeys();

// What a key sends going down; empty for a key a PC keyboard does not have.
ScanBytes MakeBytes(int scancode);
// What it sends coming up; Pause sends nothing.
ScanBytes BreakBytes(int scancode);
// Whether the key repeats while held (every key but Pause).
bool KeyRepeats(int scancode);

// A PC/AT keyboard's default typematic timing: 500 ms, then 10.9 a second.
inline constexpr int64_t kTypematicDelayUs = 500'000;
inline constexpr int64_t kTypematicIntervalUs = 91'743;

// The keys held and the repeat of the last one pressed, as the keyboard's own
// controller keeps them: only the newest key repeats, and releasing it stops
// the repeat even while older keys stay down. Times in microseconds.
class Typematic {
 public:
  static constexpr int kScancodes = 512;
  static constexpr int64_t kNever = std::numeric_limits<int64_t>::max();

  // A key went down (a second press of a held key is ignored).
  void Press(int scancode, int64_t now_us, std::vector<uint8_t>& out);
  // A key came up.
  void Release(int scancode, std::vector<uint8_t>& out);
  // Every held key comes up, as when the window loses the keyboard.
  void ReleaseAll(std::vector<uint8_t>& out);
  // The repeats due by now.
  void Poll(int64_t now_us, std::vector<uint8_t>& out);
  // When the next repeat is due, or kNever.
  int64_t NextRepeatUs() const;
  bool Held(int scancode) const;

 private:
  std::array<bool, kScancodes> held_{};
  int repeating_ = -1;
  int64_t pressed_at_us_ = 0;
  int64_t repeats_sent_ = 0;
};
