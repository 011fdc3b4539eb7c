#pragma once
// The way through the end screen, the hall of fame's list and the replays
// started from them, once for every host: which screen shows, what it says,
// and what a command asks the host to do (play again, replay a game, share
// it, copy its path, quit). A host maps its keys, buttons and taps onto the
// commands and carries out what comes back; it shows Text() over the picture.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "host/common/fame_screens.h"
#include "host/common/fame_words.h"
#include "host/common/hall_of_fame.h"

// What the player asks.
enum class FameCommand : uint8_t {
  kGo,        // Enter, Space, a tap, a pad's A: play again; on the list, replay the chosen game
  kShowList,  // the hall of fame
  kReplay,    // this game's replay; on the list, the chosen one's
  kShare,     // a link to the game (the page)
  kCopyPath,  // the kept file's path to the clipboard (the window)
  kUp,        // the list's choice moves
  kDown,
  kBack,      // Esc: the list goes back to what opened it; the end screen quits
};

// The PC key (a keyboard's, or the one a pad's button or a tap plays) that
// asks a command on these screens, by the key table's name; none for a key
// that asks nothing here.
std::optional<FameCommand> FameCommandOfKey(std::string_view key_name);

// What the host is to do.
enum class FameDo : uint8_t {
  kNothing,    // only the screen changed, if anything
  kPlayAgain,  // a new run of the program
  kReplay,     // the game's replay; ReplayEnded once it is over or left
  kShare,
  kCopyPath,
  kQuit,       // the end screen is left: the window closes
  kResume,     // the list opened over the credits is closed: the game goes on
};

struct FameStep {
  FameDo what = FameDo::kNothing;
  const KeptGame* game = nullptr;  // the game to replay, share or copy the path of
  std::string name;                // its store's name; empty for a game not kept
};

enum class FameScreen : uint8_t { kNone, kEnd, kList };

class FameFlow {
 public:
  FameFlow(const HallOfFame& hall, FameKeys keys, const FameWords& words = kEnglishFameWords)
      : hall_(hall), keys_(keys), words_(words) {}

  // A game is over: its end screen shows, with where the hall put it.
  void GameEnded(KeptGame game, const FamePlace& place);
  // The list is opened over the credits; going back resumes the game.
  void OpenList();
  // The replay asked for is over (to_its_end) or was left: the screen it
  // came from shows again, with the kept best checked against the replay's
  // own when it played to its end.
  void ReplayEnded(bool to_its_end, uint16_t replay_best);
  FameStep Command(FameCommand command);

  FameScreen Screen() const { return screen_; }
  // What the overlay's centre shows; empty for no screen.
  std::string Text() const;
  // A note for the overlay's top (a replay's check), until the next command.
  const std::string& Note() const { return note_; }
  // The list's chosen line.
  size_t Chosen() const { return chosen_; }

 private:
  const FameEntry* ChosenEntry() const;

  const HallOfFame& hall_;
  const FameKeys keys_;
  const FameWords& words_;
  FameScreen screen_ = FameScreen::kNone;
  FameScreen list_from_ = FameScreen::kNone;    // what the list goes back to
  FameScreen replay_from_ = FameScreen::kNone;  // what a replay comes back to
  KeptGame game_;                               // the game that ended
  FamePlace place_;
  size_t chosen_ = 0;
  std::optional<uint16_t> replaying_best_;     // the kept best of the game being replayed
  std::string note_;
};
