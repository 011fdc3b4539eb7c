#include "host/common/tap_hold.h"

#include <algorithm>

void TapHold::Insert(uint32_t key, bool down, MachineTime when) {
  KeyState& state = keys_[key];
  state.last_due = when;
  const auto at = std::upper_bound(pending_.begin(), pending_.end(), when,
                                   [](MachineTime w, const KeyChange& c) { return w < c.when; });
  pending_.insert(at, KeyChange{key, down, when});
}

void TapHold::Press(uint32_t key, MachineTime t) {
  KeyState& state = keys_[key];
  // A press behind a held-back release waits for it, so each key's changes
  // keep their order; a repeat of a held key keeps its first press's time.
  const MachineTime when = std::max(t, state.last_due);
  if (!state.down) {
    state.down = true;
    state.pressed_at = when;
  }
  Insert(key, true, when);
}

void TapHold::Release(uint32_t key, MachineTime t) {
  KeyState& state = keys_[key];
  MachineTime when = std::max(t, state.last_due);
  if (state.down) when = std::max(when, state.pressed_at + kMinimumHold);
  state.down = false;
  Insert(key, false, when);
}

MachineTime TapHold::NextDue() const { return pending_.empty() ? kNoDeadline : pending_.front().when; }

void TapHold::TakeDue(MachineTime t, std::vector<KeyChange>& out) {
  const auto end = std::upper_bound(pending_.begin(), pending_.end(), t,
                                    [](MachineTime w, const KeyChange& c) { return w < c.when; });
  out.insert(out.end(), pending_.begin(), end);
  pending_.erase(pending_.begin(), end);
}
