#pragma once
// The virtual PC's core: its clock, the schedule of device events, the CPU's
// interrupt flag and vector table, and the points at which interrupts reach
// the program. Hosts boot and run the machine; the program only waits on it.
#include <cstdint>
#include <climits>
#include <functional>
#include <span>
#include <string>
#include <string_view>

// Machine time in picoseconds since power-on: fine enough that the PIT's input
// clock and the VGA dot clock land on exact integer edges computed from counts.
using MachineTime = int64_t;
inline constexpr MachineTime kPicosecondsPerSecond = 1'000'000'000'000;
inline constexpr MachineTime kPicosecondsPerMillisecond = 1'000'000'000;
inline constexpr MachineTime kPicosecondsPerMicrosecond = 1'000'000;

// A far code address in the vector table: a handler the CPU calls on an interrupt.
using InterruptHandler = void (*)();

// Where machine time comes from (platform/clock.h).
class MachineClock;

// One refresh of the graphics screen as the monitor receives it.
struct ScanOut {
  const uint8_t* pixels;   // 320 x 200 palette indices, row-major
  const uint8_t* dac;      // 256 x (red, green, blue), 6 bits each
  uint8_t border;          // overscan colour index
  bool display_enabled;    // false while the attribute controller blanks the screen
};

// What the hosts learn of the machine; every call comes from the machine's thread.
class MachineObserver {
 public:
  virtual ~MachineObserver() = default;
  // A refresh in graphics mode, taken as the vertical blank ends.
  virtual void OnScanOut(MachineTime, const ScanOut&) {}
  // The video firmware set a mode (13h graphics, 03h text).
  virtual void OnVideoMode(MachineTime, uint8_t /*mode*/) {}
  // The speaker starts a square wave of the PIT channel 2 divisor, or falls silent.
  virtual void OnSpeaker(MachineTime, bool /*on*/, uint32_t /*divisor*/) {}
  // A line the run-time library wrote to the console.
  virtual void OnConsoleLine(MachineTime, std::string_view) {}
  // The run-time library's Move wrote count bytes of video memory from offset.
  virtual void OnVideoMemoryMove(MachineTime, uint32_t /*offset*/, uint32_t /*count*/) {}
  // The CPU entered the handler of a hardware interrupt line.
  virtual void OnInterrupt(MachineTime, int /*irq*/) {}
};

struct MachineConfig {
  MachineClock* clock = nullptr;   // null: a virtual clock of the machine's own
  std::string self_path;           // what the program finds as its own executable
  std::string current_directory;   // base of relative file names; empty: the process's
  uint32_t heap_bytes = 640 * 1024;
  MachineObserver* observer = nullptr;
};

enum class EndedBy : uint8_t { Program, Host, Reset };

// How a run ended and the state the machine was left in.
struct RunResult {
  int exit_code = 0;
  EndedBy ended_by = EndedBy::Program;
  MachineTime end_time = 0;
};

// Powers the machine on: devices reset, firmware vectors, text mode, time 0.
void MachineBoot(const MachineConfig& config);
// Runs the program's entry until it halts, the host ends it or the machine resets.
RunResult MachineRun(void (*entry)());
// The machine's current time.
MachineTime MachineNow();
// The configuration the machine was booted with.
const MachineConfig& MachineConfiguration();

// Headless hosts: a byte leaves the keyboard at the given machine time.
void MachineScheduleKeyByte(MachineTime when, uint8_t byte);
// Hosts: runs a host procedure at the given machine time (between instructions).
void MachineScheduleHostCall(MachineTime when, std::function<void()> call);
// Interactive hosts: bytes leave the keyboard now (posted to the clock's inbox,
// from whichever thread the clock allows).
void MachinePostKeyBytes(std::span<const uint8_t> bytes);
// Posted likewise: end the program the orderly way (exit chain) at the next
// point where interrupts are enabled.
void MachineRequestEnd(int exit_code);

// The CPU's interrupt flag: cli, sti, and whether it is set.
void DisableInterrupts();
void EnableInterrupts();
bool InterruptsEnabled();
// The CPU's HLT: sleeps until an interrupt has been handled.
void WaitForInterrupt();
// Clears the interrupt flag for its lifetime and puts the previous flag back
// (pushf; cli ... popf), so nesting keeps an outer guard's state.
class InterruptsOff {
 public:
  InterruptsOff();
  ~InterruptsOff();
  InterruptsOff(const InterruptsOff&) = delete;
  InterruptsOff& operator=(const InterruptsOff&) = delete;

 private:
  bool was_enabled_;
};

// The CPU's interrupt vector table.
InterruptHandler MachineVector(uint8_t number);
void MachineSetVector(uint8_t number, InterruptHandler handler);
// How often the CPU entered the handler of an IRQ line while the firmware's
// own handler was not the one in the vector.
uint64_t MachineProgramInterrupts(int irq);

// Every call the program makes into the machine passes here: due events are
// processed and enabled interrupts delivered. The cost is the time the access
// takes on the bus (0 for calls that take no time of their own).
void MachineInterruptPoint(MachineTime cost = 0);
// The program is polling something that only a device event (or, for a
// status that follows a timeline, the time wake_by) can change: the clock
// advances to the next of the two, sleeping if it cannot be there at once.
// Returns the time the wait was for, which a late wake-up may have passed.
inline constexpr MachineTime kNoDeadline = INT64_MAX;
MachineTime MachineWaitForNextEvent(MachineTime wake_by = kNoDeadline);
// Moves machine time forward to t, processing events on the way (Delay).
void MachineWaitUntil(MachineTime t);

// Devices schedule their next event with this; one slot per source.
enum class EventSource : uint8_t { Pit, Vga, Keyboard, Host, Count };
void MachineScheduleDevice(EventSource source, MachineTime when);
void MachineCancelDevice(EventSource source);

// Raised by Halt and by a machine reset; MachineRun catches it.
struct ProgramExit {
  int code;
  EndedBy ended_by;
};
