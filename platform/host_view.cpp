// The devices as hosts see them: the one place outside the machine where a
// host's question reaches a chip, the firmware or the memory.
#include <algorithm>

#include "platform/chips/pit.h"
#include "platform/chips/vga.h"
#include "platform/firmware/firmware.h"
#include "platform/firmware/font8x8.h"
#include "platform/host.h"
#include "platform/memory.h"

// Answers each host question by forwarding it to the VGA, the timer, the firmware's data area or
// the vector table; no state is kept here. Only the frame lookup and the keystroke list compute
// anything, and the device state is a snapshot built from separate reads.
static_assert(kFont8x8Bytes == 256 * kFontGlyphRows);

MachineTime MachineScanOutStart(int64_t frame) { return VgaFrameStart(frame); }

int64_t MachineScanOutFrameAt(MachineTime t) {
  const double frame_ps = static_cast<double>(kDotsPerLine) * kLinesPerFrame * kPicosecondsPerSecond / kDotClockHz;
  // The floating-point quotient is only a guess and may land a frame off near a boundary; the two
  // loops settle it against VgaFrameStart's integer times. A negative time gives frame 0.
  int64_t n = std::max<int64_t>(0, static_cast<int64_t>(static_cast<double>(t) / frame_ps));
  while (VgaFrameStart(n + 1) <= t) ++n;
  while (n > 0 && VgaFrameStart(n) > t) --n;
  return n;
}

const uint8_t* MachineVideoMemory() { return MemPtr(FarPointer{kVideoSegment, 0}); }

std::span<const uint8_t, 256 * kFontGlyphRows> MachineFont8x8() {
  return std::span<const uint8_t, 256 * kFontGlyphRows>(kRomFont8x8, kFont8x8Bytes);
}

void MachineHoldKeyAtStart(std::span<const uint8_t> make_bytes) { FirmwareKeyHeldAtStart(make_bytes); }

bool MachineVectorIsFirmware(uint8_t number) {
  // Only 08h is matched with the timer handler; every other number is compared with the keyboard
  // handler, so the answer is meaningful for 08h and 09h alone.
  const InterruptHandler firmware = number == 0x08 ? BiosTimerHandler : BiosKeyboardHandler;
  return MachineVector(number) == firmware;
}

InterruptHandler MachineVectorHandler(uint8_t number) { return MachineVector(number); }

uint32_t MachineFirmwareTicks() { return MemL(kBiosDataSegment, kTimerCount); }

static_assert(kFirmwareTicksPerDay == kTicksPerDay);

namespace {

// The keystrokes waiting in the firmware's buffer, oldest first.
std::vector<uint16_t> KeyBuffer() {
  const auto word = [](uint16_t offset) {
    return static_cast<uint16_t>(MemB(kBiosDataSegment, offset) | MemB(kBiosDataSegment, offset + 1) << 8);
  };
  std::vector<uint16_t> keys;
  uint16_t head = word(kKeyBufferHead);
  const uint16_t tail = word(kKeyBufferTail);
  // The ring has 16 words, 1Eh to 3Ch, and equal pointers mean empty. The guard ends the walk if
  // the program left pointers that never meet.
  for (int guard = 0; head != tail && guard < 16; ++guard) {
    keys.push_back(word(head));
    head = static_cast<uint16_t>(head + 2);
    // With head 3Ch and tail 20h, this reads 3Ch, wraps to 1Eh, reads that and stops: two keys.
    if (head >= kKeyBufferEnd) head = kKeyBufferStart;
  }
  return keys;
}

}  // namespace

MachineDeviceState MachineReadDeviceState() {
  MachineDeviceState state;
  state.video_mode = VgaMode();
  state.pit_divisor = PitCounts(PitDivisor(0));
  state.irq0 = PitIrqCount();
  state.key_buffer = KeyBuffer();
  return state;
}
