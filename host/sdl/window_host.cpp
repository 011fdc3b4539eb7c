#include "host/sdl/window_host.h"

#include <cstdio>

#include "host/common/key_script.h"
#include "host/common/own_executable.h"

namespace {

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
  session.Listen(&mailbox);
  session.Listen(&mode_wakeup);
  session.Listen(&console);
  session.Listen(&audio);
  // Said at once, so that a player whose recording stopped knows it in play.
  session.OnOutputFailure([this](const std::string& error) {
    std::fprintf(stderr, "paddle13: %s\n", error.c_str());
    if (session.RecordingFailed()) PostWakeup(WakeCode::kRecordingStopped);
  });
  session.OnPauseChange([this](bool paused) {
    // The keys come up as the game stops.
    if (paused) input.ReleaseAll(clock.MachineNow());
    audio.SetPaused(paused);
    window.SetTitle(WindowTitle(paused, muted));
    if (!paused) player_paused = false;
    notes.ShowPause(paused, player_paused);
  });
}
