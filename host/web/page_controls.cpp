#include "host/web/page_controls.h"

#include <algorithm>
#include <iterator>
#include <optional>

#include "host/common/keys.h"
#include "platform/host.h"

namespace {

// A page control and the PC key it holds, by the key table's name.
struct Control {
  const char* name;
  std::string_view key;
};

// KeyboardEvent.code names the physical key; the numeric keypad's keys are the
// PC's original cursor keys, the separate ones its grey keys. "Tap" is a touch
// on the picture.
constexpr Control kControls[] = {
    {"Escape", "Esc"}, {"Minus", "Minus"}, {"Equal", "Equals"}, {"Backspace", "Backspace"},
    {"Tab", "Tab"}, {"Enter", "Enter"}, {"ControlLeft", "LCtrl"}, {"ShiftLeft", "LShift"},
    {"ShiftRight", "RShift"}, {"AltLeft", "LAlt"}, {"Space", "Space"}, {"CapsLock", "CapsLock"},
    {"NumLock", "NumLock"}, {"ScrollLock", "ScrollLock"}, {"Pause", "Pause"},
    {"Numpad7", "Home"}, {"Numpad8", "Up"}, {"Numpad9", "PgUp"}, {"Numpad4", "Left"},
    {"Numpad6", "Right"}, {"Numpad1", "End"}, {"Numpad2", "Down"}, {"Numpad3", "PgDn"},
    {"Numpad0", "Ins"}, {"NumpadDecimal", "Del"}, {"NumpadEnter", "GreyEnter"},
    {"ControlRight", "RCtrl"}, {"AltRight", "RAlt"}, {"Home", "GreyHome"}, {"ArrowUp", "GreyUp"},
    {"PageUp", "GreyPgUp"}, {"ArrowLeft", "GreyLeft"}, {"ArrowRight", "GreyRight"},
    {"End", "GreyEnd"}, {"ArrowDown", "GreyDown"}, {"PageDown", "GreyPgDn"},
    {"Insert", "GreyIns"}, {"Delete", "GreyDel"},
    {"KeyA", "A"}, {"KeyB", "B"}, {"KeyC", "C"}, {"KeyD", "D"}, {"KeyE", "E"}, {"KeyF", "F"}, {"KeyG", "G"},
    {"KeyH", "H"}, {"KeyI", "I"}, {"KeyJ", "J"}, {"KeyK", "K"}, {"KeyL", "L"}, {"KeyM", "M"}, {"KeyN", "N"},
    {"KeyO", "O"}, {"KeyP", "P"}, {"KeyQ", "Q"}, {"KeyR", "R"}, {"KeyS", "S"}, {"KeyT", "T"}, {"KeyU", "U"},
    {"KeyV", "V"}, {"KeyW", "W"}, {"KeyX", "X"}, {"KeyY", "Y"}, {"KeyZ", "Z"},
    {"Digit0", "0"}, {"Digit1", "1"}, {"Digit2", "2"}, {"Digit3", "3"}, {"Digit4", "4"},
    {"Digit5", "5"}, {"Digit6", "6"}, {"Digit7", "7"}, {"Digit8", "8"}, {"Digit9", "9"},
    {"F1", "F1"}, {"F2", "F2"}, {"F3", "F3"}, {"F4", "F4"}, {"F5", "F5"}, {"F6", "F6"},
    {"F7", "F7"}, {"F8", "F8"}, {"F9", "F9"}, {"F10", "F10"}, {"F11", "F11"}, {"F12", "F12"},
    {"TouchLeft", "GreyLeft"}, {"TouchRight", "GreyRight"}, {"EscButton", "Esc"}, {"Tap", "Space"},
};
constexpr uint32_t kTap = std::size(kControls) - 1;

}  // namespace

PageControls::PageControls(PageClock& clock) : clock_(clock) {
  for (const Control& c : kControls) keys_.push_back(*KeyIdByName(c.key));
}

const char* PageControls::Name(uint32_t control) { return kControls[control].name; }

uint32_t PageControls::Count() { return std::size(kControls); }

void PageControls::Reset() {
  taps_ = TapHold();
  held_.clear();
}

bool PageControls::Change(uint32_t control, bool down, bool running, bool in_credits) {
  if (control >= keys_.size()) return false;
  // A tap only starts play; during play it would be a Space the player never pressed.
  if (control == kTap && down && !in_credits) return false;
  const uint32_t key = keys_[control];
  const auto at = std::find(held_.begin(), held_.end(), key);
  if (down) {
    if (at == held_.end()) held_.push_back(key);
  } else {
    if (at == held_.end()) return false;
    held_.erase(at);
  }
  Send(key, down, running);
  return true;
}

void PageControls::ReleaseAll(bool running) {
  const std::vector<uint32_t> held = std::move(held_);
  held_.clear();
  for (const uint32_t key : held) Send(key, false, running);
}

void PageControls::Send(uint32_t key, bool down, bool running) {
  if (!running) return;
  const MachineTime now = MachineNow();
  if (down) {
    taps_.Press(key, now);
  } else {
    taps_.Release(key, now);
  }
  SendDue(now);
  ScheduleNext();
}

void PageControls::SendDue(MachineTime now) {
  std::vector<KeyChange> changes;
  taps_.TakeDue(now, changes);
  std::vector<uint8_t> bytes;
  const auto names = KeyNames();
  for (const KeyChange& c : changes) {
    const std::optional<KeyCodes> codes = KeyCodesByName(names[c.key]);
    const KeyBytes& b = c.down ? codes->make : codes->release;
    bytes.insert(bytes.end(), b.bytes, b.bytes + b.length);
  }
  if (!bytes.empty()) MachinePostKeyBytes(bytes);
}

void PageControls::ScheduleNext() {
  const MachineTime due = taps_.NextDue();
  if (due == kNoDeadline) return;
  MachineScheduleHostCall(due, [this, due] { SendDue(due); });
  clock_.Wake();
}
