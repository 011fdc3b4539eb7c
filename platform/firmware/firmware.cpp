/*
 * Plays the BIOS: sets up memory and vectors at reset, serves video and keyboard calls, and
 * handles the timer and keyboard interrupts. Its state lives in the BIOS data area in the
 * machine's memory, so clearing that memory clears it. BiosKeyboardHandler feeds one byte at a
 * time to HandleScanCode, which updates the shift state and queues keystrokes with PutKeystroke;
 * BiosKeyAvailable and BiosReadKey look at the same ring from its head. FirmwareReset has to clear
 * memory before it writes anything else there.
 */
#include "platform/firmware/firmware.h"

#include <cstring>

#include "platform/firmware/firmware_internal.h"
#include "platform/firmware/font8x8.h"
#include "platform/host.h"
#include "platform/chips/keyboard_controller.h"
#include "platform/machine_internal.h"
#include "platform/chips/pic.h"
#include "platform/ports.h"
#include "platform/chips/vga.h"
#include "platform/run_exit.h"

namespace {

// Where the VGA ROM keeps its 8x8 table; any ROM address would do.
constexpr FarPointer kRomFontAddress{0xC000, 0x3000};
constexpr uint32_t kVideoLinear = 0xA0000;
constexpr uint32_t kVideoWindowBytes = 0x10000;
constexpr uint32_t kTextLinear = 0xB8000;
constexpr int kTextCells = 80 * 25;

// Shift flag bits at 0040:0017h.
constexpr uint8_t kRightShift = 0x01;
constexpr uint8_t kLeftShift = 0x02;
constexpr uint8_t kCtrl = 0x04;
constexpr uint8_t kAlt = 0x08;
constexpr uint8_t kScrollActive = 0x10;
constexpr uint8_t kNumActive = 0x20;
constexpr uint8_t kCapsActive = 0x40;
constexpr uint8_t kInsertActive = 0x80;
// At 0040:0018h.
constexpr uint8_t kLeftCtrlHeld = 0x01;
constexpr uint8_t kLeftAltHeld = 0x02;
constexpr uint8_t kScrollHeld = 0x10;
constexpr uint8_t kNumHeld = 0x20;
constexpr uint8_t kCapsHeld = 0x40;
constexpr uint8_t kInsertHeld = 0x80;
// At 0040:0096h.
constexpr uint8_t kLastE1 = 0x01;
constexpr uint8_t kLastE0 = 0x02;
constexpr uint8_t kRightCtrlHeld = 0x04;
constexpr uint8_t kRightAltHeld = 0x08;

constexpr uint8_t kPrefixE0 = 0xE0;
constexpr uint8_t kPrefixE1 = 0xE1;
constexpr uint8_t kScanCtrl = 0x1D;
constexpr uint8_t kScanLeftShift = 0x2A;
constexpr uint8_t kScanRightShift = 0x36;
constexpr uint8_t kScanAlt = 0x38;
constexpr uint8_t kScanCaps = 0x3A;
constexpr uint8_t kScanNum = 0x45;
constexpr uint8_t kScanScroll = 0x46;
constexpr uint8_t kScanInsert = 0x52;
constexpr uint8_t kScanDel = 0x53;

// US layout characters of scan codes 00h-39h, plain and with Shift.
constexpr char kPlain[] =
    "\0\x1b"
    "1234567890-=\b\t"
    "qwertyuiop[]\r\0"
    "asdfghjkl;'`\0\\"
    "zxcvbnm,./\0*\0 ";
constexpr char kShifted[] =
    "\0\x1b"
    "!@#$%^&*()_+\b\t"
    "QWERTYUIOP{}\r\0"
    "ASDFGHJKL:\"~\0|"
    "ZXCVBNM<>?\0*\0 ";
constexpr int kCharacterKeys = 0x3A;

// The 256 colours mode 13h loads: the 16 EGA colours, 16 greys, then nine
// rings of 24 hues (three intensities, three saturations), then black.
void LoadDefaultDac(uint8_t* dac) {
  static constexpr uint8_t kEga[16][3] = {
      {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {42, 0, 0},   {42, 0, 42},
      {42, 21, 0},  {42, 42, 42}, {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
      {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};
  static constexpr uint8_t kGreys[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};
  // One row per ring; kRing picks one of its five levels for each component. Entry 32 takes {0, 0,
  // 4} from the first row: 0, 0, 63, pure blue.
  static constexpr uint8_t kLevels[9][5] = {
      {0, 16, 31, 47, 63}, {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63},
      {0, 7, 14, 21, 28},  {14, 17, 21, 24, 28}, {20, 22, 24, 26, 28},
      {0, 4, 8, 12, 16},   {8, 10, 12, 14, 16},  {11, 12, 13, 15, 16}};
  // Level indices of red, green and blue around the ring, starting at blue.
  static constexpr uint8_t kRing[24][3] = {
      {0, 0, 4}, {1, 0, 4}, {2, 0, 4}, {3, 0, 4}, {4, 0, 4}, {4, 0, 3}, {4, 0, 2}, {4, 0, 1},
      {4, 0, 0}, {4, 1, 0}, {4, 2, 0}, {4, 3, 0}, {4, 4, 0}, {3, 4, 0}, {2, 4, 0}, {1, 4, 0},
      {0, 4, 0}, {0, 4, 1}, {0, 4, 2}, {0, 4, 3}, {0, 4, 4}, {0, 3, 4}, {0, 2, 4}, {0, 1, 4}};
  std::memset(dac, 0, kDacBytes);
  for (int i = 0; i < 16; ++i) std::memcpy(dac + 3 * i, kEga[i], 3);
  for (int i = 0; i < 16; ++i) std::memset(dac + 3 * (16 + i), kGreys[i], 3);
  // Nine rings of 24 end at entry 247; 248 to 255 keep the black of the memset.
  int entry = 32;
  for (const auto& levels : kLevels) {
    for (const auto& hue : kRing) {
      for (int c = 0; c < 3; ++c) dac[3 * entry + c] = levels[hue[c]];
      ++entry;
    }
  }
}

uint8_t& Bda(uint16_t offset) { return MemB(kBiosDataSegment, offset); }

uint16_t BdaWord(uint16_t offset) { return static_cast<uint16_t>(Bda(offset) | Bda(offset + 1) << 8); }

void SetBdaWord(uint16_t offset, uint16_t value) {
  Bda(offset) = static_cast<uint8_t>(value);
  Bda(offset + 1) = static_cast<uint8_t>(value >> 8);
}

// Head equal to tail means empty, so one slot stays free and a key that would fill it is dropped.
// The character goes in the low byte and the scan code in the high one: a plain A key is 1E61h.
void PutKeystroke(uint8_t scan, uint8_t character) {
  uint16_t tail = BdaWord(kKeyBufferTail);
  uint16_t next = static_cast<uint16_t>(tail + 2);
  if (next >= kKeyBufferEnd) next = kKeyBufferStart;
  if (next == BdaWord(kKeyBufferHead)) return;  // full: a real BIOS beeps
  Bda(tail) = character;
  Bda(tail + 1) = scan;
  SetBdaWord(kKeyBufferTail, next);
}

// Each flag stands for either key of its pair: letting go of left Ctrl while the right one is held
// keeps kCtrl set.
void UpdateCombinedFlags() {
  uint8_t& flags = Bda(kShiftFlags1);
  bool ctrl = (Bda(kShiftFlags2) & kLeftCtrlHeld) || (Bda(kKeyboardStatus3) & kRightCtrlHeld);
  bool alt = (Bda(kShiftFlags2) & kLeftAltHeld) || (Bda(kKeyboardStatus3) & kRightAltHeld);
  flags = static_cast<uint8_t>((flags & ~(kCtrl | kAlt)) | (ctrl ? kCtrl : 0) | (alt ? kAlt : 0));
}

void SetBit(uint16_t offset, uint8_t bit, bool set) {
  Bda(offset) = static_cast<uint8_t>(set ? (Bda(offset) | bit) : (Bda(offset) & ~bit));
}

// A toggle key flips its state on the make code that finds it not held yet.
void Toggle(uint8_t held_bit, uint8_t active_bit, bool make) {
  bool held = Bda(kShiftFlags2) & held_bit;
  if (make && !held) Bda(kShiftFlags1) ^= active_bit;
  SetBit(kShiftFlags2, held_bit, make);
}

[[noreturn]] void ResetMachine() { LeaveRun({0, EndedBy::Reset}); }

// Shift states, the keystroke buffer and Ctrl+Alt+Del for one scan code.
void HandleScanCode(uint8_t byte) {
  // Prefix bytes arrive in calls of their own, so the data area remembers them until the next
  // byte.
  uint8_t& status3 = Bda(kKeyboardStatus3);
  if (byte == kPrefixE0) {
    status3 |= kLastE0;
    return;
  }
  if (byte == kPrefixE1) {
    status3 |= kLastE1;
    return;
  }
  bool extended = status3 & kLastE0;
  // Without this, the 1D of Pause would count as Ctrl and its 45 as NumLock. The flag holds
  // through 1D and drops at 45 or C5.
  if (status3 & kLastE1) {
    // The rest of the Pause sequence (1D 45 ... 9D C5) is swallowed; the
    // firmware's pause loop is not modelled.
    if ((byte & 0x7F) == kScanNum) status3 = static_cast<uint8_t>(status3 & ~kLastE1);
    return;
  }
  // E0 applies to a single byte; extended keeps it for the rest of this call.
  status3 = static_cast<uint8_t>(status3 & ~kLastE0);
  bool make = !(byte & 0x80);
  uint8_t code = byte & 0x7F;
  switch (code) {
    case kScanLeftShift:
    case kScanRightShift:
      // E0 2A / E0 36 are the fake shifts around grey keys, not Shift itself.
      if (!extended) SetBit(kShiftFlags1, code == kScanLeftShift ? kLeftShift : kRightShift, make);
      return;
    case kScanCtrl:
      SetBit(extended ? kKeyboardStatus3 : kShiftFlags2, extended ? kRightCtrlHeld : kLeftCtrlHeld, make);
      UpdateCombinedFlags();
      return;
    case kScanAlt:
      SetBit(extended ? kKeyboardStatus3 : kShiftFlags2, extended ? kRightAltHeld : kLeftAltHeld, make);
      UpdateCombinedFlags();
      return;
    case kScanCaps: Toggle(kCapsHeld, kCapsActive, make); return;
    case kScanNum: Toggle(kNumHeld, kNumActive, make); return;
    case kScanScroll:
      // E0 46 is Ctrl+Break, which leaves ScrollLock alone.
      if (!extended) Toggle(kScrollHeld, kScrollActive, make);
      return;
    case kScanInsert:
      Toggle(kInsertHeld, kInsertActive, make);
      // Insert is also a keystroke, so unlike the other toggles it goes on to the buffer.
      break;
    default:
      break;
  }
  if (!make) return;
  uint8_t flags = Bda(kShiftFlags1);
  // ResetMachine does not return, so neither the keystroke nor the handler's end of interrupt
  // follows.
  if (code == kScanDel && (flags & kCtrl) && (flags & kAlt)) ResetMachine();
  uint8_t character = 0;
  // The bound keeps code inside the tables, which end at 39h. Other keys but the keypad's Enter
  // keep character 0 and are known by scan code alone.
  if (code < kCharacterKeys && !extended) {
    bool shift = flags & (kLeftShift | kRightShift);
    character = static_cast<uint8_t>(shift ? kShifted[code] : kPlain[code]);
    bool letter = (character | 0x20) >= 'a' && (character | 0x20) <= 'z';
    // CapsLock inverts Shift for letters: with both, 'A' (41h) becomes 'a' (61h) again.
    if (letter && (flags & kCapsActive)) character ^= 0x20;
    // Alt wins over Ctrl and leaves only the scan code. Ctrl keeps a letter's low five bits: 'c',
    // 63h, becomes 03h.
    if (flags & kAlt) character = 0;
    else if ((flags & kCtrl) && letter) character &= 0x1F;
  } else if (extended && code == 0x1C) {
    character = '\r';  // the keypad's Enter
  }
  PutKeystroke(code, character);
}

void DefaultIret() {}

// Without the end of interrupt the PIC would hold back further requests of this and lower
// priority.
void DefaultIrqHandler() { outb(kPicCommand, kEndOfInterrupt); }

}  // namespace

InterruptHandler FirmwareDefaultVector(uint8_t number) {
  if (number == 0x08) return BiosTimerHandler;
  if (number == 0x09) return BiosKeyboardHandler;
  if (number >= 0x0A && number <= 0x0F) return DefaultIrqHandler;
  return DefaultIret;
}

void FirmwareReset() {
  std::memset(PhysicalMemory(), 0, kPhysicalMemoryBytes);
  std::memcpy(MemPtr(kRomFontAddress), kRomFont8x8, kFont8x8Bytes);
  for (int v = 0; v < 256; ++v) MachineSetVector(static_cast<uint8_t>(v), FirmwareDefaultVector(static_cast<uint8_t>(v)));
  SetBdaWord(kKeyBufferHead, kKeyBufferStart);
  SetBdaWord(kKeyBufferTail, kKeyBufferStart);
  Bda(kShiftFlags1) = kNumActive;  // NumLock comes up on, as most firmware sets it
  BiosSetVideoMode(kTextMode);
}

FarPointer BiosFont8x8() {
  MachineInterruptPoint();
  return kRomFontAddress;
}

void BiosSetVideoMode(uint8_t mode) {
  MachineInterruptPoint();
  uint8_t* memory = PhysicalMemory();
  if (mode == kGraphicsMode) {
    std::memset(memory + kVideoLinear, 0, kVideoWindowBytes);
  } else {
    // Any mode but kGraphicsMode becomes text mode, and the adapter, data area and observer get
    // the replaced number.
    mode = kTextMode;
    for (int i = 0; i < kTextCells; ++i) {
      memory[kTextLinear + 2 * i] = ' ';
      memory[kTextLinear + 2 * i + 1] = 0x07;
    }
  }
  VgaSetMode(mode);
  LoadDefaultDac(VgaDacForFirmware());
  Bda(kCurrentVideoMode) = mode;
  if (MachineObserver* o = MachineObserverOrNull()) o->OnVideoMode(MachineNow(), mode);
}

void BiosReadDacBlock(uint8_t first, uint16_t count, uint8_t* buffer) {
  outb(kDacReadIndex, first);
  // The buffer needs 3 * count bytes. The DAC's index wraps: first 250 and count 10 read colours
  // 250 to 255, then 0 to 3.
  for (int i = 0; i < count * 3; ++i) buffer[i] = inb(kDacData);
}

bool BiosKeyAvailable() {
  MachineInterruptPoint();
  return BdaWord(kKeyBufferHead) != BdaWord(kKeyBufferTail);
}

// Does not wait: an empty buffer gives 0 and leaves the head where it is.
uint16_t BiosReadKey() {
  MachineInterruptPoint();
  uint16_t head = BdaWord(kKeyBufferHead);
  if (head == BdaWord(kKeyBufferTail)) return 0;
  uint16_t key = static_cast<uint16_t>(Bda(head) | Bda(head + 1) << 8);
  uint16_t next = static_cast<uint16_t>(head + 2);
  SetBdaWord(kKeyBufferHead, next >= kKeyBufferEnd ? kKeyBufferStart : next);
  return key;
}

void BiosTimerHandler() {
  uint32_t count = MemL(kBiosDataSegment, kTimerCount) + 1;
  // The count runs from 0 to kTicksPerDay - 1; the wrap sets the overflow byte, which stays set
  // until something clears it.
  if (count >= kTicksPerDay) {
    count = 0;
    Bda(kTimerOverflow) = 1;
  }
  SetMemL(kBiosDataSegment, kTimerCount, count);
  outb(kPicCommand, kEndOfInterrupt);
}

void BiosKeyboardHandler() {
  // Read before the acknowledge pulse, which lets the controller offer the next byte.
  uint8_t byte = inb(kKeyboardData);
  uint8_t control = inb(kSystemControl);
  outb(kSystemControl, control | kKeyboardAcknowledge);
  // Writing the old value back ends the pulse and keeps the speaker's bits in the same port as
  // they were.
  outb(kSystemControl, control);
  HandleScanCode(byte);
  // Comes last, so that the next key's interrupt waits until the shift state and ring are
  // finished.
  outb(kPicCommand, kEndOfInterrupt);
}

// Runs the bytes through the normal path, so shift and toggle states come out as if the key had
// been pressed. An empty span still empties the buffer but leaves the controller alone, as back()
// needs an element.
void FirmwareKeyHeldAtStart(std::span<const uint8_t> make_bytes) {
  for (uint8_t b : make_bytes) HandleScanCode(b);
  // Whoever started the program took the keystroke; only the held state remains.
  SetBdaWord(kKeyBufferHead, kKeyBufferStart);
  SetBdaWord(kKeyBufferTail, kKeyBufferStart);
  if (!make_bytes.empty()) KeyboardControllerPreset(make_bytes.back());
}
