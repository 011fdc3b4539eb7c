// The score line stays readable on the background the game carries: each
// field's colour against the picture around its strokes, by the WCAG contrast
// ratio of relative luminances.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "host/common/screen_capture.h"
#include "platform/firmware/font8x8.h"
#include "tests/e2e/tool.h"
#include "tests/host/png_reader.h"

namespace {

constexpr int kHudRow = 190;
constexpr double kLeast = 3.0;

double Linear(uint32_t channel) {
  const double c = channel / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double Luminance(uint32_t rgb) {
  return 0.2126 * Linear(rgb >> 16 & 0xFF) + 0.7152 * Linear(rgb >> 8 & 0xFF) + 0.0722 * Linear(rgb & 0xFF);
}

double Contrast(double a, double b) { return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05); }

struct Field {
  const char* name;
  int x;
  std::string text;
  // Characters the field can grow to; the ground is measured over all of them.
  int width_in_characters;
  uint32_t colour;
};

// The mean luminance of the picture in the field's cells, its glyphs' pixels
// left out.
double GroundLuminance(const RgbPicture& shot, const Field& field) {
  double sum = 0;
  int count = 0;
  for (int r = 0; r < 8; ++r) {
    for (int column = 0; column < 9 * field.width_in_characters - 1; ++column) {
      const size_t i = static_cast<size_t>(column / 9);
      const int k = column % 9;
      const uint8_t bits = i < field.text.size() && k < 8 ? kRomFont8x8[static_cast<uint8_t>(field.text[i]) * 8 + r] : 0;
      if (bits & (0x80 >> k)) continue;
      sum += Luminance(shot.At(kCaptureBorder + field.x + column, kCaptureBorder + kHudRow + r));
      ++count;
    }
  }
  return sum / count;
}

TEST(ScoreLine, EachFieldStandsOutFromThePictureBehindIt) {
  const std::string dir = ScratchDir("score_line_contrast");
  WriteText(dir + "/keys", "500 tap Space\n");
  ASSERT_EQ(RunTool({"--keys", dir + "/keys", "--until", "1500", "--trace", dir + "/trace"}, dir).exit_code, 0);
  const std::vector<TraceEvent> frames = Only(ReadTrace(dir + "/trace"), "frame");
  const auto play = std::find_if(frames.begin(), frames.end(), [](const TraceEvent& f) { return f.Str("mode") == "play"; });
  ASSERT_NE(play, frames.end());
  const ToolRun run = RunTool({"--keys", dir + "/keys", "--until", "1500", "--png", Ms(play->Num("t") + 5) + ":" + dir + "/play.png"}, dir);
  ASSERT_EQ(run.exit_code, 0) << run.err;
  RgbPicture shot;
  ASSERT_TRUE(ReadPngRgb(dir + "/play.png", shot));

  const Field fields[] = {
      {"score", 4, "000", 5, 0x0000AA},
      {"message", 140, "Vas-y !", 7, 0x00AA00},
      {"best score", 290, "000", 3, 0x00AAAA},
  };
  for (const Field& field : fields) {
    const double ground = GroundLuminance(shot, field);
    EXPECT_GE(Contrast(Luminance(field.colour), ground), kLeast)
        << field.name << ": ground luminance " << ground << " against " << Luminance(field.colour);
  }
}

}  // namespace
