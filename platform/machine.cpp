#include "platform/host.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <vector>

#include "platform/board.h"
#include "platform/chips/pic.h"
#include "platform/clock.h"
#include "platform/firmware/firmware.h"
#include "platform/firmware/firmware_internal.h"
#include "platform/machine_internal.h"
#include "platform/ports_internal.h"
#include "platform/run_exit.h"
#include "platform/runtime/runtime.h"
#include "platform/runtime/runtime_internal.h"

namespace {

constexpr MachineTime kNever = std::numeric_limits<MachineTime>::max();
// Enough for the PC's devices; the board's table is the list.
constexpr int kMaxEventSlots = 8;

struct EventSlot {
  DeviceEvent event;
  bool quiet;
  MachineTime when;
};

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
  EventSlot slots[kMaxEventSlots] = {};
  int slot_count = 0;
  std::vector<HostCall> host_calls;  // kept sorted by (when, order)
  uint64_t host_call_order = 0;
  uint64_t interrupts_taken = 0;
  uint64_t program_interrupts[16] = {};
  bool end_pending = false;
  uint64_t end_taken_point = 0;       // interrupt_points when the pending end was taken
  MachineTime end_taken_time = 0;     // and the machine time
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
  MachineClock& clock = *g_machine.clock;
  if (!clock.inbox().HasPosted()) return;
  PostedInput& posted = g_machine.posted;
  clock.inbox().Take(posted);
  for (const KeyPost& post : posted.keys) {
    const MachineTime when = clock.KeyPostTime(post);
    for (uint8_t b : post.bytes) BoardKeyByte(when, b);
  }
  posted.keys.clear();
  if (posted.end && !g_machine.end_pending) {
    g_machine.end_pending = true;
    g_machine.end_taken_point = g_machine.interrupt_points;
    g_machine.end_taken_time = clock.Now();
    g_machine.end_code = posted.end_code;
  }
  posted.end = false;
}

MachineTime NextEventTime() {
  MachineTime next = kNever;
  for (int i = 0; i < g_machine.slot_count; ++i) next = std::min(next, g_machine.slots[i].when);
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

// How long an end waits for the interrupt flag, in interrupt points and in
// machine time, whichever comes first: far more than any step a program
// makes indivisible or any handler takes (a few port accesses), and little
// enough to go unnoticed.
constexpr uint64_t kEndWaitsForInterruptPoints = 10000;
constexpr MachineTime kEndWaitsForInterruptTime = 50 * kPicosecondsPerMillisecond;

void MaybeEnd() {
  if (!g_machine.end_pending || g_machine.ending) return;
  // An end waits for interrupts to be on, so that it cuts into no step the
  // program made indivisible and no handler; a program that keeps them off
  // for longer (a loop with cli) is ended all the same.
  if (g_machine.interrupt_flag ||
      g_machine.interrupt_points - g_machine.end_taken_point >= kEndWaitsForInterruptPoints ||
      MachineNow() - g_machine.end_taken_time >= kEndWaitsForInterruptTime) {
    g_machine.end_pending = false;
    g_machine.ending = true;
    RuntimeEnd(static_cast<uint16_t>(g_machine.end_code), EndedBy::Host);
  }
}

// Runs one due event: the earliest device or host event at or before limit
// that the clock has reached.
bool RunOneEvent(MachineTime limit) {
  int slot = -1;
  MachineTime when = kNever;
  for (int i = 0; i < g_machine.slot_count; ++i) {
    if (g_machine.slots[i].when < when) {
      when = g_machine.slots[i].when;
      slot = i;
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
  g_machine.slots[slot].when = kNever;
  g_machine.slots[slot].event(when);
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

// About to sleep: a quiet event due before any other event, before the host
// posts anything and before the sleep's own deadline finds what it shows as
// it is now, since only the program (asleep until then) changes that. Taking
// it now saves a wake-up of its own (70 a second for the scan-outs).
void TakeQuietEvents(MachineTime deadline) {
  for (;;) {
    int quiet = -1;
    MachineTime when = kNever;
    for (int i = 0; i < g_machine.slot_count; ++i) {
      if (g_machine.slots[i].quiet && g_machine.slots[i].when < when) {
        when = g_machine.slots[i].when;
        quiet = i;
      }
    }
    if (quiet < 0 || when >= deadline || g_machine.clock->inbox().HasPosted()) return;
    for (int i = 0; i < g_machine.slot_count; ++i) {
      if (i != quiet && g_machine.slots[i].when <= when) return;
    }
    if (!g_machine.host_calls.empty() && g_machine.host_calls.front().when <= when) return;
    g_machine.slots[quiet].when = kNever;
    g_machine.slots[quiet].event(when);
  }
}

EventSlot& SlotOf(DeviceEvent event) {
  for (int i = 0; i < g_machine.slot_count; ++i) {
    if (g_machine.slots[i].event == event) return g_machine.slots[i];
  }
  std::fputs("paddle13: a device schedules an event that the board did not install\n", stderr);
  std::abort();
}

// Power-on: a boot starts the clock at 0, a reset keeps it running.
void PowerOn(const MachineConfig& config, bool boot) {
  g_machine.config = config;
  g_machine.clock = config.clock ? config.clock : &g_machine.own_clock;
  if (boot) g_machine.clock->Start();
  g_machine.clock->inbox().Clear();
  g_posting_clock.store(g_machine.clock);
  g_machine.posted = PostedInput{};
  g_machine.interrupt_flag = true;
  g_machine.slot_count = 0;
  g_machine.host_calls.clear();
  g_machine.host_call_order = 0;
  g_machine.interrupts_taken = 0;
  std::fill(std::begin(g_machine.program_interrupts), std::end(g_machine.program_interrupts), 0);
  g_machine.end_pending = false;
  g_machine.ending = false;
  for (int v = 0; v < 256; ++v) g_machine.vectors[v] = nullptr;
  BoardPowerOn();
  RuntimeReset();
  FirmwareReset();
}

}  // namespace

MachineObserver* MachineObserverOrNull() { return g_machine.config.observer; }

void MachineNoteEnding() { g_machine.ending = true; }

uint64_t MachineInterruptPoints() { return g_machine.interrupt_points; }

void MachineBoot(const MachineConfig& config) { PowerOn(config, true); }

RunResult MachineRun(void (*entry)()) {
  const ProgramExit exit = RunToExit(
      [](void* program) {
        RuntimeStartUp();
        (*static_cast<void (**)()>(program))();
        RuntimeEnd(0, EndedBy::Program);
      },
      &entry);
  RunResult result;
  result.exit_code = exit.code;
  result.ended_by = exit.ended_by;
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

void MachineScheduleKeyByte(MachineTime when, uint8_t byte) { BoardKeyByte(when, byte); }

void MachineScheduleHostCall(MachineTime when, std::function<void()> call) {
  HostCall entry{when, g_machine.host_call_order++, std::move(call)};
  auto at = std::upper_bound(g_machine.host_calls.begin(), g_machine.host_calls.end(), entry,
                             [](const HostCall& a, const HostCall& b) {
                               return a.when < b.when || (a.when == b.when && a.order < b.order);
                             });
  g_machine.host_calls.insert(at, std::move(entry));
}

void MachinePostKeyBytes(std::span<const uint8_t> bytes) {
  MachineClock* clock = g_posting_clock.load();
  if (!clock || bytes.empty()) return;
  clock->inbox().PostKeyBytes(bytes, clock->MarkKeyPost());
  clock->Wake();
}

void MachineRequestEnd(int exit_code) {
  MachineClock* clock = g_posting_clock.load();
  if (!clock) return;
  clock->inbox().PostEnd(exit_code);
  clock->Wake();
}

bool& MachineInterruptFlag() { return g_machine.interrupt_flag; }

uint64_t MachineInterruptsTaken() { return g_machine.interrupts_taken; }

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
    TakeQuietEvents(wake_by);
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
    TakeQuietEvents(t);
    g_machine.clock->SleepUntil(std::min(t, NextEventTime()));
  }
  RunEventsUntil(MachineNow());
}

void MachineInstallEvent(DeviceEvent event, bool quiet) {
  if (g_machine.slot_count == kMaxEventSlots) {
    std::fputs("paddle13: the board installs more events than the schedule has slots\n", stderr);
    std::abort();
  }
  g_machine.slots[g_machine.slot_count++] = {event, quiet, kNever};
}

void MachineScheduleEvent(DeviceEvent event, MachineTime when) { SlotOf(event).when = when; }

void MachineCancelEvent(DeviceEvent event) { SlotOf(event).when = kNever; }
