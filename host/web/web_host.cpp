#include "host/web/web_host.h"

#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "host/common/console_screen.h"
#include "host/common/game_probe.h"
#include "host/common/host_actions.h"
#include "host/common/host_controls.h"
#include "host/common/overlay_notes.h"
#include "host/common/paced_clock.h"
#include "host/common/presenter.h"
#include "host/common/screen_capture.h"
#include "host/common/session.h"
#include "host/common/shared_link.h"
#include "host/common/speaker_audio.h"
#include "host/common/trace.h"
#include "host/common/words.h"
#include "host/program/program.h"
#include "host/web/bridge.h"
#include "host/web/page_controls.h"
#include "host/web/page_fame.h"
#include "host/web/page_files.h"
#include "host/web/page_output.h"
#include "picture/picture_check.h"
#include "platform/host.h"

namespace {

// The folder the program runs in, with the picture it looks for there.
constexpr const char* kProgramFolder = "/dos";
// Where the page's games record the keys played, for the page to share.
constexpr const char* kRecordingPath = "/played.keys";
// Over the picture while the run stands still: the page pauses for its
// player wherever the pause came from.
constexpr OverlayWords kPageWords{Word::PagePaused, Word::PagePaused, Word::WindowHintKeys};

HostTime PageNow() { return static_cast<HostTime>(PageNowMs() * 1e6); }

// The page's side of the paced clock: performance.now, and the machine
// yields to the page's next animation frame, drawing what it made first, or
// until it is woken when it waits for nothing but a post or the pause's end.
class PagePacedHost final : public PacedHost {
 public:
  void OnFrame(std::function<void()> frame) { frame_ = std::move(frame); }
  HostTime Now() override { return PageNow(); }
  void Yield(HostTime until) override {
    if (until == kNever) return PageYield(PageResume::kWoken);
    if (frame_) frame_();
    PageYield(PageResume::kAnimationFrame);
  }
  void Wake() override { PageWakeUp(); }

 private:
  std::function<void()> frame_;
};

class PageEffects final : public HostEffects {
 public:
  void ToggleFullscreen() override { PageToggleFullscreen(); }
  void StateChanged(const HostState& s) override { PageTellState(s.paused, s.muted, s.volume, s.counting_frames); }
};

// The page's runs of the program: its clock, what it shows and plays, its
// controls, the run under way and what the last one left.
struct PageSession {
  PagePacedHost host;
  // Power-on is put a VGA frame before the page's time of it: the machine
  // makes its first scan-out at once, and the player sees it that much sooner.
  PacedClock clock{host, MachineScanOutStart(1)};
  PageOutput output;
  PageControls controls{clock};
  OverlayNotes notes{output, English(), kPageWords};
  PageEffects effects;
  HostControls host_controls{effects, notes, PageNow, kMaxVolume};
  HostKeys host_keys;
  Session* session = nullptr;  // the run under way, if any
  bool replaying = false;      // the run under way plays a key script, which no control disturbs
  bool pausable = false;       // the run under way is on the page's clock, which a pause stops
  bool folder_made = false;
  std::string exit_json;
  std::string text_screen;
};

PageSession g_page;

bool Running() { return g_page.session != nullptr; }
// A game the player plays, which the player's controls reach.
bool Playing() { return Running() && !g_page.replaying; }
// A run the pause reaches: a game played, or one replayed at its own speed.
bool Pausable() { return Running() && g_page.pausable; }

// Out of sight or without the keyboard the run stands still, and stays
// paused once the page is back, until the player goes on.
void PauseAway(Session& session, bool visible, bool focused) {
  if (!visible || !focused) g_page.host_controls.SetPlayerPause(true);
  session.SetPaused(PauseReason::kHidden, !visible);
  session.SetPaused(PauseReason::kUnfocused, !focused);
}

std::string PicturePath() { return std::string(kProgramFolder) + "/" + ProgramPictureFileName(); }

// The folder with the site's picture in it, made at the first run.
void MakeFolder() {
  if (g_page.folder_made) return;
  g_page.folder_made = true;
  ::mkdir(kProgramFolder, 0755);
  PageFetchFile(ProgramPictureFileName(), PicturePath().c_str());
}

void ShowFrame() {
  g_page.notes.Expire(PageNow());
  g_page.output.ShowFrame();
}

}  // namespace

int RunOnPage(PageRun kind, KeyScript key_bytes, std::string trace_path, std::string& problem,
              MachineClock* fast_clock) {
  MakeFolder();
  SessionConfig config;
  config.clock = kind == PageRun::kFastReplay ? fast_clock : &g_page.clock;
  config.self_path = std::string(kProgramFolder) + "/PADDLE13.EXE";
  config.current_directory = kProgramFolder;
  config.replay = std::move(key_bytes);
  config.trace_path = std::move(trace_path);
  if (kind == PageRun::kPlay) {
    config.record_path = kRecordingPath;
    config.record_comment = "A game played on the page; times are machine milliseconds.";
  } else {
    // A replay ends as its game did, however long; one whose script does
    // not end the game stops a while after its last key, which the page says.
    config.until = ReplayDeadline(config.replay);
  }
  if (kind != PageRun::kFastReplay) {
    config.pause_clock = [](bool paused) { paused ? g_page.clock.Pause() : g_page.clock.Resume(); };
  }
  Session session(std::move(config));
  if (!session.Open(problem)) {
    std::fputs((problem + "\n").c_str(), stderr);
    return 2;
  }
  g_page.replaying = kind != PageRun::kPlay;
  g_page.pausable = kind != PageRun::kFastReplay;
  g_page.host_keys.SetReplaying(g_page.replaying);
  if (!g_page.replaying) {
    g_page.clock.SetKeyRecorder([&session](MachineTime when, std::span<const uint8_t> bytes) {
      session.Record(when, bytes);
    });
  }
  g_page.output.Reset();
  PageFameRunStarts(g_page.output);
  g_page.controls.Reset();
  session.Listen(&g_page.output);
  g_page.host_controls.Attach(g_page.pausable ? &session : nullptr, [] { g_page.controls.ReleaseAll(Playing()); });
  session.Boot();
  g_page.session = &session;
  // A page opened in a background tab waits there for its player.
  if (g_page.pausable && PageHidden()) PauseAway(session, /*visible=*/false, /*focused=*/true);
  const EndRecord& end = session.Run(ProgramEntry);
  g_page.session = nullptr;
  g_page.host_controls.Attach(nullptr, {});
  g_page.replaying = false;
  g_page.pausable = false;
  g_page.clock.SetKeyRecorder(nullptr);
  for (const std::string& error : session.Errors()) std::fputs((error + "\n").c_str(), stderr);
  g_page.text_screen = g_page.output.TextScreen();
  g_page.exit_json = TraceExitLine(end);
  if (kind == PageRun::kPlay) {
    uint32_t count = 0;
    const uint8_t* keys = PageFileBytes(kRecordingPath, &count);
    PageFameGameEnded(g_page.output, keys ? std::string(reinterpret_cast<const char*>(keys), count) : std::string(),
                      end.result.end_time);
    g_page.output.ShowFrame();
  }
  return end.result.exit_code;
}

void PageStart() {
  SetGameProbe(ReadGameFacts);
  PageLearnFacts(kCaptureWidth, kCaptureHeight, kPixelAspect, ConsoleScreen::kRows, kSpeakerSampleRate,
                 static_cast<double>(kLargestDrawablePicture), kRecordingPath,
                 static_cast<double>(kLargestSharedScript));
  g_page.host.OnFrame(ShowFrame);
  g_page.output.OnFrameShown([] {
    g_page.notes.FrameShown(PageNow());
    const GameFacts game = ProbeGame();
    g_page.notes.SetScore(!game.attract, game.score, game.best_score);
  });
  g_page.host_controls.SetClock(&g_page.clock);
  for (uint32_t i = 0; i < PageControls::Count(); ++i) PageLearnControl(PageControls::Name(i), static_cast<int>(i));
}

int PagePlay(const char* trace_path) {
  std::string problem;
  return RunOnPage(PageRun::kPlay, {}, trace_path, problem);
}

bool PageKey(int control, bool down, bool alt, bool plain) {
  const std::optional<KeyId> key = g_page.controls.KeyOf(control);
  if (!key) return false;
  // Between runs, the end screen's and the hall of fame's keys.
  if (!Running() && PageFameKey(g_page.output, *key, down)) {
    g_page.output.ShowFrame();
    return true;
  }
  const KeyVerdict verdict = down ? g_page.host_keys.Down(*key, {alt, !alt && !plain}) : g_page.host_keys.Up(*key);
  if (verdict.action != HostAction::None) {
    g_page.host_controls.Perform(verdict.action);
    // The page takes no screenshot: F12 stays the browser's.
    return verdict.action != HostAction::Screenshot;
  }
  if (!verdict.to_machine) return true;
  if (down && Pausable() && !g_page.host_controls.KeyDownPlays(*key)) return true;
  return PageControl(control, down);
}

bool PageControl(int control, bool down) {
  return g_page.controls.Change(control, down, Playing(), Playing() && ProbeGame().attract);
}

bool PageHostInput(bool pad, const char* name) {
  const HostAction action =
      HostActionOf(pad ? HostInput::kPad : HostInput::kControl, name, false, true, g_page.replaying);
  if (action == HostAction::None) return false;
  g_page.host_controls.Perform(action);
  return true;
}

void PageSetSound(bool muted, int volume) { g_page.host_controls.SetSound(muted, volume); }

void PageReleaseControls() { g_page.controls.ReleaseAll(Playing()); }

void PageAnimationFrame() { ShowFrame(); }

void PageSetPlayerPause(bool on) {
  if (Pausable()) g_page.host_controls.SetPlayerPause(on);
}

void PageSeen(bool visible, bool focused) {
  if (Pausable()) PauseAway(*g_page.session, visible, focused);
}

void PageRequestEnd() {
  if (Running()) g_page.session->RequestEnd(0);
}

const char* PageUsePicture(const uint8_t* bytes, int count) {
  static std::string problem;
  problem = PictureProblem({bytes, static_cast<size_t>(count)});
  if (!problem.empty()) return problem.c_str();
  FILE* f = std::fopen(PicturePath().c_str(), "wb");
  if (!f || std::fwrite(bytes, 1, count, f) != static_cast<size_t>(count)) problem = "cannot be kept";
  if (f) std::fclose(f);
  return problem.c_str();
}

const char* PageTextScreen() { return g_page.text_screen.c_str(); }

const char* PageExitLine() { return g_page.exit_json.c_str(); }

const char* PageGameState() {
  static std::string json;
  const GameFacts s = ProbeGame();
  const HostState& host = g_page.host_controls.State();
  json = std::string("{\"running\":") + (Running() ? "true" : "false") +
         ",\"paused\":" + (Running() && g_page.session->Paused() ? "true" : "false") +
         ",\"time_ms\":" + std::to_string(Running() ? MachineNow() / kPicosecondsPerMillisecond : 0) + ",\"mode\":" +
         (s.attract ? "\"attract\"" : "\"play\"") + ",\"BallX\":" + std::to_string(s.ball_x) +
         ",\"BallY\":" + std::to_string(s.ball_y) + ",\"PaddleX\":" + std::to_string(s.paddle_x) +
         ",\"Score\":" + std::to_string(s.score) + ",\"Best\":" + std::to_string(s.best_score) +
         ",\"Message\":" + JsonString(s.message) + ",\"fame\":" + PageFameJson() +
         ",\"host\":{\"muted\":" + (host.muted ? "true" : "false") + ",\"volume\":" + std::to_string(host.volume) +
         ",\"frames\":" + (host.counting_frames ? "true" : "false") + "}}";
  return json.c_str();
}

const char* PageWords(const char* tag) {
  static std::string json;
  const Language& language = LanguageByTag(tag);
  g_page.notes.SetLanguage(language);
  json = LanguageJson(language);
  return json.c_str();
}
