#pragma once
// The keys the window keeps for itself, and which keys reach the machine: all
// but those while playing, only none of them while a key script plays.
#include <array>
#include <cstdint>
#include <string>

#include "host/common/words.h"

enum class HostAction : uint8_t {
  None,
  Pause,       // Alt+Pause: the machine's clock stops, or goes on
  Mute,        // Alt+M: the speaker is heard, or not
  Fullscreen,  // F11, Alt+Enter
  Screenshot,  // F12: the picture as shown, to a PNG file
  VolumeUp,    // Alt+Up
  VolumeDown,  // Alt+Down
  End,         // Esc while a key script plays: the keyboard cannot play then
};

struct KeyVerdict {
  HostAction action = HostAction::None;
  bool to_machine = true;
};

class HostKeys {
 public:
  static constexpr int kScancodes = 512;

  explicit HostKeys(bool replaying = false) : replaying_(replaying) {}
  // A key went down (SDL scancode, SDL modifier state).
  KeyVerdict Down(int scancode, uint16_t modifiers);
  // It came up: kept from the machine if its press was.
  KeyVerdict Up(int scancode);

 private:
  bool replaying_;
  std::array<bool, kScancodes> kept_{};
};

// What the title bar says of the host keys' state, in the player's words.
std::string WindowTitle(bool paused, bool muted, const Language& words);
