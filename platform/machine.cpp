#include "platform/machine.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <vector>

#include "platform/firmware.h"
#include "platform/internal.h"
#include "platform/keyboard_controller.h"
#include "platform/pic.h"
#include "platform/pit.h"
#include "platform/runtime.h"
#include "platform/speaker.h"
#include "platform/vga.h"

namespace {

constexpr MachineTime kNever = std::numeric_limits<MachineTime>::max();
constexpr int kSources = static_cast<int>(EventSource::Count);

struct HostCall {
  MachineTime when;
  uint64_t order;
  std::function<void()> call;
};

struct Machine {
  MachineConfig config;
  MachineTime now = 0;
  bool interrupt_flag = true;
  InterruptHandler vectors[256] = {};
  MachineTime device_events[kSources] = {};
  std::vector<HostCall> host_calls;  // kept sorted by (when, order)
  uint64_t host_call_order = 0;
  uint64_t interrupts_taken = 0;
  uint64_t program_interrupts[16] = {};
  bool end_pending = false;
  int end_code = 0;
  bool ending = false;
  bool last_read_valid = false;
  uint16_t last_read_port = 0;
  uint8_t last_read_value = 0;
  std::chrono::steady_clock::time_point real_start;
};

Machine g;

// What other threads hand in; guarded by g_inbox_mutex.
std::mutex g_inbox_mutex;
std::condition_variable g_inbox_wakeup;
std::vector<uint8_t> g_inbox_bytes;
int g_inbox_end_code = 0;
bool g_inbox_end = false;
std::atomic<bool> g_inbox_pending{false};

MachineTime RealElapsed() {
  auto elapsed = std::chrono::steady_clock::now() - g.real_start;
  return std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count() * 1000;
}

void TakeInbox() {
  if (!g_inbox_pending.exchange(false)) return;
  std::vector<uint8_t> bytes;
  bool end = false;
  int code = 0;
  {
    std::lock_guard lock(g_inbox_mutex);
    bytes.swap(g_inbox_bytes);
    end = g_inbox_end;
    code = g_inbox_end_code;
    g_inbox_end = false;
  }
  MachineTime now = MachineNow();
  for (uint8_t b : bytes) KeyboardControllerQueue(now, b);
  if (end && !g.end_pending) {
    g.end_pending = true;
    g.end_code = code;
  }
}

MachineTime NextEventTime() {
  MachineTime next = kNever;
  for (MachineTime t : g.device_events) next = std::min(next, t);
  if (!g.host_calls.empty()) next = std::min(next, g.host_calls.front().when);
  return next;
}

void DeliverInterrupts() {
  while (g.interrupt_flag) {
    int irq = PicPendingIrq();
    if (irq < 0) return;
    PicAcknowledge(irq);
    uint8_t vector = static_cast<uint8_t>(kPicVectorBase + irq);
    InterruptHandler handler = g.vectors[vector];
    if (handler != FirmwareDefaultVector(vector)) ++g.program_interrupts[irq];
    if (MachineObserver* o = g.config.observer) o->OnInterrupt(g.now, irq);
    ++g.interrupts_taken;
    g.last_read_valid = false;
    // The CPU clears IF on entry; IRET restores the flags pushed before it.
    g.interrupt_flag = false;
    handler();
    g.interrupt_flag = true;
    g.last_read_valid = false;
  }
}

void MaybeEnd() {
  if (g.end_pending && g.interrupt_flag && !g.ending) {
    g.end_pending = false;
    g.ending = true;
    RuntimeEnd(static_cast<uint16_t>(g.end_code), EndedBy::Host);
  }
}

// Runs one due event: the earliest device or host event at or before limit.
bool RunOneEvent(MachineTime limit) {
  int source = -1;
  MachineTime when = kNever;
  for (int i = 0; i < kSources; ++i) {
    if (g.device_events[i] < when) {
      when = g.device_events[i];
      source = i;
    }
  }
  bool host_first = !g.host_calls.empty() && g.host_calls.front().when <= when;
  if (host_first) when = g.host_calls.front().when;
  if (when > limit) return false;
  if (g.config.clock == ClockKind::Virtual) g.now = std::max(g.now, when);
  if (host_first) {
    HostCall call = std::move(g.host_calls.front());
    g.host_calls.erase(g.host_calls.begin());
    call.call();
    return true;
  }
  g.device_events[source] = kNever;
  switch (static_cast<EventSource>(source)) {
    case EventSource::Pit: PitEvent(when); break;
    case EventSource::Vga: VgaEvent(when); break;
    case EventSource::Keyboard: KeyboardControllerEvent(when); break;
    default: break;
  }
  return true;
}

// Processes every event up to the limit in time order, delivering the
// interrupts each one raises before the next one happens.
void RunEventsUntil(MachineTime limit) {
  DeliverInterrupts();
  MaybeEnd();
  while (RunOneEvent(limit)) {
    TakeInbox();
    DeliverInterrupts();
    MaybeEnd();
  }
}

// Real clock, about to sleep: a scan-out due before any other event, before
// the host hands anything in and before the sleep's own deadline finds the
// screen as it is now, since only the program (asleep until then) changes it.
// Taking it now saves a wake-up of its own, 70 a second.
void TakeQuietScanOuts(MachineTime deadline) {
  constexpr int kVga = static_cast<int>(EventSource::Vga);
  for (;;) {
    MachineTime scan_out = g.device_events[kVga];
    if (scan_out >= deadline || g_inbox_pending.load()) return;
    for (int i = 0; i < kSources; ++i) {
      if (i != kVga && g.device_events[i] <= scan_out) return;
    }
    if (!g.host_calls.empty() && g.host_calls.front().when <= scan_out) return;
    g.device_events[kVga] = kNever;
    VgaEvent(scan_out);
  }
}

void SleepUntil(MachineTime when) {
  std::unique_lock lock(g_inbox_mutex);
  if (when == kNever) {
    g_inbox_wakeup.wait(lock, [] { return g_inbox_pending.load(); });
    return;
  }
  auto deadline = g.real_start + std::chrono::nanoseconds(when / 1000);
  g_inbox_wakeup.wait_until(lock, deadline, [] { return g_inbox_pending.load(); });
}

}  // namespace

MachineObserver* MachineObserverOrNull() { return g.config.observer; }

void MachineForgetLastRead() { g.last_read_valid = false; }

void MachineNoteEnding() { g.ending = true; }

bool MachineRepeatsLastRead(uint16_t port, uint8_t value) {
  return g.last_read_valid && g.last_read_port == port && g.last_read_value == value;
}

void MachineNoteRead(uint16_t port, uint8_t value) {
  g.last_read_valid = true;
  g.last_read_port = port;
  g.last_read_value = value;
}

namespace {

// Power-on at a given time: a boot starts the clock at 0, a reset keeps it running.
void PowerOn(const MachineConfig& config, MachineTime now) {
  g.config = config;
  g.now = now;
  g.interrupt_flag = true;
  std::fill(std::begin(g.device_events), std::end(g.device_events), kNever);
  g.host_calls.clear();
  g.host_call_order = 0;
  g.interrupts_taken = 0;
  std::fill(std::begin(g.program_interrupts), std::end(g.program_interrupts), 0);
  g.end_pending = false;
  g.ending = false;
  g.last_read_valid = false;
  if (now == 0) g.real_start = std::chrono::steady_clock::now();
  {
    std::lock_guard lock(g_inbox_mutex);
    g_inbox_bytes.clear();
    g_inbox_end = false;
    g_inbox_pending = false;
  }
  for (int v = 0; v < 256; ++v) g.vectors[v] = nullptr;
  PicReset();
  PitReset();
  VgaReset();
  KeyboardControllerReset();
  SpeakerReset();
  RuntimeReset();
  FirmwareReset();
}

}  // namespace

void MachineBoot(const MachineConfig& config) { PowerOn(config, 0); }

RunResult MachineRun(void (*entry)()) {
  RunResult result;
  try {
    RuntimeStartUp();
    entry();
    RuntimeEnd(0, EndedBy::Program);
  } catch (const ProgramExit& exit) {
    result.exit_code = exit.code;
    result.ended_by = exit.ended_by;
  }
  // As DOS does when a program terminates: its memory and files go back.
  RuntimeReset();
  if (result.ended_by == EndedBy::Reset) {
    // A reset leaves the machine as power-on does, whatever the program hooked.
    MachineConfig config = g.config;
    PowerOn(config, g.now);
  }
  result.end_time = MachineNow();
  return result;
}

MachineTime MachineNow() {
  if (g.config.clock == ClockKind::Real) g.now = std::max(g.now, RealElapsed());
  return g.now;
}

const MachineConfig& MachineConfiguration() { return g.config; }

void MachineScheduleKeyByte(MachineTime when, uint8_t byte) { KeyboardControllerQueue(when, byte); }

void MachineScheduleHostCall(MachineTime when, std::function<void()> call) {
  HostCall entry{when, g.host_call_order++, std::move(call)};
  auto at = std::upper_bound(g.host_calls.begin(), g.host_calls.end(), entry,
                             [](const HostCall& a, const HostCall& b) {
                               return a.when < b.when || (a.when == b.when && a.order < b.order);
                             });
  g.host_calls.insert(at, std::move(entry));
}

void MachinePostKeyBytes(std::span<const uint8_t> bytes) {
  {
    std::lock_guard lock(g_inbox_mutex);
    g_inbox_bytes.insert(g_inbox_bytes.end(), bytes.begin(), bytes.end());
    g_inbox_pending = true;
  }
  g_inbox_wakeup.notify_all();
}

void MachineRequestEnd(int exit_code) {
  {
    std::lock_guard lock(g_inbox_mutex);
    if (!g_inbox_end) {
      g_inbox_end = true;
      g_inbox_end_code = exit_code;
    }
    g_inbox_pending = true;
  }
  g_inbox_wakeup.notify_all();
}

void DisableInterrupts() { g.interrupt_flag = false; }

void EnableInterrupts() {
  g.interrupt_flag = true;
  MachineInterruptPoint();
}

bool InterruptsEnabled() { return g.interrupt_flag; }

InterruptsOff::InterruptsOff() : was_enabled_(g.interrupt_flag) { g.interrupt_flag = false; }

InterruptsOff::~InterruptsOff() {
  g.interrupt_flag = was_enabled_;
  // An exception unwinding through the guard must not start handlers on its way.
  if (was_enabled_ && std::uncaught_exceptions() == 0) MachineInterruptPoint();
}

void WaitForInterrupt() {
  uint64_t before = g.interrupts_taken;
  MachineInterruptPoint();
  // With IF clear a real HLT would sleep for ever; one event's wait stands in.
  if (!g.interrupt_flag) {
    MachineWaitForNextEvent();
    return;
  }
  while (g.interrupts_taken == before) MachineWaitForNextEvent();
}

InterruptHandler MachineVector(uint8_t number) { return g.vectors[number]; }

void MachineSetVector(uint8_t number, InterruptHandler handler) { g.vectors[number] = handler; }

uint64_t MachineProgramInterrupts(int irq) { return g.program_interrupts[irq & 15]; }

void MachineInterruptPoint(MachineTime cost) {
  TakeInbox();
  if (g.config.clock == ClockKind::Virtual) {
    MachineTime target = g.now + cost;
    RunEventsUntil(target);
    g.now = std::max(g.now, target);
  } else {
    RunEventsUntil(MachineNow());
  }
}

MachineTime MachineWaitForNextEvent(MachineTime wake_by) {
  TakeInbox();
  MachineTime target = std::min(NextEventTime(), wake_by);
  if (g.config.clock == ClockKind::Virtual) {
    if (target == kNever) {
      std::fputs("paddle13: the machine waits for an event that can never come\n", stderr);
      std::abort();
    }
    target = std::max(target, g.now);
    RunEventsUntil(target);
    g.now = std::max(g.now, target);
    return target;
  }
  if (target > MachineNow()) {
    TakeQuietScanOuts(wake_by);
    target = std::min(NextEventTime(), wake_by);
    SleepUntil(target);
  }
  TakeInbox();
  RunEventsUntil(MachineNow());
  return std::min(target, MachineNow());
}

void MachineWaitUntil(MachineTime t) {
  if (g.config.clock == ClockKind::Virtual) {
    TakeInbox();
    RunEventsUntil(t);
    g.now = std::max(g.now, t);
    RunEventsUntil(g.now);
    return;
  }
  for (;;) {
    TakeInbox();
    RunEventsUntil(MachineNow());
    if (MachineNow() >= t) return;
    TakeQuietScanOuts(t);
    SleepUntil(std::min(t, NextEventTime()));
  }
}

void MachineScheduleDevice(EventSource source, MachineTime when) {
  g.device_events[static_cast<int>(source)] = when;
}

void MachineCancelDevice(EventSource source) { g.device_events[static_cast<int>(source)] = kNever; }
