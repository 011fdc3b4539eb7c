#include "platform/chips/pit.h"

#include "platform/chips/pic.h"
#include "platform/chips/ratio_internal.h"
#include "platform/chips/speaker.h"

namespace {

struct Channel {
  uint32_t divisor = kPitLongestDivisor;  // as loaded
  uint8_t access = 3;         // 1 low byte, 2 high byte, 3 low then high
  uint8_t mode = 2;
  bool low_written = false;
  uint8_t low = 0;
  bool counting = false;
  int64_t load_clock = 0;     // input-clock edge at which the count was loaded
  bool latched = false;
  uint16_t latch = 0;
  bool latch_high_next = false;
};

struct Pit {
  Channel channels[3];
  int64_t next_terminal = 0;  // input-clock edge of channel 0's next IRQ
  uint64_t irq_count = 0;
};

Pit g_pit;

uint32_t Period(const Channel& c) { return PitCounts(c.divisor); }

void ScheduleChannel0() {
  if (!g_pit.channels[0].counting) {
    MachineCancelEvent(PitEvent);
    return;
  }
  MachineScheduleEvent(PitEvent, PitClockTime(g_pit.next_terminal));
}

void Load(int index, uint32_t divisor) {
  Channel& c = g_pit.channels[index];
  c.divisor = divisor;
  c.counting = true;
  // The new count is taken on the next input-clock edge after the write.
  c.load_clock = PitClockAtOrAfter(MachineNow()) + 1;
  if (index == 0) {
    g_pit.next_terminal = c.load_clock + Period(c);
    ScheduleChannel0();
  } else if (index == 2) {
    SpeakerUpdate();
  }
}

uint16_t CurrentCount(const Channel& c) {
  if (!c.counting) return static_cast<uint16_t>(c.divisor);
  int64_t elapsed = PitClockAtOrAfter(MachineNow()) - c.load_clock;
  if (elapsed < 0) elapsed = 0;
  int64_t period = Period(c);
  return static_cast<uint16_t>(period - elapsed % period);
}

}  // namespace

void PitReset() {
  g_pit = Pit{};
  // The firmware programs channel 0 for 18.2 Hz before anything runs.
  Channel& c = g_pit.channels[0];
  c.counting = true;
  c.load_clock = PitClockAtOrAfter(MachineNow());
  g_pit.next_terminal = c.load_clock + PitCounts(kPitLongestDivisor);
  ScheduleChannel0();
  g_pit.channels[2].mode = 3;
}

// 10^12 / 1,193,182 reduced: 500,000,000,000 / 596,591.
constexpr int64_t kPsPerClockNum = 500'000'000'000;
constexpr int64_t kPsPerClockDen = 596'591;

MachineTime PitClockTime(int64_t clock) { return ScaleDown(clock, kPsPerClockNum, kPsPerClockDen); }

int64_t PitClockAtOrAfter(MachineTime t) {
  return t <= 0 ? 0 : ScaleUp(t, kPsPerClockDen, kPsPerClockNum);
}

uint8_t PitRead(uint16_t port) {
  int index = port - kPitChannel0;
  if (index < 0 || index > 2 || index == 1) return 0xFF;
  Channel& c = g_pit.channels[index];
  uint16_t count = c.latched ? c.latch : CurrentCount(c);
  uint8_t value;
  if (c.access == 3) {
    value = static_cast<uint8_t>(c.latch_high_next ? count >> 8 : count);
    c.latch_high_next = !c.latch_high_next;
    if (!c.latch_high_next) c.latched = false;
  } else {
    value = static_cast<uint8_t>(c.access == 2 ? count >> 8 : count);
    c.latched = false;
  }
  return value;
}

bool PitWrite(uint16_t port, uint8_t value) {
  if (port == kPitControl) {
    int index = value >> 6;
    if (index == 3 || index == 1) return false;  // read-back command; channel 1 refreshes DRAM
    Channel& c = g_pit.channels[index];
    uint8_t access = (value >> 4) & 3;
    if (access == 0) {
      c.latch = CurrentCount(c);
      c.latched = true;
      c.latch_high_next = false;
      return true;
    }
    // A control word stops the channel until its new count has been written.
    c.access = access;
    c.mode = (value >> 1) & 7;
    c.low_written = false;
    c.latch_high_next = false;
    if (index == 0) {
      c.counting = false;
      ScheduleChannel0();
    }
    // Channel 0 counts as a rate generator, channel 2 as a square wave, both
    // in binary; modes 6 and 7 are 2 and 3 again.
    const bool bcd = value & 1;
    const int mode = c.mode & 3;
    return !bcd && (index == 0 ? mode >= 2 : mode == 3);
  }
  int index = port - kPitChannel0;
  if (index < 0 || index > 2 || index == 1) return false;
  Channel& c = g_pit.channels[index];
  if (c.access == 1) {
    Load(index, value);
  } else if (c.access == 2) {
    Load(index, uint32_t{value} << 8);
  } else if (!c.low_written) {
    c.low = value;
    c.low_written = true;
  } else {
    c.low_written = false;
    Load(index, uint32_t{c.low} | uint32_t{value} << 8);
  }
  return true;
}

void PitEvent(MachineTime) {
  ++g_pit.irq_count;
  g_pit.next_terminal += Period(g_pit.channels[0]);
  ScheduleChannel0();
  PicRaise(0);
}

uint32_t PitDivisor(int channel) { return g_pit.channels[channel].divisor; }

uint64_t PitIrqCount() { return g_pit.irq_count; }
