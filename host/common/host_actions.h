#pragma once
// The keys, pad buttons and on-screen controls that a host keeps for itself,
// in one table for every host, and what they do. A host maps its own events
// onto the table's names (a PC key by the key table's name, a pad button of
// the standard layout, a control the host draws) and asks HostKeys whether a
// key is the host's; HostControls then does what every host does and hands
// the rest to the host's small effects.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "host/common/keys.h"

// Volume in percent, and the step of the volume keys.
inline constexpr int kMaxVolume = 100;
inline constexpr int kVolumeStep = 10;

enum class HostAction : uint8_t {
  None,
  Pause,         // the machine's clock stops, or goes on
  Mute,          // the speaker is heard, or not
  VolumeUp,
  VolumeDown,
  Fullscreen,
  Screenshot,    // the picture as shown, to a PNG file
  End,           // ends the program the orderly way (a replay, which keys cannot play)
  FrameCounter,  // frames shown a second, in a corner of the overlay
  ShowScore,     // the score and the best over the picture for a few seconds, in play
  // While a key script plays: at 1, 2 or 4 times its pace, or as fast as
  // the machine goes, to its end.
  ReplaySpeed1,
  ReplaySpeed2,
  ReplaySpeed4,
  ReplayToEnd,
  // On the end screen and the hall of fame's list (FameCommand).
  ScreensGo,       // play again; on the list, replay the chosen game
  ScreensList,     // the hall of fame
  ScreensReplay,   // replay this game, or the chosen one
  ScreensShare,    // a link to the game (the page)
  ScreensCopy,     // the kept file's path to the clipboard (the window)
  ScreensUp,       // the list's choice
  ScreensDown,
  ScreensBack,     // the list goes back; the end screen quits
};

// What presses a row of the table.
enum class HostInput : uint8_t {
  kKey,      // a PC key, by the key table's name
  kPad,      // a pad button of the standard layout: "A", "Back", "Start"...
  kControl,  // a control the host draws: "PauseButton", "MuteButton"...
  kScreenKey,  // a PC key on the end screen or the hall of fame's list, when no game runs
};

// Which modifiers a key row wants.
enum class HostMods : uint8_t {
  kAny,    // held or not
  kAlt,    // Alt held
  kPlain,  // neither Alt nor Ctrl nor the system key
};

struct HostKeyRow {
  HostInput input;
  std::string_view name;
  HostMods mods;
  HostAction action;
  bool replay_only;  // only while a key script plays, when the keys play nothing
};

// The one table, for the README and the hosts alike.
std::span<const HostKeyRow> HostKeyTable();
// The action a row names; None when none.
HostAction HostActionOf(HostInput input, std::string_view name, bool alt, bool plain, bool replaying);

// Modifier state as a host reads it.
struct KeyMods {
  bool alt = false;
  bool ctrl_or_system = false;
};

struct KeyVerdict {
  HostAction action = HostAction::None;
  bool to_machine = true;
};

// Which PC keys reach the machine: all but the host's own while playing, none
// while a key script plays. A key kept from the machine as it went down is
// kept as it comes up.
class HostKeys {
 public:
  explicit HostKeys(bool replaying = false) : replaying_(replaying) {}
  KeyVerdict Down(KeyId key, KeyMods mods);
  KeyVerdict Up(KeyId key);
  void SetReplaying(bool replaying) { replaying_ = replaying; }

 private:
  bool replaying_;
  std::array<bool, 256> kept_{};
};
