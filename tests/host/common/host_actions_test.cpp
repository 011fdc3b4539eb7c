// The host's own keys, as every host reads them from the one table, and what
// the controls every host shares make of them.
#include "host/common/host_actions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/common/host_controls.h"
#include "host/common/overlay_notes.h"
#include "host/common/session.h"

namespace {

// The lookup is dereferenced without a check, so a name passed here must be one the key table
// knows.
KeyId Key(const char* name) { return *KeyIdByName(name); }

TEST(HostKeys, TheTableTakesTheHostsKeysAndLetsTheRestPlay) {
  // The modifiers are those held as the key goes down; replaying is what HostKeys is built with.
  // The action and to_machine are checked apart, since a key may go to neither: GreyLeft in a
  // replay gives None and still stays from the machine.
  const struct {
    const char* key;
    bool alt, ctrl, replaying;
    HostAction action;
    bool to_machine;
  } cases[] = {
      {"P", false, false, false, HostAction::Pause, false},
      {"P", false, true, false, HostAction::None, true},
      {"Pause", true, false, false, HostAction::Pause, false},
      {"Pause", false, false, false, HostAction::None, true},
      {"M", true, false, false, HostAction::Mute, false},
      {"M", false, false, false, HostAction::Mute, false},
      {"M", false, true, false, HostAction::None, true},
      {"GreyUp", true, false, false, HostAction::VolumeUp, false},
      {"GreyDown", true, false, false, HostAction::VolumeDown, false},
      {"GreyUp", false, false, false, HostAction::None, true},
      {"F11", false, false, false, HostAction::Fullscreen, false},
      {"Enter", true, false, false, HostAction::Fullscreen, false},
      {"Enter", false, false, false, HostAction::None, true},
      {"F12", false, false, false, HostAction::Screenshot, false},
      {"F10", false, false, false, HostAction::FrameCounter, false},
      {"F9", false, false, false, HostAction::ShowScore, false},
      {"Esc", false, false, false, HostAction::None, true},
      {"Esc", false, false, true, HostAction::End, false},
      {"GreyLeft", false, false, true, HostAction::None, false},
      {"F11", false, false, true, HostAction::Fullscreen, false},
      // A replay's own keys, which play the game otherwise.
      {"End", false, false, true, HostAction::End, false},
      {"Space", false, false, true, HostAction::Pause, false},
      {"Space", false, false, false, HostAction::None, true},
      {"1", false, false, true, HostAction::ReplaySpeed1, false},
      {"2", false, false, true, HostAction::ReplaySpeed2, false},
      {"4", false, false, true, HostAction::ReplaySpeed4, false},
      {"4", false, false, false, HostAction::None, true},
      {"F", false, false, true, HostAction::ReplayToEnd, false},
      {"F", true, false, true, HostAction::None, false},
      // The end screen's keys are no key of play.
      {"H", false, false, false, HostAction::None, true},
  };
  for (const auto& c : cases) {
    // Built anew for each row, so that no key held from an earlier row can decide this one's
    // verdicts.
    HostKeys keys(c.replaying);
    const KeyVerdict down = keys.Down(Key(c.key), {c.alt, c.ctrl});
    EXPECT_EQ(down.action, c.action) << c.key;
    EXPECT_EQ(down.to_machine, c.to_machine) << c.key;
    // A key kept as it went down is kept as it comes up, Alt let go or not.
    const KeyVerdict up = keys.Up(Key(c.key));
    // Up is told no modifiers, so its verdict has to come from what Down decided: Enter pressed
    // with Alt stays from the machine on its release too, while Enter alone passes both ways. The
    // action belongs to the press, or a toggle such as Mute would run twice for one stroke.
    EXPECT_EQ(up.action, HostAction::None) << c.key;
    EXPECT_EQ(up.to_machine, c.to_machine) << c.key;
  }
  // The kind of input is part of the lookup: H is None as a key of play above, yet ScreensList as
  // a screen key. A name without an entry, such as NoSuchButton, gives None.
  EXPECT_EQ(HostActionOf(HostInput::kPad, "Start", false, true, false), HostAction::Pause);
  EXPECT_EQ(HostActionOf(HostInput::kControl, "MuteButton", false, true, false), HostAction::Mute);
  EXPECT_EQ(HostActionOf(HostInput::kControl, "NoSuchButton", false, true, false), HostAction::None);
  EXPECT_EQ(HostActionOf(HostInput::kScreenKey, "H", false, true, false), HostAction::ScreensList);
  EXPECT_EQ(HostActionOf(HostInput::kScreenKey, "Space", false, true, false), HostAction::ScreensGo);
  EXPECT_EQ(HostActionOf(HostInput::kScreenKey, "Left", false, true, false), HostAction::None);
}

// One object plays both roles, so a test sees in one place what was drawn and what was done. A
// message replaces the last one at its place, while states keeps each change in order.
class Recorded final : public Overlay, public HostEffects {
 public:
  void SetMessage(OverlayPlace place, std::string_view text) override {
    messages[static_cast<int>(place)] = std::string(text);
  }
  void ToggleFullscreen() override { ++fullscreens; }
  void SetSound(bool m, int v) override {
    muted = m;
    volume = v;
  }
  std::string SaveScreenshot() override { return "saved"; }
  void StateChanged(const HostState& s) override { states.push_back(s); }

  std::string messages[kOverlayPlaces];
  int fullscreens = 0;
  bool muted = false;
  int volume = -1;
  std::vector<HostState> states;
};

// The members are built in the order declared, and notes and controls are given host, which has to
// exist first. The lambdas capture this, so a Controls must stay where it was built and not be
// copied or moved.
struct Controls {
  // The body runs once the members are built, which is why it can attach session although that is
  // declared after controls.
  Controls() { controls.Attach(&session, [this] { ++releases; }); }
  Recorded host;
  OverlayNotes notes{host, English()};
  HostTime now = 0;
  HostControls controls{host, notes, [this] { return now; }, 50};
  Session session{SessionConfig{}};
  int releases = 0;
};

TEST(HostControls, ThePlayersPauseLetsTheKeysUpAndAKeyButNotAModifierEndsIt) {
  Controls c;
  c.controls.Perform(HostAction::Pause);
  EXPECT_TRUE(c.session.Paused());
  EXPECT_EQ(c.releases, 1);
  EXPECT_FALSE(c.host.messages[static_cast<int>(OverlayPlace::kCentre)].empty());
  ASSERT_FALSE(c.host.states.empty());
  EXPECT_TRUE(c.host.states.back().paused);
  // Alt may begin Alt+Pause, which would pause again at once.
  EXPECT_FALSE(c.controls.KeyDownPlays(Key("LAlt")));
  EXPECT_TRUE(c.session.Paused());
  // The key that ends the pause is spent on it and does not play; the same key pressed again does.
  EXPECT_FALSE(c.controls.KeyDownPlays(Key("A")));
  EXPECT_FALSE(c.session.Paused());
  EXPECT_TRUE(c.host.messages[static_cast<int>(OverlayPlace::kCentre)].empty());
  EXPECT_TRUE(c.controls.KeyDownPlays(Key("A")));
  // The window gone elsewhere: no key of the player's ends that pause.
  c.session.SetPaused(PauseReason::kUnfocused, true);
  EXPECT_FALSE(c.controls.KeyDownPlays(Key("A")));
  EXPECT_TRUE(c.session.Paused());
}

TEST(HostControls, SoundFullscreenScreenshotsAndTheFramesGauge) {
  Controls c;
  for (int i = 0; i < 7; ++i) c.controls.Perform(HostAction::VolumeUp);
  EXPECT_EQ(c.host.volume, kMaxVolume);
  c.controls.Perform(HostAction::Mute);
  EXPECT_TRUE(c.host.muted);
  // Volume and mute are kept apart: the step down works while muted and leaves the mute on, as the
  // state line below shows.
  c.controls.Perform(HostAction::VolumeDown);
  EXPECT_EQ(c.host.volume, kMaxVolume - kVolumeStep);
  EXPECT_EQ(c.controls.StateLine(), "paused=0 muted=1 volume=90 frames=0");
  c.controls.Perform(HostAction::Fullscreen);
  EXPECT_EQ(c.host.fullscreens, 1);
  c.controls.Perform(HostAction::Screenshot);
  EXPECT_EQ(c.host.messages[static_cast<int>(OverlayPlace::kTop)], "saved");
  c.controls.Perform(HostAction::FrameCounter);
  // 1'000'000'000 / 70 is cut to 14,285,714 ns, so 70 frames come to 999,999,980 ns, 20 short of a
  // second. The 71st frame is the one that passes it.
  for (int i = 0; i < 71; ++i) c.notes.FrameShown(c.now += 1'000'000'000 / 70);
  EXPECT_EQ(c.host.messages[static_cast<int>(OverlayPlace::kCorner)], "70 fps");
  // Nothing shown for a second: the gauge says so.
  c.now += 1'000'000'000;
  // No frame comes to prompt the gauge here, so Expire has to bring it down, or it would go on
  // showing 70 fps.
  c.notes.Expire(c.now);
  EXPECT_EQ(c.host.messages[static_cast<int>(OverlayPlace::kCorner)], "0 fps");
  c.controls.Perform(HostAction::FrameCounter);
  EXPECT_TRUE(c.host.messages[static_cast<int>(OverlayPlace::kCorner)].empty());
  c.controls.Perform(HostAction::End);
  EXPECT_FALSE(c.session.Paused());
}

}  // namespace
