// paddle13: the game in a window. The virtual PC runs the program on a clock
// that real time paces, as a fiber on the one thread that also owns the
// window, the input and the audio device and sleeps between what it has to
// do. While the game is shown the machine runs only when a scan-out is due:
// it catches up with real time, hands the window the scan-out, and the
// window shows it. Nothing else of it is seen sooner, and keys keep the
// times they were pressed at.
#include <SDL.h>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "host/common/hall_of_fame_files.h"
#include "host/sdl/end_screens.h"
#include "host/sdl/ending_signals.h"
#include "host/sdl/keyboard_map.h"
#include "host/sdl/machine_fiber.h"
#include "host/sdl/options.h"
#include "host/sdl/sdl_start.h"
#include "host/sdl/text_screen.h"
#include "host/sdl/wakeup.h"
#include "host/sdl/window_events.h"
#include "host/sdl/window_host.h"
#include "host/program/program.h"
#include "platform/host.h"
#include "platform/os/process.h"

namespace {

constexpr int kUsageError = 2;     // also a recording not written in full, as the manual says
constexpr int kOutputFailed = 4;   // the trace not written in full, as paddle13-headless says it
// SDL's pump reads the display, looks for gamepads plugged in and keeps the
// screen saver off; it costs about what drawing a frame does, so it runs
// when something has come in, and this often besides for what SDL keeps
// back a while (a change of focus) or finds by looking (a gamepad).
constexpr HostTime kPumpAtLeastEvery = 100'000'000;
void HandleKey(WindowHost& h, const SDL_KeyboardEvent& key) {
  // The PC keyboard makes its own repeats; the desktop's are not the same rate.
  if (key.repeat) return;
  const int scancode = key.keysym.scancode;
  const bool down = key.type == SDL_KEYDOWN;
  const std::optional<KeyId> pc_key = ScancodeKeys().KeyOf(scancode);
  if (!pc_key) return;
  h.timing.Add("key %lld %d %s", MicrosOf(WindowNow()), scancode, down ? "down" : "up");
  const KeyMods mods{(key.keysym.mod & KMOD_ALT) != 0, (key.keysym.mod & (KMOD_CTRL | KMOD_GUI)) != 0};
  h.Key(*pc_key, mods, down);
}

void HandleEvent(WindowHost& h, const SDL_Event& e) {
  if (IsWakeup(e)) {
    if (WakeupCode(e) == WakeCode::kRecordingStopped) {
      h.window.SetMessage(OverlayPlace::kTop, ToCodePage437(h.words[Word::RecordingStopped]));
    }
    // Said once, over the picture as well as on stderr: a player may not see the terminal.
    if (WakeupCode(e) == WakeCode::kNoSound && !h.said_no_sound) {
      h.said_no_sound = true;
      h.notes.Note(h.words[Word::NoSoundDevice], WindowNow());
    }
    if (WakeupCode(e) == WakeCode::kVideoMode) {
      h.graphics = WakeupValue(e) == kGraphicsMode;
      if (!h.graphics) {
        h.window.Park();
        h.ShowScore(false);
      } else if (!h.window.Open()) {
        h.session.RequestEnd(1);
      } else if (h.replay_best) {
        h.ShowReplaySign();
      } else if (h.player.hints && !h.Replaying() && !h.hinted) {
        h.hinted = true;
        h.notes.ShowHint();
      }
    }
    return;
  }
  switch (e.type) {
    case SDL_QUIT:
      h.closed = true;
      h.session.RequestEnd(0);
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: HandleKey(h, e.key); break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          h.closed = true;
          h.session.RequestEnd(0);
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          h.input.ReleaseAll(h.machine_clock.PacedNow());
          h.session.SetPaused(PauseReason::kUnfocused, h.player.pause_on_focus_loss);
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: h.session.SetPaused(PauseReason::kUnfocused, false); break;
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN: h.session.SetPaused(PauseReason::kHidden, true); break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_SHOWN: h.session.SetPaused(PauseReason::kHidden, false); break;
        case SDL_WINDOWEVENT_SIZE_CHANGED: h.window.OnSizeChanged(); break;
        case SDL_WINDOWEVENT_EXPOSED: h.window.OnExposed(); break;
        default: break;
      }
      break;
    default:
      h.pads.Handle(
          e, [&h](KeyId key, bool down) { if (!h.Replaying()) h.PlayKey(key, down); },
          [&h](HostAction action) { h.controls.Perform(action); });
      if (h.pads.TakeFound()) h.notes.PadFound(WindowNow());
      break;
  }
}

// When the machine must run next: while the window shows the game, at each
// scan-out, which is all that anyone sees of it, and while the speaker
// sounds, at each of its own waits too, so that the tone's later edges reach
// the audio device as they happen rather than up to a frame late; otherwise
// when its wait is over or something has been posted to it.
HostTime MachineDue(WindowHost& h, const MachineFiber& machine) {
  if (!h.machine_clock.Booted()) return 0;
  if (h.window.IsOpen()) return h.audio.Sounding() ? std::min(h.window.NextLook(), machine.WaitsUntil()) : h.window.NextLook();
  if (h.machine_clock.inbox().HasPosted()) return 0;
  return machine.WaitsUntil();
}

// Sleeps until the time, an event of the window system, or a wake-up from
// another thread; true unless only the time came.
bool SleepUntil(WindowHost& h, HostTime wake, std::vector<int>& descriptors) {
  const int64_t wait_us = wake == kNever ? -1 : std::max<int64_t>(0, (wake - WindowNow() + 999) / 1000);
  if (h.window.IsOpen() && h.window.EventDescriptor() < 0) {
    SDL_Event event;
    const int got = wait_us < 0 ? SDL_WaitEvent(&event)
                                : SDL_WaitEventTimeout(&event, static_cast<int>((wait_us + 999) / 1000));
    if (got) HandleEvent(h, event);
    return true;
  }
  descriptors.clear();
  if (h.window.IsOpen()) descriptors.push_back(h.window.EventDescriptor());
  for (int fd : h.pads.Descriptors()) descriptors.push_back(fd);
  const bool woken = SleepForWakeup(descriptors, wait_us);
  h.pads.DrainDescriptors();
  return woken;
}

// Handles what SDL has for the window; pump: read the display first.
void DrainEvents(WindowHost& h, bool pump) {
  SDL_Event event;
  bool handled = true;
  while (handled) {
    // What handling an event sent to the display may have brought back needs another pump.
    handled = false;
    if (pump) SDL_PumpEvents();
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
      HandleEvent(h, event);
      handled = true;
    }
    pump = true;
  }
}

// Runs the machine and the event loop until the machine has ended; then puts
// everything away and reports.
int Run(WindowHost& h) {
  MachineFiber machine([&h] {
    h.session.Boot();
    h.session.Run(&ProgramEntry);
  });
  h.paced_host.SetFiber(&machine);
  h.window.OnFrameShown([&h](HostTime now) {
    h.notes.FrameShown(now);
    h.ShowScore(h.graphics);
  });
  std::vector<int> descriptors;
  bool pump = true;
  HostTime pumped = 0;
  for (;;) {
    if (MachineDue(h, machine) <= WindowNow() && !machine.Resume()) break;
    h.window.LookAtScanOuts();
    pump = pump || h.window.EventsQueued() || WindowNow() - pumped >= kPumpAtLeastEvery;
    if (pump) pumped = WindowNow();
    DrainEvents(h, pump);
    h.input.Poll(h.machine_clock.PacedNow());
    h.notes.Expire(WindowNow());
    if (const int code = EndingSignalExitCode()) h.session.RequestEnd(code);
    if (DisplayFailed()) h.session.RequestEnd(1);
    const MachineTime due = h.input.NextDue();
    const HostTime input_due = due == kNoDeadline ? kNever : h.machine_clock.WhenReached(due);
    pump = SleepUntil(h, std::min({MachineDue(h, machine), h.window.NextLook(), input_due, h.notes.NextDue()}), descriptors);
  }
  h.pads.CloseAll();
  const bool display_gone = DisplayGone();
  if (!display_gone) {
    h.window.Park();
    // The game is over: the title no longer says a score.
    h.graphics = false;
    h.ShowScore(false);
    if (const std::vector<std::string> rows = h.console.Rows(); !rows.empty()) {
      ShowTextScreen(rows, h.window.Parked(), h.window.Place());
    }
  }
  // The window stays, parked, for the end screen; it goes with the run.
  // SDL_Quit, once the last run is over, would wait for an audio device left
  // behind, or on a display gone.
  const bool audio_closed = h.audio.Close();
  for (const AudioOutput::ToneStart& tone : h.audio.ToneStarts()) {
    h.timing.Add("tone %lld %lld", MicrosOf(tone.edge), MicrosOf(tone.sample));
  }
  for (const HostTime late : h.audio.EdgesTold()) h.timing.Add("edge_told %lld", MicrosOf(late));
  h.timing.Write();
  const int code = h.session.RecordingFailed()      ? kUsageError
                   : !h.session.Errors().empty()    ? kOutputFailed
                                                    : h.session.End().result.exit_code;
  // The audio keeper left behind still uses the audio output and SDL, and a
  // window of a display gone cannot be put away: the process ends here,
  // every output finished, with nothing torn down under it.
  if (!audio_closed || display_gone) {
    std::fflush(nullptr);
    std::_Exit(code);
  }
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  WindowNow();  // the window's time counts from here
  SetGameProbe(ReadGameFacts);
  SdlOptions player;
  if (const std::optional<int> end = ParseSdlOptions(argc, argv, player, std::cout, std::cerr)) return *end;
  // A file that cannot take more (a pipe whose reader went, a size limit) is
  // said and gives the exit code, instead of killing the game without a word.
  os::LetFailedWritesReturn();
  WatchEndingSignals([] { PostWakeup(WakeCode::kWake); });
  std::string error;
  if (!CheckSdlOptions(player, error)) {
    std::fprintf(stderr, "paddle13: %s\n", error.c_str());
    return kUsageError;
  }
  if (player.list_hall_of_fame) {
    std::fputs(HallOfFameLines(HallOfFameFolder(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"))).c_str(), stdout);
    return 0;
  }
  // A run as the command line asks, then as the end screens do: a new
  // game, or a kept game's replay.
  std::optional<EndScreens> screens;
  SdlOptions run = player;
  std::optional<WindowNext> next;
  int code = 0;
  for (;;) {
    std::optional<uint16_t> kept_best;
    std::optional<SessionConfig> config = WindowHost::ConfigFor(run, error, &kept_best);
    if (!config) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return kUsageError;
    }
    const bool replaying = next && next->what == FameDo::kReplay;
    if (replaying) {
      KeyScriptError script_error;
      if (!ParseKeyScript(next->game.keys, config->replay, script_error)) {
        std::fprintf(stderr, "paddle13: a kept game: line %llu: %s\n",
                     static_cast<unsigned long long>(script_error.line), script_error.message.c_str());
        return kUsageError;
      }
      kept_best = next->game.best;
    }
    WindowHost host(run, std::move(*config));
    host.replay_best = kept_best;
    if (!host.session.Open(error)) {
      std::fprintf(stderr, "paddle13: %s\n", error.c_str());
      return kUsageError;
    }
    if (!next) {
      if (!StartSdl()) return 1;
      CatchDisplayErrors();
      if (player.replay_path.empty()) {
        screens.emplace(HallOfFameFolder(std::getenv("XDG_DATA_HOME"), std::getenv("HOME")), host.words);
      }
    }
    host.screens = screens ? &*screens : nullptr;
    OpenPluggedPads(host.pads);
    if (host.timing.Enabled()) host.audio.KeepToneStarts();
  if (player.sound) host.audio.Open();
    code = Run(host);
    if (!screens) break;
    const RunResult& result = host.session.End().result;
    if (replaying) {
      screens->ReplayEnded(result.ended_by == EndedBy::Program, ProbeGame().best_score);
    } else {
      screens->GameEnded(host.keeper.Finish(ProbeGame(), result.end_time, std::time(nullptr), PaddleVersion()));
    }
    // The window closed, or a signal: the player is gone.
    if (host.closed || EndingSignalExitCode() || DisplayGone() || code != 0) break;
    if (host.after) {
      next = host.after;  // a replay asked for from the list over the credits
    } else {
      if (!player.end_screen) break;
      next = screens->Choose(host.window, host.pads);
      // A signal on the end screen ends the program as one in play does.
      if (const int signal_code = EndingSignalExitCode()) code = signal_code;
    }
    if (next->what == FameDo::kQuit) break;
    // Later runs are the end screens' own, with the command line's look and sound.
    run.record_path.clear();
    run.trace_path.clear();
    run.replay_path.clear();
  }
  if (!DisplayGone()) SDL_Quit();
  return code;
}
