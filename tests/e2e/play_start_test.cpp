/*
 * Runs the headless program twice with one key script to pin down how play begins. The first run
 * leaves a trace, from which the test finds the first play frame and the first tone. Those times
 * then choose when the second run takes its screenshot and which samples of its sound file must be
 * silent or loud. The second run may rely on them only because both traces must match byte for
 * byte.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "host/common/screen_capture.h"
#include "platform/firmware/font8x8.h"
#include "tests/e2e/tool.h"
#include "tests/host/png_reader.h"

namespace {

constexpr uint32_t kBlue = 0x0000AA;
constexpr uint32_t kGreen = 0x00AA00;
constexpr uint32_t kCyan = 0x00AAAA;
constexpr uint32_t kRed = 0xAA0000;
constexpr int kHudRow = 190;
constexpr int kPaddleRow = 180;

// Every set pixel of the text's glyphs has the colour, 9 pixels a character.
void ExpectText(const RgbPicture& shot, int x, int y, const std::string& text, uint32_t colour) {
  // Only set glyph bits are compared, so the background between strokes is not checked. Characters
  // advance 9 pixels for 8-pixel glyphs: at x = 140, the second one starts at 149 inside the
  // border. A mismatch leaves this helper, not the calling test.
  for (size_t i = 0; i < text.size(); ++i) {
    // The cast keeps characters above 127 from becoming a negative index.
    const uint8_t* glyph = kRomFont8x8 + static_cast<uint8_t>(text[i]) * 8;
    for (int r = 0; r < 8; ++r) {
      for (int k = 0; k < 8; ++k) {
        if (!(glyph[r] & (0x80 >> k))) continue;
        const int px = kCaptureBorder + x + 9 * static_cast<int>(i) + k;
        const int py = kCaptureBorder + y + r;
        ASSERT_EQ(shot.At(px, py), colour) << "'" << text << "' character " << i << " row " << r << " column " << k;
      }
    }
  }
}

// Skips a 44-byte header and reads 16-bit mono samples; the caller must keep index within the
// data.
int16_t Sample(const std::string& wav, size_t index) {
  int16_t s;
  std::memcpy(&s, wav.data() + 44 + 2 * index, 2);
  return s;
}

TEST(PlayStart, FirstFrameShowsTheOpeningScoreLineThenTheWallTone) {
  const std::string dir = ScratchDir("play_start");
  WriteText(dir + "/keys", "500 tap Space\n");
  const std::vector<std::string> common = {"--keys", dir + "/keys", "--until", "1500"};
  std::vector<std::string> first = common;
  first.insert(first.end(), {"--trace", dir + "/trace1"});
  ASSERT_EQ(RunTool(first, dir).exit_code, 0);
  const std::vector<TraceEvent> events = ReadTrace(dir + "/trace1");
  const std::vector<TraceEvent> frames = Only(events, "frame");
  size_t p = 0;
  while (p < frames.size() && frames[p].Str("mode") != "play") ++p;
  // At least one frame must precede play, or frames[p - 1] below would be out of range.
  ASSERT_GT(p, 0u);
  ASSERT_LT(p, frames.size());
  const TraceEvent& last_attract = frames[p - 1];
  const TraceEvent& play = frames[p];
  EXPECT_EQ(play.Int("Score"), 0);
  EXPECT_EQ(play.Int("BestScore"), 0);
  EXPECT_EQ(play.Str("Message"), "Vas-y !");
  EXPECT_EQ(play.Int("PaddleX"), 10);
  // The ball goes on from where the attract mode left it.
  EXPECT_LE(std::abs(play.Int("BallX") - last_attract.Int("BallX")), 3);
  EXPECT_LE(std::abs(play.Int("BallY") - last_attract.Int("BallY")), 3);

  const std::vector<TraceEvent> tones = Only(events, "tone");
  ASSERT_FALSE(tones.empty());
  EXPECT_EQ(tones[0].Int("hz"), 100);
  EXPECT_NEAR(tones[0].Num("ms"), 10.0, 0.01);
  EXPECT_GE(tones[0].Num("t"), play.Num("t"));
  EXPECT_LT(tones[0].Num("t"), play.Num("t") + 0.5);

  // The same script again, with every output: the trace comes out the same.
  const double shot_ms = play.Num("t") + 5;
  std::vector<std::string> second = common;
  second.insert(second.end(), {"--trace", dir + "/trace2", "--png", Ms(shot_ms) + ":" + dir + "/play.png", "--gif",
                               dir + "/run.gif", "--wav", dir + "/run.wav"});
  const ToolRun run = RunTool(second, dir);
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(ReadText(dir + "/trace1"), ReadText(dir + "/trace2"));

  RgbPicture shot;
  ASSERT_TRUE(ReadPngRgb(dir + "/play.png", shot));
  ASSERT_EQ(shot.width, kCaptureWidth);
  ASSERT_EQ(shot.height, kCaptureHeight);
  ExpectText(shot, 4, kHudRow, "000", kBlue);
  ExpectText(shot, 140, kHudRow, "Vas-y !", kGreen);
  ExpectText(shot, 290, kHudRow, "000", kCyan);
  // PaddleX is 10, so this looks 30 pixels into the paddle, one row below its top.
  EXPECT_EQ(shot.At(kCaptureBorder + 10 + 30, kCaptureBorder + kPaddleRow + 1), kRed);
  EXPECT_EQ(shot.At(0, 0), 0xFFFFFFu);

  const std::string gif = ReadText(dir + "/run.gif");
  ASSERT_GT(gif.size(), 1000u);
  EXPECT_EQ(gif.substr(0, 6), "GIF89a");

  const std::string wav = ReadText(dir + "/run.wav");
  ASSERT_GT(wav.size(), 44u);
  EXPECT_EQ(wav.substr(0, 4), "RIFF");
  EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
  uint32_t rate = 0;
  std::memcpy(&rate, wav.data() + 24, 4);
  EXPECT_EQ(rate, 48000u);
  // Milliseconds times 48 samples each: a tone at 600 ms starts at sample 28800.
  const size_t tone_start = static_cast<size_t>(tones[0].Num("t") * 48);
  int peak_before = 0, peak_during = 0;
  // Silence is checked up to 10 ms before the tone; adding 480 on the left avoids unsigned
  // wraparound.
  for (size_t i = 0; i + 480 < tone_start; ++i) peak_before = std::max(peak_before, std::abs(int{Sample(wav, i)}));
  for (size_t i = tone_start; i < tone_start + 480; ++i) {
    peak_during = std::max(peak_during, std::abs(int{Sample(wav, i)}));
  }
  EXPECT_EQ(peak_before, 0);
  EXPECT_GT(peak_during, 4000);
}

}  // namespace
