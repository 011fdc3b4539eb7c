/*
 * Turns a press into the action a host performs for itself, and decides whether the machine sees
 * the key. HostActionOf searches the one table of rows; HostKeys asks it as a key goes down and
 * notes in kept_ what was withheld, so that Up can answer without the table. HostKeys asks only
 * for kKey rows, so the rows of the other inputs are reached through HostActionOf alone.
 */
#include "host/common/host_actions.h"

#include <iterator>

namespace {

// F10 to F12 and Alt's chords are keys the program never reads; P is one no
// game of its kind needs, and pauses where a player looks for it.
constexpr HostKeyRow kRows[] = {
    {HostInput::kKey, "P", HostMods::kPlain, HostAction::Pause, false},
    {HostInput::kKey, "Pause", HostMods::kAlt, HostAction::Pause, false},
    {HostInput::kKey, "M", HostMods::kAlt, HostAction::Mute, false},
    {HostInput::kKey, "M", HostMods::kPlain, HostAction::Mute, false},
    {HostInput::kKey, "GreyUp", HostMods::kAlt, HostAction::VolumeUp, false},
    {HostInput::kKey, "GreyDown", HostMods::kAlt, HostAction::VolumeDown, false},
    {HostInput::kKey, "F11", HostMods::kAny, HostAction::Fullscreen, false},
    {HostInput::kKey, "Enter", HostMods::kAlt, HostAction::Fullscreen, false},
    {HostInput::kKey, "GreyEnter", HostMods::kAlt, HostAction::Fullscreen, false},
    {HostInput::kKey, "F12", HostMods::kAny, HostAction::Screenshot, false},
    {HostInput::kKey, "F10", HostMods::kAny, HostAction::FrameCounter, false},
    {HostInput::kKey, "F9", HostMods::kAny, HostAction::ShowScore, false},
    {HostInput::kKey, "Esc", HostMods::kAny, HostAction::End, true},
    {HostInput::kKey, "End", HostMods::kAny, HostAction::End, true},
    {HostInput::kKey, "GreyEnd", HostMods::kAny, HostAction::End, true},
    {HostInput::kKey, "Space", HostMods::kPlain, HostAction::Pause, true},
    {HostInput::kKey, "1", HostMods::kPlain, HostAction::ReplaySpeed1, true},
    {HostInput::kKey, "2", HostMods::kPlain, HostAction::ReplaySpeed2, true},
    {HostInput::kKey, "4", HostMods::kPlain, HostAction::ReplaySpeed4, true},
    {HostInput::kKey, "F", HostMods::kPlain, HostAction::ReplayToEnd, true},
    // A pad's A plays Space and its Back plays Esc; a tap plays Space.
    {HostInput::kScreenKey, "Enter", HostMods::kAny, HostAction::ScreensGo, false},
    {HostInput::kScreenKey, "GreyEnter", HostMods::kAny, HostAction::ScreensGo, false},
    {HostInput::kScreenKey, "Space", HostMods::kAny, HostAction::ScreensGo, false},
    {HostInput::kScreenKey, "H", HostMods::kPlain, HostAction::ScreensList, false},
    {HostInput::kScreenKey, "R", HostMods::kPlain, HostAction::ScreensReplay, false},
    {HostInput::kScreenKey, "S", HostMods::kPlain, HostAction::ScreensShare, false},
    {HostInput::kScreenKey, "C", HostMods::kPlain, HostAction::ScreensCopy, false},
    {HostInput::kScreenKey, "Up", HostMods::kAny, HostAction::ScreensUp, false},
    {HostInput::kScreenKey, "GreyUp", HostMods::kAny, HostAction::ScreensUp, false},
    {HostInput::kScreenKey, "Down", HostMods::kAny, HostAction::ScreensDown, false},
    {HostInput::kScreenKey, "GreyDown", HostMods::kAny, HostAction::ScreensDown, false},
    {HostInput::kScreenKey, "Esc", HostMods::kAny, HostAction::ScreensBack, false},
    {HostInput::kPad, "Start", HostMods::kAny, HostAction::Pause, false},
    {HostInput::kControl, "PauseButton", HostMods::kAny, HostAction::Pause, false},
    {HostInput::kControl, "MuteButton", HostMods::kAny, HostAction::Mute, false},
    {HostInput::kControl, "FullscreenButton", HostMods::kAny, HostAction::Fullscreen, false},
    // The page's End: the program ends from any screen, the credits too,
    // without Esc, which starts a game there.
    {HostInput::kControl, "EndButton", HostMods::kAny, HostAction::End, false},
};

// Alt together with Ctrl still fits kAlt, while Ctrl alone fits neither kAlt nor kPlain: Ctrl+M
// matches no row, and in play it goes to the machine.
bool ModsFit(HostMods want, bool alt, bool plain) {
  switch (want) {
    case HostMods::kAny: return true;
    case HostMods::kAlt: return alt;
    case HostMods::kPlain: return plain;
  }
  return false;
}

}  // namespace

std::span<const HostKeyRow> HostKeyTable() { return kRows; }

// The first row that fits wins, so where two rows could both match, their order in the table
// decides.
HostAction HostActionOf(HostInput input, std::string_view name, bool alt, bool plain, bool replaying) {
  for (const HostKeyRow& row : kRows) {
    if (row.input != input || row.name != name || !ModsFit(row.mods, alt, plain)) continue;
    // The search goes on past a replay's row. Space in play finds no other row, gives None and so
    // stays the game's key; in a replay the same press gives Pause.
    if (row.replay_only && !replaying) continue;
    return row.action;
  }
  return HostAction::None;
}

KeyVerdict HostKeys::Down(KeyId key, KeyMods mods) {
  // Guards the index into kept_; an id beyond it is neither acted on nor passed on.
  if (key >= kept_.size()) return {HostAction::None, false};
  const bool plain = !mods.alt && !mods.ctrl_or_system;
  KeyVerdict verdict{HostActionOf(HostInput::kKey, KeyNames()[key], mods.alt, plain, replaying_), true};
  // A replay withholds even a key that has no action, since the script alone plays.
  verdict.to_machine = verdict.action == HostAction::None && !replaying_;
  kept_[key] = !verdict.to_machine;
  return verdict;
}

// The modifiers are not asked for, because they may have changed since the press: after Alt+M, Alt
// may come up before M, and M's release must still be withheld from a machine that never saw it go
// down.
KeyVerdict HostKeys::Up(KeyId key) {
  if (key >= kept_.size()) return {HostAction::None, false};
  const bool kept = kept_[key];
  // Cleared so that the mark covers one press only.
  kept_[key] = false;
  return {HostAction::None, !kept && !replaying_};
}
