#include "platform/ports.h"

#include <cstring>

#include "platform/chips/keyboard_controller.h"
#include "platform/machine.h"
#include "platform/machine_internal.h"
#include "platform/chips/pic.h"
#include "platform/chips/pit.h"
#include "platform/ports_internal.h"
#include "platform/chips/vga.h"

namespace {

// An ISA bus cycle: about a microsecond per IN or OUT on the machines this ran on.
constexpr MachineTime kPortAccessTime = kPicosecondsPerMicrosecond;

// A run of identical reads this long at one place is a program waiting for
// the value to change, not counting reads: a counted loop of a few hundred
// reads still takes its microsecond a read.
constexpr int kPollReads = 256;

// The last port read, what the machine had been asked by then, and how many
// reads in a row it repeats.
struct LastRead {
  bool valid = false;
  CodeAddress at{};
  uint16_t port = 0;
  uint8_t value = 0;
  int repeats = 0;
  uint64_t interrupt_points = 0;
};

LastRead g_last_read;

uint8_t DeviceRead(uint16_t port) {
  if (port == kPicCommand || port == kPicData) return PicRead(port);
  if (port >= kPitChannel0 && port <= kPitControl) return PitRead(port);
  if (port >= kKeyboardData && port <= kKeyboardStatus) return KeyboardControllerRead(port);
  if (port >= kAttributeController && port <= kInputStatus1) return VgaRead(port);
  return 0xFF;
}

// Ports whose value only the timeline or a device event changes, so that a
// program reading one again and again is waiting, not reading data.
bool IsStatusPort(uint16_t port) {
  return port == kInputStatus1 || port == kKeyboardData || port == kKeyboardStatus;
}

bool SameAddress(const CodeAddress& a, const CodeAddress& b) {
  return a.line == b.line && (a.file == b.file || std::strcmp(a.file, b.file) == 0);
}

// A loop: the read at this place gave this value last time, and nothing came
// between, neither another port access nor an interrupt nor any other call
// into the machine (interrupt_points is the count before this read's own).
bool RepeatsLastRead(const CodeAddress& at, uint16_t port, uint8_t value, uint64_t interrupt_points) {
  const LastRead& last = g_last_read;
  return last.valid && last.port == port && last.value == value && last.interrupt_points == interrupt_points &&
         SameAddress(last.at, at);
}

}  // namespace

void PortsForgetLastRead() { g_last_read.valid = false; }

uint8_t inb(uint16_t port, CodeAddress at) {
  const uint64_t points_before = MachineInterruptPoints();
  MachineInterruptPoint(kPortAccessTime);
  const bool vga = port == kInputStatus1;
  MachineTime sampled = MachineNow();
  uint8_t value = vga ? VgaReadStatusAt(sampled) : DeviceRead(port);
  // Nothing but a device event (or, for the VGA status, its timeline) can
  // change what a poll reads, so wait for that instead of spinning. The
  // retrace bit changes only at the timeline's edges, so the first repeat
  // already waits for the next one: the poll ends at that edge as it would
  // at one read a microsecond. Another status port waits only once its
  // repeats are too many for a counted loop, which would otherwise end at
  // the next event instead of after its own reads. The value is read as of
  // the moment waited for, as a CPU spinning on the port would have seen it
  // even when the host wakes up late.
  int repeats = 0;
  if (IsStatusPort(port) && RepeatsLastRead(at, port, value, points_before) &&
      (repeats = g_last_read.repeats + 1) >= (vga ? 1 : kPollReads)) {
    for (;;) {
      sampled = MachineWaitForNextEvent(vga ? VgaNextRetraceEdge(sampled) : kNoDeadline);
      const uint8_t again = vga ? VgaReadStatusAt(sampled) : DeviceRead(port);
      // An interrupt that ran meanwhile may have changed what the loop tests.
      if (again != value || !g_last_read.valid) {
        value = again;
        repeats = 0;
        break;
      }
    }
  }
  g_last_read = {true, at, port, value, repeats, MachineInterruptPoints()};
  return value;
}

void outb(uint16_t port, uint8_t value) {
  MachineInterruptPoint(kPortAccessTime);
  bool modelled = false;
  if (port == kPicCommand || port == kPicData) modelled = PicWrite(port, value);
  else if (port >= kPitChannel0 && port <= kPitControl) modelled = PitWrite(port, value);
  else if (port == kKeyboardData || port == kSystemControl) modelled = KeyboardControllerWrite(port, value);
  else if (port >= kAttributeController && port <= kInputStatus1) modelled = VgaWrite(port, value);
  if (!modelled) {
    if (MachineObserver* o = MachineObserverOrNull()) o->OnUnmodelledPortWrite(MachineNow(), port, value);
  }
  // The CPU takes an interrupt that the write let through before the next instruction.
  MachineInterruptPoint();
}
