/*
 * Checks which key presses HostKeys keeps for the host and which it passes on to the machine. Down
 * judges a key together with its modifiers, while Up is given the key alone, so the answer to a
 * release must come from what was settled before it. That state lives in the object, which is why
 * each table row starts with a new one.
 */
#include "host/sdl/host_keys.h"

#include <SDL_keyboard.h>
#include <gtest/gtest.h>

namespace {

TEST(HostKeys, AltWithPauseMOrEnterAndF11AreTheHostsTheRestGoToTheMachine) {
  struct Case {
    SDL_Scancode key;
    uint16_t mods;
    HostAction action;
  };
  const Case cases[] = {
      {SDL_SCANCODE_PAUSE, KMOD_LALT, HostAction::Pause},
      {SDL_SCANCODE_PAUSE, KMOD_RALT, HostAction::Pause},
      {SDL_SCANCODE_PAUSE, KMOD_NONE, HostAction::None},
      {SDL_SCANCODE_PAUSE, KMOD_LCTRL, HostAction::None},
      {SDL_SCANCODE_M, KMOD_LALT | KMOD_NUM, HostAction::Mute},
      {SDL_SCANCODE_M, KMOD_LSHIFT, HostAction::None},
      {SDL_SCANCODE_F11, KMOD_NONE, HostAction::Fullscreen},
      {SDL_SCANCODE_RETURN, KMOD_LALT, HostAction::Fullscreen},
      {SDL_SCANCODE_KP_ENTER, KMOD_RALT, HostAction::Fullscreen},
      {SDL_SCANCODE_RETURN, KMOD_NONE, HostAction::None},
      {SDL_SCANCODE_ESCAPE, KMOD_NONE, HostAction::None},
      {SDL_SCANCODE_LALT, KMOD_LALT, HostAction::None},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(SDL_GetScancodeName(c.key));
    HostKeys keys;
    const KeyVerdict down = keys.Down(c.key, c.mods);
    EXPECT_EQ(down.action, c.action);
    EXPECT_EQ(down.to_machine, c.action == HostAction::None);
    // The release follows its press, whatever the modifiers are by then.
    EXPECT_EQ(keys.Up(c.key).to_machine, c.action == HostAction::None);
    // With the modifier gone the same key reaches the machine, so no verdict outlasts the release.
    // F11 is excepted because it needs no modifier to be the host's.
    EXPECT_TRUE(keys.Down(c.key, KMOD_NONE).to_machine || c.key == SDL_SCANCODE_F11);
  }
}

TEST(HostKeys, WhileAScriptPlaysTheKeyboardOnlyWorksTheHostAndEscEnds) {
  HostKeys keys(/*replaying=*/true);
  EXPECT_EQ(keys.Down(SDL_SCANCODE_ESCAPE, KMOD_NONE).action, HostAction::End);
  EXPECT_EQ(keys.Down(SDL_SCANCODE_PAUSE, KMOD_LALT).action, HostAction::Pause);
  // Pause and Escape are still down from the lines above, so they are pressed again here without a
  // release between.
  for (SDL_Scancode key : {SDL_SCANCODE_LEFT, SDL_SCANCODE_PAUSE, SDL_SCANCODE_LALT, SDL_SCANCODE_ESCAPE}) {
    EXPECT_FALSE(keys.Down(key, KMOD_NONE).to_machine);
    EXPECT_FALSE(keys.Up(key).to_machine);
  }
}

}  // namespace
