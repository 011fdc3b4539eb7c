#pragma once
// The window's parts for one run, each built after those it uses and joined
// to the session: the paced clock that pauses, the window, the audio device
// and the mode wake-ups listening, the recording fed by the clock, and a
// pause that lets the keys up, stills the audio and says so in the title and
// over the picture.
#include <cstdlib>
#include <optional>
#include <string>

#include "host/common/input.h"
#include "host/common/session.h"
#include "host/common/words.h"
#include "host/sdl/audio_output.h"
#include "host/common/console_screen.h"
#include "host/sdl/gamepad.h"
#include "host/sdl/host_clock.h"
#include "host/sdl/host_keys.h"
#include "host/sdl/options.h"
#include "host/sdl/overlay_notes.h"
#include "host/sdl/paced_clock.h"
#include "host/sdl/timing_log.h"
#include "host/sdl/wakeup.h"
#include "host/sdl/window.h"

struct WindowHost {
  // The session's config from the command line and the environment; none,
  // with why in error, when the script to replay cannot be read.
  static std::optional<SessionConfig> ConfigFor(const SdlOptions& options, std::string& error);

  WindowHost(const SdlOptions& options, SessionConfig config);

  // Carries out one of the window's own keys or buttons.
  void Perform(HostAction action);
  // A PC key from the keyboard or a gamepad, to the game unless it stands still.
  void PlayKey(KeyId key, bool down);

  const SdlOptions player;
  // What the window says, in the language of the player's locale.
  const Language& words = LanguageFromEnvironment([](const char* name) -> const char* { return std::getenv(name); });
  PacedClock machine_clock;
  HostClock clock{machine_clock};
  TimingLog timing{std::getenv("PADDLE13_TIMING_LOG")};  // the figures of bench/sdl_host_cpu.sh
  AudioOutput audio{clock};
  Window window{clock, timing};
  ModeWakeup mode_wakeup;
  ConsoleScreen console;
  Session session;
  HostKeys host_keys;
  Input input{KeyDelivery::kPost};
  OverlayNotes notes{window, words};
  Gamepads pads;
  bool muted = false;
  bool hinted = false;         // the credits' hint has been shown
  bool said_no_sound = false;  // the note that no sound device opened has been shown
  bool player_paused = false;  // the player's own pause, which the player's key ends
  int volume;
};
