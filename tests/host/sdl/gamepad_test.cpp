#include "host/sdl/gamepad.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "game/game_state.h"
#include "game/startup.h"
#include "host/common/own_executable.h"
#include "host/common/session.h"

namespace {

constexpr MachineTime kMs = kPicosecondsPerMillisecond;

struct Played {
  MachineTime t;
  KeyId key;
  bool down;
};

// The paddle's column at chosen times of a run, read as each frame is shown.
class PaddleWatch : public MachineObserver {
 public:
  explicit PaddleWatch(std::vector<MachineTime> at) : at_(std::move(at)) {}
  void OnScanOut(MachineTime t, const ScanOut&) override {
    for (MachineTime when : at_) {
      if (t >= when && !seen.count(when)) seen[when] = GameState.PaddleX;
    }
  }
  std::map<MachineTime, int> seen;

 private:
  std::vector<MachineTime> at_;
};

// A gamepad that exists only in SDL: a test machine has no real one.
class VirtualGamepad : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(SDL_Init(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "paddle13 test pad";
    index_ = SDL_JoystickAttachVirtualEx(&desc);
    ASSERT_GE(index_, 0) << SDL_GetError();
    joystick_ = SDL_JoystickOpen(index_);
    ASSERT_NE(joystick_, nullptr) << SDL_GetError();
    Pump();
  }
  void TearDown() override {
    pads_.CloseAll();
    if (joystick_) SDL_JoystickClose(joystick_);
    if (index_ >= 0) SDL_JoystickDetachVirtual(index_);
    SDL_Quit();
  }

  // Lets SDL see the pad's state and hands every event to the pads, the keys
  // played taking the time now.
  void Pump() {
    SDL_JoystickUpdate();
    SDL_PumpEvents();
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      pads_.Handle(e, [this](KeyId key, bool down) { played_.push_back({now_, key, down}); },
                   [this](HostAction action) { actions_.push_back(action); });
    }
  }
  void Button(MachineTime t, SDL_GameControllerButton button, bool down) {
    now_ = t;
    SDL_JoystickSetVirtualButton(joystick_, button, down ? 1 : 0);
    Pump();
  }
  void Stick(MachineTime t, int16_t x) {
    now_ = t;
    SDL_JoystickSetVirtualAxis(joystick_, SDL_CONTROLLER_AXIS_LEFTX, x);
    Pump();
  }
  std::string Keys() const {
    std::string keys;
    for (const Played& p : played_) keys += std::string(p.down ? "+" : "-") + std::string(KeyNames()[p.key]) + " ";
    return keys;
  }

  Gamepads pads_;
  int index_ = -1;
  SDL_Joystick* joystick_ = nullptr;
  MachineTime now_ = 0;
  std::vector<Played> played_;
  std::vector<HostAction> actions_;
};

TEST_F(VirtualGamepad, ItsButtonsAndStickPlayTheKeysOfTheTableAndStartPauses) {
  ASSERT_EQ(pads_.Descriptors().size(), 0u);  // a virtual pad has no device to wake on
  // Found once, for the window to say so.
  EXPECT_TRUE(pads_.TakeFound());
  EXPECT_FALSE(pads_.TakeFound());
  Button(0, SDL_CONTROLLER_BUTTON_A, true);
  Button(0, SDL_CONTROLLER_BUTTON_A, false);
  Button(0, SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
  Button(0, SDL_CONTROLLER_BUTTON_DPAD_LEFT, false);
  Button(0, SDL_CONTROLLER_BUTTON_BACK, true);
  Button(0, SDL_CONTROLLER_BUTTON_BACK, false);
  Button(0, SDL_CONTROLLER_BUTTON_B, true);  // in no row of the table
  Button(0, SDL_CONTROLLER_BUTTON_START, true);
  Button(0, SDL_CONTROLLER_BUTTON_START, false);
  // Past half way it tips, back under a quarter it comes up; in between it holds.
  Stick(0, 20000);
  Stick(0, 12000);
  Stick(0, 4000);
  Stick(0, -30000);
  EXPECT_EQ(Keys(), "+Space -Space +GreyLeft -GreyLeft +Esc -Esc +GreyRight -GreyRight +GreyLeft ");
  EXPECT_EQ(actions_, std::vector<HostAction>{HostAction::Pause});
  // Pulled out with the stick held: its keys come up.
  played_.clear();
  SDL_JoystickClose(joystick_);
  joystick_ = nullptr;
  SDL_JoystickDetachVirtual(index_);
  index_ = -1;
  Pump();
  EXPECT_NE(Keys().find("-GreyLeft"), std::string::npos) << Keys();
}

TEST_F(VirtualGamepad, MovesThePaddleInAGame) {
  // A starts a game from the credits; the d-pad holds Right for a second,
  // then the stick Left for one.
  Button(300 * kMs, SDL_CONTROLLER_BUTTON_A, true);
  Button(340 * kMs, SDL_CONTROLLER_BUTTON_A, false);
  Button(1500 * kMs, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
  Button(2500 * kMs, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, false);
  Stick(3000 * kMs, -32768);
  Stick(4000 * kMs, 0);

  SessionConfig config;
  config.self_path = OwnExecutablePath();  // no picture: the game plays on its plain background
  config.current_directory = ::testing::TempDir();
  config.until = 4500 * kMs;
  Session session(config);
  PaddleWatch watch({1400 * kMs, 2600 * kMs, 4100 * kMs});
  session.Listen(&watch);
  std::string error;
  ASSERT_TRUE(session.Open(error)) << error;
  session.Boot();
  Input input(KeyDelivery::kSchedule);
  for (const Played& p : played_) input.Key(p.key, p.down, p.t);
  input.Poll(config.until);
  session.Run(&ProgramMain);

  ASSERT_EQ(watch.seen.size(), 3u) << Keys();
  const int before = watch.seen[1400 * kMs];
  const int right = watch.seen[2600 * kMs];
  const int left = watch.seen[4100 * kMs];
  EXPECT_GT(right, before + 50) << Keys();
  EXPECT_LT(left, right - 50) << Keys();
}

}  // namespace
