/*
 * Feeds screens and overlay messages to a Presenter and checks which rectangles it reports as
 * changed and which pixels its frame then holds. A round is a Show or SetMessage followed by
 * TakeUpdate, which returns true for a redraw of the whole frame, or false with the changed
 * rectangles in the vector. The first update after the first Show is a whole one, so it is taken
 * before smaller changes are examined. Rectangles are in frame coordinates, which are the
 * picture's plus the border, and their end rows and columns are exclusive.
 */
#include "host/common/presenter.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A screen of colour 1 on a border of colour 2, the DAC a grey ramp.
ShownScreen Screen() {
  ShownScreen s;
  std::fill(std::begin(s.pixels), std::end(s.pixels), 1);
  // Three bytes make one DAC entry, so entry 7 holds 7 for red, green and blue alike.
  for (int i = 0; i < kDacBytes; ++i) s.dac[i] = static_cast<uint8_t>((i / 3) & 0x3F);
  s.border = 2;
  s.display_enabled = true;
  return s;
}

std::vector<uint32_t> FrameOf(const Presenter& p) { return {p.Frame(), p.Frame() + kCapturePixels}; }

TEST(Presenter, RedrawsWholeOnlyForWhatChangesEverythingAndElseTheRowsThatChanged) {
  Presenter p;
  std::vector<RowRun> runs;
  // Nothing to draw before the first scan-out, a message waiting or not.
  p.SetMessage(OverlayPlace::kTop, "hint");
  EXPECT_FALSE(p.HasUpdate());
  ShownScreen s = Screen();
  p.Show(s);
  EXPECT_TRUE(p.HasUpdate());
  EXPECT_TRUE(p.TakeUpdate(runs));
  p.Show(s);
  EXPECT_FALSE(p.HasUpdate());
  s.pixels[10 * kMode13hWidth + 20] = 7;
  s.pixels[11 * kMode13hWidth + 30] = 7;
  p.Show(s);
  ASSERT_FALSE(p.TakeUpdate(runs));
  // Frame coordinates: the picture lies inside the border.
  const int b = kCaptureBorder;
  // Pixels (20, 10) and (30, 11) are near enough to share one rectangle: rows 10 to 11 and columns
  // 20 to 30, with ends one past them.
  EXPECT_EQ(runs, (std::vector<RowRun>{{10 + b, 12 + b, 20 + b, 31 + b}}));
  // The multiplication copies the 8-bit grey into the three low bytes; in this default pixel
  // format the top byte is zero.
  EXPECT_EQ(p.Frame()[(10 + b) * kCaptureWidth + 20 + b], uint32_t{DacTo8Bit(7)} * 0x010101u);
  struct Case {
    const char* what;
    void (*change)(ShownScreen&);
  };
  const Case whole[] = {
      {"palette", [](ShownScreen& x) { x.dac[3] ^= 1; }},
      {"border", [](ShownScreen& x) { x.border = 3; }},
      {"blanked", [](ShownScreen& x) { x.display_enabled = false; }},
  };
  // The changes pile up in s, so each is judged against the screen shown just before it.
  for (const Case& c : whole) {
    c.change(s);
    p.Show(s);
    EXPECT_TRUE(p.TakeUpdate(runs)) << c.what;
  }
  p.Show(s);
  p.RedrawAll();
  EXPECT_TRUE(p.TakeUpdate(runs));
}

TEST(Presenter, ChangesFarApartInTheSameRowsAreRectanglesOfTheirOwn) {
  const int b = kCaptureBorder;
  struct Case {
    const char* what;
    void (*change)(ShownScreen&);
    std::vector<RowRun> rects;
  };
  const Case cases[] = {
      {"a bar two columns to the right: its two ends",
       [](ShownScreen& x) {
         // The bar covers columns 100 to 159. Clearing 100 and 101 and filling 160 and 161 moves
         // it by two, and the 58 columns between do not change.
         std::fill_n(&x.pixels[50 * kMode13hWidth + 100], 2, uint8_t{1});
         std::fill_n(&x.pixels[50 * kMode13hWidth + 160], 2, uint8_t{5});
       },
       {{50 + b, 51 + b, 100 + b, 102 + b}, {50 + b, 51 + b, 160 + b, 162 + b}}},
      {"far apart in neighbouring rows: both rows high",
       [](ShownScreen& x) {
         x.pixels[10 * kMode13hWidth + 20] = 7;
         x.pixels[11 * kMode13hWidth + 200] = 7;
       },
       {{10 + b, 12 + b, 20 + b, 21 + b}, {10 + b, 12 + b, 200 + b, 201 + b}}},
      {"near enough to join", [](ShownScreen& x) { x.pixels[30 * kMode13hWidth + 20] = x.pixels[30 * kMode13hWidth + 36] = 7; },
       {{30 + b, 31 + b, 20 + b, 37 + b}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Presenter p;
    std::vector<RowRun> runs;
    ShownScreen s = Screen();
    std::fill_n(&s.pixels[50 * kMode13hWidth + 100], 60, uint8_t{5});
    p.Show(s);
    p.TakeUpdate(runs);
    c.change(s);
    p.Show(s);
    ASSERT_FALSE(p.TakeUpdate(runs));
    EXPECT_EQ(runs, c.rects);
  }
  // A message over changed rows joins them.
  Presenter p;
  std::vector<RowRun> runs;
  ShownScreen s = Screen();
  p.Show(s);
  p.TakeUpdate(runs);
  p.SetMessage(OverlayPlace::kCentre, "Paused");
  ASSERT_FALSE(p.TakeUpdate(runs));
  const RowRun box = runs.at(0);
  // Taking the border off turns the box's corner into picture coordinates, so the changed pixel
  // lies under the message and both changes must come out as one rectangle.
  s.pixels[(box.y0 - b) * kMode13hWidth + box.x0 - b] = 7;
  p.SetMessage(OverlayPlace::kCentre, "Paused!");
  p.Show(s);
  ASSERT_FALSE(p.TakeUpdate(runs));
  EXPECT_EQ(runs.size(), 1u);
}

TEST(Presenter, OverlayLiesOverTheFrameOnlyAndGoesWithoutATrace) {
  Presenter p(kRgbaBytes);
  std::vector<RowRun> runs;
  const ShownScreen s = Screen();
  p.Show(s);
  p.TakeUpdate(runs);
  const std::vector<uint32_t> before = FrameOf(p);
  p.SetMessage(OverlayPlace::kCentre, "Paused\nAlt+Pause goes on");
  ASSERT_FALSE(p.TakeUpdate(runs));
  ASSERT_EQ(runs.size(), 1u);
  const RowRun box = runs[0];
  EXPECT_GT(box.y0, kCaptureBorder);
  EXPECT_LT(box.y1, kCaptureHeight - kCaptureBorder);
  EXPECT_LT(box.y1 - box.y0, 40);
  const std::vector<uint32_t> shown = FrameOf(p);
  int changed = 0;
  for (int y = 0; y < kCaptureHeight; ++y) {
    for (int x = 0; x < kCaptureWidth; ++x) {
      const size_t i = static_cast<size_t>(y * kCaptureWidth + x);
      const bool inside = y >= box.y0 && y < box.y1 && x >= box.x0 && x < box.x1;
      if (!inside) {
        EXPECT_EQ(shown[i], before[i]) << x << "," << y;
      }
      changed += shown[i] != before[i];
      // GamePixel gives the picture without the overlay, so it must match the earlier frame even
      // inside the box.
      EXPECT_EQ(p.GamePixel(x, y), before[i]);
      EXPECT_EQ(shown[i] >> 24, 0xFFu);
    }
  }
  EXPECT_GT(changed, 0);
  // The game goes on under the sign.
  ShownScreen next = s;
  // The picture's first pixel lies outside the box, so the frame changes while the sign must stay
  // as drawn.
  next.pixels[0] = 9;
  p.Show(next);
  p.TakeUpdate(runs);
  EXPECT_EQ(FrameOf(p)[box.y0 * kCaptureWidth + box.x0 + 1], shown[box.y0 * kCaptureWidth + box.x0 + 1]);
  p.SetMessage(OverlayPlace::kCentre, "");
  ASSERT_FALSE(p.TakeUpdate(runs));
  // Removing the message has to repaint exactly the area it covered.
  EXPECT_EQ(runs, (std::vector<RowRun>{box}));
  // Takes back the pixel set to 9, so that the whole frame can be compared with the one before the
  // message.
  p.Show(s);
  p.TakeUpdate(runs);
  EXPECT_EQ(FrameOf(p), before);
}

TEST(Presenter, PlacesStackTopCentreBottomAndALongLineIsCut) {
  Presenter p;
  std::vector<RowRun> runs;
  p.Show(Screen());
  p.TakeUpdate(runs);
  const OverlayPlace places[] = {OverlayPlace::kTop, OverlayPlace::kCentre, OverlayPlace::kBottom};
  int last_y = 0;
  for (OverlayPlace place : places) {
    p.SetMessage(place, std::string(100, 'x'));
    ASSERT_FALSE(p.TakeUpdate(runs));
    ASSERT_EQ(runs.size(), 1u);
    // The earlier messages stay up, so each box has to begin below the end of the previous one.
    EXPECT_GT(runs[0].y0, last_y);
    EXPECT_GE(runs[0].x0, kCaptureBorder);
    EXPECT_LE(runs[0].x1, kCaptureWidth - kCaptureBorder);
    last_y = runs[0].y1;
  }
  // Only the drawing is cut to the width; the stored message keeps its full text.
  EXPECT_EQ(p.Message(OverlayPlace::kTop), std::string(100, 'x'));
}

}  // namespace
