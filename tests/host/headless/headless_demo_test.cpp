// A program of its own on the headless host: it sets mode 13h, draws colour
// bars and a tick counter, takes IRQ 0 at 100 Hz and never ends by itself.
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "host/common/screen_capture.h"
#include "host/headless/headless.h"
#include "platform/firmware/dos.h"
#include "platform/firmware/firmware.h"
#include "platform/machine.h"
#include "platform/memory.h"
#include "platform/chips/pic.h"
#include "platform/ports.h"
#include "platform/chips/vga.h"
#include "tests/host/png_reader.h"
#include "tests/support/machine_setup.h"

namespace {

constexpr uint8_t kDemoBorder = 4;  // red
// Sixteen bars of 20 pixels fill the 320 of a row exactly, so x / kBarWidth runs from 0 to 15.
constexpr int kBarWidth = 20;

// Counted up in the interrupt handler and read by the test once RunHeadless has returned.
uint32_t g_ticks;
// Set before the timer vector is taken over, since the handler draws with it from its first tick.
const uint8_t* g_font;

// Each glyph is eight bytes, one for each row, with the leftmost pixel in the high bit. Unset bits
// are written as 0, which wipes the digit drawn there before. The width of 5 in the format keeps
// shorter numbers in the same place, and characters stand 9 pixels apart, so one column between
// them keeps the bars' colour.
void DrawDigits(uint8_t* screen, int x, int y, uint32_t value, uint8_t colour) {
  char text[12];
  const int n = std::snprintf(text, sizeof text, "%5u", value);
  for (int i = 0; i < n; ++i) {
    const uint8_t* glyph = g_font + static_cast<uint8_t>(text[i]) * 8;
    for (int r = 0; r < 8; ++r) {
      for (int k = 0; k < 8; ++k) {
        screen[(y + r) * 320 + x + 9 * i + k] = (glyph[r] & (0x80 >> k)) ? colour : 0;
      }
    }
  }
}

void DemoTimerHandler() {
  ++g_ticks;
  DrawDigits(MemPtr(FarPointer{kVideoSegment, 0}), 130, 150, g_ticks, 15);
  // Without the end of interrupt the PIC would hold back further IRQ 0 and the counter would stop
  // at 1.
  outb(kPicCommand, kEndOfInterrupt);
}

// The order matters: the mode is set before the drawing because a mode set clears the screen, and
// the handler is in its vector before the PIT is loaded with the new rate.
void DemoEntry() {
  g_font = MemPtr(BiosFont8x8());
  BiosSetVideoMode(kGraphicsMode);
  uint8_t* screen = MemPtr(FarPointer{kVideoSegment, 0});
  // The sixteen default colours as bars, the next sixteen (greys) below them.
  for (int y = 0; y < 100; ++y) {
    for (int x = 0; x < 320; ++x) {
      screen[y * 320 + x] = static_cast<uint8_t>(x / kBarWidth);
      screen[(y + 100) * 320 + x] = static_cast<uint8_t>(16 + x / kBarWidth);
    }
  }
  // Reading this port makes the attribute controller take its next write as an index. The register
  // number then goes first and the colour second, through the same port. The palette address
  // source bit goes along with the index because the screen would go blank without it.
  inb(kInputStatus1);
  outb(kAttributeController, kPaletteAddressSource | kOverscanRegister);
  outb(kAttributeController, kDemoBorder);
  DosSetInterruptVector(kTimerVector, DemoTimerHandler);
  ProgramPitChannel0(kDivisor100Hz);
  // Never returns, so the run ends when the host reaches options.until, which the test sees as
  // EndedBy::Host.
  for (;;) WaitForInterrupt();
}

TEST(HeadlessDemo, ShowsItsScreenAndTicksAtOneHundredHertz) {
  const std::string dir = testing::TempDir() + "headless_demo_" + std::to_string(::getpid());
  std::filesystem::create_directories(dir);
  const std::string png = dir + "/demo.png";
  HeadlessOptions options;
  options.until = 1200 * kPicosecondsPerMillisecond;
  options.pngs.push_back({1000 * kPicosecondsPerMillisecond, png});
  // A still picture from late in the run, to hold against what the finished animation shows.
  options.pngs.push_back({1180 * kPicosecondsPerMillisecond, dir + "/last.png"});
  options.gif_path = dir + "/demo.gif";
  const HeadlessOutcome outcome = RunHeadless(options, {}, DemoEntry);
  ASSERT_TRUE(outcome.started);
  EXPECT_TRUE(outcome.errors.empty()) << outcome.errors.front();
  EXPECT_EQ(outcome.result.ended_by, EndedBy::Host);

  // 1.2 s at 1,193,182 / 11,931 Hz, the first tick one period after the PIT was loaded.
  EXPECT_GE(g_ticks, 119u);
  // A period is 11,931 / 1,193,182 s, about 9.9993 ms, so the 120th tick comes 1199.92 ms after
  // the PIT was loaded. It fits only if the loading took place within the first 0.08 ms; otherwise
  // 119 are counted.
  EXPECT_LE(g_ticks, 120u);

  RgbPicture picture;
  ASSERT_TRUE(ReadPngRgb(png, picture));
  ASSERT_EQ(picture.width, kCaptureWidth);
  ASSERT_EQ(picture.height, kCaptureHeight);
  EXPECT_EQ(picture.At(0, 0), 0xAA0000u);
  EXPECT_EQ(picture.At(kCaptureWidth - 1, kCaptureHeight - 1), 0xAA0000u);
  EXPECT_EQ(picture.At(kCaptureBorder - 1, 100), 0xAA0000u);
  // Bars: black, blue, ..., white through the DAC's 6-to-8-bit scaling.
  const uint32_t kDefault[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
                                 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
  for (int bar = 0; bar < 16; ++bar) {
    // Samples the middle of each bar, 10 pixels into its 20, halfway down the upper block.
    EXPECT_EQ(picture.At(kCaptureBorder + bar * kBarWidth + 10, kCaptureBorder + 50), kDefault[bar]) << bar;
  }
  // Row 190 lies in the lower block and below the digits, which take up rows 150 to 157. The first
  // grey, colour 16, is black and the last, colour 31, is white.
  EXPECT_EQ(picture.At(kCaptureBorder + 10, kCaptureBorder + 190), 0x000000u);
  EXPECT_EQ(picture.At(kCaptureBorder + 15 * kBarWidth + 10, kCaptureBorder + 190), 0xFFFFFFu);

  // The animation, played to its end, shows the screen of its last sample.
  int error = 0;
  GifFileType* gif = DGifOpenFileName((dir + "/demo.gif").c_str(), &error);
  ASSERT_NE(gif, nullptr);
  ASSERT_EQ(DGifSlurp(gif), GIF_OK);
  ASSERT_EQ(gif->SWidth, kCaptureWidth);
  ASSERT_EQ(gif->SHeight, kCaptureHeight);
  RgbPicture last;
  ASSERT_TRUE(ReadPngRgb(dir + "/last.png", last));
  // The images build on one another, so they are laid over a single canvas in order, each at its
  // own offset.
  std::vector<uint32_t> canvas(kCapturePixels, 0);
  int centiseconds = 0;
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage& image = gif->SavedImages[i];
    GraphicsControlBlock control{};
    ASSERT_EQ(DGifSavedExtensionToGCB(gif, i, &control), GIF_OK);
    centiseconds += control.DelayTime;
    // An image's own colour map takes precedence over the one for the whole file.
    const ColorMapObject* map = image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : gif->SColorMap;
    const GifImageDesc& d = image.ImageDesc;
    for (int y = 0; y < d.Height; ++y) {
      for (int x = 0; x < d.Width; ++x) {
        const int index = image.RasterBits[y * d.Width + x];
        // A transparent pixel keeps what earlier images left there. An image without transparency
        // has -1 here, which no index equals.
        if (index == control.TransparentColor) continue;
        const GifColorType c = map->Colors[index];
        canvas[static_cast<size_t>((d.Top + y) * kCaptureWidth + d.Left + x)] =
            uint32_t{c.Red} << 16 | uint32_t{c.Green} << 8 | c.Blue;
      }
    }
  }
  EXPECT_GT(gif->ImageCount, 50);
  // GIF delays are in hundredths of a second, so 120 is the full 1.2 s of the run.
  EXPECT_EQ(centiseconds, 120);
  int differing = 0;
  for (int y = 0; y < kCaptureHeight; ++y) {
    for (int x = 0; x < kCaptureWidth; ++x) differing += canvas[static_cast<size_t>(y * kCaptureWidth + x)] != last.At(x, y);
  }
  EXPECT_EQ(differing, 0);
  DGifCloseFile(gif, &error);
  // The variable counts as soon as it is set, whatever its value. A failed ASSERT above returns
  // before this line and leaves the directory in place too.
  if (!std::getenv("PADDLE13_KEEP_DEMO_PNG")) std::filesystem::remove_all(dir);
}

}  // namespace
