#pragma once
// The program's 256-colour working palette: the mode's 32 default colours
// read back from the adapter and fourteen two-part ramps above them.
#include <cstdint>

inline constexpr int kPaletteEntries = 256;

// Red, green and blue of one palette entry, 6 bits each.
struct PaletteEntry {
  uint8_t Red;
  uint8_t Green;
  uint8_t Blue;
};

// The 768-byte table in the order of the adapter's colour registers.
extern PaletteEntry WorkingPalette[kPaletteEntries];

// Fills all 256 entries: 0-31 from the adapter, 32-255 from the ramp table.
void BuildPalette();
// A new ramp from black: the accumulator cleared, then ContinueRamp.
void StartRamp(uint8_t red, uint8_t green, uint8_t blue);
// Eight entries, each the accumulator after adding the step once more.
void ContinueRamp(uint8_t red, uint8_t green, uint8_t blue);
// Sends all 256 entries to the adapter's colour registers.
void UploadPalette();
