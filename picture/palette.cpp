#include "picture/palette.h"

#include <iterator>

#include "platform/firmware/firmware.h"
#include "platform/ports.h"
#include "platform/chips/vga.h"

PaletteEntry WorkingPalette[kPaletteEntries];

namespace {

static_assert(sizeof(WorkingPalette) == 3 * kPaletteEntries,
              "the table goes to and from the DAC as one block of components");

// The mode's own colours; the firmware loads them with the mode set.
constexpr uint16_t kDefaultColours = 32;
constexpr int kRampLength = 8;

struct RampStep {
  uint8_t Red;
  uint8_t Green;
  uint8_t Blue;
};

struct RampRow {
  RampStep First;
  RampStep Second;
};

// Fourteen rows of 16 entries fill 32-255; no component climbs above 56.
constexpr RampRow kRampTable[] = {
    {{6, 1, 1}, {0, 3, 3}}, {{5, 0, 0}, {2, 5, 5}}, {{3, 0, 0}, {2, 2, 1}},
    {{5, 3, 1}, {2, 1, 1}}, {{6, 6, 0}, {0, 0, 5}}, {{4, 6, 1}, {1, 0, 4}},
    {{0, 6, 0}, {6, 0, 6}}, {{1, 6, 4}, {4, 0, 1}}, {{0, 6, 6}, {6, 0, 0}},
    {{0, 0, 6}, {6, 6, 0}}, {{2, 2, 6}, {3, 3, 0}}, {{4, 1, 6}, {1, 4, 0}},
    {{6, 0, 6}, {0, 6, 0}}, {{6, 1, 4}, {0, 4, 1}},
};
static_assert(kDefaultColours + std::size(kRampTable) * 2 * kRampLength == kPaletteEntries);

// The build state of BuildPalette, shared with its two ramp steps.
uint16_t NextEntry;
PaletteEntry Accumulator;

}  // namespace

void BuildPalette() {
  BiosReadDacBlock(0, kDefaultColours, &WorkingPalette[0].Red);
  NextEntry = kDefaultColours;
  for (const RampRow& row : kRampTable) {
    StartRamp(row.First.Red, row.First.Green, row.First.Blue);
    ContinueRamp(row.Second.Red, row.Second.Green, row.Second.Blue);
  }
}

void StartRamp(uint8_t red, uint8_t green, uint8_t blue) {
  Accumulator = {0, 0, 0};
  ContinueRamp(red, green, blue);
}

void ContinueRamp(uint8_t red, uint8_t green, uint8_t blue) {
  for (int step = 0; step < kRampLength; ++step) {
    Accumulator.Red = static_cast<uint8_t>(Accumulator.Red + red);
    Accumulator.Green = static_cast<uint8_t>(Accumulator.Green + green);
    Accumulator.Blue = static_cast<uint8_t>(Accumulator.Blue + blue);
    // A ramp step called once the table is full has no entry left to fill.
    if (NextEntry < kPaletteEntries) WorkingPalette[NextEntry++] = Accumulator;
  }
}

void UploadPalette() {
  // The DAC moves to the next register by itself after every blue component.
  outb(kDacWriteIndex, 0);
  for (const PaletteEntry& entry : WorkingPalette) {
    outb(kDacData, entry.Red);
    outb(kDacData, entry.Green);
    outb(kDacData, entry.Blue);
  }
}
