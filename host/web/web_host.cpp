// The browser host: the program on a web page. One thread: the machine runs
// inside the page's event loop and gives it back whenever it waits (Asyncify),
// and the page's event handlers call in here between those waits.
#include <emscripten.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "game/game_state.h"
#include "game/startup.h"
#include "host/common/changed_rows.h"
#include "host/common/keys.h"
#include "host/common/scan_mailbox.h"
#include "host/common/screen_capture.h"
#include "host/common/speaker_audio.h"
#include "host/common/tap_hold.h"
#include "host/common/trace.h"
#include "host/common/key_script.h"
#include "host/headless/options.h"
#include "host/web/page_clock.h"
#include "platform/host.h"
#include "platform/chips/vga.h"
#include "picture/picture_check.h"

namespace {

// The folder the program runs in; the page puts the picture there as QUAV.BMP.
constexpr const char* kProgramFolder = "/dos";
constexpr const char* kTracePath = "/trace.jsonl";

// What the page shows and plays, taken from the machine as it runs.
class PageObserver : public MachineObserver {
 public:
  void OnScanOut(MachineTime t, const ScanOut& scan) override {
    mailbox_.Put(t, scan);
    if (program_drew_) first_frame_ready_ = true;
  }
  // The text screen at the end shows what was written after the last mode set.
  void OnVideoMode(MachineTime, uint8_t) override { console_.clear(); }
  void OnSpeaker(MachineTime t, bool on, uint32_t divisor) override {
    speaker_.OnSpeaker(t, on, divisor);
    if (trace_) trace_->OnSpeaker(t, on, divisor);
  }
  void OnConsoleLine(MachineTime t, std::string_view text) override {
    console_ += std::string(text) + "\n";
    if (trace_) trace_->OnConsoleLine(t, text);
  }
  void OnVideoMemoryMove(MachineTime t, uint32_t offset, uint32_t count) override {
    if (offset == 0 && count == kMode13hFrameBytes) program_drew_ = true;
    if (trace_) trace_->OnVideoMemoryMove(t, offset, count);
  }
  void OnUnmodelledPortWrite(MachineTime t, uint16_t port, uint8_t value) override {
    if (trace_) trace_->OnUnmodelledPortWrite(t, port, value);
  }

  void Reset(TraceWriter* trace) {
    program_drew_ = false;
    first_frame_ready_ = false;
    console_.clear();
    speaker_ = SpeakerRenderer();
    trace_ = trace;
  }

  ScanOutMailbox mailbox_;
  bool program_drew_ = false;       // a frame of the program's own has reached video memory
  bool first_frame_ready_ = false;  // and a scan-out has shown it
  std::string console_;
  SpeakerRenderer speaker_;
  TraceWriter* trace_ = nullptr;
};

PageObserver g_observer;
PageClock g_page_clock;
TapHold g_taps;
bool g_running = false;
std::string g_exit_json;
std::string g_text;

// The canvas's picture: the screen with its border as RGBA, and what was last
// put there, so only changed rows go to the canvas.
ShownScreen g_screen;
uint8_t g_rgba[kCapturePixels * 4];
uint8_t g_shown_indices[kCapturePixels];
uint8_t g_shown_palette[kDacBytes];
bool g_shown_valid = false;
std::vector<RowRun> g_runs;
std::vector<float> g_samples;

void SendDueKeys(MachineTime now);

void ScheduleKeyRelease() {
  const MachineTime due = g_taps.NextDue();
  if (due == kNoDeadline) return;
  MachineScheduleHostCall(due, [due] { SendDueKeys(due); });
  g_page_clock.Wake();
}

void SendDueKeys(MachineTime now) {
  std::vector<KeyChange> changes;
  g_taps.TakeDue(now, changes);
  std::vector<uint8_t> bytes;
  const auto names = KeyNames();
  for (const KeyChange& c : changes) {
    const std::optional<KeyCodes> codes = KeyCodesByName(names[c.key]);
    const KeyBytes& b = c.down ? codes->make : codes->release;
    bytes.insert(bytes.end(), b.bytes, b.bytes + b.length);
  }
  if (!bytes.empty()) MachinePostKeyBytes(bytes);
}

bool ReadFile(const char* path, std::string& text) {
  FILE* f = std::fopen(path, "rb");
  if (!f) return false;
  char chunk[4096];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) text.append(chunk, n);
  const bool ok = std::ferror(f) == 0;
  std::fclose(f);
  return ok;
}

// The trace's last line: its exit event.
std::string ExitJson(const std::string& trace) {
  const size_t end = trace.find_last_not_of('\n');
  if (end == std::string::npos) return "";
  const size_t newline = trace.rfind('\n', end);
  const size_t start = newline == std::string::npos ? 0 : newline + 1;
  return trace.substr(start, end + 1 - start);
}

}  // namespace

extern "C" {

// Runs the program once: on the page's clock, or with a key script on the
// virtual clock as fast as it goes. Returns the exit code; afterwards
// web_exit() has the end state, and after a virtual run the trace is in the
// file kTracePath.
EMSCRIPTEN_KEEPALIVE int web_run(int virtual_clock, const char* keys_path) {
  // The page's file system starts with a umask of 0777, which leaves a file
  // written under a temporary name and renamed into place unreadable.
  ::umask(022);
  TraceWriter trace;
  // The exit record is the trace's last line, so every run keeps a trace; only
  // the virtual clock's run keeps its frames.
  std::string trace_error;
  const bool traced = trace.Open(kTracePath, trace_error);
  if (!traced) std::fprintf(stderr, "%s\n", trace_error.c_str());
  g_observer.Reset(virtual_clock && traced ? &trace : nullptr);
  g_taps = TapHold();
  g_shown_valid = false;

  std::vector<ScriptedByte> key_bytes;
  if (std::string error; virtual_clock && keys_path && *keys_path && !LoadKeyScript(keys_path, key_bytes, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 2;
  }

  MachineConfig config;
  config.clock = virtual_clock ? nullptr : &g_page_clock;
  config.self_path = std::string(kProgramFolder) + "/PADDLE13.EXE";
  config.current_directory = kProgramFolder;
  config.observer = &g_observer;
  MachineBoot(config);
  for (const ScriptedByte& b : key_bytes) MachineScheduleKeyByte(b.when, b.byte);
  if (virtual_clock) MachineScheduleHostCall(kDefaultUntil, [] { MachineRequestEnd(0); });
  g_running = true;
  const RunResult result = MachineRun(ProgramMain);
  g_running = false;
  g_text = g_observer.console_;

  if (traced && !trace.Finish(TakeEndRecord(result), trace_error)) std::fprintf(stderr, "%s\n", trace_error.c_str());
  std::string text;
  ReadFile(kTracePath, text);
  g_exit_json = ExitJson(text);
  if (!virtual_clock) std::remove(kTracePath);
  return result.exit_code;
}

// The end state of the last run, as the trace's exit event.
EMSCRIPTEN_KEEPALIVE const char* web_exit() { return g_exit_json.c_str(); }
// The console lines on the text screen at the end of the last run.
EMSCRIPTEN_KEEPALIVE const char* web_text_screen() { return g_text.c_str(); }

// The key table's names, one a line: web_key takes a key by its line number.
EMSCRIPTEN_KEEPALIVE const char* web_key_names() {
  static std::string names;
  if (names.empty()) {
    for (std::string_view name : KeyNames()) names += std::string(name) + "\n";
  }
  return names.c_str();
}

// A key went down or up on the page; false for a number the table lacks.
EMSCRIPTEN_KEEPALIVE int web_key(uint32_t id, int down) {
  if (id >= KeyNames().size()) return 0;
  if (!g_running) return 1;
  const MachineTime now = MachineNow();
  if (down) {
    g_taps.Press(id, now);
  } else {
    g_taps.Release(id, now);
  }
  SendDueKeys(now);
  ScheduleKeyRelease();
  return 1;
}

// Whether the credits are up, where a touch starts play.
EMSCRIPTEN_KEEPALIVE int web_in_attract() { return g_running && GameState.DemoMode; }

// The game's state as the trace's frames give it, for tests and the curious.
EMSCRIPTEN_KEEPALIVE const char* web_game_state() {
  static std::string json;
  const GameStateRecord& s = GameState;
  json = std::string("{\"running\":") + (g_running ? "true" : "false") + ",\"mode\":" +
         (s.DemoMode ? "\"attract\"" : "\"play\"") + ",\"BallX\":" + std::to_string(s.BallX) +
         ",\"BallY\":" + std::to_string(s.BallY) + ",\"PaddleX\":" + std::to_string(s.PaddleX) +
         ",\"Score\":" + std::to_string(s.Score) + ",\"Message\":" + JsonString(s.Message.View()) + "}";
  return json.c_str();
}

// Ends the running program the orderly way.
EMSCRIPTEN_KEEPALIVE void web_request_end() {
  if (!g_running) return;
  MachineRequestEnd(0);
}

// Why the game would not draw this BMP; empty when it would.
EMSCRIPTEN_KEEPALIVE const char* web_picture_problem(const uint8_t* bytes, int count) {
  static std::string problem;
  problem = PictureProblem({bytes, static_cast<size_t>(count)});
  return problem.c_str();
}

// Takes the latest scan-out into web_frame_rgba() if it is new: the number of
// runs of changed rows (each y0, y1, x0, x1 at web_frame_runs()), 0 when
// nothing changed, -1 when there was no new scan-out.
EMSCRIPTEN_KEEPALIVE int web_take_frame() {
  MachineTime t = 0;
  if (!g_observer.mailbox_.TakeIfNew(g_screen, t)) return -1;
  uint8_t indices[kCapturePixels];
  uint8_t palette[kDacBytes];
  ScreenIndices(g_screen, indices);
  ScreenPalette(g_screen, palette);
  if (g_shown_valid && std::memcmp(palette, g_shown_palette, sizeof palette) == 0) {
    ChangedRowRuns(g_shown_indices, indices, kCaptureWidth, kCaptureHeight, g_runs);
  } else {
    g_runs.assign(1, RowRun{0, kCaptureHeight, 0, kCaptureWidth});
  }
  for (const RowRun& run : g_runs) {
    for (int i = run.y0 * kCaptureWidth; i < run.y1 * kCaptureWidth; ++i) {
      std::memcpy(&g_rgba[i * 4], palette + indices[i] * 3, 3);
      g_rgba[i * 4 + 3] = 255;
    }
  }
  std::memcpy(g_shown_indices, indices, sizeof indices);
  std::memcpy(g_shown_palette, palette, sizeof palette);
  g_shown_valid = true;
  return static_cast<int>(g_runs.size());
}

EMSCRIPTEN_KEEPALIVE const RowRun* web_frame_runs() { return g_runs.data(); }
EMSCRIPTEN_KEEPALIVE uint8_t* web_frame_rgba() { return g_rgba; }
// Whether the program's own picture has been on the screen yet.
EMSCRIPTEN_KEEPALIVE int web_first_frame_shown() { return g_observer.first_frame_ready_; }

// The speaker's samples up to the machine's present, less the reach of a
// band-limited edge (a later event could still touch them); the count, with
// the samples at web_audio_samples().
EMSCRIPTEN_KEEPALIVE int web_render_audio() {
  g_samples.clear();
  SpeakerRenderer& s = g_observer.speaker_;
  const MachineTime until =
      MachineNow() - MachineTime{kStepHalfLength} * kPicosecondsPerSecond / kSpeakerSampleRate;
  if (until > s.NextSampleTime()) s.Render(until, g_samples);
  return static_cast<int>(g_samples.size());
}
EMSCRIPTEN_KEEPALIVE float* web_audio_samples() { return g_samples.data(); }

}  // extern "C"

int main() { return 0; }
