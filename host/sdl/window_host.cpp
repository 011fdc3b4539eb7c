/*
 * Turns the command line and the player's keys into one run of the game in a window. ConfigFor
 * builds the session's settings, and the constructor joins the session to the clock, picture,
 * sound and recording. A key then comes in through Key: the hall of fame's list is asked first,
 * then the host's own keys, and what they leave goes to the machine through PlayKey. Changes of
 * pause, sound or score come back through WindowEffects and ShowScore, which rebuild the title
 * from the state kept in controls and notes.
 */
#include "host/sdl/window_host.h"

#include <cstdio>

#include "host/common/fame_screens.h"
#include "host/common/fame_words.h"
#include "host/common/game_probe.h"
#include "host/common/hall_of_fame_files.h"
#include "host/common/key_script.h"
#include "host/common/own_executable.h"
#include "host/common/shared_link.h"
#include "host/sdl/screenshot.h"

namespace {

// The config keeps a pointer to the clock and its pause callback a reference, so the clock must
// outlive the session; WindowHost declares machine_clock before session, which destroys it later.
SessionConfig OnClock(SessionConfig config, PacedClock& clock) {
  config.clock = &clock;
  config.pause_clock = [&clock](bool paused) { paused ? clock.Pause() : clock.Resume(); };
  return config;
}

// A file that holds one line, a link the page shared (".../#keys=..."): the
// game it carries. False, error as it was, for any other file.
bool LoadSharedLink(const std::string& path, KeyScript& script, std::string& error) {
  constexpr std::string_view kMark = "#keys=";
  std::string text, ignored;
  // A read failure goes to ignored, so that error still holds what LoadKeyScript said of the same
  // file.
  if (!ReadKeyScriptFile(path, text, ignored)) return false;
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
  const size_t mark = text.find(kMark);
  // Trailing line ends are gone by now, so a newline still found means a second line.
  if (mark == std::string::npos || text.find('\n') != std::string::npos) return false;
  std::string keys, why;
  if (!DecodeSharedKeys(std::string_view(text).substr(mark + kMark.size()), keys, script, why)) {
    error = path + ": a shared link, but " + why;
    return false;
  }
  return true;
}

}  // namespace

// The first part after the name follows a dash, later ones a comma: with score S, paused and
// muted, it reads "Paddle13 - S, ", the pause word, ", ", the mute word; muted alone gives
// "Paddle13 - " and the mute word.
std::string WindowTitle(bool paused, bool muted, const Language& words, const std::string& score) {
  std::string title = "Paddle13";
  if (!score.empty()) title += " - " + score;
  if (paused) title = title + (score.empty() ? " - " : ", ") + words[Word::TitlePaused];
  if (muted) title = title + (paused || !score.empty() ? ", " : " - ") + words[Word::TitleMuted];
  return title;
}

void WindowEffects::ToggleFullscreen() { host_.window.ToggleFullscreen(); }

void WindowEffects::SetSound(bool muted, int volume) {
  host_.audio.SetMuted(muted);
  host_.audio.SetVolume(volume);
}

// The leading :: reaches the free function; without it the name would find this member.
std::string WindowEffects::SaveScreenshot() { return ::SaveScreenshot(host_.window, host_.words); }

void WindowEffects::StateChanged(const HostState& state) {
  host_.audio.SetPaused(state.paused);
  host_.window.SetTitle(WindowTitle(state.paused, state.muted, host_.words, host_.notes.ScoreLine()));
  host_.ShowReplaySign();
  host_.timing.Add("host %lld %s", MicrosOf(WindowNow()), host_.controls.StateLine().c_str());
}

std::optional<SessionConfig> WindowHost::ConfigFor(const SdlOptions& options, std::string& error,
                                                   std::optional<uint16_t>* kept_best) {
  SessionConfig config;
  config.self_path = options.self_path.empty() ? OwnExecutablePath() : options.self_path;
  config.current_directory = options.cwd;
  config.trace_path = options.trace_path;
  config.record_path = options.record_path;
  config.record_comment = "paddle13 --record: play it with paddle13-headless --keys or paddle13 --replay";
  // The machine's state at the end, for tests.
  if (const char* report = std::getenv("PADDLE13_EXIT_REPORT")) config.exit_report_path = report;
  if (!options.replay_path.empty() && !LoadKeyScript(options.replay_path, config.replay, error) &&
      !LoadSharedLink(options.replay_path, config.replay, error)) {
    return std::nullopt;
  }
  // kept_best stays as the caller set it when the file does not read as a kept game.
  if (kept_best && !options.replay_path.empty()) {
    if (const std::optional<KeptGame> kept = ReadKeptGameFile(options.replay_path)) *kept_best = kept->best;
  }
  return config;
}

// Members are built in the order of their declaration: replaying looks at config.replay before
// session moves the config away, and controls comes after the effects and notes it is given.
WindowHost::WindowHost(const SdlOptions& options, SessionConfig config)
    : player(options),
      replaying(!options.replay_path.empty() || !config.replay.empty()),
      session(OnClock(std::move(config), machine_clock)),
      host_keys(replaying),
      controls(effects, notes, WindowNow, options.volume) {
  audio.SetVolume(controls.State().volume);
  window.Configure(options.scale, kDefaultMaxScale, options.fullscreen);
  machine_clock.SetKeyRecorder([this](MachineTime when, std::span<const uint8_t> bytes) {
    session.Record(when, bytes);
    keeper.Add(when, bytes);
  });
  session.Listen(&window);
  session.Listen(&mode_wakeup);
  session.Listen(&console);
  session.Listen(&audio);
  audio.OnNoDevice([] { PostWakeup(WakeCode::kNoSound); });
  // Said at once, so that a player whose recording stopped knows it in play.
  session.OnOutputFailure([this](const std::string& error) {
    std::fprintf(stderr, "paddle13: %s\n", error.c_str());
    // Each failure reported here is printed, but only a failed recording also posts a wake-up.
    if (session.RecordingFailed()) PostWakeup(WakeCode::kRecordingStopped);
  });
  controls.Attach(&session, [this] { input.ReleaseAll(machine_clock.PacedNow()); });
  controls.SetClock(&machine_clock);
}

bool WindowHost::ListKey(KeyId key, KeyMods mods, bool down) {
  if (!screens || replaying) return false;
  if (screens->ListOpen()) {
    // Releases are swallowed too, so neither half of a key typed into the list reaches the
    // machine.
    if (!down) return true;
    const std::optional<WindowNext> next = screens->ListKey(key, window);
    if (next) controls.SetPlayerPause(false);
    if (next && next->what == FameDo::kReplay) {
      after = next;
      session.RequestEnd(0);
    }
    return true;
  }
  // Over the credits only: in play, H is the game's.
  if (!down || mods.alt || mods.ctrl_or_system || KeyNames()[key] != "H" || session.Paused() || !ProbeGame().attract) {
    return false;
  }
  // Lifted above, once the list's ListKey returns a result.
  controls.SetPlayerPause(true);
  screens->OpenList(window);
  return true;
}

void WindowHost::ShowReplaySign() {
  if (!replay_best) return;
  const HostState& state = controls.State();
  window.SetMessage(OverlayPlace::kBottom,
                    ReplaySignText(*replay_best, state.paused, state.replay_speed, FameWordsFor(words)) + "\n" +
                        ReplayKeysText(FameWordsFor(words)));
}

void WindowHost::Key(KeyId key, KeyMods mods, bool down) {
  if (ListKey(key, mods, down)) return;
  const KeyVerdict verdict = down ? host_keys.Down(key, mods) : host_keys.Up(key);
  // The action comes first, so PlayKey asks controls about the state it leaves behind.
  controls.Perform(verdict.action);
  if (verdict.to_machine) PlayKey(key, down);
}

void WindowHost::PlayKey(KeyId key, bool down) {
  // Until the game goes on, the keys only work the window.
  if (down && !controls.KeyDownPlays(key)) return;
  if (down) notes.EndHint();
  input.Key(key, down, machine_clock.PacedNow());
}

void WindowHost::ShowScore(bool playing) {
  const GameFacts game = playing ? ProbeGame() : GameFacts{};
  // When SetScore returns false the title is left alone.
  if (!notes.SetScore(playing && !game.attract, game.score, game.best_score)) return;
  const HostState& state = controls.State();
  window.SetTitle(WindowTitle(state.paused, state.muted, words, notes.ScoreLine()));
}
