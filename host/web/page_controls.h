#pragma once
// The page's controls onto the PC's keys, in one table: a keyboard key by its
// KeyboardEvent.code, a gamepad's buttons, and the touch zones and buttons
// the page draws. From there the input path that every host shares holds
// taps, repeats held keys and posts the key bytes.
#include <cstdint>
#include <optional>

#include "host/common/input.h"
#include "host/common/paced_clock.h"

class PageControls {
 public:
  explicit PageControls(PacedClock& clock);

  // How many controls there are, and each one's name: the page calls a
  // control by its number, from 0 to Count() - 1.
  static uint32_t Count();
  static const char* Name(uint32_t control);
  // The PC key a control holds; none for one that holds none.
  std::optional<KeyId> KeyOf(int control) const { return table_.KeyOf(control); }
  // A new run starts with nothing held.
  void Reset();
  // A control went down or up at the machine's present; false when it holds
  // no key. in_credits: the credits are up, where a tap on the picture starts
  // play.
  bool Change(int control, bool down, bool running, bool in_credits);
  // Every held key comes up: the page lost the keyboard or went out of sight.
  void ReleaseAll(bool running);

 private:
  void SchedulePoll();
  MachineTime InputTime();

  PacedClock& clock_;
  ButtonTable table_;
  std::optional<Input> input_;
  MachineTime poll_at_ = kNoDeadline;  // when the earliest poll scheduled runs
  MachineTime last_time_ = 0;          // the latest time the input path was given
};
