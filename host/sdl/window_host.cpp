#include "host/sdl/window_host.h"

#include <cstdio>

#include "host/common/key_script.h"
#include "host/common/own_executable.h"
#include "host/sdl/screenshot.h"

namespace {

SessionConfig OnClock(SessionConfig config, PacedClock& clock) {
  config.clock = &clock;
  config.pause_clock = [&clock](bool paused) { paused ? clock.Pause() : clock.Resume(); };
  return config;
}

}  // namespace

std::string WindowTitle(bool paused, bool muted, const Language& words) {
  std::string title = "Paddle13";
  if (paused) title = title + " - " + words[Word::TitlePaused];
  if (muted) title = title + (paused ? ", " : " - ") + words[Word::TitleMuted];
  return title;
}

void WindowEffects::ToggleFullscreen() { host_.window.ToggleFullscreen(); }

void WindowEffects::SetSound(bool muted, int volume) {
  host_.audio.SetMuted(muted);
  host_.audio.SetVolume(volume);
}

std::string WindowEffects::SaveScreenshot() { return ::SaveScreenshot(host_.window, host_.words); }

void WindowEffects::StateChanged(const HostState& state) {
  host_.audio.SetPaused(state.paused);
  host_.window.SetTitle(WindowTitle(state.paused, state.muted, host_.words));
  host_.timing.Add("host %lld %s", MicrosOf(WindowNow()), host_.controls.StateLine().c_str());
}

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
      controls(effects, notes, WindowNow, options.volume) {
  audio.SetVolume(controls.State().volume);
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
  controls.Attach(&session, [this] { input.ReleaseAll(machine_clock.PacedNow()); });
}

void WindowHost::Key(KeyId key, KeyMods mods, bool down) {
  const KeyVerdict verdict = down ? host_keys.Down(key, mods) : host_keys.Up(key);
  controls.Perform(verdict.action);
  if (verdict.to_machine) PlayKey(key, down);
}

void WindowHost::PlayKey(KeyId key, bool down) {
  // Until the game goes on, the keys only work the window.
  if (down && !controls.KeyDownPlays(key)) return;
  if (down) notes.EndHint();
  input.Key(key, down, machine_clock.PacedNow());
}
