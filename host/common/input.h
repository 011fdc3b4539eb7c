#pragma once
// Keys as every host plays them. A host maps its own buttons (scancodes, DOM
// key codes, gamepad buttons, touch areas) onto PC keys in one table of its
// own and hands over "this key went down, or up, at this time"; from there
// everything is done here once: taps held long enough for the program to see
// them, the held key repeating as a PC keyboard's does, its scan code set 1
// bytes, and those bytes posted to a machine on a real clock or scheduled on
// a virtual one.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "host/common/keys.h"
#include "host/common/tap_hold.h"
#include "platform/machine.h"

// One row of a host's table: its own number for a button, and the name of
// the PC key it plays in the key table.
struct ButtonKey {
  int button;
  std::string_view key;
};

// A host's table, looked up by button.
class ButtonTable {
 public:
  // Rows naming no key of the key table are left out.
  explicit ButtonTable(std::span<const ButtonKey> rows);
  // The key a button plays; none for a button the table lacks.
  std::optional<KeyId> KeyOf(int button) const;
  std::span<const ButtonKey> Rows() const { return rows_; }

 private:
  std::span<const ButtonKey> rows_;
  std::map<int, KeyId> keys_;
};

// A PC/AT keyboard's default typematic timing: 500 ms, then 10.9 a second.
inline constexpr MachineTime kTypematicDelay = 500 * kPicosecondsPerMillisecond;
inline constexpr MachineTime kTypematicInterval = 91'743 * kPicosecondsPerMicrosecond;

// The keys held and the repeat of the last one pressed, as the keyboard's own
// controller keeps them: only the newest key repeats, and releasing it stops
// the repeat even while older keys stay down. Pause never repeats.
class Typematic {
 public:
  // A key went down (a second press of a held key is ignored).
  void Press(KeyId key, MachineTime now, std::vector<uint8_t>& out);
  // A key came up.
  void Release(KeyId key, std::vector<uint8_t>& out);
  // Every held key comes up.
  void ReleaseAll(std::vector<uint8_t>& out);
  // The repeats due by now.
  void Poll(MachineTime now, std::vector<uint8_t>& out);
  // When the next repeat is due, or kNoDeadline.
  MachineTime NextRepeat() const;
  bool Held(KeyId key) const;

 private:
  std::vector<bool> held_ = std::vector<bool>(KeyNames().size());
  std::optional<KeyId> repeating_;
  MachineTime pressed_at_ = 0;
  int64_t repeats_sent_ = 0;
};

// How key bytes reach the machine.
enum class KeyDelivery {
  kPost,      // a machine on a clock that real time moves: posted, leaving at once
  kSchedule,  // a machine on the virtual clock: scheduled at their time
};

class Input {
 public:
  // Told each scheduled run of bytes and its time, for a recording.
  using Recorder = std::function<void(MachineTime, std::span<const uint8_t>)>;

  explicit Input(KeyDelivery delivery, Recorder recorder = {})
      : delivery_(delivery), recorder_(std::move(recorder)) {}

  // A key went down or up at machine time t; times must not decrease.
  void Key(KeyId key, bool down, MachineTime t);
  // Every held key comes up at once, a tap held back among them (the window
  // lost the keyboard, the game paused).
  void ReleaseAll(MachineTime t);
  // Sends what has fallen due by t: held-back releases and repeats.
  void Poll(MachineTime t);
  // When Poll next has something to send; kNoDeadline when nothing waits.
  MachineTime NextDue() const;

 private:
  void Deliver(MachineTime t);
  void Send(MachineTime t);

  const KeyDelivery delivery_;
  const Recorder recorder_;
  TapHold taps_;
  Typematic typematic_;
  std::vector<KeyChange> changes_;
  std::vector<uint8_t> bytes_;
};
