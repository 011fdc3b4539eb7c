/*
 * Turns the command line into an SdlOptions and tells the caller whether to run the game or exit
 * with a code. Describe ties the options to the fields, and both the parse and the help text are
 * built from it. The parse judges the arguments by form, range and exclusion; CheckSdlOptions then
 * looks at the files and directories they name. There an empty path means an option not given,
 * which holds because the parse refuses empty names.
 */
#include "host/sdl/options.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <ostream>
#include <vector>

#include "host/common/option_files.h"
#include "host/common/own_executable.h"

#ifndef PADDLE13_VERSION
// Must be a string literal: --version joins it to the program's name at compile time.
#define PADDLE13_VERSION "unknown"
#endif

namespace {

constexpr int kUsageError = 2;

// Each option as a reader of the manual expects it: its names and the value it
// takes, without CLI11's notes on types, ranges and exclusions.
class Formatter : public CLI::Formatter {
 public:
  // Short names first, then long ones, with a comma before all but the first: h and help give "-h,
  // --help".
  std::string make_option_name(const CLI::Option* option, bool) const override {
    std::string names;
    for (const std::string& s : option->get_snames()) names += (names.empty() ? "-" : ", -") + s;
    for (const std::string& l : option->get_lnames()) names += (names.empty() ? "--" : ", --") + l;
    return names;
  }
  // A type size of 0 marks a flag, which takes no value; other options show their type name, as in
  // "--scale N".
  std::string make_option_opts(const CLI::Option* option) const override {
    return option->get_type_size() == 0 ? "" : " " + option->get_type_name();
  }
};

// An empty name would otherwise read as the option not given: a recording
// or a trace asked for and silently not made.
const CLI::Validator kFileName(
    [](std::string& value) { return value.empty() ? std::string("an empty name names no file") : std::string(); }, "");

// A volume is a whole number of percent in decimals: CLI11 would take
// "0x10" as 16, "050" as octal 40, and call "50.5" out of range.
const CLI::Validator kWholePercent(
    [](std::string& value) {
      // The empty string has to be refused here, since size() - 1 below would wrap round on it.
      if (value.empty() || value.find_first_not_of("0123456789") != std::string::npos) {
        return "'" + value + "' is not a whole number of percent";
      }
      // Drops leading zeros but keeps the last digit: "050" becomes "50", and "000", where the
      // search finds nothing, becomes "0".
      value.erase(0, std::min(value.find_first_not_of('0'), value.size() - 1));
      return std::string();
    },
    "");

// The options hold references to the fields of o, so o must outlive the parse.
void Describe(CLI::App& app, SdlOptions& o) {
  app.description(
      "The paddle-and-ball game in a window. Left and Right move the paddle, Esc ends;\n"
      "in the credits any key starts a game.\n"
      "Host keys: P or Alt+Pause pauses and resumes, Alt+M mutes and unmutes the sound,\n"
      "Alt+Up and Alt+Down turn the volume up and down, F11 or Alt+Enter switches\n"
      "between fullscreen and the window, F10 shows the frames a second, F12 saves a\n"
      "screenshot in the pictures folder.\n"
      "A gamepad plays too: the d-pad or the left stick moves, A starts a game,\n"
      "Start pauses, Back ends.");
  app.set_version_flag("--version", "paddle13 " PADDLE13_VERSION, "Print the version and exit");
  app.add_flag("--fullscreen,!--window", o.fullscreen, "Start fullscreen, or in a window (the default)");
  // The default 0 lies outside the range, but only a value given is checked, so 0 still tells that
  // no scale was asked for.
  app.add_option("--scale", o.scale, "The window's inside is N x 320 by N x 240 pixels\n(default: the largest of 1 to 3 that fits)")
      ->type_name("N")
      ->check(CLI::Range(kMinScale, kMaxScale).description(""));
  // {false} is what the flag stores when given; without it the field stays true.
  app.add_flag("--nosound{false}", o.sound, "Play without sound: no audio device is opened");
  // The transform runs before the check, so the range sees plain decimals: "101" passes as digits
  // and is refused there.
  app.add_option("--volume", o.volume, "The sound's volume in percent, 0 to 100 (default 100)")
      ->type_name("N")
      ->transform(kWholePercent)
      ->check(CLI::Range(0, kMaxVolume).description(""));
  app.add_flag("--no-hints{false}", o.hints, "Show no hint of the keys over the credits");
  app.add_flag("--hall-of-fame", o.list_hall_of_fame,
               "Print the ten best kept games, each with its file\nfor --replay, and exit");
  app.add_flag("--no-end-screen{false}", o.end_screen,
               "Close when the game ends, without its end screen\n(the game is still kept in the hall of fame)");
  app.add_flag("--pause-on-focus-loss", o.pause_on_focus_loss,
               "Pause also while another window has the keyboard\n(minimised, the game always pauses)");
  auto* record = app.add_option("--record", o.record_path, "Write the keys played to FILE as a key script\nthat paddle13-headless --keys plays back exactly")
                     ->type_name("FILE")
                     ->check(kFileName);
  app.add_option("--replay", o.replay_path,
                 "Play the key script FILE in real time; the\nkeyboard then only pauses, mutes, switches\nfullscreen or ends")
      ->type_name("FILE")
      ->check(kFileName)
      ->excludes(record);
  app.add_option("--trace", o.trace_path, "Write the run to FILE as JSON Lines, the trace\nof paddle13-headless --trace")
      ->type_name("FILE")
      ->check(kFileName);
  app.add_option("--self", o.self_path, "The file the program reads as its own executable\n(default: paddle13 itself)")
      ->type_name("FILE")
      ->check(kFileName);
  app.add_option("--cwd", o.cwd, "The directory the program runs in (default: the\ncurrent one)")
      ->type_name("DIR")
      ->check(kFileName);
  auto formatter = std::make_shared<Formatter>();
  formatter->column_width(30);
  app.formatter(formatter);
}

}  // namespace

const char* PaddleVersion() { return PADDLE13_VERSION; }

std::optional<int> ParseSdlOptions(int argc, const char* const* argv, SdlOptions& options, std::ostream& out,
                                   std::ostream& err) {
  CLI::App app("", "paddle13");
  // Filled apart from options, so that the caller's struct stays as it was on help, version or an
  // error.
  SdlOptions parsed;
  Describe(app, parsed);
  try {
    // Help and version arrive as exceptions derived from ParseError, so their handlers must stand
    // before the general one.
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    out << app.help();
    return 0;
  } catch (const CLI::CallForVersion& version) {
    out << version.what() << '\n';
    return 0;
  } catch (const CLI::ParseError& e) {
    err << "paddle13: " << e.what() << '\n' << app.help();
    return kUsageError;
  }
  options = parsed;
  return std::nullopt;
}

bool CheckSdlOptions(const SdlOptions& options, std::string& error) {
  if (!options.self_path.empty() && !CheckRegularFile("--self", options.self_path, error)) return false;
  if (!options.cwd.empty() && !CheckDirectory("--cwd", options.cwd, error)) return false;
  std::vector<OptionFile> files;
  // The executable is listed even without --self, so that an output naming it can be refused; true
  // marks the files the game writes.
  if (options.self_path.empty()) files.push_back({"the game's own executable", OwnExecutablePath(), false});
  else files.push_back({"--self", options.self_path, false});
  if (!options.replay_path.empty()) files.push_back({"--replay", options.replay_path, false});
  if (!options.record_path.empty()) files.push_back({"--record", options.record_path, true});
  if (!options.trace_path.empty()) files.push_back({"--trace", options.trace_path, true});
  return CheckOptionFiles(files, error);
}

std::string SdlHelp() {
  CLI::App app("", "paddle13");
  // Nothing is parsed into it; Describe only needs fields to bind to.
  SdlOptions unused;
  Describe(app, unused);
  return app.help();
}
