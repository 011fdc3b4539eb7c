/*
 * Checks the BIOS services through the traces they leave for a program: the BIOS data area, video
 * memory, the DAC, the ROM font and the keystroke buffer. Keyboard tests feed raw scan codes into
 * the machine and let its time run, so the firmware's own keyboard handler does the work before
 * the flags are read. A reset by key combination comes back to the test as a ProgramExit
 * exception.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/firmware/dos.h"
#include "platform/firmware/firmware.h"
#include "platform/firmware/font8x8.h"
#include "platform/host.h"
#include "platform/memory.h"
#include "platform/ports.h"
#include "platform/chips/vga.h"

namespace {

class FirmwareTest : public ::testing::Test {
 protected:
  void SetUp() override { MachineBoot(MachineConfig{}); }
  // Schedules all the bytes for the present moment, then runs the machine for 30 ms so that they
  // have been delivered and handled when the caller looks at the flags.
  void Keys(std::initializer_list<uint8_t> bytes) {
    for (uint8_t b : bytes) MachineScheduleKeyByte(MachineNow(), b);
    MachineWaitUntil(MachineNow() + 30 * kPicosecondsPerMillisecond);
  }
  uint8_t Flags1() { return MemB(kBiosDataSegment, kShiftFlags1); }
  uint8_t Flags2() { return MemB(kBiosDataSegment, kShiftFlags2); }
};

TEST_F(FirmwareTest, Mode13hClearsTheScreenAndLoadsTheDefaultColours) {
  // A stain on the screen, so that the zero read after the mode set proves the clearing.
  MemB(kVideoSegment, 1234) = 9;
  BiosSetVideoMode(kGraphicsMode);
  EXPECT_EQ(MemB(kVideoSegment, 1234), 0);
  EXPECT_EQ(MemB(kBiosDataSegment, kCurrentVideoMode), kGraphicsMode);
  uint8_t dac[32 * 3];
  BiosReadDacBlock(0, 32, dac);
  const uint8_t expected[][3] = {{0, 0, 0}, {0, 0, 42}, {0, 42, 0}, {0, 42, 42}, {42, 0, 0}, {42, 0, 42},
                                 {42, 21, 0}, {42, 42, 42}, {21, 21, 21}, {21, 21, 63}, {21, 63, 21},
                                 {21, 63, 63}, {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(std::memcmp(dac + 3 * i, expected[i], 3), 0) << "colour " << i;
  EXPECT_EQ(dac[16 * 3], 0);
  EXPECT_EQ(dac[31 * 3], 63) << "entries 16-31 are the grey ramp";
}

TEST_F(FirmwareTest, FontAddressGivesAll256Glyphs) {
  const uint8_t* font = MemPtr(BiosFont8x8());
  EXPECT_EQ(std::memcmp(font, kRomFont8x8, kFont8x8Bytes), 0);
  // 'A' and the accented 0x82 have ink; the space has none.
  auto ink = [&](int c) { int n = 0; for (int r = 0; r < 8; ++r) n += font[c * 8 + r] != 0; return n; };
  // The helper counts rows with at least one pixel set, not pixels, so 8 is the most it can
  // return.
  EXPECT_GT(ink('A'), 4);
  EXPECT_GT(ink(0x82), 4);
  EXPECT_EQ(ink(' '), 0);
}

TEST_F(FirmwareTest, ScanCodesKeepShiftFlagsAndKeystrokes) {
  Keys({0x1D});  // left Ctrl down
  EXPECT_EQ(Flags1() & 0x04, 0x04);
  EXPECT_EQ(Flags2() & 0x01, 0x01);
  Keys({0x9D, 0xE0, 0x38});  // up; right Alt down
  // Bits 0 to 3 must hold Alt alone, which also shows that the release 0x9D took Ctrl's 0x04 away.
  EXPECT_EQ(Flags1() & 0x0F, 0x08);
  EXPECT_EQ(Flags2() & 0x03, 0x00) << "right Alt is not the left one";
  Keys({0xE0, 0xB8, 0x1E, 0x9E});  // right Alt up; 'a' typed
  EXPECT_EQ(Flags1() & 0x0F, 0);
  EXPECT_EQ(inb(0x60), 0x9E);
  ASSERT_TRUE(BiosKeyAvailable());
  EXPECT_TRUE(BiosKeyAvailable()) << "the test leaves the keystroke in the buffer";
  // The scan code 0x1E is in the high byte and the character 'a', 0x61, in the low one.
  EXPECT_EQ(BiosReadKey(), 0x1E61);
  EXPECT_FALSE(BiosKeyAvailable());
}

TEST_F(FirmwareTest, CtrlAltDelResetsTheMachine) {
  bool reset = false;
  try {
    // Ctrl, Alt and Del go down with none released, and the exception leaves through this call.
    Keys({0x1D, 0x38, 0x53});
  } catch (const ProgramExit& e) {
    reset = e.ended_by == EndedBy::Reset;
  }
  EXPECT_TRUE(reset);
}

TEST_F(FirmwareTest, TimeOfDayCountsAtTheFirmwareRate) {
  // 3600 x 1,193,182 / 65,536 is 65,543.4, and only whole ticks count. The result no longer fits
  // 16 bits, so the count has to be read as a long.
  MachineWaitUntil(3600 * kPicosecondsPerSecond);
  // 1,193,182 / 65,536 = 18.2065 ticks a second.
  EXPECT_EQ(MemL(kBiosDataSegment, kTimerCount), 65543u);
}

TEST_F(FirmwareTest, KeyHeldAtStartLeavesFlagsAndPortButNoKeystroke) {
  uint8_t make[] = {0x1D};
  FirmwareKeyHeldAtStart(make);
  EXPECT_EQ(Flags1() & 0x04, 0x04);
  EXPECT_EQ(inb(0x60), 0x1D);
  EXPECT_FALSE(BiosKeyAvailable());
}

}  // namespace
