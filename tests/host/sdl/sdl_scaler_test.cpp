#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "host/sdl/picture_scaler.h"

namespace {

constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kWhite = 0xFFFFFF;

struct Window {
  int w, h;
};
const Window kWindows[] = {{960, 720}, {640, 480}, {1280, 1024}, {1920, 1080}, {1000, 1000}, {337, 251}};

TEST(SdlScaler, PictureKeepsFourToThreeWithItsBorderCentred) {
  for (const Window& win : kWindows) {
    const ScreenLayout l = LayoutFor(win.w, win.h);
    SCOPED_TRACE(std::to_string(win.w) + "x" + std::to_string(win.h));
    EXPECT_NEAR(static_cast<double>(l.picture.w) / l.picture.h, 4.0 / 3.0, 2.0 / l.picture.h);
    // 4 picture pixels of border: 4 x scale across, 4 x 1.2 x scale down.
    const double scale = l.picture.w / 320.0;
    EXPECT_NEAR(l.picture.x - l.border.x, 4 * scale, 1.0);
    EXPECT_NEAR(l.border.x + l.border.w - (l.picture.x + l.picture.w), 4 * scale, 1.0);
    EXPECT_NEAR(l.picture.y - l.border.y, 4.8 * scale, 1.0);
    EXPECT_NEAR(l.border.y + l.border.h - (l.picture.y + l.picture.h), 4.8 * scale, 1.0);
    EXPECT_GE(l.border.x, 0);
    EXPECT_GE(l.border.y, 0);
    EXPECT_LE(l.border.x + l.border.w, win.w);
    EXPECT_LE(l.border.y + l.border.h, win.h);
    EXPECT_LE(std::abs(l.border.x - (win.w - l.border.x - l.border.w)), 1);
    EXPECT_LE(std::abs(l.border.y - (win.h - l.border.y - l.border.h)), 1);
    // The border touches the window on one axis at least: the largest fit.
    EXPECT_TRUE(l.border.w >= win.w - 1 || l.border.h >= win.h - 1);
  }
  const ScreenLayout fit = LayoutFor(960, 720);
  EXPECT_EQ(fit.border.h, 720);
}

struct Render {
  ScreenLayout layout;
  std::vector<uint32_t> pixels;
  uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y * layout.window_w + x)]; }
};

Render Draw(const std::vector<uint8_t>& picture, Window win) {
  const uint32_t palette[256] = {kBlack, kWhite};
  PictureScaler scaler;
  scaler.SetLayout(LayoutFor(win.w, win.h));
  Render r{scaler.Layout(), std::vector<uint32_t>(static_cast<size_t>(win.w * win.h), 0xDEAD)};
  std::vector<uint32_t> colours(picture.size());
  for (size_t i = 0; i < picture.size(); ++i) colours[i] = palette[picture[i]];
  scaler.Draw(colours.data(), kMode13hWidth, r.layout.picture, r.pixels.data(), win.w);
  return r;
}

// Every pixel the same width, to within one window pixel, and each edge
// between two pixels softened over at most one window pixel.
TEST(SdlScaler, PixelsAreCrispAndEvenAtAnySize) {
  std::vector<uint8_t> columns(320 * 200);
  std::vector<uint8_t> rows(320 * 200);
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      columns[static_cast<size_t>(y * 320 + x)] = static_cast<uint8_t>(x & 1);
      rows[static_cast<size_t>(y * 320 + x)] = static_cast<uint8_t>(y & 1);
    }
  }
  auto check_line = [](auto sample, int length, int sources) {
    std::vector<int> runs;
    int run = 0;
    int soft_in_a_row = 0;
    uint32_t last = sample(0);
    for (int i = 0; i < length; ++i) {
      const uint32_t v = sample(i);
      const bool pure = v == kBlack || v == kWhite;
      soft_in_a_row = pure ? 0 : soft_in_a_row + 1;
      ASSERT_LE(soft_in_a_row, 1) << "at " << i;
      if (pure && v != last) {
        runs.push_back(run);
        run = 0;
      }
      if (pure) last = v;
      ++run;
    }
    runs.push_back(run);
    ASSERT_EQ(static_cast<int>(runs.size()), sources);
    const auto [lo, hi] = std::minmax_element(runs.begin(), runs.end());
    EXPECT_LE(*hi - *lo, 1);
  };
  // Below twice the picture's size a pixel cannot keep a hard edge on both sides.
  for (const Window win : {Window{960, 720}, Window{1280, 1024}, Window{1920, 1080}, Window{1000, 1000}}) {
    SCOPED_TRACE(std::to_string(win.w) + "x" + std::to_string(win.h));
    const Render across = Draw(columns, win);
    const PixelRect& p = across.layout.picture;
    check_line([&](int i) { return across.at(p.x + i, p.y + p.h / 2); }, p.w, 320);
    const Render down = Draw(rows, win);
    check_line([&](int i) { return down.at(p.x + p.w / 3, p.y + i); }, p.h, 200);
  }
}

TEST(SdlScaler, WholeMultiplesAreNearestNeighbourExactly) {
  // 5 x 5: 1600 x 1200 picture pixels for 320 x 200 at 4:3, plus the border.
  std::vector<uint8_t> picture(320 * 200);
  for (size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<uint8_t>((i * 7 + i / 320) % 3 == 0);
  const Render r = Draw(picture, {1640, 1248});
  ASSERT_EQ(r.layout.picture.w, 1600);
  ASSERT_EQ(r.layout.picture.h, 1200);
  for (int y = 0; y < 1200; ++y) {
    for (int x = 0; x < 1600; ++x) {
      const uint32_t want = picture[static_cast<size_t>(y / 6 * 320 + x / 5)] ? kWhite : kBlack;
      ASSERT_EQ(r.at(r.layout.picture.x + x, r.layout.picture.y + y), want) << x << "," << y;
    }
  }
}

TEST(SdlScaler, AffectedCoversEveryWindowPixelAPictureChangeReaches) {
  const Window win{960, 720};
  std::vector<uint8_t> before(320 * 200, 0);
  const Render base = Draw(before, win);
  PictureScaler scaler;
  scaler.SetLayout(LayoutFor(win.w, win.h));
  struct Spot {
    int x0, x1, y0, y1;
  };
  for (const Spot s : {Spot{0, 1, 0, 1}, Spot{319, 320, 199, 200}, Spot{100, 106, 50, 55}, Spot{7, 68, 180, 184}}) {
    std::vector<uint8_t> after = before;
    for (int y = s.y0; y < s.y1; ++y) {
      for (int x = s.x0; x < s.x1; ++x) after[static_cast<size_t>(y * 320 + x)] = 1;
    }
    const Render changed = Draw(after, win);
    const PixelRect a = scaler.Affected(s.x0, s.x1, s.y0, s.y1);
    int differing = 0;
    for (int y = 0; y < win.h; ++y) {
      for (int x = 0; x < win.w; ++x) {
        if (changed.at(x, y) == base.at(x, y)) continue;
        ++differing;
        ASSERT_TRUE(x >= a.x && x < a.x + a.w && y >= a.y && y < a.y + a.h) << x << "," << y;
      }
    }
    EXPECT_GT(differing, 0);
    // Tight: at most one window pixel of slack on each side.
    const double sx = 923.0 / 320;
    const double sy = 692.0 / 200;
    EXPECT_LE(a.w, (s.x1 - s.x0) * sx + 3);
    EXPECT_LE(a.h, (s.y1 - s.y0) * sy + 3);
  }
}

TEST(FittingScale, TheLargestThatFitsTheUsableAreaWithATitleBarNeverBelowOne) {
  struct Case {
    int requested, usable_w, usable_h, want;
  };
  const Case cases[] = {
      {0, 1920, 1080, 3},  // the default stops at 3
      {0, 1366, 768, 3},   // 720 and a title bar fit 768
      {0, 1366, 740, 2},   // panels leave too little for 720 and a title bar
      {0, 1024, 600, 2},   // 480 and the title bar fit, 720 not
      {0, 300, 200, 1},    // never below 1
      {5, 1280, 1024, 4},  // lowered to the largest that fits
      {5, 2560, 1600, 5},  // a scale that fits stays
      {2, 800, 600, 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FittingScale(c.requested, 3, c.usable_w, c.usable_h), c.want)
        << c.requested << " on " << c.usable_w << "x" << c.usable_h;
  }
}

}  // namespace
