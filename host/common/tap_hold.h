#pragma once
// Taps the program can see: the tick reads the arrows every 10 ms, but the game
// loop looks at Esc only between frames, and a frame's wait for the retrace
// (up to 14.3 ms) followed by its 10 ms tone leaves it blind for up to about
// 24.3 ms. A release therefore reaches the machine no sooner than three ticks
// after its press; longer presses pass unchanged. Hosts name keys by their
// own numbers (scancodes, key codes).
#include <cstdint>
#include <map>
#include <vector>

#include "platform/machine.h"

// A key going down or up, and the machine time at which the machine gets it.
struct KeyChange {
  uint32_t key;
  bool down;
  MachineTime when;
};

class TapHold {
 public:
  static constexpr MachineTime kMinimumHold = 30 * kPicosecondsPerMillisecond;

  // The host saw the key go down, or come up, at machine time t. Times must
  // not decrease.
  void Press(uint32_t key, MachineTime t);
  void Release(uint32_t key, MachineTime t);

  // When the earliest change not yet taken is due; kNoDeadline when none.
  MachineTime NextDue() const;
  // Appends the changes due by t, in the order they reach the machine.
  void TakeDue(MachineTime t, std::vector<KeyChange>& out);

 private:
  struct KeyState {
    bool down = false;             // as the last change queued for it leaves it
    MachineTime pressed_at = 0;    // when that change's press reaches the machine
    MachineTime last_due = 0;      // when its latest queued change does
  };

  void Insert(uint32_t key, bool down, MachineTime when);

  std::map<uint32_t, KeyState> keys_;
  std::vector<KeyChange> pending_;  // in due order, ties in the order queued
};
