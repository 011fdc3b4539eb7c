#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "game/game_state.h"
#include "graphics/frame.h"
#include "platform/firmware/firmware.h"
#include "platform/host.h"
#include "platform/memory.h"
#include "platform/ports.h"
#include "platform/chips/vga.h"

#include "tests/graphics/expect_frame.h"
#include "tests/support/program_state.h"

namespace {

constexpr int kKeep = -1;  // a cell that must keep the background
constexpr uint16_t kUnusedPort = 0x80;  // the POST diagnostic port: no device here

// The sprites as they must look; kKeep cells are not written.
constexpr int kBall[5][6] = {
    {kKeep, 15, 7, 7, 8, kKeep}, {15, 7, 7, 8, 8, 0}, {15, 7, 7, 8, 8, 0},
    {15, 7, 7, 8, 8, 0},         {kKeep, 7, 8, 8, 0, kKeep},
};

class FrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MachineBoot(MachineConfig{});
    ResetProgram();
    SetUpScreens();
  }
  // The expected frame: the background with the given cells painted.
  struct Cell {
    int x, y, colour;
  };
  static void ExpectFrame(const std::vector<Cell>& cells, const char* what) {
    FrameBuffer expected = *BackgroundBuffer;
    for (const Cell& c : cells) {
      if (c.colour != kKeep) expected.Pixels[c.y * kMode13hWidth + c.x] = static_cast<uint8_t>(c.colour);
    }
    ExpectFrameEquals(*BackBuffer, expected, what);
  }
};

TEST_F(FrameTest, RestoreBackgroundCopiesEveryByte) {
  std::memset(BackBuffer->Pixels, 0xAA, kMode13hFrameBytes);
  RestoreBackground();
  EXPECT_EQ(std::memcmp(BackBuffer->Pixels, BackgroundBuffer->Pixels, kMode13hFrameBytes), 0);
}

TEST_F(FrameTest, BallIsDrawnCellForCellLeavingItsCorners) {
  struct Case {
    int16_t x, y;
  } cases[] = {{0, 0}, {101, 57}, {312, 192}};
  for (const Case& c : cases) {
    RestoreBackground();
    GameState.BallX = c.x;
    GameState.BallY = c.y;
    DrawBall();
    std::vector<Cell> cells;
    for (int r = 0; r < 5; ++r)
      for (int k = 0; k < 6; ++k) cells.push_back({c.x + k, c.y + r, kBall[r][k]});
    ExpectFrame(cells, ("ball at " + std::to_string(c.x) + ", " + std::to_string(c.y)).c_str());
  }
  // The last case, the far corner: the lowest row is 196 and the rightmost cells column 317.
  EXPECT_EQ(BackBuffer->Pixels[196 * kMode13hWidth + 316], 0);
  EXPECT_EQ(BackBuffer->Pixels[195 * kMode13hWidth + 317], 0);
}

TEST_F(FrameTest, PaddleHasWhiteEndsARedBarAndAShadowRightAndBelow) {
  struct Case {
    int16_t x;
    int columns;  // the shadow's column 60 past the screen's edge is dropped
  } cases[] = {{0, 61}, {100, 61}, {260, 60}};
  for (const Case& c : cases) {
    RestoreBackground();
    GameState.PaddleX = c.x;
    DrawPaddle();
    std::vector<Cell> cells;
    for (int k = 0; k < c.columns; ++k) {
      int bar = k == 0 || k == 59 ? 15 : k == 60 ? 0 : 4;
      for (int y = 180; y <= 182; ++y) cells.push_back({c.x + k, y, bar});
      cells.push_back({c.x + k, 183, k == 0 ? kKeep : 0});
    }
    ExpectFrame(cells, ("paddle at " + std::to_string(c.x)).c_str());
  }
}

struct MoveWatcher : MachineObserver {
  std::vector<MachineTime> presents;
  void OnVideoMemoryMove(MachineTime t, uint32_t offset, uint32_t count) override {
    if (offset == 0 && count == kMode13hFrameBytes) presents.push_back(t);
  }
};

TEST_F(FrameTest, PresentFrameCopiesAtTheStartOfTheNextRetrace) {
  struct Case {
    const char* when;
    bool inside_retrace;
  } cases[] = {{"called while the picture is scanned", false}, {"called during a retrace", true}};
  for (const Case& c : cases) {
    MoveWatcher watcher;
    MachineConfig config;
    config.observer = &watcher;
    MachineBoot(config);
    BiosSetVideoMode(kGraphicsMode);
    // Into frame 3's picture, and for the second case on into its retrace.
    MachineWaitUntil(VgaFrameStart(3) + kPicosecondsPerMillisecond);
    if (c.inside_retrace) {
      while (!(inb(kInputStatus1) & kStatusVerticalRetrace)) {
      }
      // A write elsewhere, so that PresentFrame's first read is its own and not
      // taken for more of this poll (which would skip to the retrace's end).
      outb(kUnusedPort, 0);
    }
    PresentFrame();
    ASSERT_EQ(watcher.presents.size(), 1u) << c.when;
    const MachineTime t = watcher.presents[0];
    EXPECT_TRUE(VgaStatusAt(t) & kStatusVerticalRetrace) << c.when;
    // Frame 3's retrace, or, once one is under way, frame 4's.
    const MachineTime frame_start = VgaFrameStart(c.inside_retrace ? 4 : 3);
    EXPECT_GT(t, frame_start) << c.when;
    EXPECT_LT(t, frame_start + VgaFrameStart(1)) << c.when;
    EXPECT_EQ(std::memcmp(MemPtr(FarPointer{kVideoSegment, 0}), BackBuffer->Pixels, kMode13hFrameBytes), 0) << c.when;
  }
}

TEST_F(FrameTest, BorderColourIsSetWhateverThePortToggleWasAndTheDisplayStaysOn) {
  BiosSetVideoMode(kGraphicsMode);
  // An index written without its data leaves port 3C0h expecting data.
  outb(kAttributeController, 0x11);
  SetBorderColour(15);
  EXPECT_EQ(VgaBorder(), 15);
  EXPECT_TRUE(VgaDisplayEnabled());
}

}  // namespace
