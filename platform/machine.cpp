#include "platform/host.h"

#include <algorithm>
#include <atomic>
#include <limits>
#include <vector>

#include "platform/clock.h"
#include "platform/firmware/firmware.h"
#include "platform/firmware/firmware_internal.h"
#include "platform/chips/keyboard_controller.h"
#include "platform/machine_internal.h"
#include "platform/chips/pic.h"
#include "platform/chips/pit.h"
#include "platform/ports_internal.h"
#include "platform/runtime/runtime.h"
#include "platform/runtime/runtime_internal.h"
#include "platform/chips/speaker.h"
#include "platform/chips/vga.h"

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
  VirtualClock own_clock;             // the clock of a host that brings none
  MachineClock* clock = &own_clock;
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
  uint64_t interrupt_points = 0;
  PostedInput posted;
};

Machine g_machine;
// The booted machine's clock for posts from other threads, which must not
// read g_machine while the machine's thread boots it.
std::atomic<MachineClock*> g_posting_clock{nullptr};

void TakePosted() {
  if (!g_machine.clock->HasPosted()) return;
  PostedInput& posted = g_machine.posted;
  g_machine.clock->TakePosted(posted);
  MachineTime now = MachineNow();
  for (uint8_t b : posted.key_bytes) KeyboardControllerQueue(now, b);
  posted.key_bytes.clear();
  if (posted.end && !g_machine.end_pending) {
    g_machine.end_pending = true;
    g_machine.end_code = posted.end_code;
  }
  posted.end = false;
}

MachineTime NextEventTime() {
  MachineTime next = kNever;
  for (MachineTime t : g_machine.device_events) next = std::min(next, t);
  if (!g_machine.host_calls.empty()) next = std::min(next, g_machine.host_calls.front().when);
  return next;
}

void DeliverInterrupts() {
  while (g_machine.interrupt_flag) {
    int irq = PicPendingIrq();
    if (irq < 0) return;
    PicAcknowledge(irq);
    uint8_t vector = static_cast<uint8_t>(kPicVectorBase + irq);
    InterruptHandler handler = g_machine.vectors[vector];
    if (handler != FirmwareDefaultVector(vector)) ++g_machine.program_interrupts[irq];
    if (MachineObserver* o = g_machine.config.observer) o->OnInterrupt(MachineNow(), irq);
    ++g_machine.interrupts_taken;
    PortsForgetLastRead();
    // The CPU clears IF on entry; IRET restores the flags pushed before it.
    g_machine.interrupt_flag = false;
    handler();
    g_machine.interrupt_flag = true;
    PortsForgetLastRead();
  }
}

void MaybeEnd() {
  if (g_machine.end_pending && g_machine.interrupt_flag && !g_machine.ending) {
    g_machine.end_pending = false;
    g_machine.ending = true;
    RuntimeEnd(static_cast<uint16_t>(g_machine.end_code), EndedBy::Host);
  }
}

// Runs one due event: the earliest device or host event at or before limit
// that the clock has reached.
bool RunOneEvent(MachineTime limit) {
  int source = -1;
  MachineTime when = kNever;
  for (int i = 0; i < kSources; ++i) {
    if (g_machine.device_events[i] < when) {
      when = g_machine.device_events[i];
      source = i;
    }
  }
  bool host_first = !g_machine.host_calls.empty() && g_machine.host_calls.front().when <= when;
  if (host_first) when = g_machine.host_calls.front().when;
  if (when > limit || g_machine.clock->AdvanceTo(when) < when) return false;
  if (host_first) {
    HostCall call = std::move(g_machine.host_calls.front());
    g_machine.host_calls.erase(g_machine.host_calls.begin());
    call.call();
    return true;
  }
  g_machine.device_events[source] = kNever;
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
    TakePosted();
    DeliverInterrupts();
    MaybeEnd();
  }
}

// About to sleep: a scan-out due before any other event, before the host posts
// anything and before the sleep's own deadline finds the screen as it is now,
// since only the program (asleep until then) changes it. Taking it now saves
// a wake-up of its own, 70 a second.
void TakeQuietScanOuts(MachineTime deadline) {
  constexpr int kVga = static_cast<int>(EventSource::Vga);
  for (;;) {
    MachineTime scan_out = g_machine.device_events[kVga];
    if (scan_out >= deadline || g_machine.clock->HasPosted()) return;
    for (int i = 0; i < kSources; ++i) {
      if (i != kVga && g_machine.device_events[i] <= scan_out) return;
    }
    if (!g_machine.host_calls.empty() && g_machine.host_calls.front().when <= scan_out) return;
    g_machine.device_events[kVga] = kNever;
    VgaEvent(scan_out);
  }
}

}  // namespace

MachineObserver* MachineObserverOrNull() { return g_machine.config.observer; }

void MachineNoteEnding() { g_machine.ending = true; }

uint64_t MachineInterruptPoints() { return g_machine.interrupt_points; }

namespace {

// Power-on: a boot starts the clock at 0, a reset keeps it running.
void PowerOn(const MachineConfig& config, bool boot) {
  g_machine.config = config;
  g_machine.clock = config.clock ? config.clock : &g_machine.own_clock;
  if (boot) {
    g_machine.clock->Start();
  } else {
    PostedInput dropped;
    g_machine.clock->TakePosted(dropped);
  }
  g_posting_clock.store(g_machine.clock);
  g_machine.posted = PostedInput{};
  g_machine.interrupt_flag = true;
  std::fill(std::begin(g_machine.device_events), std::end(g_machine.device_events), kNever);
  g_machine.host_calls.clear();
  g_machine.host_call_order = 0;
  g_machine.interrupts_taken = 0;
  std::fill(std::begin(g_machine.program_interrupts), std::end(g_machine.program_interrupts), 0);
  g_machine.end_pending = false;
  g_machine.ending = false;
  PortsForgetLastRead();
  for (int v = 0; v < 256; ++v) g_machine.vectors[v] = nullptr;
  PicReset();
  PitReset();
  VgaReset();
  KeyboardControllerReset();
  SpeakerReset();
  RuntimeReset();
  FirmwareReset();
}

}  // namespace

void MachineBoot(const MachineConfig& config) { PowerOn(config, true); }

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
    MachineConfig config = g_machine.config;
    PowerOn(config, false);
  }
  result.end_time = MachineNow();
  return result;
}

MachineTime MachineNow() { return g_machine.clock->Now(); }

const MachineConfig& MachineConfiguration() { return g_machine.config; }

void MachineScheduleKeyByte(MachineTime when, uint8_t byte) { KeyboardControllerQueue(when, byte); }

void MachineScheduleHostCall(MachineTime when, std::function<void()> call) {
  HostCall entry{when, g_machine.host_call_order++, std::move(call)};
  auto at = std::upper_bound(g_machine.host_calls.begin(), g_machine.host_calls.end(), entry,
                             [](const HostCall& a, const HostCall& b) {
                               return a.when < b.when || (a.when == b.when && a.order < b.order);
                             });
  g_machine.host_calls.insert(at, std::move(entry));
}

void MachinePostKeyBytes(std::span<const uint8_t> bytes) {
  if (MachineClock* clock = g_posting_clock.load()) clock->PostKeyBytes(bytes);
}

void MachineRequestEnd(int exit_code) {
  if (MachineClock* clock = g_posting_clock.load()) clock->PostEnd(exit_code);
}

void DisableInterrupts() { g_machine.interrupt_flag = false; }

void EnableInterrupts() {
  g_machine.interrupt_flag = true;
  MachineInterruptPoint();
}

bool InterruptsEnabled() { return g_machine.interrupt_flag; }

InterruptsOff::InterruptsOff() : was_enabled_(g_machine.interrupt_flag) { g_machine.interrupt_flag = false; }

InterruptsOff::~InterruptsOff() {
  g_machine.interrupt_flag = was_enabled_;
  // An exception unwinding through the guard must not start handlers on its way.
  if (was_enabled_ && std::uncaught_exceptions() == 0) MachineInterruptPoint();
}

void WaitForInterrupt() {
  uint64_t before = g_machine.interrupts_taken;
  MachineInterruptPoint();
  // With IF clear a real HLT would sleep for ever; one event's wait stands in.
  if (!g_machine.interrupt_flag) {
    MachineWaitForNextEvent();
    return;
  }
  while (g_machine.interrupts_taken == before) MachineWaitForNextEvent();
}

InterruptHandler MachineVector(uint8_t number) { return g_machine.vectors[number]; }

void MachineSetVector(uint8_t number, InterruptHandler handler) { g_machine.vectors[number] = handler; }

uint64_t MachineProgramInterrupts(int irq) { return g_machine.program_interrupts[irq & 15]; }

void MachineInterruptPoint(MachineTime cost) {
  ++g_machine.interrupt_points;
  TakePosted();
  // A clock that follows the host's time has moved on by itself meanwhile.
  MachineTime target = MachineNow() + cost;
  RunEventsUntil(target);
  g_machine.clock->AdvanceTo(target);
}

MachineTime MachineWaitForNextEvent(MachineTime wake_by) {
  TakePosted();
  const MachineTime start = MachineNow();
  MachineTime target = std::min(NextEventTime(), wake_by);
  if (g_machine.clock->AdvanceTo(target) < target) {
    TakeQuietScanOuts(wake_by);
    target = std::min(NextEventTime(), wake_by);
    g_machine.clock->SleepUntil(target);
    TakePosted();
  }
  const MachineTime reached = MachineNow();
  RunEventsUntil(reached);
  // A wait for an event already due is a wait for now.
  return std::min(std::max(target, start), reached);
}

void MachineWaitUntil(MachineTime t) {
  for (;;) {
    TakePosted();
    RunEventsUntil(t);
    if (g_machine.clock->AdvanceTo(t) >= t) break;
    TakeQuietScanOuts(t);
    g_machine.clock->SleepUntil(std::min(t, NextEventTime()));
  }
  RunEventsUntil(MachineNow());
}

void MachineScheduleDevice(EventSource source, MachineTime when) {
  g_machine.device_events[static_cast<int>(source)] = when;
}

void MachineCancelDevice(EventSource source) { g_machine.device_events[static_cast<int>(source)] = kNever; }
