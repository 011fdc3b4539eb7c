#include "platform/ports.h"

#include "platform/internal.h"
#include "platform/keyboard_controller.h"
#include "platform/pic.h"
#include "platform/pit.h"
#include "platform/vga.h"

namespace {

// An ISA bus cycle: about a microsecond per IN or OUT on the machines this ran on.
constexpr MachineTime kPortAccessTime = kPicosecondsPerMicrosecond;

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

}  // namespace

uint8_t inb(uint16_t port) {
  MachineInterruptPoint(kPortAccessTime);
  const bool vga = port == kInputStatus1;
  MachineTime sampled = MachineNow();
  uint8_t value = vga ? VgaReadStatusAt(sampled) : DeviceRead(port);
  // Reading the same value from the same port again is a poll: nothing but a
  // device event (or, for the VGA status, its timeline) can change it, so wait
  // for that instead of spinning. The value is read as of the moment waited
  // for, as a CPU spinning on the port would have seen it even when the host
  // wakes up late.
  while (IsStatusPort(port) && MachineRepeatsLastRead(port, value)) {
    sampled = MachineWaitForNextEvent(vga ? VgaNextRetraceEdge(sampled) : kNoDeadline);
    uint8_t again = vga ? VgaReadStatusAt(sampled) : DeviceRead(port);
    if (again != value || !MachineRepeatsLastRead(port, value)) {
      value = again;
      break;
    }
  }
  MachineNoteRead(port, value);
  return value;
}

void outb(uint16_t port, uint8_t value) {
  MachineInterruptPoint(kPortAccessTime);
  MachineForgetLastRead();
  if (port == kPicCommand || port == kPicData) PicWrite(port, value);
  else if (port >= kPitChannel0 && port <= kPitControl) PitWrite(port, value);
  else if (port == kKeyboardData || port == kSystemControl) KeyboardControllerWrite(port, value);
  else if (port >= kAttributeController && port <= kInputStatus1) VgaWrite(port, value);
  // The CPU takes an interrupt that the write let through before the next instruction.
  MachineInterruptPoint();
}
