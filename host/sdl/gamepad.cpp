/*
 * Turns SDL controller events into PC key presses and releases through one button table, and holds
 * the open pads by instance id. Handle takes the events, opens and closes pads, and passes buttons
 * and stick moves to the caller's callbacks. Whenever the pad map changes, the descriptor list is
 * brought in step with it.
 */
#include "host/sdl/gamepad.h"

#include <unistd.h>

#include "host/sdl/wakeup.h"

namespace {

constexpr ButtonKey kGamepadKeys[] = {
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, "GreyLeft"},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, "GreyRight"},
    {kStickLeft, "GreyLeft"},
    {kStickRight, "GreyRight"},
    {SDL_CONTROLLER_BUTTON_A, "Space"},
    {SDL_CONTROLLER_BUTTON_BACK, "Esc"},
};

// The stick tips over past half way and comes back under a quarter, so a
// hand resting near the edge does not chatter.
constexpr int kTiltOn = 16384;
constexpr int kTiltOff = 8192;

}  // namespace

const ButtonTable& GamepadKeys() {
  static const ButtonTable table(kGamepadKeys);
  return table;
}

void Gamepads::Open(int device_index) {
  if (!SDL_IsGameController(device_index)) return;
  SDL_GameController* controller = SDL_GameControllerOpen(device_index);
  if (!controller) return;
  const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
  // A pad can be announced again once it is open: SDL counts opens, so this gives back only the
  // extra one and the pad stays usable.
  if (pads_.count(id)) {
    SDL_GameControllerClose(controller);
    return;
  }
  Pad pad;
  pad.controller = controller;
  // A second reader of the pad's device, only for poll() to see it move.
  if (const char* path = SDL_GameControllerPath(controller)) pad.descriptor = OpenDeviceToWatch(path);
  pads_[id] = pad;
  found_ = true;
  Refresh();
}

void Gamepads::Close(SDL_JoystickID id, const Play& play) {
  const auto it = pads_.find(id);
  if (it == pads_.end()) return;
  // Every key of the table comes up, held or not, since which buttons were down is not recorded.
  for (const ButtonKey& row : GamepadKeys().Rows()) {
    if (const std::optional<KeyId> key = GamepadKeys().KeyOf(row.button)) play(*key, false);
  }
  if (it->second.descriptor >= 0) ::close(it->second.descriptor);
  SDL_GameControllerClose(it->second.controller);
  pads_.erase(it);
  Refresh();
}

// Plays no releases, unlike Close; found_ stays as it was.
void Gamepads::CloseAll() {
  for (auto& [id, pad] : pads_) {
    if (pad.descriptor >= 0) ::close(pad.descriptor);
    SDL_GameControllerClose(pad.controller);
  }
  pads_.clear();
  descriptors_.clear();
}

void Gamepads::Refresh() {
  descriptors_.clear();
  for (const auto& [id, pad] : pads_) {
    if (pad.descriptor >= 0) descriptors_.push_back(pad.descriptor);
  }
}

void Gamepads::DrainDescriptors() {
  char buffer[1024];
  for (int fd : descriptors_) {
    // Stops only when a read brings nothing, so the descriptors must not block.
    while (::read(fd, buffer, sizeof buffer) > 0) {
    }
  }
}

void Gamepads::Tilt(Pad& pad, int value, const Play& play) {
  int stick = pad.stick;
  if (value <= -kTiltOn) stick = -1;
  if (value >= kTiltOn) stick = 1;
  // Between the two limits the old state stands: 17000 presses right, 10000 keeps it, 8000 lets it
  // go.
  if (value > -kTiltOff && value < kTiltOff) stick = 0;
  if (stick == pad.stick) return;
  // The old side comes up before the new one goes down, so a jump from -20000 to 20000 never holds
  // both. The table has both stick rows, so KeyOf has a value here.
  if (pad.stick != 0) play(*GamepadKeys().KeyOf(pad.stick < 0 ? kStickLeft : kStickRight), false);
  if (stick != 0) play(*GamepadKeys().KeyOf(stick < 0 ? kStickLeft : kStickRight), true);
  pad.stick = stick;
}

bool Gamepads::Handle(const SDL_Event& event, const Play& play, const Act& act) {
  switch (event.type) {
    // Here which is a device index; in the other events it is the instance id that keys pads_.
    case SDL_CONTROLLERDEVICEADDED: Open(event.cdevice.which); return true;
    case SDL_CONTROLLERDEVICEREMOVED: Close(event.cdevice.which, play); return true;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      const bool down = event.type == SDL_CONTROLLERBUTTONDOWN;
      // Start acts on its press alone; its release is still taken as handled.
      if (event.cbutton.button == SDL_CONTROLLER_BUTTON_START) {
        if (down) act(HostActionOf(HostInput::kPad, "Start", false, true, false));
      } else if (const std::optional<KeyId> key = GamepadKeys().KeyOf(event.cbutton.button)) {
        play(*key, down);
      }
      return true;
    }
    case SDL_CONTROLLERAXISMOTION: {
      const auto it = pads_.find(event.caxis.which);
      if (it != pads_.end() && event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) Tilt(it->second, event.caxis.value, play);
      return true;
    }
    default: return false;
  }
}
