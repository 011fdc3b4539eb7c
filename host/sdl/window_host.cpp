#include "host/sdl/window_host.h"

#include <algorithm>
#include <cstdio>

#include "host/common/key_script.h"
#include "host/common/own_executable.h"
#include "host/sdl/screenshot.h"

namespace {

constexpr int kVolumeStep = 10;

SessionConfig OnClock(SessionConfig config, PacedClock& clock) {
  config.clock = &clock;
  config.pause_clock = [&clock](bool paused) { paused ? clock.Pause() : clock.Resume(); };
  return config;
}

}  // namespace

std::optional<SessionConfig> WindowHost::ConfigFor(const SdlOptions& options, std::string& error) {
  SessionConfig config;
  config.self_path = options.self_path.empty() ? OwnExecutablePath() : options.self_path;
  config.current_directory = options.cwd;
  config.trace_path = options.trace_path;
  config.record_path = options.record_path;
  config.record_comment = "paddle13 --record: play it with paddle13-headless --keys or paddle13 --replay";
  // The machine's state at the end, for tests.
  if (const char* report = std::getenv("PADDLE13_EXIT_REPORT")) config.exit_report_path = report;
  if (!options.replay_path.empty() && !LoadKeyScript(options.replay_path, config.replay, error)) return std::nullopt;
  return config;
}

WindowHost::WindowHost(const SdlOptions& options, SessionConfig config)
    : player(options),
      session(OnClock(std::move(config), machine_clock)),
      host_keys(!options.replay_path.empty()),
      volume(options.volume) {
  audio.SetVolume(volume);
  window.Configure(options.scale, kDefaultMaxScale, options.fullscreen);
  machine_clock.SetKeyRecorder([this](MachineTime when, std::span<const uint8_t> bytes) { session.Record(when, bytes); });
  session.Listen(&window);
  session.Listen(&mode_wakeup);
  session.Listen(&console);
  session.Listen(&audio);
  audio.OnNoDevice([] { PostWakeup(WakeCode::kNoSound); });
  // Said at once, so that a player whose recording stopped knows it in play.
  session.OnOutputFailure([this](const std::string& error) {
    std::fprintf(stderr, "paddle13: %s\n", error.c_str());
    if (session.RecordingFailed()) PostWakeup(WakeCode::kRecordingStopped);
  });
  session.OnPauseChange([this](bool paused) {
    // The keys come up as the game stops.
    if (paused) input.ReleaseAll(clock.MachineNow());
    audio.SetPaused(paused);
    window.SetTitle(WindowTitle(paused, muted, words));
    if (!paused) player_paused = false;
    notes.ShowPause(paused, player_paused);
  });
}

void WindowHost::Perform(HostAction action) {
  switch (action) {
    case HostAction::Fullscreen: window.ToggleFullscreen(); break;
    case HostAction::Pause:
      player_paused = !session.Paused();
      session.SetPaused(PauseReason::kPlayer, player_paused);
      notes.ShowPause(session.Paused(), player_paused);
      break;
    case HostAction::Mute:
      muted = !muted;
      audio.SetMuted(muted);
      window.SetTitle(WindowTitle(session.Paused(), muted, words));
      break;
    case HostAction::VolumeUp:
    case HostAction::VolumeDown:
      volume = std::clamp(volume + (action == HostAction::VolumeUp ? kVolumeStep : -kVolumeStep), 0, kMaxVolume);
      audio.SetVolume(volume);
      notes.Note(Fill(words[muted ? Word::VolumeMuted : Word::Volume], {std::to_string(volume)}),
                 clock.MicrosSinceStart());
      break;
    case HostAction::Screenshot: notes.Note(SaveScreenshot(window, words), clock.MicrosSinceStart()); break;
    case HostAction::End: session.RequestEnd(0); break;
    case HostAction::None: break;
  }
}

void WindowHost::PlayKey(KeyId key, bool down) {
  // Until the game goes on, the keys only work the window.
  if (down && session.Paused()) return;
  if (down) notes.EndHint();
  input.Key(key, down, clock.MachineNow());
}
