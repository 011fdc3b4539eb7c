#include "services/keyboard.h"

#include <algorithm>

#include "platform/firmware/dos.h"
#include "platform/firmware/firmware.h"
#include "platform/chips/keyboard_controller.h"
#include "platform/memory.h"
#include "platform/chips/pic.h"
#include "platform/ports.h"

uint8_t KeyTable[kKeyTableEntries];
InterruptHandler SavedKeyboardVector = nullptr;
ExitProcedure SavedExitChain = nullptr;

namespace {

// Right Shift, left Shift, Ctrl and Alt in the first flag byte; its high bits
// are lock states, not keys.
constexpr uint8_t kShiftKeysHeld = 0x0F;
// Set-1 codes of 80h and above release a key (or are prefixes and controller answers).
constexpr uint8_t kReleaseBit = 0x80;
constexpr uint8_t kScanCodeMask = 0x7F;

[[noreturn]] void CtrlAltDelExit() {
  BiosSetVideoMode(kTextMode);
  WriteLine("Keep cool !");
  Halt(0);
}

}  // namespace

void WaitForKeyRelease() {
  // A controller that has never delivered a byte reads 0: no key can be down.
  if (inb(kKeyboardData) != 0 && AnyKeyHeld()) {
    WriteLine("Please, release all keys...");
    // Only the firmware's keyboard handler changes what AnyKeyHeld reads, so
    // sleeping until the next interrupt between tests loses nothing.
    while (AnyKeyHeld()) WaitForInterrupt();
  }
  SavedKeyboardVector = DosGetInterruptVector(kKeyboardVector);
}

bool AnyKeyHeld() {
  if (MemB(kBiosDataSegment, kShiftFlags2) != 0) return true;
  if ((MemB(kBiosDataSegment, kShiftFlags1) & kShiftKeysHeld) != 0) return true;
  return inb(kKeyboardData) < kReleaseBit;
}

void KeyboardInstall() {
  std::fill(std::begin(KeyTable), std::end(KeyTable), uint8_t{0});
  DosSetInterruptVector(kKeyboardVector, KeyboardHandler);
  SavedExitChain = ExitChain;
  ExitChain = KeyboardRemove;
}

void KeyboardRemove() {
  ExitChain = SavedExitChain;
  DosSetInterruptVector(kKeyboardVector, SavedKeyboardVector);
}

void KeyboardHandler() {
  const uint8_t scan = inb(kKeyboardData);
  // A pulse on bit 7 of the system control port frees the controller for the next byte.
  const uint8_t control = inb(kSystemControl);
  outb(kSystemControl, static_cast<uint8_t>(control | kKeyboardAcknowledge));
  outb(kSystemControl, control);
  // Entry 128 is never written: the mask keeps every code, E0h and E1h included, below it.
  KeyTable[scan & kScanCodeMask] = static_cast<int8_t>(scan) > 0 ? 1 : 0;
  outb(kPicCommand, kEndOfInterrupt);
  // Tested after every byte, releases included, so the exit follows whichever
  // code completes the three, in any order.
  if (KeyTable[kScanDel] && KeyTable[kScanCtrl] && KeyTable[kScanAlt]) CtrlAltDelExit();
}
