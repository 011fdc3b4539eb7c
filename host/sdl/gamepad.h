#pragma once
// Gamepads through SDL's GameController, plugged in before or during the
// game: each button and the left stick play a PC key of one table, as the
// keyboard's scancodes do, and Start works the window as Alt+Pause does.
#include <SDL.h>

#include <functional>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "host/common/input.h"
#include "host/common/host_actions.h"

// The left stick, tilted past half way, counts as two more buttons of the table.
inline constexpr int kStickLeft = SDL_CONTROLLER_BUTTON_MAX;
inline constexpr int kStickRight = SDL_CONTROLLER_BUTTON_MAX + 1;

// Every gamepad button that plays a PC key: d-pad and stick Left and Right, A
// a key for the credits, Back Esc.
const ButtonTable& GamepadKeys();

class Gamepads {
 public:
  using Play = std::function<void(KeyId key, bool down)>;
  using Act = std::function<void(HostAction action)>;

  Gamepads() = default;
  ~Gamepads() { CloseAll(); }
  Gamepads(const Gamepads&) = delete;
  Gamepads& operator=(const Gamepads&) = delete;

  // Opens a pad plugged in, closes one pulled out (its keys come up), and
  // turns buttons and the stick into keys to play or the window's actions.
  // False for an event that is no gamepad's.
  bool Handle(const SDL_Event& event, const Play& play, const Act& act);
  void CloseAll();
  // Whether a pad has been opened since the last asking: the window says so.
  bool TakeFound() { return std::exchange(found_, false); }
  // The pads' own input devices, to wake on when one is used while the
  // window sleeps; and taking what woke it.
  const std::vector<int>& Descriptors() const { return descriptors_; }
  void DrainDescriptors();

 private:
  struct Pad {
    SDL_GameController* controller = nullptr;
    int descriptor = -1;
    int stick = 0;  // -1 left, 0 middle, 1 right
  };
  void Open(int device_index);
  void Close(SDL_JoystickID id, const Play& play);
  void Tilt(Pad& pad, int value, const Play& play);
  void Refresh();

  std::unordered_map<SDL_JoystickID, Pad> pads_;
  std::vector<int> descriptors_;
  bool found_ = false;
};
