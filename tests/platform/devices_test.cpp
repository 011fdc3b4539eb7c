#include <gtest/gtest.h>

#include <vector>

#include "platform/firmware.h"
#include "platform/host.h"
#include "platform/keyboard_controller.h"
#include "platform/pit.h"
#include "platform/ports.h"
#include "platform/vga.h"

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

TEST(Vga, DacWriteIndexAutoIncrementsAfterBlueAndReadsBack) {
  MachineBoot(MachineConfig{});
  outb(kDacWriteIndex, 250);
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
  outb(kAttributeController, 0x31);
  outb(kAttributeController, 15);
  EXPECT_EQ(VgaBorder(), 15);
  EXPECT_TRUE(VgaDisplayEnabled());
  inb(kInputStatus1);
  outb(kAttributeController, 0x11);  // palette address source clear: screen blanked
  EXPECT_FALSE(VgaDisplayEnabled());
}

TEST(KeyboardController, BytesArriveInOrderOneAtATimeWithIrq1) {
  MachineBoot(MachineConfig{});
  std::vector<uint8_t> seen;
  static std::vector<uint8_t>* sink;
  sink = &seen;
  MachineSetVector(0x09, [] {
    sink->push_back(inb(kKeyboardData));
    uint8_t c = inb(kSystemControl);
    outb(kSystemControl, static_cast<uint8_t>(c | kKeyboardAcknowledge));
    outb(kSystemControl, c);
    outb(0x20, 0x20);
  });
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
  outb(kSystemControl, static_cast<uint8_t>(c | 3));
  MachineWaitUntil(MachineNow() + 10 * kPicosecondsPerMillisecond);
  outb(kSystemControl, static_cast<uint8_t>(c & ~3));
  ASSERT_EQ(log.changes.size(), 2u);
  EXPECT_TRUE(log.changes[0].on);
  EXPECT_EQ(log.changes[0].divisor, 11931u);
  EXPECT_FALSE(log.changes[1].on);
  EXPECT_NEAR(static_cast<double>(log.changes[1].t - log.changes[0].t), 10e9, 2e6);
}

}  // namespace
