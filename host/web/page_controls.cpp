#include "host/web/page_controls.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "platform/host.h"

namespace {

// A page control and the PC key it holds, by the key table's name.
struct Control {
  const char* name;
  std::string_view key;
};

// KeyboardEvent.code names the physical key; the numeric keypad's keys are the
// PC's original cursor keys, the separate ones its grey keys. A gamepad's
// button is "Gamepad" and its number in the Gamepad API's standard layout (0
// A, 8 Back or Select, 14 and 15 the d-pad's left and right), its left stick
// tilted one way a button of its own; Start is the page's pause, no PC key.
// "Tap" is a touch on the picture.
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
    {"Gamepad14", "GreyLeft"}, {"Gamepad15", "GreyRight"}, {"GamepadStickLeft", "GreyLeft"},
    {"GamepadStickRight", "GreyRight"}, {"Gamepad0", "Space"}, {"Gamepad8", "Esc"},
    {"TouchLeft", "GreyLeft"}, {"TouchRight", "GreyRight"}, {"EscButton", "Esc"}, {"Tap", "Space"},
};
constexpr int kTap = std::size(kControls) - 1;

// The table as the input path takes it: a control's number is its row.
std::span<const ButtonKey> Rows() {
  static const std::vector<ButtonKey> rows = [] {
    std::vector<ButtonKey> r;
    for (const Control& c : kControls) r.push_back({static_cast<int>(r.size()), c.key});
    return r;
  }();
  return rows;
}

}  // namespace

PageControls::PageControls(PacedClock& clock) : clock_(clock), table_(Rows()) {}

const char* PageControls::Name(uint32_t control) { return kControls[control].name; }

uint32_t PageControls::Count() { return std::size(kControls); }

void PageControls::Reset() {
  input_.emplace(KeyDelivery::kPost);
  poll_at_ = kNoDeadline;
  last_time_ = 0;
}

// The page's time, as the machine's time goes: the machine itself may lag it
// by a frame. Never back, though a poll ran a little ahead of it.
MachineTime PageControls::InputTime() {
  last_time_ = std::max(last_time_, clock_.PacedNow());
  return last_time_;
}

bool PageControls::Change(int control, bool down, bool running, bool in_credits) {
  // A tap only starts play; during play it would be a Space the player never pressed.
  if (control == kTap && down && !in_credits) return false;
  const std::optional<KeyId> key = table_.KeyOf(control);
  if (!key) return false;
  if (running && input_) {
    input_->Key(*key, down, InputTime());
    SchedulePoll();
  }
  return true;
}

void PageControls::ReleaseAll(bool running) {
  if (running && input_) input_->ReleaseAll(InputTime());
}

// Held-back releases and repeats leave when they fall due, in machine time.
void PageControls::SchedulePoll() {
  const MachineTime due = input_->NextDue();
  if (due == kNoDeadline || due >= poll_at_) return;
  poll_at_ = due;
  MachineScheduleHostCall(due, [this, due] {
    if (poll_at_ == due) poll_at_ = kNoDeadline;
    last_time_ = std::max(last_time_, due);
    input_->Poll(due);
    SchedulePoll();
  });
  clock_.Wake();
}
