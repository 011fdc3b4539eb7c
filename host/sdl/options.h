#pragma once
// The command line of paddle13.
#include <iosfwd>
#include <optional>
#include <string>

#include "host/common/host_actions.h"

struct SdlOptions {
  bool fullscreen = false;
  int scale = 0;                     // the window's inside: scale x 320 by scale x 240; 0: the largest of
                                     // 1 to kDefaultMaxScale that fits the screen
  bool sound = true;                 // false: no audio device is opened at all
  bool pause_on_focus_loss = false;
  bool hints = true;                 // the keys that play, shown over the credits
  bool end_screen = true;            // after a game, its end screen and the hall of fame; false: Esc closes
  bool list_hall_of_fame = false;    // print the hall of fame's best games and their files, and play nothing
  int volume = 100;                  // percent of the speaker's full loudness
  std::string record_path;           // the keys played, as a key script
  std::string replay_path;           // a key script played instead of the keyboard
  std::string trace_path;            // the run as JSON Lines, as paddle13-headless writes it
  std::string self_path;             // empty: the program's own executable
  std::string cwd;                   // empty: the process's current directory
};

inline constexpr int kMinScale = 1;
inline constexpr int kMaxScale = 16;
inline constexpr int kDefaultMaxScale = 3;

// Reads argv[1..]. Nothing returned: run the game with the options. An exit
// code: the command line asked for the help (0), the version (0) or was wrong
// (2), and what to say has been written to out or err.
std::optional<int> ParseSdlOptions(int argc, const char* const* argv, SdlOptions& options, std::ostream& out,
                                   std::ostream& err);
// False with one line in error when an option names a file the game cannot
// use: a --self that is not a regular file, a --cwd that is not a directory,
// an output that cannot be created, or a file named twice that the game
// would write (the game's own executable included). Nothing is written.
bool CheckSdlOptions(const SdlOptions& options, std::string& error);
// The version, as --version prints it.
const char* PaddleVersion();
// What --help prints.
std::string SdlHelp();
