/*
 * Derives beam position, status bits and scan-out times from machine time alone, while g_vga keeps
 * the register state that port accesses change. DotAt and DotTime convert between time and dots,
 * and the line, frame and retrace functions build on them. VgaReset schedules the first scan-out;
 * from then on VgaEvent hands mode 13h pictures to the observer and schedules its own successor.
 * VgaSetMode leaves the DAC alone, so the firmware fills it through VgaDacForFirmware.
 */
#include "platform/chips/vga.h"

#include <algorithm>
#include <cstring>

#include "platform/machine_internal.h"
#include "platform/memory.h"
#include "platform/chips/ratio_internal.h"

namespace {

constexpr int64_t kDotsPerFrame = int64_t{kDotsPerLine} * kLinesPerFrame;
constexpr uint32_t kVideoLinear = 0xA0000;
constexpr uint8_t kAttributeRegisters = 0x15;

struct Vga {
  uint8_t mode = 0x03;
  uint8_t dac[kDacBytes] = {};
  uint8_t dac_write_index = 0;
  uint8_t dac_write_component = 0;
  uint8_t dac_read_index = 0;
  uint8_t dac_read_component = 0;
  bool attribute_data_next = false;  // the 3C0h flip-flop
  uint8_t attribute_index = 0;
  bool palette_address_source = true;
  uint8_t attribute[kAttributeRegisters] = {};
};

Vga g_vga;

// Dot n of the timeline happens at n / 25.175 MHz; exact for any n.
// 10^12 / 25,175,000 reduced: 40,000,000 / 1,007.
constexpr int64_t kPsPerDotNum = 40'000'000;
constexpr int64_t kPsPerDotDen = 1'007;

// Rounded up, so that at an edge's time the timeline has reached that dot.
MachineTime DotTime(int64_t dot) { return ScaleUp(dot, kPsPerDotNum, kPsPerDotDen); }

// Rounding down undoes DotTime's rounding up: dot 1 is at 39,722 ps and DotAt(39,722) is 1, while
// 39,721 still gives 0. Times before power-on count as dot 0.
int64_t DotAt(MachineTime t) { return t <= 0 ? 0 : ScaleDown(t, kPsPerDotDen, kPsPerDotNum); }

MachineTime LineTime(int64_t frame, int line) {
  return DotTime(frame * kDotsPerFrame + int64_t{line} * kDotsPerLine);
}

// The display starts at each frame's first line: there the picture of the
// refresh is taken, once the vertical blank has ended.
MachineTime NextScanOutAfter(MachineTime t) {
  int64_t frame = DotAt(t) / kDotsPerFrame;
  MachineTime start = LineTime(frame, 0);
  // From time 0 on, the frame holding t has already started, so the next frame's start is
  // returned; only a negative t gets frame 0's.
  return start > t ? start : LineTime(frame + 1, 0);
}

void ScheduleNext(MachineTime after) { MachineScheduleEvent(VgaEvent, NextScanOutAfter(after)); }

}  // namespace

void VgaReset() {
  g_vga = Vga{};
  // One tick back, because NextScanOutAfter looks strictly later: at time 0 it is given -1 and
  // picks frame 0's start.
  ScheduleNext(MachineNow() - 1);
}

MachineTime VgaFrameStart(int64_t frame) { return LineTime(frame, 0); }

uint8_t VgaStatusAt(MachineTime t) {
  int64_t dot = DotAt(t) % kDotsPerFrame;
  int line = static_cast<int>(dot / kDotsPerLine);
  int column = static_cast<int>(dot % kDotsPerLine);
  uint8_t status = 0;
  if (line >= kVisibleLines || column >= kVisibleDotsPerLine) status |= kStatusDisplayDisabled;
  if (line >= kRetraceStartLine && line < kRetraceEndLine) status |= kStatusVerticalRetrace;
  return status;
}

MachineTime VgaNextRetraceEdge(MachineTime t) {
  int64_t frame = DotAt(t) / kDotsPerFrame;
  for (int64_t f = frame; f <= frame + 1; ++f) {
    for (int line : {kRetraceStartLine, kRetraceEndLine}) {
      MachineTime edge = LineTime(f, line);
      if (edge > t) return edge;
    }
  }
  return LineTime(frame + 2, kRetraceStartLine);
}

uint8_t VgaReadStatusAt(MachineTime t) {
  g_vga.attribute_data_next = false;
  return VgaStatusAt(t);
}

uint8_t VgaRead(uint16_t port) {
  switch (port) {
    case kInputStatus1:
      return VgaReadStatusAt(MachineNow());
    case kDacData: {
      // Index and component reach at most 255 * 3 + 2 = 767, the last DAC byte; the 8-bit index
      // wraps to 0 after colour 255.
      uint8_t value = g_vga.dac[g_vga.dac_read_index * 3 + g_vga.dac_read_component];
      if (++g_vga.dac_read_component == 3) {
        g_vga.dac_read_component = 0;
        ++g_vga.dac_read_index;
      }
      return value;
    }
    case kDacWriteIndex:
      return g_vga.dac_write_index;
    case kAttributeController:
      return static_cast<uint8_t>(g_vga.attribute_index | (g_vga.palette_address_source ? kPaletteAddressSource : 0));
    case 0x3C1:
      return g_vga.attribute_index < kAttributeRegisters ? g_vga.attribute[g_vga.attribute_index] : 0;
    default:
      return 0xFF;
  }
}

bool VgaWrite(uint16_t port, uint8_t value) {
  switch (port) {
    case kDacWriteIndex:
      g_vga.dac_write_index = value;
      g_vga.dac_write_component = 0;
      break;
    case kDacReadIndex:
      g_vga.dac_read_index = value;
      g_vga.dac_read_component = 0;
      break;
    case kDacData:
      // Six bits per component; the index moves on after blue by itself.
      g_vga.dac[g_vga.dac_write_index * 3 + g_vga.dac_write_component] = value & 0x3F;
      if (++g_vga.dac_write_component == 3) {
        g_vga.dac_write_component = 0;
        ++g_vga.dac_write_index;
      }
      break;
    case kAttributeController:
      // Writes to 3C0h alternate between index and data. 31h selects register 11h and keeps the
      // picture on; the next byte becomes the border colour. Data for indexes 15h to 1Fh is
      // dropped, but the flip-flop still turns.
      if (!g_vga.attribute_data_next) {
        g_vga.attribute_index = value & 0x1F;
        g_vga.palette_address_source = (value & kPaletteAddressSource) != 0;
      } else if (g_vga.attribute_index < kAttributeRegisters) {
        g_vga.attribute[g_vga.attribute_index] = value;
      }
      g_vga.attribute_data_next = !g_vga.attribute_data_next;
      break;
    default:
      return false;
  }
  return true;
}

void VgaEvent(MachineTime now) {
  if (g_vga.mode == 0x13) {
    if (MachineObserver* o = MachineObserverOrNull()) {
      ScanOut scan{PhysicalMemory() + kVideoLinear, g_vga.dac, g_vga.attribute[kOverscanRegister],
                   g_vga.palette_address_source};
      o->OnScanOut(now, scan);
    }
  }
  // Done outside mode 13h too, or the chain of events would end and a later mode set would show no
  // picture.
  ScheduleNext(now);
}

void VgaSetMode(uint8_t mode) {
  g_vga.mode = mode;
  g_vga.attribute_data_next = false;
  g_vga.palette_address_source = true;
  std::fill(std::begin(g_vga.attribute), std::end(g_vga.attribute), 0);
  for (uint8_t i = 0; i < 16; ++i) g_vga.attribute[i] = i;
  g_vga.dac_write_index = g_vga.dac_read_index = 0;
  g_vga.dac_write_component = g_vga.dac_read_component = 0;
}

uint8_t VgaMode() { return g_vga.mode; }

const uint8_t* VgaDac() { return g_vga.dac; }

uint8_t* VgaDacForFirmware() { return g_vga.dac; }

uint8_t VgaBorder() { return g_vga.attribute[kOverscanRegister]; }

bool VgaDisplayEnabled() { return g_vga.palette_address_source; }
