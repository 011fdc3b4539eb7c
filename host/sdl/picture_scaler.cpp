/*
 * Works out where the picture lies in a window and scales its pixels into that place. LayoutFor
 * gives the rectangles, and SetLayout turns the picture's size into one table per axis, which has
 * to happen before Affected or Draw is used. The tables say which source pixels make up an output
 * pixel and, the other way round, which output pixels a source pixel reaches. Affected uses the
 * second to find what a change touches, and Draw uses the first, across and then down.
 */
#include "host/sdl/picture_scaler.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace {

// Mixes two 8-bit channels per multiplication. The weights add up to 256, so a channel's sum is at
// most 255 * 256 and cannot spill into its neighbour. With 100, 200 and weight 64 the result is
// (100 * 192 + 200 * 64) / 256 = 125.
inline uint32_t Blend(uint32_t a, uint32_t b, uint32_t weight) {
  if (weight == 0) return a;
  const uint32_t keep = 256 - weight;
  const uint32_t even = ((a & 0x00FF00FFu) * keep + (b & 0x00FF00FFu) * weight) >> 8;
  const uint32_t odd = ((a >> 8) & 0x00FF00FFu) * keep + ((b >> 8) & 0x00FF00FFu) * weight;
  return (even & 0x00FF00FFu) | (odd & 0xFF00FF00u);
}

int Round(double v) { return static_cast<int>(std::lround(v)); }

}  // namespace

int FittingScale(int requested, int default_most, int usable_w, int usable_h) {
  // With no request, a default of 3 and 800 x 600 usable, 960 is too wide, while 640 x 480 with 40
  // for the frame fits, giving 2. Scale 1 is returned even if it does not fit.
  int scale = requested > 0 ? requested : default_most;
  auto fits = [&](int n) {
    const int w = n * kMode13hWidth;
    return w <= usable_w && FourByThreeHeight(w) + kWindowFrameAllowance <= usable_h;
  };
  while (scale > 1 && !fits(scale)) --scale;
  return scale;
}

ScreenLayout LayoutFor(int window_w, int window_h) {
  ScreenLayout layout;
  layout.window_w = window_w;
  layout.window_h = window_h;
  // The size of picture and border in window pixels at scale 1, rows being stretched by the pixel
  // aspect.
  const double units_w = kMode13hWidth + 2 * kCaptureBorder;
  const double units_h = (kMode13hHeight + 2 * kCaptureBorder) * kPixelAspect;
  const double scale = std::max(0.0, std::min(window_w / units_w, window_h / units_h));
  const int picture_w = std::max(1, Round(kMode13hWidth * scale));
  const int picture_h = std::max(1, Round(kMode13hHeight * kPixelAspect * scale));
  // Rounding must not make the border smaller than the picture or larger than the window. The
  // upper bound is raised to the picture's size because std::clamp needs its bounds in order, even
  // for a window of width 0.
  const int border_w = std::clamp(Round(units_w * scale), picture_w, std::max(picture_w, window_w));
  const int border_h = std::clamp(Round(units_h * scale), picture_h, std::max(picture_h, window_h));
  layout.border = {(window_w - border_w) / 2, (window_h - border_h) / 2, border_w, border_h};
  layout.picture = {layout.border.x + (border_w - picture_w) / 2, layout.border.y + (border_h - picture_h) / 2,
                    picture_w, picture_h};
  return layout;
}

PictureScaler::Axis PictureScaler::MakeAxis(int source, int output) {
  Axis axis;
  axis.taps.resize(static_cast<size_t>(output));
  // Starts as an empty range, which a source pixel keeps if no output pixel uses it, as can happen
  // when shrinking.
  axis.start.assign(static_cast<size_t>(source), output);
  axis.end.assign(static_cast<size_t>(source), 0);
  // The nearest-neighbour stage: each source pixel becomes `multiple` texels,
  // the smallest whole number that is not below the final scale.
  const int multiple = std::max(1, (output + source - 1) / source);
  const int texels = source * multiple;
  for (int i = 0; i < output; ++i) {
    // The output pixel's centre in texel coordinates. From 320 to 800, multiple is 3 and there are
    // 960 texels: pixel 2 lands at 2.5 * 1.2 - 0.5 = 2.5, halfway between texels 2 and 3, so it
    // takes source pixels 0 and 1 with weight 128.
    const double centre = (i + 0.5) * texels / output - 0.5;
    int texel = static_cast<int>(std::floor(centre));
    double fraction = centre - texel;
    if (texel < 0) {
      texel = 0;
      fraction = 0;
    } else if (texel >= texels - 1) {
      texel = texels - 1;
      fraction = 0;
    }
    int first = texel / multiple;
    int weight = 0;
    // Neighbouring texels differ only where two source pixels meet.
    if (texel + 1 < texels && (texel + 1) / multiple != first) weight = Round(fraction * 256);
    // A fraction just below 1 can round to 256, which is the next pixel alone; weight 0 then
    // spares reading a second one.
    if (weight == 256) {
      ++first;
      weight = 0;
    }
    axis.taps[static_cast<size_t>(i)] = {static_cast<uint16_t>(first), static_cast<uint16_t>(weight)};
    const int last = weight > 0 ? first + 1 : first;
    // A blended pixel counts for both its sources: in the 320 to 800 case source 0 reaches [0, 3)
    // and source 1 [2, 5).
    for (int s = first; s <= last; ++s) {
      axis.start[static_cast<size_t>(s)] = std::min(axis.start[static_cast<size_t>(s)], i);
      axis.end[static_cast<size_t>(s)] = std::max(axis.end[static_cast<size_t>(s)], i + 1);
    }
  }
  return axis;
}

void PictureScaler::SetLayout(const ScreenLayout& layout) {
  layout_ = layout;
  columns_ = MakeAxis(kMode13hWidth, layout.picture.w);
  rows_ = MakeAxis(kMode13hHeight, layout.picture.h);
}

PixelRect PictureScaler::Affected(int x0, int x1, int y0, int y1) const {
  int left = layout_.picture.w;
  int right = 0;
  int top = layout_.picture.h;
  int bottom = 0;
  for (int x = x0; x < x1; ++x) {
    left = std::min(left, columns_.start[static_cast<size_t>(x)]);
    right = std::max(right, columns_.end[static_cast<size_t>(x)]);
  }
  for (int y = y0; y < y1; ++y) {
    top = std::min(top, rows_.start[static_cast<size_t>(y)]);
    bottom = std::max(bottom, rows_.end[static_cast<size_t>(y)]);
  }
  // Nothing asked for, or only source pixels that no output pixel shows.
  if (right <= left || bottom <= top) return {};
  return {layout_.picture.x + left, layout_.picture.y + top, right - left, bottom - top};
}

void PictureScaler::ResampleRow(const uint32_t* row, int x0, int x1, uint32_t* line) const {
  for (int x = x0; x < x1; ++x) {
    const Tap tap = columns_.taps[static_cast<size_t>(x)];
    const uint32_t a = row[tap.first];
    // The next pixel is read only for a real blend, since the last column has none after it.
    line[x - x0] = tap.weight == 0 ? a : Blend(a, row[tap.first + 1], tap.weight);
  }
}

void PictureScaler::Draw(const uint32_t* pixels, int stride, PixelRect area, uint32_t* surface, int pitch) const {
  const PixelRect& p = layout_.picture;
  // Clips the area to the picture and moves it to picture coordinates, which the taps are indexed
  // by.
  const int x0 = std::max(area.x, p.x) - p.x;
  const int x1 = std::min(area.x + area.w, p.x + p.w) - p.x;
  const int y0 = std::max(area.y, p.y) - p.y;
  const int y1 = std::min(area.y + area.h, p.y + p.h) - p.y;
  if (x1 <= x0 || y1 <= y0) return;
  const size_t width = static_cast<size_t>(x1 - x0);
  // Two resampled source rows, kept while consecutive output rows share them.
  std::vector<uint32_t> lines[2] = {std::vector<uint32_t>(width), std::vector<uint32_t>(width)};
  int cached[2] = {-1, -1};
  auto line_of = [&](int source_row) -> const uint32_t* {
    for (int k = 0; k < 2; ++k) {
      if (cached[k] == source_row) return lines[k].data();
    }
    // Overwrites the line that does not hold the row before this one, so the upper pointer stays
    // valid while the lower row is fetched.
    const int k = cached[0] == source_row - 1 ? 1 : 0;
    ResampleRow(pixels + static_cast<std::ptrdiff_t>(source_row) * stride, x0, x1, lines[k].data());
    cached[k] = source_row;
    return lines[k].data();
  };
  for (int y = y0; y < y1; ++y) {
    const Tap tap = rows_.taps[static_cast<size_t>(y)];
    uint32_t* out = surface + static_cast<std::ptrdiff_t>(p.y + y) * pitch + p.x + x0;
    const uint32_t* upper = line_of(tap.first);
    // Besides saving work, this keeps the last source row from asking for one below it.
    if (tap.weight == 0) {
      std::copy(upper, upper + width, out);
      continue;
    }
    const uint32_t* lower = line_of(tap.first + 1);
    for (size_t i = 0; i < width; ++i) out[i] = Blend(upper[i], lower[i], tap.weight);
  }
}
