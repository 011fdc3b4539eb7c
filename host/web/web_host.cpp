// The browser host: the program on a web page. One thread: the machine runs
// inside the page's event loop and gives it back whenever it waits (Asyncify),
// and the page's event handlers call in here between those waits.
#include <emscripten.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "host/common/console_screen.h"
#include "host/common/game_probe.h"
#include "host/common/key_script.h"
#include "host/common/presenter.h"
#include "host/common/screen_capture.h"
#include "host/common/speaker_audio.h"
#include "host/common/session.h"
#include "host/common/shared_link.h"
#include "host/common/trace.h"
#include "host/web/page_clock.h"
#include "host/web/page_controls.h"
#include "host/web/page_files.h"
#include "host/web/page_output.h"
#include "host/web/web_host.h"
#include "host/program/program.h"
#include "picture/picture_check.h"
#include "platform/host.h"

namespace {

// The folder the program runs in, with the picture it looks for there.
constexpr const char* kProgramFolder = "/dos";
// Where the page's games record the keys played, for the page to share.
constexpr const char* kRecordingPath = "/played.keys";
// Over the picture while the run stands still.
constexpr const char* kPausedSign = "Paused\nPress a key or tap to go on";

// Tells the page what it must know of the machine before it lays itself out.
EM_JS(void, PageLearnFacts, (int width, int height, double pixel_aspect, int text_rows, int sample_rate,
                             double largest_picture, const char* recording, double largest_script), {
  Module.facts = {width: width, height: height, pixelAspect: pixel_aspect, textRows: text_rows, sampleRate: sample_rate,
                  largestPicture: largest_picture, recording: UTF8ToString(recording), largestScript: largest_script,
                  controls: new Map()};
});

// The page calls a control (page_controls.h) by its number.
EM_JS(void, PageLearnControl, (const char* name, int number), { Module.facts.controls.set(UTF8ToString(name), number); });

// Whether the page is out of sight (a tab in the background, minimised).
EM_JS(int, PageHidden, (), { return document.hidden ? 1 : 0; });

// The page hears whether the run stands still.
EM_JS(void, PageTellPaused, (int paused), { if (Module.onPause) Module.onPause(paused !== 0); });

// Fetches url beside the page into the file path, through the page's loader
// when it counts what arrives; false when it is not there.
EM_ASYNC_JS(int, PageFetchFile, (const char* url, const char* path), {
  try {
    const name = UTF8ToString(url);
    const bytes = await (Module.fetchFile ? Module.fetchFile(name)
                                          : fetch(name).then((response) => response.ok ? response.arrayBuffer() : null));
    if (!bytes) return 0;
    Module.FS.writeFile(UTF8ToString(path), new Uint8Array(bytes));
    return 1;
  } catch (e) {
    return 0;
  }
});

// The page's runs of the program: its clock, what it shows and plays, its
// controls, the run under way and what the last one left.
struct PageSession {
  PageClock clock;
  PageOutput output;
  PageControls controls{clock};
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
  if (!visible || !focused) session.SetPaused(PauseReason::kPlayer, true);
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
  if (!g_page.replaying) {
    g_page.clock.SetKeyRecorder([&session](MachineTime when, std::span<const uint8_t> bytes) {
      session.Record(when, bytes);
    });
  }
  g_page.output.Reset();
  g_page.controls.Reset();
  session.Listen(&g_page.output);
  session.OnPauseChange([](bool paused) {
    // The keys come up as the game stops.
    if (paused) g_page.controls.ReleaseAll(Playing());
    g_page.output.SetMessage(OverlayPlace::kCentre, paused ? kPausedSign : "");
    PageTellPaused(paused);
  });
  session.Boot();
  g_page.session = &session;
  // A page opened in a background tab waits there for its player.
  if (g_page.pausable && PageHidden()) PauseAway(session, /*visible=*/false, /*focused=*/true);
  const EndRecord& end = session.Run(ProgramEntry);
  g_page.session = nullptr;
  g_page.replaying = false;
  g_page.pausable = false;
  g_page.clock.SetKeyRecorder(nullptr);
  for (const std::string& error : session.Errors()) std::fputs((error + "\n").c_str(), stderr);
  g_page.text_screen = g_page.output.TextScreen();
  g_page.exit_json = TraceExitLine(end);
  return end.result.exit_code;
}

extern "C" {

// Plays the program once on the page's clock, writing the run's trace to
// trace_path (none when empty); returns its exit code.
EMSCRIPTEN_KEEPALIVE int web_play(const char* trace_path) {
  std::string problem;
  return RunOnPage(PageRun::kPlay, {}, trace_path, problem);
}

// A control of the page went down or up, by its number; false when it holds
// no key of the PC's.
EMSCRIPTEN_KEEPALIVE int web_control(int control, int down) {
  return g_page.controls.Change(control, down != 0, Playing(), Playing() && ProbeGame().attract);
}

// The page lost the keyboard or went out of sight: every held key comes up.
EMSCRIPTEN_KEEPALIVE void web_release_controls() { g_page.controls.ReleaseAll(Playing()); }

// The page's animation frame while the machine is not waiting for it: the
// screen's changes and the sound made since the last. (A machine waiting for
// the frame draws them itself once it has reached the frame's time.)
EMSCRIPTEN_KEEPALIVE void web_animation_frame() { g_page.output.ShowFrame(); }

// The player pauses (on) or goes on, a game or a replay at its own speed.
EMSCRIPTEN_KEEPALIVE void web_pause(int on) {
  if (Pausable()) g_page.session->SetPaused(PauseReason::kPlayer, on != 0);
}

// The page is in sight or not, has the keyboard or not.
EMSCRIPTEN_KEEPALIVE void web_page_seen(int visible, int focused) {
  if (Pausable()) PauseAway(*g_page.session, visible != 0, focused != 0);
}

// Ends the running program the orderly way.
EMSCRIPTEN_KEEPALIVE void web_request_end() {
  if (Running()) g_page.session->RequestEnd(0);
}

// A picture the player chose: why the game would not draw it, or empty when it
// would, and then it is the picture of the next run.
EMSCRIPTEN_KEEPALIVE const char* web_use_picture(const uint8_t* bytes, int count) {
  static std::string problem;
  problem = PictureProblem({bytes, static_cast<size_t>(count)});
  if (!problem.empty()) return problem.c_str();
  FILE* f = std::fopen(PicturePath().c_str(), "wb");
  if (!f || std::fwrite(bytes, 1, count, f) != static_cast<size_t>(count)) problem = "cannot be kept";
  if (f) std::fclose(f);
  return problem.c_str();
}

// The console lines on the text screen at the end of the last run.
EMSCRIPTEN_KEEPALIVE const char* web_text_screen() { return g_page.text_screen.c_str(); }

// The end state of the last run, as the trace's exit event; empty before one ended.
EMSCRIPTEN_KEEPALIVE const char* web_exit() { return g_page.exit_json.c_str(); }

// The game's state as the trace's frames give it, for the curious.
EMSCRIPTEN_KEEPALIVE const char* web_game_state() {
  static std::string json;
  const GameFacts s = ProbeGame();
  json = std::string("{\"running\":") + (Running() ? "true" : "false") +
         ",\"paused\":" + (Running() && g_page.session->Paused() ? "true" : "false") +
         ",\"time_ms\":" + std::to_string(Running() ? MachineNow() / kPicosecondsPerMillisecond : 0) + ",\"mode\":" +
         (s.attract ? "\"attract\"" : "\"play\"") + ",\"BallX\":" + std::to_string(s.ball_x) +
         ",\"BallY\":" + std::to_string(s.ball_y) + ",\"PaddleX\":" + std::to_string(s.paddle_x) +
         ",\"Score\":" + std::to_string(s.score) + ",\"Message\":" + JsonString(s.message) + "}";
  return json.c_str();
}

}  // extern "C"

int main() {
  SetGameProbe(ReadGameFacts);
  PageFilesOpen();
  PageLearnFacts(kCaptureWidth, kCaptureHeight, kPixelAspect, ConsoleScreen::kRows, kSpeakerSampleRate,
                 static_cast<double>(kLargestDrawablePicture), kRecordingPath,
                 static_cast<double>(kLargestSharedScript));
  g_page.clock.SetFrameReady([] { g_page.output.ShowFrame(); });
  for (uint32_t i = 0; i < PageControls::Count(); ++i) PageLearnControl(PageControls::Name(i), static_cast<int>(i));
  return 0;
}
