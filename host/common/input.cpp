/*
 * Turns key presses and releases into scan code bytes for the machine. Key and Poll let Deliver
 * take the changes that are due from taps_ and feed them to typematic_, which appends to bytes_;
 * Send then empties that buffer into the machine. Poll delivers before it asks for repeats, so a
 * release that is due stops its key's repeat first.
 */
#include "host/common/input.h"

#include <algorithm>

#include "platform/host.h"

namespace {

void Append(std::vector<uint8_t>& out, const KeyBytes& bytes) {
  out.insert(out.end(), bytes.bytes, bytes.bytes + bytes.length);
}

bool Repeats(KeyId key) { return KeyNames()[key] != "Pause"; }

}  // namespace

ButtonTable::ButtonTable(std::span<const ButtonKey> rows) : rows_(rows) {
  for (const ButtonKey& row : rows) {
    // When a button is listed twice, emplace keeps the first row that names a known key.
    if (const std::optional<KeyId> key = KeyIdByName(row.key)) keys_.emplace(row.button, *key);
  }
}

std::optional<KeyId> ButtonTable::KeyOf(int button) const {
  const auto found = keys_.find(button);
  if (found == keys_.end()) return std::nullopt;
  return found->second;
}

void Typematic::Press(KeyId key, MachineTime now, std::vector<uint8_t>& out) {
  if (key >= held_.size() || held_[key]) return;
  const KeyBytes& make = KeyCodesOf(key).make;
  // A key without make bytes is not marked held, so its release sends nothing either.
  if (make.length == 0) return;
  held_[key] = true;
  Append(out, make);
  if (Repeats(key)) {
    repeating_ = key;
    pressed_at_ = now;
    repeats_sent_ = 0;
  }
}

void Typematic::Release(KeyId key, std::vector<uint8_t>& out) {
  if (key >= held_.size() || !held_[key]) return;
  held_[key] = false;
  Append(out, KeyCodesOf(key).release);
  if (repeating_ == key) repeating_.reset();
}

void Typematic::ReleaseAll(std::vector<uint8_t>& out) {
  for (KeyId key = 0; key < held_.size(); ++key) Release(key, out);
}

MachineTime Typematic::NextRepeat() const {
  if (!repeating_) return kNoDeadline;
  return pressed_at_ + kTypematicDelay + repeats_sent_ * kTypematicInterval;
}

void Typematic::Poll(MachineTime now, std::vector<uint8_t>& out) {
  // Repeats that fell due while the host was busy are sent once, not as a burst.
  if (!repeating_ || now < NextRepeat()) return;
  Append(out, KeyCodesOf(*repeating_).make);
  // Polled 700 ms after the press, this gives 200 / 91.743 = 2, plus 1: one make stands for the
  // three repeats due, and the next falls at 775.229 ms.
  repeats_sent_ = (now - pressed_at_ - kTypematicDelay) / kTypematicInterval + 1;
}

bool Typematic::Held(KeyId key) const { return key < held_.size() && held_[key]; }

void Input::Key(KeyId key, bool down, MachineTime t) {
  if (key >= KeyNames().size()) return;
  if (down) {
    taps_.Press(key, t);
  } else {
    taps_.Release(key, t);
  }
  Deliver(t);
  Send(t);
}

void Input::ReleaseAll(MachineTime t) {
  // A release held back is the one that all keys coming up sends now.
  taps_.TakeDue(kNoDeadline - 1, changes_);
  // These changes can be dropped because typematic_ still counts such keys as held and sends their
  // releases itself.
  changes_.clear();
  typematic_.ReleaseAll(bytes_);
  Send(t);
}

void Input::Poll(MachineTime t) {
  Deliver(t);
  typematic_.Poll(t, bytes_);
  Send(t);
}

MachineTime Input::NextDue() const { return std::min(taps_.NextDue(), typematic_.NextRepeat()); }

void Input::Deliver(MachineTime t) {
  taps_.TakeDue(t, changes_);
  for (const KeyChange& change : changes_) {
    if (change.down) {
      typematic_.Press(change.key, t, bytes_);
    } else {
      typematic_.Release(change.key, bytes_);
    }
  }
  changes_.clear();
}

void Input::Send(MachineTime t) {
  if (bytes_.empty()) return;
  // Posted bytes go without t, and recorder_ hears only of scheduled ones.
  if (delivery_ == KeyDelivery::kPost) {
    MachinePostKeyBytes(bytes_);
  } else {
    for (uint8_t b : bytes_) MachineScheduleKeyByte(t, b);
    if (recorder_) recorder_(t, bytes_);
  }
  bytes_.clear();
}
