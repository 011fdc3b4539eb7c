#include "graphics/frame.h"

#include <array>
#include <cstring>

#include "game/game_state.h"
#include "platform/memory.h"
#include "platform/ports.h"
#include "platform/runtime/runtime.h"
#include "platform/chips/vga.h"

FrameBuffer* BackgroundBuffer = nullptr;
FrameBuffer* BackBuffer = nullptr;

namespace {

constexpr int kBallWidth = 6;
constexpr int kBallHeight = 5;
constexpr int kClear = -1;
// The ball as it looks, one row per line; kClear cells are not written, so the
// background shows through the rounded corners.
constexpr int kBallSprite[kBallHeight][kBallWidth] = {
    {kClear, 15, 7, 7, 8, kClear},
    {15, 7, 7, 8, 8, 0},
    {15, 7, 7, 8, 8, 0},
    {15, 7, 7, 8, 8, 0},
    {kClear, 7, 8, 8, 0, kClear},
};

struct SpriteCell {
  int offset;
  uint8_t colour;
};

constexpr int CountWritten() {
  int n = 0;
  for (const auto& row : kBallSprite)
    for (int colour : row) n += colour != kClear;
  return n;
}

// The ball's cells as offsets from its origin, worked out by the compiler so
// that drawing is one store per cell.
constexpr auto kBallCells = [] {
  std::array<SpriteCell, CountWritten()> cells{};
  int n = 0;
  for (int r = 0; r < kBallHeight; ++r)
    for (int c = 0; c < kBallWidth; ++c)
      if (kBallSprite[r][c] != kClear)
        cells[n++] = {r * kMode13hWidth + c, static_cast<uint8_t>(kBallSprite[r][c])};
  return cells;
}();

constexpr int kPaddleBarRows = 3;
constexpr int kPaddleRightEnd = kPaddleWidth - 1;
constexpr int kPaddleShadowColumn = kPaddleWidth;
constexpr uint8_t kPaddleEndColour = 15;
constexpr uint8_t kPaddleBarColour = 4;
constexpr uint8_t kShadowColour = 0;

constexpr uint8_t kBorderIndex = kOverscanRegister | kPaletteAddressSource;

}  // namespace

void RestoreBackground() { Move(BackgroundBuffer->Pixels, BackBuffer->Pixels, kMode13hFrameBytes); }

void DrawBall() {
  uint8_t* origin = BackBuffer->Pixels + GameState.BallY * kMode13hWidth + GameState.BallX;
  for (const SpriteCell& cell : kBallCells) origin[cell.offset] = cell.colour;
}

void DrawPaddle() {
  uint8_t* origin = BackBuffer->Pixels + kPaddleTop * kMode13hWidth + GameState.PaddleX;
  // At the rightmost position the shadow's column is 320: its cells would land
  // on the left edge of the next row, so they are left out.
  const bool shadow_fits = GameState.PaddleX + kPaddleShadowColumn < kMode13hWidth;
  for (int r = 0; r < kPaddleBarRows; ++r) {
    uint8_t* row = origin + r * kMode13hWidth;
    row[0] = kPaddleEndColour;
    std::memset(row + 1, kPaddleBarColour, kPaddleRightEnd - 1);
    row[kPaddleRightEnd] = kPaddleEndColour;
    if (shadow_fits) row[kPaddleShadowColumn] = kShadowColour;
  }
  uint8_t* bottom = origin + kPaddleBarRows * kMode13hWidth;
  std::memset(bottom + 1, kShadowColour, kPaddleRightEnd);
  if (shadow_fits) bottom[kPaddleShadowColumn] = kShadowColour;
}

void PresentFrame() {
  // Waiting out a retrace already under way first keeps the main flow at one
  // frame per retrace and gives the copy a whole blank to start in.
  while (inb(kInputStatus1) & kStatusVerticalRetrace) {
  }
  while (!(inb(kInputStatus1) & kStatusVerticalRetrace)) {
  }
  Move(BackBuffer->Pixels, MemPtr(FarPointer{kVideoSegment, 0}), kMode13hFrameBytes);
}

void SetBorderColour(uint8_t colour) {
  // Reading the status register puts port 3C0h's toggle on the index, whatever
  // the last access left it at; bit 5 of the index keeps the display on.
  inb(kInputStatus1);
  outb(kAttributeController, kBorderIndex);
  outb(kAttributeController, colour);
}
