/*
 * Drives the device models through port reads and writes, as a program would, and checks what
 * comes out: DAC contents, border colour, keyboard bytes and speaker changes. Two observers record
 * what the machine reports, one for the speaker and one for port writes that no model carries out.
 * Each test boots the machine first, because device state such as a half-finished index and data
 * pair would otherwise carry over.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/firmware/firmware.h"
#include "platform/host.h"
#include "platform/chips/keyboard_controller.h"
#include "platform/chips/pit.h"
#include "platform/ports.h"
#include "platform/chips/vga.h"

namespace {

struct SpeakerLog : MachineObserver {
  struct Change {
    MachineTime t;
    bool on;
    uint32_t divisor;
  };
  std::vector<Change> changes;
  void OnSpeaker(MachineTime t, bool on, uint32_t divisor) override { changes.push_back({t, on, divisor}); }
};

struct UnmodelledLog : MachineObserver {
  std::vector<std::pair<uint16_t, uint8_t>> writes;
  void OnUnmodelledPortWrite(MachineTime, uint16_t port, uint8_t value) override { writes.emplace_back(port, value); }
};

TEST(Ports, TheObserverHearsOfEveryWriteThatNoModelCarriesOut) {
  struct Case {
    const char* what;
    std::vector<std::pair<uint16_t, uint8_t>> writes;
    // For the first PIC case this is 3 of 4 writes, so the log must hold exactly the last three,
    // in order. A zero demands an empty log.
    size_t unmodelled;  // how many of the last writes go unmodelled
  } cases[] = {
      {"the program's own writes",
       {{0x43, 0x34}, {0x40, 0x9B}, {0x40, 0x2E}, {0x43, 0xB6}, {0x42, 0x00}, {0x42, 0x10}, {0x61, 0x03},
        {0x20, 0x20}, {0x21, 0x00}, {0x3C8, 0}, {0x3C9, 63}, {0x3C0, 0x31}, {0x3C0, 4}, {0x43, 0x00}},
       0},
      {"PIC ICW2 to ICW4", {{0x20, 0x11}, {0x21, 0x08}, {0x21, 0x04}, {0x21, 0x01}}, 3},
      {"PIC OCW3 and rotation", {{0x20, 0x0B}, {0x20, 0xA0}}, 2},
      {"PIT read-back", {{0x43, 0xC2}}, 1},
      {"PIT channel 1", {{0x43, 0x54}, {0x41, 0x12}}, 2},
      {"PIT one-shot and BCD", {{0x43, 0x30}, {0x43, 0x35}}, 2},
      {"keyboard LEDs and controller command", {{0x60, 0xED}, {0x64, 0xD1}}, 2},
      {"CRT controller, PEL mask, POST port", {{0x3D4, 0x0C}, {0x3C6, 0xFF}, {0x80, 0x55}}, 3},
  };
  for (const Case& c : cases) {
    UnmodelledLog log;
    MachineConfig config;
    config.observer = &log;
    MachineBoot(config);
    for (const auto& [port, value] : c.writes) outb(port, value);
    const std::vector<std::pair<uint16_t, uint8_t>> expected(c.writes.end() - static_cast<long>(c.unmodelled),
                                                             c.writes.end());
    EXPECT_EQ(log.writes, expected) << c.what;
  }
  // The configuration in force still points at a log that went out of scope with the loop, so a
  // plain boot replaces it.
  MachineBoot(MachineConfig{});
}

TEST(Vga, DacWriteIndexAutoIncrementsAfterBlueAndReadsBack) {
  MachineBoot(MachineConfig{});
  outb(kDacWriteIndex, 250);
  // Six values fill registers 250 and 251, and the seventh falls on the red of 252 without a new
  // index being written. 0x47 has a bit above the low six, which the DAC drops, leaving 0x07.
  for (int v : {1, 2, 3, 4, 5, 6, 0x47}) outb(kDacData, static_cast<uint8_t>(v));
  const uint8_t* dac = VgaDac();
  EXPECT_EQ(dac[250 * 3 + 0], 1);
  EXPECT_EQ(dac[250 * 3 + 2], 3);
  EXPECT_EQ(dac[251 * 3 + 0], 4);
  EXPECT_EQ(dac[251 * 3 + 2], 6);
  EXPECT_EQ(dac[252 * 3 + 0], 0x07) << "components keep six bits";
  uint8_t back[6];
  BiosReadDacBlock(250, 2, back);
  EXPECT_EQ(std::vector<uint8_t>(back, back + 6), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6}));
}

TEST(Vga, StatusReadResetsTheAttributeFlipFlop) {
  MachineBoot(MachineConfig{});
  BiosSetVideoMode(kGraphicsMode);
  outb(kAttributeController, 0x31);  // index 11h, leaves the flip-flop at data
  inb(kInputStatus1);                // back to index
  // This write has to be taken as an index for 15 to become the border. Were the flip-flop still
  // at data, 0x31 would be stored as a value and 15 taken as the next index.
  outb(kAttributeController, 0x31);
  outb(kAttributeController, 15);
  EXPECT_EQ(VgaBorder(), 15);
  EXPECT_TRUE(VgaDisplayEnabled());
  inb(kInputStatus1);
  // The index is still 11h, as in 0x31; only bit 5 differs, and that bit alone decides whether the
  // display is on.
  outb(kAttributeController, 0x11);  // palette address source clear: screen blanked
  EXPECT_FALSE(VgaDisplayEnabled());
}

TEST(KeyboardController, BytesArriveInOrderOneAtATimeWithIrq1) {
  MachineBoot(MachineConfig{});
  std::vector<uint8_t> seen;
  // The handler is a lambda without captures, so it reaches the local vector through this static
  // pointer.
  static std::vector<uint8_t>* sink;
  sink = &seen;
  MachineSetVector(0x09, [] {
    sink->push_back(inb(kKeyboardData));
    uint8_t c = inb(kSystemControl);
    // The acknowledge bit is raised and then the saved value written back, which leaves the other
    // bits of the port as they were.
    outb(kSystemControl, static_cast<uint8_t>(c | kKeyboardAcknowledge));
    outb(kSystemControl, c);
    outb(0x20, 0x20);
  });
  // All four bytes are due at the same moment, so it is up to the controller to space them out.
  // The wait to 20 ms gives it time to deliver the last.
  for (int b : {0xE0, 0x4D, 0xE0, 0xCD}) MachineScheduleKeyByte(kPicosecondsPerMillisecond, static_cast<uint8_t>(b));
  MachineWaitUntil(20 * kPicosecondsPerMillisecond);
  EXPECT_EQ(seen, (std::vector<uint8_t>{0xE0, 0x4D, 0xE0, 0xCD}));
  EXPECT_EQ(inb(kKeyboardData), 0xCD) << "port 60h keeps the last byte";
}

TEST(Speaker, ChannelTwoAndPort61hGiveTheTone) {
  SpeakerLog log;
  MachineConfig config;
  config.observer = &log;
  MachineBoot(config);
  outb(kPitControl, 0xB6);
  outb(kPitChannel2, 0x9B);
  outb(kPitChannel2, 0x2E);
  uint8_t c = inb(kSystemControl);
  // Bits 0 and 1 are the gate of channel 2 and the speaker's data line, and a tone needs both.
  outb(kSystemControl, static_cast<uint8_t>(c | 3));
  MachineWaitUntil(MachineNow() + 10 * kPicosecondsPerMillisecond);
  outb(kSystemControl, static_cast<uint8_t>(c & ~3));
  // Loading the divisor while the speaker is off is not reported, so only the switch on and the
  // switch off are logged.
  ASSERT_EQ(log.changes.size(), 2u);
  EXPECT_TRUE(log.changes[0].on);
  // The low byte was written first: 0x2E9B is 11931.
  EXPECT_EQ(log.changes[0].divisor, 11931u);
  EXPECT_FALSE(log.changes[1].on);
  EXPECT_NEAR(static_cast<double>(log.changes[1].t - log.changes[0].t), 10e9, 2e6);
}

}  // namespace
