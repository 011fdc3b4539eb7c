#include "host/headless/headless.h"


#include <cstdio>
#include <fstream>
#include <sstream>

#include "host/common/keys.h"
#include "host/common/own_executable.h"
#include "host/headless/invariants.h"
#include "host/headless/screen_recorder.h"
#include "host/common/trace.h"
#include "host/headless/wav_recorder.h"
#include "platform/firmware.h"

namespace {

// Hands every observation to each recorder in turn.
class ObserverList : public MachineObserver {
 public:
  void Add(MachineObserver* o) { observers_.push_back(o); }
  void OnScanOut(MachineTime t, const ScanOut& s) override {
    for (auto* o : observers_) o->OnScanOut(t, s);
  }
  void OnVideoMode(MachineTime t, uint8_t mode) override {
    for (auto* o : observers_) o->OnVideoMode(t, mode);
  }
  void OnSpeaker(MachineTime t, bool on, uint32_t divisor) override {
    for (auto* o : observers_) o->OnSpeaker(t, on, divisor);
  }
  void OnConsoleLine(MachineTime t, std::string_view text) override {
    for (auto* o : observers_) o->OnConsoleLine(t, text);
  }
  void OnVideoMemoryMove(MachineTime t, uint32_t offset, uint32_t count) override {
    for (auto* o : observers_) o->OnVideoMemoryMove(t, offset, count);
  }
  void OnInterrupt(MachineTime t, int irq) override {
    for (auto* o : observers_) o->OnInterrupt(t, irq);
  }

 private:
  std::vector<MachineObserver*> observers_;
};

bool ReadFile(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream content;
  content << in.rdbuf();
  text = content.str();
  return !in.bad();
}

}  // namespace

HeadlessOutcome RunHeadless(const HeadlessOptions& options, std::span<const ScriptedByte> key_bytes, void (*entry)()) {
  HeadlessOutcome outcome;
  TraceWriter trace;
  ScreenRecorder screen;
  WavRecorder wav;
  InvariantChecker checker;
  ObserverList observers;
  if (!options.trace_path.empty()) {
    if (!trace.Open(options.trace_path)) {
      outcome.errors.push_back(options.trace_path + ": cannot create the trace file");
      return outcome;
    }
    observers.Add(&trace);
  }
  if (options.window_shape) screen.UseWindowShape();
  if (!options.gif_path.empty()) {
    std::string error;
    if (!screen.RecordGif(options.gif_path, error)) {
      outcome.errors.push_back(error);
      return outcome;
    }
  }
  screen.RequestPngs(options.pngs);
  observers.Add(&screen);
  if (!options.wav_path.empty()) {
    if (!wav.Open(options.wav_path)) {
      outcome.errors.push_back(options.wav_path + ": cannot create the WAV file");
      return outcome;
    }
    observers.Add(&wav);
  }

  if (options.check_invariants) observers.Add(&checker);

  MachineConfig config;
  config.self_path = options.self_path.empty() ? OwnExecutablePath() : options.self_path;
  config.current_directory = options.cwd;
  if (options.heap_bytes) config.heap_bytes = *options.heap_bytes;
  config.observer = &observers;
  MachineBoot(config);

  // A key held before the program starts went down while the firmware's own
  // handler was in place, and whatever started the program took its keystroke.
  for (const std::string& name : options.holds) {
    if (const std::optional<KeyCodes> codes = KeyCodesByName(name)) FirmwareKeyHeldAtStart(codes->make.View());
  }
  for (const ScriptedByte& b : key_bytes) MachineScheduleKeyByte(b.when, b.byte);
  MachineScheduleHostCall(options.until, [] { MachineRequestEnd(0); });
  if (options.memory_report > 0) ScheduleMemoryReports(options.memory_report);

  outcome.started = true;
  outcome.result = MachineRun(entry);
  if (options.check_invariants) {
    checker.Finish(outcome.result);
    outcome.invariant_broken = checker.Broken();
  }
  if (options.memory_report > 0) ReportMemory(outcome.result.end_time);

  if (!trace.Finish(outcome.result)) outcome.errors.push_back(options.trace_path + ": cannot write the trace file");
  screen.Finish(outcome.result.end_time, outcome.errors);
  if (!wav.Finish(outcome.result.end_time)) outcome.errors.push_back(options.wav_path + ": cannot write the WAV file");
  return outcome;
}

int HeadlessMain(int argc, const char* const* argv, void (*entry)()) {
  constexpr int kUsageError = 2;
  HeadlessOptions options;
  std::string error;
  if (!ParseHeadlessOptions(argc, argv, options, error)) {
    std::fprintf(stderr, "paddle13-headless: %s\n%s", error.c_str(), HeadlessUsage());
    return kUsageError;
  }
  if (options.help) {
    std::fputs(HeadlessUsage(), stdout);
    return 0;
  }
  std::vector<ScriptedByte> key_bytes;
  if (!options.keys_path.empty()) {
    std::string text;
    if (!ReadFile(options.keys_path, text)) {
      std::fprintf(stderr, "%s: cannot read the key script\n", options.keys_path.c_str());
      return kUsageError;
    }
    KeyScriptError script_error;
    if (!ParseKeyScript(text, key_bytes, script_error)) {
      std::fprintf(stderr, "%s:%d: %s\n", options.keys_path.c_str(), script_error.line, script_error.message.c_str());
      return kUsageError;
    }
  }
  const HeadlessOutcome outcome = RunHeadless(options, key_bytes, entry);
  for (const std::string& e : outcome.errors) std::fprintf(stderr, "paddle13-headless: %s\n", e.c_str());
  if (!outcome.started) return kUsageError;
  if (outcome.invariant_broken) return kInvariantBroken;
  return outcome.result.exit_code;
}
