#pragma once
// The window's parts for one run, each built after those it uses and joined
// to the session: the paced clock on the window's time, the window, the
// audio device and the mode wake-ups listening, the recording fed by the
// clock, and the host's own keys through the controls that every host
// shares, with the window's effects (fullscreen, screenshots, the sound, the
// title bar).
#include <cstdlib>
#include <optional>
#include <string>

#include "host/common/console_screen.h"
#include "host/common/game_keeper.h"
#include "host/common/host_controls.h"
#include "host/common/input.h"
#include "host/common/overlay_notes.h"
#include "host/common/paced_clock.h"
#include "host/common/session.h"
#include "host/common/words.h"
#include "host/sdl/audio_output.h"
#include "host/sdl/end_screens.h"
#include "host/sdl/gamepad.h"
#include "host/sdl/options.h"
#include "host/sdl/timing_log.h"
#include "host/sdl/wakeup.h"
#include "host/sdl/window.h"
#include "host/sdl/window_clock.h"

struct WindowHost;

class WindowEffects final : public HostEffects {
 public:
  explicit WindowEffects(WindowHost& host) : host_(host) {}
  void ToggleFullscreen() override;
  void SetSound(bool muted, int volume) override;
  std::string SaveScreenshot() override;
  void StateChanged(const HostState& state) override;

 private:
  WindowHost& host_;
};

struct WindowHost {
  // The session's config from the command line and the environment; none,
  // with why in error, when the script to replay cannot be read. A kept
  // game's best, when the script is one, in kept_best.
  static std::optional<SessionConfig> ConfigFor(const SdlOptions& options, std::string& error,
                                                std::optional<uint16_t>* kept_best = nullptr);

  WindowHost(const SdlOptions& options, SessionConfig config);

  // A PC key from the keyboard: the host's, or the game's.
  void Key(KeyId key, KeyMods mods, bool down);
  // A PC key from the keyboard or a gamepad, to the game unless it stands still.
  void PlayKey(KeyId key, bool down);
  bool Replaying() const { return replaying; }
  // A key for the hall of fame's list over the credits: H opens it, and
  // while it is open every key is its own. False for a key it leaves alone.
  bool ListKey(KeyId key, KeyMods mods, bool down);
  // The sign of a kept game's replay at the picture's foot: its best, its speed.
  void ShowReplaySign();
  // The score as play goes on (playing: the game's picture is shown), in the
  // title and under the pause sign.
  void ShowScore(bool playing);

  const SdlOptions player;
  // What the window says, in the language of the player's locale.
  const Language& words = LanguageFromEnvironment([](const char* name) -> const char* { return std::getenv(name); });
  const bool replaying;  // a key script plays, not the keyboard
  WindowPacedHost paced_host;
  PacedClock machine_clock{paced_host};
  TimingLog timing{std::getenv("PADDLE13_TIMING_LOG")};  // the figures of bench/sdl_host_cpu.sh
  AudioOutput audio{machine_clock};
  Window window{machine_clock, timing};
  ModeWakeup mode_wakeup;
  ConsoleScreen console;
  Session session;
  HostKeys host_keys;
  Input input{KeyDelivery::kPost};
  OverlayNotes notes{window, words};
  WindowEffects effects{*this};
  HostControls controls;
  Gamepads pads;
  GameKeeper keeper{"paddle13: a game kept in the hall of fame; play it with paddle13-headless --keys or paddle13 --replay"};
  std::optional<uint16_t> replay_best;  // a kept game's best, shown while it replays
  bool closed = false;                  // the player closed the window
  EndScreens* screens = nullptr;        // the hall of fame, when games are kept
  std::optional<WindowNext> after;      // what the list over the credits asked for after the run
  bool hinted = false;         // the credits' hint has been shown
  bool graphics = false;       // the program's picture is shown, not its text screen
  bool said_no_sound = false;  // the note that no sound device opened has been shown
};

// What the title bar says of the host keys' state, in the player's words.
// score: the score line while playing, else empty.
std::string WindowTitle(bool paused, bool muted, const Language& words, const std::string& score);
