#pragma once
// One run of the program as every host drives it: the machine booted from one
// config, the one fan-out of what the machine tells, the trace, the recording
// and the end record, and every output finished however the run ends. A host
// adds only its window, its events and its clock.
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "host/common/key_recording.h"
#include "host/common/key_script.h"
#include "host/common/machine_end.h"
#include "host/common/trace.h"
#include "platform/host.h"
#include "platform/host_lock.h"

// Everything a run starts from.
struct SessionConfig {
  MachineClock* clock = nullptr;          // null: the virtual clock
  std::string self_path;                  // what the program finds as its own executable
  std::string current_directory;          // base of relative file names; empty: the process's
  std::optional<uint32_t> heap_bytes;     // none: the machine's default
  KeyScript replay;                       // key bytes that leave the keyboard at their times
  std::vector<std::string> holds;         // keys already down when the program starts
  std::string record_path;                // the keys played, as a key script; empty: none
  std::string record_comment;             // the recording's first line
  std::string trace_path;                 // the run as JSON Lines; empty: none
  MachineTime until = kNoDeadline;        // the run is ended the orderly way then
  std::string exit_report_path;           // the end record as one line; empty: none
  // Stops (true) or restarts machine time; none for a clock that only the
  // machine moves, which a pause cannot concern.
  std::function<void(bool)> pause_clock;
};

// A listener with something to finish when the run is over.
class SessionOutput : public MachineObserver {
 public:
  // Completes the output; appends what could not be written to errors.
  virtual void Finish(const EndRecord& end, std::vector<std::string>& errors) = 0;
};

// Why a run stands still; it goes on once no reason is left.
enum class PauseReason : uint8_t {
  kPlayer = 1,     // the player asked (a pause key or button)
  kHidden = 2,     // minimised, hidden, a tab in the background
  kUnfocused = 4,  // the keyboard went elsewhere, where the player wants that to pause
};

class Session {
 public:
  explicit Session(SessionConfig config);
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Creates the trace and the recording; false with "PATH: cause" in error,
  // nothing of the run started. A build without the trace writer (the page's
  // for players, PADDLE13_SESSION_WITHOUT_TRACE) refuses a trace here.
  bool Open(std::string& error);
  // Before Boot: one more listener, told everything after the trace is.
  void Listen(MachineObserver* observer);
  void AddOutput(SessionOutput* output);
  // Called with the new state whenever the run pauses or goes on, before the
  // clock stops and after it restarts. Before Boot.
  void OnPauseChange(std::function<void(bool)> listener) { on_pause_ = std::move(listener); }
  // Told each output that fails as it fails, on the machine's thread: a
  // recording at once, the others as the run ends. Before Boot.
  void OnOutputFailure(std::function<void(const std::string&)> listener) { on_failure_ = std::move(listener); }

  // On the machine's thread: powers the machine on with the config's keys,
  // held keys and end time, and puts the recording under its name. The host
  // may schedule more before Run.
  void Boot();
  // On the machine's thread, after Boot: runs entry until it ends, then
  // finishes every output. Returns how the run ended.
  const EndRecord& Run(void (*entry)());

  // The host's thread (the one that pauses): ends the run the orderly way, a
  // paused one too, which goes on to end and pauses no more; before the boot
  // the request waits for it.
  void RequestEnd(int exit_code);
  // The host's thread: a reason to stand still comes or goes.
  void SetPaused(PauseReason reason, bool on);
  bool Paused() const { return pause_reasons_ != 0; }
  // The machine's thread: key bytes left the keyboard at a time; written to
  // the recording.
  void Record(MachineTime when, std::span<const uint8_t> bytes);
  // Whether the run records its keys.
  bool Recording() const { return !config_.record_path.empty(); }
  // Whether a write to the recording failed, which cut it short.
  bool RecordingFailed() const { return recording_failed_; }

  // After Run: the end record, and each output that could not be written.
  const EndRecord& End() const { return end_; }
  const std::vector<std::string>& Errors() const { return errors_; }

 private:
  // Hands every observation to the trace and each listener in turn.
  class FanOut final : public MachineObserver {
   public:
    void Add(MachineObserver* o) { observers_.push_back(o); }
    void OnScanOut(MachineTime t, const ScanOut& s) override;
    void OnVideoMode(MachineTime t, uint8_t mode) override;
    void OnSpeaker(MachineTime t, bool on, uint32_t divisor) override;
    void OnConsoleLine(MachineTime t, std::string_view text) override;
    void OnVideoMemoryMove(MachineTime t, uint32_t offset, uint32_t count) override;
#if !defined(__EMSCRIPTEN__)
    bool OnVideoMemoryMoveBegin() override;
    void OnVideoMemoryChange(MachineTime t, uint32_t offset, const uint8_t* incoming, uint32_t count) override;
#endif
    void OnInterrupt(MachineTime t, int irq) override;
    void OnUnmodelledPortWrite(MachineTime t, uint16_t port, uint8_t value) override;

   private:
    std::vector<MachineObserver*> observers_;
  };

  void Finish();
  void Fail(std::string error);

  const SessionConfig config_;
  FanOut fan_out_;
#if !PADDLE13_SESSION_WITHOUT_TRACE
  TraceWriter trace_;
#endif
  KeyRecording record_;
  bool recording_failed_ = false;
  std::vector<SessionOutput*> outputs_;
  std::function<void(bool)> on_pause_;
  std::function<void(const std::string&)> on_failure_;
  uint8_t pause_reasons_ = 0;

  HostLock end_lock_;
  std::atomic<bool> booted_{false};  // written under end_lock_
  bool end_requested_ = false;       // guarded by end_lock_
  int end_code_ = 0;

  EndRecord end_;
  std::vector<std::string> errors_;
};
