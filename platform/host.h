#pragma once
// The virtual PC as its hosts drive it: boot and run, the clock, what the
// machine tells its observer, key bytes and host calls in, an end requested.
// The program never includes this.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/cpu.h"
#include "platform/devices.h"
#include "platform/machine.h"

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
  // A Move into video memory begins: true asks for its changes, told as
  // OnVideoMemoryChange before they land; OnVideoMemoryMove ends it. An
  // observer that keeps something from the changes alone sees here whether
  // this Move tells them (one reached through another observer may not be).
  virtual bool OnVideoMemoryMoveBegin() { return false; }
  // Before a Move lands in video memory, for each run of its bytes that
  // differs from what is there: count bytes from offset are about to become
  // incoming's, and the old ones are still in place. A run may hold some
  // bytes that are equal; bytes not in any run are left as they are.
  virtual void OnVideoMemoryChange(MachineTime, uint32_t /*offset*/, const uint8_t* /*incoming*/,
                                   uint32_t /*count*/) {}
  // The CPU entered the handler of a hardware interrupt line.
  virtual void OnInterrupt(MachineTime, int /*irq*/) {}
  // The program wrote a port command the machine does not carry out (it is dropped).
  virtual void OnUnmodelledPortWrite(MachineTime, uint16_t /*port*/, uint8_t /*value*/) {}
};

// What a host boots the machine with.
struct MachineConfig {
  MachineClock* clock = nullptr;   // null: a virtual clock of the machine's own
  std::string self_path;           // what the program finds as its own executable
  std::string current_directory;   // base of relative file names; empty: the process's
  uint32_t heap_bytes = 640 * 1024;
  MachineObserver* observer = nullptr;
};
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

// How often the CPU entered the handler of an IRQ line while the firmware's
// own handler was not the one in the vector.
uint64_t MachineProgramInterrupts(int irq);

// What a host sees of the devices while the machine stands still between its
// interrupt points: the VGA timeline, the screen, the firmware's font and the
// state the program leaves the machine in.

// Start time of scan-out frame n of the VGA timeline (frame 0 starts at
// power-on), and the last frame that started at or before t.
MachineTime MachineScanOutStart(int64_t frame);
int64_t MachineScanOutFrameAt(MachineTime t);
// The 64,000 bytes of video memory that mode 13h shows.
const uint8_t* MachineVideoMemory();
// The firmware's 8x8 glyphs, kFontGlyphRows bytes each.
std::span<const uint8_t, 256 * kFontGlyphRows> MachineFont8x8();
// Before the boot's program starts: a key already down, by its make bytes.
void MachineHoldKeyAtStart(std::span<const uint8_t> make_bytes);
// Whether an interrupt vector holds the firmware's own handler.
bool MachineVectorIsFirmware(uint8_t number);
// The handler an interrupt vector holds.
InterruptHandler MachineVectorHandler(uint8_t number);
// The firmware's tick count since midnight (0040:006Ch), and the count that
// starts it at 0 again.
uint32_t MachineFirmwareTicks();
inline constexpr uint32_t kFirmwareTicksPerDay = 0x1800B0;

// How the program left the devices.
struct MachineDeviceState {
  uint8_t video_mode = 0;
  uint32_t pit_divisor = 0;       // channel 0's count, 65,536 for a divisor of 0
  uint64_t irq0 = 0;              // channel 0's terminal counts
  std::vector<uint16_t> key_buffer;  // the firmware's keystrokes, scan code << 8 | character
};
MachineDeviceState MachineReadDeviceState();
