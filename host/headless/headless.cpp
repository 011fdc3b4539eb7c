#include "host/headless/headless.h"

#include <csignal>
#include <cstdio>

#include "host/common/keys.h"
#include "host/common/own_executable.h"
#include "host/headless/invariants.h"
#include "host/headless/option_checks.h"
#include "host/headless/screen_recorder.h"
#include "host/common/trace.h"
#include "host/headless/wav_recorder.h"
#include "platform/firmware/firmware.h"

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
  void OnUnmodelledPortWrite(MachineTime t, uint16_t port, uint8_t value) override {
    for (auto* o : observers_) o->OnUnmodelledPortWrite(t, port, value);
  }

 private:
  std::vector<MachineObserver*> observers_;
};


}  // namespace

HeadlessOutcome RunHeadless(const HeadlessOptions& options, std::span<const ScriptedByte> key_bytes, void (*entry)()) {
  HeadlessOutcome outcome;
  TraceWriter trace;
  ScreenRecorder screen;
  WavRecorder wav;
  InvariantChecker checker;
  ObserverList observers;
  std::string error;
  if (!options.trace_path.empty()) {
    if (!trace.Open(options.trace_path, error)) {
      outcome.errors.push_back(error);
      return outcome;
    }
    observers.Add(&trace);
  }
  if (options.window_shape) screen.UseWindowShape();
  if (!options.gif_path.empty()) {
    if (!screen.RecordGif(options.gif_path, error)) {
      outcome.errors.push_back(error);
      return outcome;
    }
  }
  screen.RequestPngs(options.pngs);
  observers.Add(&screen);
  if (!options.wav_path.empty()) {
    if (!wav.Open(options.wav_path, error)) {
      outcome.errors.push_back(error);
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

  if (!trace.Finish(outcome.result, error)) outcome.errors.push_back(error);
  screen.Finish(outcome.result.end_time, outcome.errors);
  if (!wav.Finish(outcome.result.end_time, error)) outcome.errors.push_back(error);
  return outcome;
}

int HeadlessMain(int argc, const char* const* argv, void (*entry)()) {
  // A reader of standard output or error that went away makes a write fail,
  // which is reported, instead of ending the run without a word.
  std::signal(SIGPIPE, SIG_IGN);
  HeadlessOptions options;
  std::string error;
  if (!ParseHeadlessOptions(argc, argv, options, error)) {
    std::fprintf(stderr, "paddle13-headless: %s\n%s", error.c_str(), HeadlessUsage());
    return kHeadlessUsageError;
  }
  if (options.help) {
    std::fputs(HeadlessUsage(), stdout);
    return std::fflush(stdout) == 0 ? 0 : kHeadlessOutputFailed;
  }
  if (!CheckHeadlessOptions(options, error)) {
    std::fprintf(stderr, "paddle13-headless: %s\n", error.c_str());
    return kHeadlessUsageError;
  }
  std::vector<ScriptedByte> key_bytes;
  if (!options.keys_path.empty() && !LoadKeyScript(options.keys_path, key_bytes, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return kHeadlessUsageError;
  }
  HeadlessOutcome outcome = RunHeadless(options, key_bytes, entry);
  if (outcome.started && (std::fflush(stdout) != 0 || std::ferror(stdout))) {
    outcome.errors.push_back("standard output: the program's lines could not all be written");
  }
  for (const std::string& e : outcome.errors) std::fprintf(stderr, "paddle13-headless: %s\n", e.c_str());
  if (!outcome.started) return kHeadlessUsageError;
  if (outcome.invariant_broken) return kInvariantBroken;
  if (!outcome.errors.empty()) return kHeadlessOutputFailed;
  return outcome.result.exit_code;
}
