/*
 * Checks how the program builds its working palette in memory and sends it to the adapter, using
 * the raw DAC bytes as the independent witness. Before each test the fixture boots a machine,
 * resets the program's state and then sets the graphics mode, so that the DAC holds the mode's own
 * colours when BuildPalette reads it. The build takes entries 0 to 31 from the DAC and computes
 * the ramps from 32 on; UploadPalette then carries the array back to the registers.
 */
#include "picture/palette.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "platform/firmware/firmware.h"
#include "platform/host.h"
#include "platform/ports.h"
#include "platform/chips/vga.h"
#include "tests/support/program_state.h"

// Found by argument-dependent lookup, so beside PaletteEntry.
static bool operator==(const PaletteEntry& a, const PaletteEntry& b) {
  return a.Red == b.Red && a.Green == b.Green && a.Blue == b.Blue;
}

// GoogleTest finds this overload when it reports a failed comparison. The int conversions matter
// because a uint8_t would be streamed as a character.
static void PrintTo(const PaletteEntry& e, std::ostream* os) {
  *os << "(" << int{e.Red} << ", " << int{e.Green} << ", " << int{e.Blue} << ")";
}

namespace {

PaletteEntry DacRegister(int i) {
  const uint8_t* dac = VgaDac();
  return {dac[3 * i], dac[3 * i + 1], dac[3 * i + 2]};
}

class PaletteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MachineBoot(MachineConfig{});
    ResetProgram();
    BiosSetVideoMode(kGraphicsMode);
  }
};

TEST_F(PaletteTest, RampsClimbByTheirTwoSteps) {
  BuildPalette();
  // Per row: the colour after its first 8 steps and its last colour.
  const PaletteEntry rows[14][2] = {
      {{48, 8, 8}, {48, 32, 32}},   {{40, 0, 0}, {56, 40, 40}},  {{24, 0, 0}, {40, 16, 8}},
      {{40, 24, 8}, {56, 32, 16}},  {{48, 48, 0}, {48, 48, 40}}, {{32, 48, 8}, {40, 48, 40}},
      {{0, 48, 0}, {48, 48, 48}},   {{8, 48, 32}, {40, 48, 40}}, {{0, 48, 48}, {48, 48, 48}},
      {{0, 0, 48}, {48, 48, 48}},   {{16, 16, 48}, {40, 40, 48}}, {{32, 8, 48}, {40, 40, 48}},
      {{48, 0, 48}, {48, 48, 48}},  {{48, 8, 32}, {48, 40, 40}},
  };
  for (int row = 0; row < 14; ++row) {
    EXPECT_EQ(WorkingPalette[32 + 16 * row + 7], rows[row][0]) << "row " << row + 1;
    EXPECT_EQ(WorkingPalette[32 + 16 * row + 15], rows[row][1]) << "row " << row + 1;
  }
  // The step is added before the first store: no ramp starts at black.
  EXPECT_EQ(WorkingPalette[32], (PaletteEntry{6, 1, 1}));
  // The ninth entry of the first row is where the second step takes over. Red stays at 48 while
  // green and blue go from 8 to 11, and eight such steps of 3 end at the 32 listed for that row.
  EXPECT_EQ(WorkingPalette[40], (PaletteEntry{48, 11, 11}));
  for (int i = 32; i < kPaletteEntries; ++i) {
    EXPECT_LE(std::max({WorkingPalette[i].Red, WorkingPalette[i].Green, WorkingPalette[i].Blue}), 56)
        << "entry " << i;
  }
}

TEST_F(PaletteTest, FirstThirtyTwoEntriesAreReadFromTheAdapter) {
  // Whatever the DAC holds, not a table of the program's own.
  outb(kDacWriteIndex, 0);
  // The remainder keeps each component within the DAC's six bits, so nothing is cut on the way in.
  // Bytes 3, 4 and 5 come out as 52, 25 and 62, which is the entry 1 expected below.
  for (int i = 0; i < 32 * 3; ++i) outb(kDacData, static_cast<uint8_t>((i * 37 + 5) % 64));
  BuildPalette();
  for (int i = 0; i < 32; ++i) EXPECT_EQ(WorkingPalette[i], DacRegister(i)) << "entry " << i;
  EXPECT_EQ(WorkingPalette[1], (PaletteEntry{52, 25, 62}));
}

TEST_F(PaletteTest, UploadSendsEveryEntryToItsRegister) {
  PaletteEntry mode_defaults[32];
  for (int i = 0; i < 32; ++i) mode_defaults[i] = DacRegister(i);
  BuildPalette();
  UploadPalette();
  for (int i = 0; i < 32; ++i) EXPECT_EQ(DacRegister(i), mode_defaults[i]) << "register " << i;
  for (int i = 0; i < kPaletteEntries; ++i) {
    // Red and green together differ for every entry, so a colour sent to the wrong register shows
    // up. Entry 70, for example, is {6, 17, 57}.
    WorkingPalette[i] = {static_cast<uint8_t>(i % 64), static_cast<uint8_t>(i / 4),
                         static_cast<uint8_t>(63 - i % 64)};
  }
  UploadPalette();
  for (int i = 0; i < kPaletteEntries; ++i) EXPECT_EQ(DacRegister(i), WorkingPalette[i]) << i;
}

TEST_F(PaletteTest, SecondBuildReadsBackTheUploadedColours) {
  BuildPalette();
  WorkingPalette[5] = {1, 2, 3};
  WorkingPalette[31] = {63, 0, 63};
  UploadPalette();
  PaletteEntry uploaded[kPaletteEntries];
  std::memcpy(uploaded, WorkingPalette, sizeof uploaded);
  // Wiping the array first means that the marked entries 5 and 31 can come back only from the DAC.
  std::fill(std::begin(WorkingPalette), std::end(WorkingPalette), PaletteEntry{});
  BuildPalette();
  for (int i = 0; i < kPaletteEntries; ++i) EXPECT_EQ(WorkingPalette[i], uploaded[i]) << i;
}

}  // namespace
