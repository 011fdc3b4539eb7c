/*
 * Carries one run of a program on the machine from opening its files to its end record. Open comes
 * first, then Boot, then Run, which closes with Finish. The machine reports its events to a single
 * observer, the fan-out, which passes each one on in the order the observers were added. Failures
 * from Boot onwards gather through Fail and do not stop the run. An end may be requested before or
 * after Boot, and end_lock_ guards that handover.
 */
#include "host/common/session.h"

#include "host/common/keys.h"

void Session::FanOut::OnScanOut(MachineTime t, const ScanOut& s) {
  for (auto* o : observers_) o->OnScanOut(t, s);
}
void Session::FanOut::OnVideoMode(MachineTime t, uint8_t mode) {
  for (auto* o : observers_) o->OnVideoMode(t, mode);
}
void Session::FanOut::OnSpeaker(MachineTime t, bool on, uint32_t divisor) {
  for (auto* o : observers_) o->OnSpeaker(t, on, divisor);
}
void Session::FanOut::OnConsoleLine(MachineTime t, std::string_view text) {
  for (auto* o : observers_) o->OnConsoleLine(t, text);
}
void Session::FanOut::OnVideoMemoryMove(MachineTime t, uint32_t offset, uint32_t count) {
  for (auto* o : observers_) o->OnVideoMemoryMove(t, offset, count);
}
#if !defined(__EMSCRIPTEN__)  // the browser's Move tells no changes
// Every observer hears the beginning, so that each knows whether it is told.
bool Session::FanOut::OnVideoMemoryMoveBegin() {
  bool wanted = false;
  // The call stands left of the ||, since with wanted first the first true answer would keep later
  // observers from being asked.
  for (auto* o : observers_) wanted = o->OnVideoMemoryMoveBegin() || wanted;
  return wanted;
}
void Session::FanOut::OnVideoMemoryChange(MachineTime t, uint32_t offset, const uint8_t* incoming,
                                          uint32_t count) {
  for (auto* o : observers_) o->OnVideoMemoryChange(t, offset, incoming, count);
}
#endif
void Session::FanOut::OnInterrupt(MachineTime t, int irq) {
  for (auto* o : observers_) o->OnInterrupt(t, irq);
}
void Session::FanOut::OnUnmodelledPortWrite(MachineTime t, uint16_t port, uint8_t value) {
  for (auto* o : observers_) o->OnUnmodelledPortWrite(t, port, value);
}

Session::Session(SessionConfig config) : config_(std::move(config)) {}

bool Session::Open(std::string& error) {
  if (!config_.trace_path.empty()) {
#if PADDLE13_SESSION_WITHOUT_TRACE
    error = config_.trace_path + ": this build writes no trace";
    return false;
#else
    // The trace joins the fan-out only once its file is open, so a failed Open leaves no unopened
    // trace among the observers.
    if (!trace_.Open(config_.trace_path, error)) return false;
    fan_out_.Add(&trace_);
#endif
  }
  return !Recording() || record_.Open(config_.record_path, config_.record_comment, error);
}

void Session::Listen(MachineObserver* observer) { fan_out_.Add(observer); }

void Session::AddOutput(SessionOutput* output) {
  fan_out_.Add(output);
  outputs_.push_back(output);
}

void Session::Boot() {
  MachineConfig machine;
  machine.clock = config_.clock;
  machine.self_path = config_.self_path;
  machine.current_directory = config_.current_directory;
  // Left unset, the heap size stays at MachineConfig's own default.
  if (config_.heap_bytes) machine.heap_bytes = *config_.heap_bytes;
  machine.observer = &fan_out_;
  MachineBoot(machine);
  // A key held before the program starts went down while the firmware's own
  // handler was in place, and whatever started the program took its keystroke.
  for (const std::string& name : config_.holds) {
    if (const std::optional<KeyCodes> codes = KeyCodesByName(name)) MachineHoldKeyAtStart(codes->make.View());
  }
  for (const ScriptedByte& b : config_.replay) MachineScheduleKeyByte(b.when, b.byte);
  if (config_.until != kNoDeadline) MachineScheduleHostCall(config_.until, [] { MachineRequestEnd(0); });
  if (std::string error; !record_.Begin(error)) {
    recording_failed_ = true;
    Fail(error);
  }
  // Setting booted_ and reading end_requested_ under one lock makes sure an early request is
  // posted exactly once: RequestEnd either ran first and is posted here, or sees booted_ set and
  // posts it itself.
  std::lock_guard lock(end_lock_);
  booted_.store(true, std::memory_order_release);
  if (end_requested_) MachineRequestEnd(end_code_);
}

const EndRecord& Session::Run(void (*entry)()) {
  const RunResult result = MachineRun(entry);
  // end_ must be filled before Finish, which hands it to the trace, the outputs and the exit
  // report.
  end_ = TakeEndRecord(result);
  Finish();
  return end_;
}

void Session::Finish() {
#if !PADDLE13_SESSION_WITHOUT_TRACE
  if (std::string error; !trace_.Finish(end_, error)) Fail(error);
#endif
  if (std::string error; !record_.Finish(error)) {
    recording_failed_ = true;
    Fail(error);
  }
  std::vector<std::string> finished;
  // Each output finishes even when an earlier one failed; their errors are reported together
  // afterwards.
  for (SessionOutput* output : outputs_) output->Finish(end_, finished);
  for (std::string& error : finished) Fail(std::move(error));
  if (!config_.exit_report_path.empty() && !WriteEndRecord(config_.exit_report_path, end_)) {
    Fail("cannot write " + config_.exit_report_path);
  }
}

void Session::Fail(std::string error) {
  errors_.push_back(std::move(error));
  // error has been moved from by now, so the callback gets the stored copy.
  if (on_failure_) on_failure_(errors_.back());
}

void Session::RequestEnd(int exit_code) {
  bool booted = false;
  {
    std::lock_guard lock(end_lock_);
    // The first request wins: a later one changes neither the exit code nor the pause state.
    if (end_requested_) return;
    end_requested_ = true;
    end_code_ = exit_code;
    booted = booted_.load(std::memory_order_relaxed);
  }
  // A machine that stands still would never reach the point where it ends:
  // it goes on to end, and nothing pauses it again.
  if (Paused()) {
    pause_reasons_ = 0;
    if (config_.pause_clock) config_.pause_clock(false);
    if (on_pause_) on_pause_(false);
  }
  // Before the boot, Boot posts it.
  if (booted) MachineRequestEnd(exit_code);
}

void Session::SetPaused(PauseReason reason, bool on) {
  const bool was = Paused();
  {
    std::lock_guard lock(end_lock_);
    if (end_requested_) return;
  }
  const auto bit = static_cast<uint8_t>(reason);
  // Each reason holds its own bit, so the machine resumes only when the last is cleared: with bits
  // 1 and 2 set (3), clearing 1 leaves 2 and the pause stands.
  pause_reasons_ = on ? pause_reasons_ | bit : pause_reasons_ & ~bit;
  if (Paused() == was) return;
  if (Paused()) {
    // The callback hears of a pause before the clock stops, and of a resume after the clock runs
    // again.
    if (on_pause_) on_pause_(true);
    if (config_.pause_clock) config_.pause_clock(true);
  } else {
    if (config_.pause_clock) config_.pause_clock(false);
    if (on_pause_) on_pause_(false);
  }
}

void Session::Record(MachineTime when, std::span<const uint8_t> bytes) {
  if (std::string error; Recording() && !record_.Add(when, bytes, error)) {
    recording_failed_ = true;
    Fail(error);
  }
}
