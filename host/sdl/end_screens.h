#pragma once
// The window after a game: the end screen over the game's last picture, the
// hall of fame's list and a replay's check, drawn by the host's overlay, and
// the player's choice of what comes next: a new game, a kept game's replay,
// or the end. The games are kept in the player's data folder.
#include <cstdint>
#include <optional>
#include <string>

#include "host/common/fame_flow.h"
#include "host/common/fame_words.h"
#include "host/common/hall_of_fame.h"
#include "host/common/hall_of_fame_files.h"
#include "host/sdl/gamepad.h"
#include "host/sdl/window.h"

// What comes after the screens.
struct WindowNext {
  FameDo what = FameDo::kQuit;  // kPlayAgain, kReplay or kQuit
  KeptGame game;                // the game to replay
};

// Opens the pads plugged in before: a run's pads are closed with it, and
// SDL tells of a pad plugged in only once.
void OpenPluggedPads(Gamepads& pads);

// The ten best kept games in the folder, one line each with its file, for
// standard output; the entries skipped said on stderr.
std::string HallOfFameLines(const std::string& folder);

class EndScreens {
 public:
  // The folder of the kept games (HallOfFameFolder); read at once, each
  // entry skipped said in one line on stderr.
  // Its texts in the language given.
  EndScreens(std::string folder, const Language& language);

  // A game's run is over: the game is kept (none: play never began) and its
  // end screen is next; a folder that cannot be written is said once, over
  // the picture and on stderr. The end screen's numbers are one line on
  // standard output too, for a player who started the game from a terminal.
  void GameEnded(std::optional<KeptGame> game);
  // The replay asked for is over (to_its_end) or was left; its check is a
  // line on standard output too.
  void ReplayEnded(bool to_its_end, uint16_t replay_best);
  // Shows the screens over the window's last picture until the player
  // chooses; the window is closed by then.
  WindowNext Choose(Window& window, Gamepads& pads);

  // The list opened over the credits, the run standing still under it; the
  // keys go to it until it closes.
  void OpenList(Window& window);
  bool ListOpen() const { return flow_.Screen() == FameScreen::kList; }
  // A key pressed while the list is open over the credits: none while it
  // stays open, kResume once it has closed, kReplay to end the run for a
  // kept game's replay.
  std::optional<WindowNext> ListKey(KeyId key, Window& window);

  const std::string& Folder() const { return folder_; }

 private:
  void Show(Window& window) const;
  // What a command asks, the copy of a path done here.
  FameStep Command(FameCommand command);

  std::string folder_;
  const FameWords& words_;
  FileHallOfFame store_;
  HallOfFame hall_;
  FameFlow flow_;
  std::string problem_;  // the folder's trouble, said once
  std::string note_;     // a note over the list: a copied path
  std::string replaying_;  // the file of the game being replayed, for its line
};
