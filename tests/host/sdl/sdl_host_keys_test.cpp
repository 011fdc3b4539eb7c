/*
 * Checks which key presses the host keeps for itself and which go on to the machine, by handing
 * HostKeys plain scancodes and modifier bits, with no window. Down gives a verdict of an action
 * and a to_machine flag, and the tests expect a press to serve one side or the other. Up is told
 * only the key, so HostKeys has to remember how the press was judged.
 */
#include "host/sdl/host_keys.h"

#include <gtest/gtest.h>

namespace {

// SDL's scancodes (the USB HID usages of the keyboard page) and modifier bits.
enum Key : int {
  kM = 0x10, kReturn = 0x28, kEscape = 0x29, kF11 = 0x44, kF12 = 0x45, kPause = 0x48, kRight = 0x4F, kLeft = 0x50,
  kDown = 0x51, kUp = 0x52, kKeypadEnter = 0x58, kLeftAlt = 0xE2,
};
enum Mod : uint16_t { kNone = 0, kLShift = 0x0001, kLCtrl = 0x0040, kLAlt = 0x0100, kRAlt = 0x0200, kNum = 0x1000 };

TEST(HostKeys, AltWithPauseMOrEnterAndF11AreTheHostsTheRestGoToTheMachine) {
  struct Case {
    int key;
    int mods;
    HostAction action;
  };
  // The Num Lock bit beside Alt must not spoil the match, while Ctrl or Shift cannot stand in for
  // Alt.
  const Case cases[] = {
      {kPause, kLAlt, HostAction::Pause},
      {kPause, kRAlt, HostAction::Pause},
      {kPause, kNone, HostAction::None},
      {kPause, kLCtrl, HostAction::None},
      {kM, kLAlt | kNum, HostAction::Mute},
      {kM, kLShift, HostAction::None},
      {kF11, kNone, HostAction::Fullscreen},
      {kReturn, kLAlt, HostAction::Fullscreen},
      {kKeypadEnter, kRAlt, HostAction::Fullscreen},
      {kReturn, kNone, HostAction::None},
      {kEscape, kNone, HostAction::None},
      {kLeftAlt, kLAlt, HostAction::None},
      {kF12, kNone, HostAction::Screenshot},
      {kUp, kLAlt, HostAction::VolumeUp},
      {kDown, kRAlt, HostAction::VolumeDown},
      {kUp, kNone, HostAction::None},
      {kRight, kLAlt, HostAction::None},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    HostKeys keys;
    const KeyVerdict down = keys.Down(c.key, static_cast<uint16_t>(c.mods));
    EXPECT_EQ(down.action, c.action);
    EXPECT_EQ(down.to_machine, c.action == HostAction::None);
    // The release follows its press, whatever the modifiers are by then.
    EXPECT_EQ(keys.Up(c.key).to_machine, c.action == HostAction::None);
    // After its release the key is pressed again without modifiers: a plain M must reach the
    // machine even though Alt+M was just taken. F11 and F12 are the host's on their own.
    EXPECT_TRUE(keys.Down(c.key, kNone).to_machine || c.key == kF11 || c.key == kF12);
  }
}

TEST(HostKeys, WhileAScriptPlaysTheKeyboardOnlyWorksTheHostAndEscEnds) {
  HostKeys keys(/*replaying=*/true);
  EXPECT_EQ(keys.Down(kEscape, kNone).action, HostAction::End);
  EXPECT_EQ(keys.Down(kPause, kLAlt).action, HostAction::Pause);
  for (int key : {kLeft, kPause, kLeftAlt, kEscape}) {
    EXPECT_FALSE(keys.Down(key, kNone).to_machine);
    EXPECT_FALSE(keys.Up(key).to_machine);
  }
}

}  // namespace
