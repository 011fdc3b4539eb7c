// Luciole, Paddle13's own illustrator: paints the game's background, a lake
// at night under a quiet aurora, as a 320 x 200 BMP with 256 colours, and the
// desktop icons made from it.
// Every run writes the same bytes; the only noise is a fixed-seed hash.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <numeric>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "formats/png_writer.h"
#include "picture/bmp_layout.h"
#include "platform/chips/vga.h"

namespace {

constexpr int kFirstFreeIndex = 16;  // 0-15 stay the adapter's own colours
// With the 256 entries of the adapter's DAC this is 240. Dither adds 16 to a palette position of 0
// to 239, so its pixels run from 16 to 255 and still fit a byte.
constexpr int kFreeColours = kDacColours - kFirstFreeIndex;
// Row 114 is the first row of water. PaintLake mirrors row y to 2 * 114 - y - 1, so row 114 shows
// row 113. SkyGradient uses the value as its last stop, so it has to stay above 100.
constexpr int kHorizon = 114;  // the far shore's waterline
// PaintMoon scans a fixed box, columns 244-271 and rows 20-45, that just has to contain the disc.
// Moving or enlarging the moon means changing that box too.
constexpr float kMoonX = 258.0f;
constexpr float kMoonY = 32.0f;
constexpr float kMoonRadius = 7.5f;

// Components are on a scale of 0 to 255 but are not clamped while painting, since light is simply
// added up; Snap6 and PaintIcon clamp at the end. PaintStars also uses the type for a tint, with
// factors around 1.
struct Rgb {
  float r = 0, g = 0, b = 0;
};

Rgb operator+(Rgb a, Rgb b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
Rgb operator-(Rgb a, Rgb b) { return {a.r - b.r, a.g - b.g, a.b - b.b}; }
Rgb operator*(Rgb a, float k) { return {a.r * k, a.g * k, a.b * k}; }
// At t = 0 this gives a, at t = 1 it gives b. t is not clamped, so a value outside that range
// extrapolates past the two colours.
Rgb Mix(Rgb a, Rgb b, float t) { return a + (b - a) * t; }

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
// The edges may be given in falling order, which turns the step round: SmoothStep(1.08, 0.92, d)
// is 1 for d up to 0.92, 0.5 at d = 1.0 and 0 from 1.08. Equal edges would divide by zero.
float SmoothStep(float e0, float e1, float v) {
  const float t = Clamp01((v - e0) / (e1 - e0));
  return t * t * (3 - 2 * t);
}

// Xor-shifts and multiplications by odd numbers can each be undone, so different inputs give
// different results; 0 stays 0. Unsigned overflow wraps by definition, which keeps the bits the
// same on every platform.
uint32_t Hash(uint32_t v) {
  v ^= v >> 16;
  v *= 0x7FEB352Du;
  v ^= v >> 15;
  v *= 0x846CA68Bu;
  v ^= v >> 16;
  return v;
}

// y is hashed together with the seed before x is mixed in, so swapping x and y gives another
// value. Negative coordinates are fine: the casts wrap them modulo 2^32.
uint32_t Hash2(int x, int y, uint32_t seed) {
  return Hash(static_cast<uint32_t>(x) * 0x9E3779B1u ^ Hash(static_cast<uint32_t>(y) + seed * 0x85EBCA77u));
}

// Dropping the low 8 bits leaves 24, which a float holds exactly. The largest result is 16777215 /
// 16777216, so the range is 0 up to but not including 1.
float Unit(uint32_t h) { return static_cast<float>(h >> 8) * (1.0f / 16777216.0f); }

// Hashed values sit at the whole numbers and the curve eases between them, with slope 0 at each so
// that no kink shows. floor, not a plain cast, keeps this right below zero: x = -0.25 lies between
// points -1 and 0 with t = 0.75.
float Noise1(float x, uint32_t seed) {
  const float fx = std::floor(x);
  const int ix = static_cast<int>(fx);
  const float t = x - fx;
  const float s = t * t * (3 - 2 * t);
  const float a = Unit(Hash2(ix, 0, seed)), b = Unit(Hash2(ix + 1, 0, seed));
  return a + (b - a) * s;
}

// The same as Noise1 on a grid: the upper and the lower pair of corners are blended along x first,
// then the two results along y. The result stays within 0 to 1.
float Noise2(float x, float y, uint32_t seed) {
  const float fx = std::floor(x), fy = std::floor(y);
  const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
  const float tx = x - fx, ty = y - fy;
  const float sx = tx * tx * (3 - 2 * tx), sy = ty * ty * (3 - 2 * ty);
  const float a = Unit(Hash2(ix, iy, seed)), b = Unit(Hash2(ix + 1, iy, seed));
  const float c = Unit(Hash2(ix, iy + 1, seed)), d = Unit(Hash2(ix + 1, iy + 1, seed));
  return (a + (b - a) * sx) + ((c + (d - c) * sx) - (a + (b - a) * sx)) * sy;
}

// Each octave is about twice as fine and half as strong as the one before. Dividing by the sum of
// the weights (0.875 for three octaves) keeps the result in 0 to 1. Octave i uses seed + i, so two
// calls share layers unless their seeds are at least the octave count apart. octaves must be 1 or
// more, or this divides 0 by 0.
float Fbm1(float x, uint32_t seed, int octaves) {
  float sum = 0, amp = 0.5f, norm = 0;
  for (int i = 0; i < octaves; ++i) {
    sum += amp * Noise1(x, seed + static_cast<uint32_t>(i));
    norm += amp;
    // A factor slightly off 2 keeps the grid points of successive octaves from falling on one
    // another, which would show as a regular pattern.
    x *= 2.03f;
    amp *= 0.5f;
  }
  return sum / norm;
}

// Callers divide x and y by different amounts to stretch the pattern: x / 40 with y / 14 gives
// wide, flat patches, and a small x divisor gives narrow upright ones.
float Fbm2(float x, float y, uint32_t seed, int octaves) {
  float sum = 0, amp = 0.5f, norm = 0;
  for (int i = 0; i < octaves; ++i) {
    sum += amp * Noise2(x, y, seed + static_cast<uint32_t>(i));
    norm += amp;
    x *= 2.03f;
    y *= 2.03f;
    amp *= 0.5f;
  }
  return sum / norm;
}

// Pixels are stored row by row from the top. at() does no bounds check, so a painter whose shape
// can cross the border tests its coordinates first; get() clamps to the nearest edge pixel, which
// PaintLake relies on when a wave shifts a column past the side.
struct Canvas {
  std::vector<Rgb> px = std::vector<Rgb>(kMode13hWidth * kMode13hHeight);
  Rgb& at(int x, int y) { return px[static_cast<size_t>(y * kMode13hWidth + x)]; }
  Rgb get(int x, int y) const {
    x = std::clamp(x, 0, kMode13hWidth - 1);
    y = std::clamp(y, 0, kMode13hHeight - 1);
    return px[static_cast<size_t>(y * kMode13hWidth + x)];
  }
};

// The stops must stay in rising order of y, as the first one at or below the row ends the search.
// Row 20 lies halfway between stops 0 and 40, which gives (12, 15, 41); rows past the last stop
// take its colour.
Rgb SkyGradient(float y) {
  struct Stop {
    float y;
    Rgb c;
  };
  static const std::array<Stop, 5> stops{{{0, {8, 10, 30}},
                                           {40, {16, 20, 52}},
                                           {75, {34, 36, 76}},
                                           {100, {58, 50, 86}},
                                           {kHorizon, {66, 54, 84}}}};
  if (y <= stops.front().y) return stops.front().c;
  for (size_t i = 1; i < stops.size(); ++i) {
    if (y <= stops[i].y) {
      const float t = (y - stops[i - 1].y) / (stops[i].y - stops[i - 1].y);
      return Mix(stops[i - 1].c, stops[i].c, t * t * (3 - 2 * t));
    }
  }
  return stops.back().c;
}

// The strength is 1 at the moon's centre and about 0.37 at 22 pixels. The factor 1.1 makes the
// glow slightly wider than it is tall. PaintSky adds it as light and PaintStars uses it to hide
// stars, so the two stay in step.
float MoonGlow(float x, float y) {
  const float d = std::hypot(x - kMoonX, (y - kMoonY) * 1.1f);
  return std::exp(-d / 22.0f);
}

// Each aurora curtain hangs from a hem that wanders across the sky; its light
// is strongest just above the hem and thins out upwards in vertical rays.
struct Curtain {
  // hem is a row; sway and wander are how many rows a sine and a noise move it either way; fade is
  // the height in rows over which the light falls to 37 percent.
  float hem, sway, wander, fade, strength;
  Rgb low, high;
  uint32_t seed;
};

Rgb CurtainAt(const Curtain& k, float x, float y) {
  // The seed also serves as the sine's phase, so two curtains do not sway together. With hem 50
  // and sway and wander 9, the hem stays between rows 32 and 68.
  const float hem = k.hem + k.sway * std::sin(x / 53.0f + static_cast<float>(k.seed)) +
                    k.wander * (Fbm1(x / 70.0f, k.seed, 3) - 0.5f) * 2.0f;
  const float above = hem - y;
  // Rows grow downwards, so above is negative below the hem. The cut is at the lower edge of the
  // SmoothStep that follows, where the light has reached 0 anyway, so it leaves no visible step.
  if (above < -3.0f) return {};
  const float edge = SmoothStep(-3.0f, 2.0f, above);
  // Without the max, the exponential would exceed 1 in the three rows of soft edge below the hem.
  const float fall = std::exp(-std::max(above, 0.0f) / k.fade);
  // The noise changes quickly with x and very slowly with height, which draws narrow, nearly
  // upright rays. The floor of 0.45 keeps the curtain from breaking up between them.
  const float rays = 0.45f + 0.55f * SmoothStep(0.25f, 0.75f, Fbm1(x / 2.7f + above * 0.04f, k.seed + 3, 3));
  const float along = SmoothStep(0.22f, 0.62f, Fbm1(x / 48.0f, k.seed + 5, 2));
  // The colour has turned fully to high at 1.8 times fade: 27 rows above the hem for a fade of 15.
  return Mix(k.low, k.high, Clamp01(above / (k.fade * 1.8f))) * (edge * fall * rays * along * k.strength);
}

Rgb AuroraAt(float x, float y) {
  static const Curtain curtains[] = {
      {50, 9, 9, 15, 0.85f, {22, 100, 74}, {64, 40, 100}, 11},
      {30, 6, 12, 11, 0.45f, {30, 84, 80}, {60, 36, 92}, 41},
  };
  Rgb sum;
  for (const Curtain& k : curtains) sum = sum + CurtainAt(k, x, y);
  return sum;
}

// Each pixel above the horizon is assigned outright, so this has to run before the other painters.
// The veil noise has 0.5 taken off so that it lightens some patches and darkens others around the
// gradient.
void PaintSky(Canvas& c) {
  for (int y = 0; y < kHorizon; ++y) {
    for (int x = 0; x < kMode13hWidth; ++x) {
      const float fx = static_cast<float>(x), fy = static_cast<float>(y);
      Rgb col = SkyGradient(fy);
      const float veil = Fbm2(fx / 40.0f, fy / 14.0f, 5, 4);
      col = col + Rgb{4, 4, 8} * (veil - 0.5f);
      col = col + AuroraAt(fx, fy);
      col = col + Rgb{46, 46, 52} * (MoonGlow(fx, fy) * 0.8f);
      c.at(x, y) = col;
    }
  }
}

void PaintStars(Canvas& c) {
  for (int y = 0; y < 100; ++y) {
    for (int x = 0; x < kMode13hWidth; ++x) {
      // The hash picks about 9 pixels in 1,000, some 288 of these 32,000, before the faint ones
      // are dropped.
      const uint32_t h = Hash2(x, y, 101);
      if (h % 1000u >= 9u) continue;
      const float fx = static_cast<float>(x), fy = static_cast<float>(y);
      // The moon's glow and the thick horizon air drown the faint stars.
      const float seen = (1.0f - MoonGlow(fx, fy) * 1.4f) * (1.0f - SmoothStep(60.0f, 98.0f, fy));
      // This also drops negative values: near the moon's centre 1 - 1.4 is below zero, and the
      // light would turn into darkness.
      if (seen <= 0.05f) continue;
      // h has already been filtered by the test above, so brightness and warmth come from fresh
      // hashes of it, independent of that choice.
      const float mag = Unit(Hash(h));
      // The cube makes bright stars rare: a mag of 0.5 gives 48.75 before dimming, and one near 1
      // gives almost 180.
      const float light = (30.0f + 150.0f * mag * mag * mag) * seen;
      const float warm = Unit(Hash(h + 7));
      const Rgb tint = Mix(Rgb{0.85f, 0.9f, 1.0f}, Rgb{1.0f, 0.92f, 0.8f}, warm);
      Rgb& p = c.at(x, y);
      p = Mix(p, tint * (light + 40.0f), Clamp01(light / 120.0f));
      if (mag > 0.93f && seen > 0.6f) {
        const Rgb halo = tint * (light * 0.25f);
        for (auto [dx, dy] : std::array<std::pair<int, int>, 4>{{{1, 0}, {-1, 0}, {0, 1}, {0, -1}}}) {
          const int nx = x + dx, ny = y + dy;
          // The lower border needs no test, because stars stop at row 99 and a halo reaches row
          // 100 at most.
          if (nx >= 0 && nx < kMode13hWidth && ny >= 0) c.at(nx, ny) = c.at(nx, ny) + halo;
        }
      }
    }
  }
}

void PaintMoon(Canvas& c) {
  for (int y = 20; y < 46; ++y) {
    for (int x = 244; x < 272; ++x) {
      const float dx = static_cast<float>(x) + 0.5f - kMoonX, dy = static_cast<float>(y) + 0.5f - kMoonY;
      const float d = std::hypot(dx, dy) / kMoonRadius;
      // The edges are in falling order, so cover is 1 inside 0.92 of the radius and fades to 0 at
      // 1.08, which smooths the rim over about one pixel.
      const float cover = SmoothStep(1.08f, 0.92f, d);
      if (cover <= 0) continue;
      // The root is the height of a sphere at this distance, so the disc darkens from 1.0 at the
      // centre to 0.82 at the rim. Clamp01 is needed because d goes up to 1.08, where the root's
      // argument is negative.
      const float limb = 0.82f + 0.18f * std::sqrt(Clamp01(1.0f - d * d));
      const float seas = Fbm2(static_cast<float>(x) / 3.0f, static_cast<float>(y) / 3.0f, 71, 3);
      const Rgb face = Rgb{214, 208, 182} * (limb * (0.92f - 0.16f * SmoothStep(0.45f, 0.7f, seas)));
      c.at(x, y) = Mix(c.at(x, y), face, cover);
    }
  }
}

struct Peak {
  float apexX, apexY;       // the summit
  float leftRun, rightRun;  // columns from the summit to the foot, each side
  float snow;               // how far down the snow reaches, in rows
};

// A peak is lit by the moon on its right flank and in shadow on its left; the
// boundary is the crest that wanders down from the summit, and gullies run
// down both flanks along the fall line.
void PaintPeak(Canvas& c, const Peak& p, Rgb shade, Rgb lit, Rgb haze, uint32_t seed) {
  const float foot = static_cast<float>(kHorizon);
  const int x0 = std::max(0, static_cast<int>(p.apexX - p.leftRun) - 2);
  const int x1 = std::min(kMode13hWidth - 1, static_cast<int>(p.apexX + p.rightRun) + 2);
  for (int x = x0; x <= x1; ++x) {
    const float fx = static_cast<float>(x);
    // run is 0 at the summit and 1 at the foot, on either side.
    const float run = fx < p.apexX ? (p.apexX - fx) / p.leftRun : (fx - p.apexX) / p.rightRun;
    // At run = 1 bend is 0.65, so dividing by 0.65 below brings the slope exactly to the foot.
    // Halfway out the slope has already dropped 63 percent of the height: steep at the top,
    // gentler towards the foot.
    const float bend = run * (1.0f - 0.35f * run);
    // The roughness is up to 3.5 rows either way, but it grows from 0 at the summit, so the apex
    // stays where the table puts it.
    const float jag = (Fbm1(fx / 5.0f, seed, 3) - 0.5f) * 7.0f * std::min(run * 3.0f, 1.0f);
    const float top = p.apexY + (foot - p.apexY) * bend / 0.65f + jag;
    for (int y = std::max(0, static_cast<int>(std::floor(top))); y < kHorizon; ++y) {
      const float fy = static_cast<float>(y);
      // The top row of a column is covered in part: a top of 72.3 covers row 72 by 0.7. This
      // smooths the ridge line against the sky.
      const float cover = Clamp01(fy + 1.0f - top);
      const float down = fy - p.apexY;
      // Both the drift to the right and the wobble are proportional to the distance below the
      // summit, so the crest starts at the apex itself.
      const float crest = p.apexX + down * 0.18f + (Fbm1(fy / 7.0f, seed + 9, 3) - 0.5f) * 0.4f * down;
      // The divisor grows further down, so the gullies fan out from the crest towards the foot.
      const float across = (fx - crest) / (1.3f + down * 0.025f);
      const float gully = Fbm2(across + fy * 0.06f, fy / 10.0f, seed + 17, 4);
      const float streak = SmoothStep(0.35f, 0.7f, gully);
      const bool sunny = fx > crest;
      float light = sunny ? 0.45f + 0.75f * streak : 0.08f + 0.4f * streak;
      light *= std::exp(-(fy - top) / 40.0f);
      Rgb col = Mix(shade, lit, Clamp01(light));
      const float snowLine = p.snow * (0.7f + 0.6f * Fbm1(fx / 4.0f, seed + 29, 2));
      // A peak without snow has to skip the formula: with a snow line of 0 both edges of the first
      // SmoothStep would be 0. Elsewhere the line varies from 0.7 to 1.3 times p.snow, and the
      // gully test keeps snow off part of the slope, more so on the shaded flank.
      const float snowy = p.snow <= 0 ? 0.0f
                                      : SmoothStep(snowLine, snowLine * 0.6f, down) *
                                            SmoothStep(0.35f, 0.5f, gully + (sunny ? 0.2f : 0.0f));
      col = Mix(col, sunny ? lit * 1.25f : Mix(shade, lit, 0.45f), snowy * 0.8f);
      // Haze grows down the slope, up to 55 percent at the foot, so distant peaks seem to stand in
      // mist.
      col = Mix(col, haze, SmoothStep(top, foot, fy) * 0.55f);
      c.at(x, y) = Mix(c.at(x, y), col, cover);
    }
  }
}

void PaintMountains(Canvas& c) {
  static const Peak far[] = {{146, 72, 30, 26, 9},  {252, 70, 24, 30, 8},  {40, 80, 60, 50, 10},
                             {112, 66, 55, 70, 16}, {174, 78, 34, 44, 8},  {214, 60, 64, 74, 20},
                             {292, 74, 50, 60, 12}};
  static const Peak nearer[] = {{10, 92, 50, 40, 0},  {78, 88, 50, 45, 0}, {150, 94, 45, 50, 0},
                                {236, 86, 50, 45, 0}, {310, 90, 40, 50, 0}};
  // PaintPeak and its noise octaves use seeds up to 30 above the one given, so steps of 40 keep
  // two peaks from sharing a pattern. The step is added before the call: the first peak gets 241.
  // The order of the tables matters, as later peaks cover earlier ones.
  uint32_t seed = 201;
  for (const Peak& p : far) PaintPeak(c, p, {30, 32, 58}, {66, 68, 96}, {54, 48, 80}, seed += 40);
  for (const Peak& p : nearer) PaintPeak(c, p, {22, 24, 40}, {40, 42, 62}, {34, 34, 54}, seed += 40);
}

// The far shore is a band of conifers whose pointed tops stand above the hills.
void PaintForestLine(Canvas& c) {
  // The forest's upper edge as one row per column; a smaller value is higher. It starts as a low
  // rolling line between rows 106 and 110, and the trees then raise it.
  std::vector<float> top(kMode13hWidth, static_cast<float>(kHorizon) - 4.0f);
  for (int x = 0; x < kMode13hWidth; ++x) {
    top[static_cast<size_t>(x)] -= 4.0f * Fbm1(static_cast<float>(x) / 40.0f, 303, 3);
  }
  for (int t = 0; t < 150; ++t) {
    const uint32_t h = Hash2(t, 0, 307);
    const float cx = Unit(h) * kMode13hWidth;
    // The product of two random numbers is mostly small, so most trees stay near 3 rows high and
    // few come near 10.
    const float height = 3.0f + 7.0f * Unit(Hash(h + 1)) * Unit(Hash(h + 2));
    const float half = height * 0.28f + 0.8f;
    for (int x = static_cast<int>(cx - half) - 1; x <= static_cast<int>(cx + half) + 1; ++x) {
      if (x < 0 || x >= kMode13hWidth) continue;
      const float d = std::fabs(static_cast<float>(x) - cx) / half;
      if (d >= 1) continue;
      const float base = static_cast<float>(kHorizon) - 3.0f;
      // Each tree is a triangle with its foot at row 111. min keeps the higher outline where trees
      // overlap, and a tree lower than the rolling line vanishes into it.
      top[static_cast<size_t>(x)] = std::min(top[static_cast<size_t>(x)], base - height * (1.0f - d));
    }
  }
  for (int x = 0; x < kMode13hWidth; ++x) {
    const float t = top[static_cast<size_t>(x)];
    for (int y = static_cast<int>(std::floor(t)); y < kHorizon; ++y) {
      const float cover = Clamp01(static_cast<float>(y) + 1.0f - t);
      const float n = Fbm2(static_cast<float>(x) / 3.0f, static_cast<float>(y) / 3.0f, 311, 2);
      c.at(x, y) = Mix(c.at(x, y), Rgb{16, 20, 30} + Rgb{6, 7, 8} * n, cover);
    }
  }
}

// A hut on the far shore with one lit window; its glow is painted before the
// lake so the water mirrors it.
void PaintHut(Canvas& c) {
  static constexpr std::array<const char*, 8> kShape{".....#..#..", "....###.#..", "...#####...", "..#######..",
                                                     ".#########.", "..#######..", "..##ww###..", "..##ww###.."};
  constexpr int kLeft = 266, kTop = kHorizon - 10;
  for (int y = kTop - 6; y < kHorizon + 2; ++y) {
    for (int x = kLeft - 8; x < kLeft + 19; ++x) {
      // The glow centres on column 270, row 111, which is a window pixel. It is added before the
      // hut is drawn, so the walls cover it and stay dark.
      const float d = std::hypot(static_cast<float>(x - kLeft - 4), static_cast<float>(y - kTop - 7) * 1.4f);
      c.at(x, y) = c.at(x, y) + Rgb{26, 18, 8} * std::exp(-d / 3.0f);
    }
  }
  for (int r = 0; r < static_cast<int>(kShape.size()); ++r) {
    for (int k = 0; kShape[static_cast<size_t>(r)][k] != '\0'; ++k) {
      const char ch = kShape[static_cast<size_t>(r)][k];
      if (ch == '#') c.at(kLeft + k, kTop + r) = Rgb{13, 13, 19};
      if (ch == 'w') c.at(kLeft + k, kTop + r) = r == 6 ? Rgb{216, 164, 88} : Rgb{176, 124, 64};
    }
  }
}

// The result lies between 164 and 180: the noise gives up to 5 rows either way and the sine up to
// 3. PaintShore and PaintReeds both use it, so the reeds stand on the shore's real edge.
int ShoreTop(int x) {
  const float fx = static_cast<float>(x);
  const float wander = 5.0f * (Fbm1(fx / 60.0f, 401, 3) - 0.5f) * 2.0f - 3.0f * std::sin(fx / 51.0f);
  return 172 + static_cast<int>(std::lround(wander));
}

// The water mirrors the scene above the waterline; small waves shift each
// reflected row sideways, more so nearer the viewer, and the moon lays a path
// of broken glints towards the shore.
void PaintLake(Canvas& c) {
  // The copy is the scene as painted so far. Whatever should appear in the water must be painted
  // before this call.
  const Canvas above = c;
  for (int y = kHorizon; y < kMode13hHeight; ++y) {
    const float fy = static_cast<float>(y);
    // 0 at the horizon and about 1.42 at the bottom row. It goes above 1, which is why it is
    // clamped where the result must stay in a range.
    const float nearness = (fy - kHorizon) / 60.0f;
    for (int x = 0; x < kMode13hWidth; ++x) {
      const float fx = static_cast<float>(x);
      const float wave = std::sin(fy * 1.7f + Fbm1(fx / 18.0f + fy * 0.5f, 503, 2) * 9.0f);
      // The sideways shift grows from at most 0.6 columns at the horizon to about 5.6 at the
      // bottom row.
      const float shift = wave * (0.6f + 3.5f * nearness);
      // Row 114 reads row 113, and row 199 reads row 28, give or take 2 for the wave.
      const int sy = std::max(0, 2 * kHorizon - y - 1 + static_cast<int>(std::lround(wave * nearness * 1.5f)));
      const Rgb mirrored = above.get(static_cast<int>(std::lround(fx + shift)), sy);
      const float keep = 0.62f - 0.16f * Clamp01(nearness);
      Rgb col = Mix(Rgb{8, 12, 22}, mirrored, keep);
      const float ripple = Fbm2(fx / 14.0f, fy / 1.3f, 509, 3) - 0.5f;
      col = col + Rgb{3, 4, 7} * (ripple * 1.5f);
      const float halfWidth = 4.0f + 16.0f * nearness;
      // The moon's path is a bell curve around its column, with a half width of 4 at the horizon
      // and about 27 at the bottom row.
      const float path = std::exp(-std::pow((fx - kMoonX) / halfWidth, 2.0f));
      // The noise varies far faster down than across, so the glints come out as short flat dashes.
      const float glint = SmoothStep(0.58f, 0.8f, Fbm2(fx / 6.0f, fy / 0.9f, 521, 3));
      const float nearHorizon = SmoothStep(0.0f, 0.25f, nearness);
      col = col + Rgb{120, 118, 104} * (path * glint * (0.35f + 0.45f * nearHorizon));
      col = col + Rgb{14, 14, 16} * (path * 0.6f);
      c.at(x, y) = col;
    }
  }
}

// The beach darkens towards the viewer so the score line sits on a quiet band.
void PaintShore(Canvas& c) {
  for (int x = 0; x < kMode13hWidth; ++x) {
    const int top = ShoreTop(x);
    for (int y = top; y < kMode13hHeight; ++y) {
      const float fx = static_cast<float>(x), fy = static_cast<float>(y);
      const float depth = fy - static_cast<float>(top);
      const float grain = Fbm2(fx / 2.2f, fy / 1.6f, 601, 3);
      const float pebbles = SmoothStep(0.6f, 0.7f, Fbm2(fx / 3.0f, fy / 1.8f, 607, 2));
      // Runs from about 0.5 far from the moon's column to 1 beneath it, so the beach stays visible
      // at the far left.
      const float moonlight = std::exp(-std::pow((fx - kMoonX) / 90.0f, 2.0f)) * 0.5f + 0.5f;
      // The sand keeps its light colour for 2 rows and has reached the dark one at 15; pebbles
      // fade out with it.
      const float fade = SmoothStep(2.0f, 15.0f, depth);
      Rgb col = Mix(Rgb{42, 38, 40}, Rgb{12, 11, 13}, fade);
      col = col * (0.85f + 0.3f * grain) * (0.8f + 0.4f * moonlight);
      col = col + Rgb{12, 12, 14} * (pebbles * moonlight * (1.0f - fade));
      // Both rows are whole numbers, so this holds for the top row of each column alone and draws
      // a pale line along the water's edge.
      if (depth < 1.0f) col = Mix(col, Rgb{72, 76, 92}, 0.6f * moonlight);
      c.at(x, y) = col;
    }
  }
}

// A boulder on the beach: dark, with its moonward shoulder catching light.
void PaintRock(Canvas& c, float cx, float cy, float rx, float ry, uint32_t seed) {
  for (int y = static_cast<int>(cy - ry) - 1; y <= static_cast<int>(cy + ry) + 1; ++y) {
    for (int x = static_cast<int>(cx - rx) - 1; x <= static_cast<int>(cx + rx) + 1; ++x) {
      if (x < 0 || x >= kMode13hWidth || y < 0 || y >= kMode13hHeight) continue;
      const float dx = (static_cast<float>(x) - cx) / rx, dy = (static_cast<float>(y) - cy) / ry;
      // Cutting off the lower part gives the boulder a flat base that sits on the sand. With cy =
      // 180 and ry = 4 the last row painted is 181.
      if (dy > 0.45f) continue;
      const float bump = 0.12f * (Noise2(static_cast<float>(x) / 2.0f, static_cast<float>(y) / 2.0f, seed) - 0.5f);
      const float d = dx * dx + dy * dy + bump;
      if (d > 1.0f) continue;
      // d is a squared distance, so the rim begins at about two thirds of the radius. The second
      // factor is positive towards the upper right, where the moon stands for the rocks that Paint
      // places.
      const float rim = SmoothStep(0.45f, 0.95f, d) * Clamp01(dx * 0.9f - dy * 0.7f);
      c.at(x, y) = Mix(Rgb{16, 15, 18}, Rgb{58, 60, 74}, rim * 0.8f);
    }
  }
}

// Reeds grow in clumps at the waterline: straight stalks, a few blades that
// bow outwards, and here and there a dark seed head.
void PaintReeds(Canvas& c, float centre, float spread, int count, uint32_t seed) {
  const Rgb ink{11, 11, 14};
  for (int i = 0; i < count; ++i) {
    const uint32_t h = Hash2(i, 0, seed);
    // Multiplying the offset by a second random number gathers the reeds near the centre; none
    // stands further out than spread.
    const float x0 = centre + (Unit(h) - 0.5f) * 2.0f * spread * Unit(Hash(h + 9));
    const int root = ShoreTop(static_cast<int>(x0)) + 2;
    const bool blade = Unit(Hash(h + 4)) < 0.45f;
    const float height = (blade ? 6.0f : 10.0f) + (blade ? 10.0f : 16.0f) * Unit(Hash(h + 1));
    const float side = (x0 < centre ? -1.0f : 1.0f);
    // Blades lean away from the centre by 0.5 to 1.1 of their height; stalks lean at most an
    // eighth of theirs, to either side.
    const float lean = blade ? side * (0.5f + 0.6f * Unit(Hash(h + 2))) : (Unit(Hash(h + 2)) - 0.5f) * 0.25f;
    float lastX = x0;
    for (int k = 0; k < static_cast<int>(height); ++k) {
      const float t = static_cast<float>(k) / height;
      // The square keeps the foot upright and puts most of the bend near the tip.
      lastX = x0 + lean * height * t * t;
      const int x = static_cast<int>(std::lround(lastX));
      const int y = root - k;
      if (x < 0 || x >= kMode13hWidth || y < 0) continue;
      c.at(x, y) = ink;
      // The lowest three rows are widened by a softer pixel so that the clump looks rooted.
      if (k < 3 && x + 1 < kMode13hWidth) c.at(x + 1, y) = Mix(c.at(x + 1, y), ink, 0.6f);
    }
    if (!blade && Unit(Hash(h + 3)) < 0.4f) {
      const int x = static_cast<int>(std::lround(lastX));
      for (int k = 0; k < 4; ++k) {
        // The stalk's last pixel is at root - height + 1 and the head starts at + 3, so two rows
        // of stalk stick out above it. lastX is kept up to date even for clipped pixels, so the
        // head still meets its stalk.
        const int y = root - static_cast<int>(height) + 3 + k;
        if (y >= 0 && x >= 0 && x + 1 < kMode13hWidth) {
          c.at(x, y) = Rgb{22, 16, 14};
          c.at(x + 1, y) = Rgb{16, 12, 12};
        }
      }
    }
  }
}

// A conifer in silhouette: tiers of boughs, each widest at its drooping tips,
// narrowing towards the top; the moonward edge of each bough is rimmed.
void PaintPine(Canvas& c, float cx, float baseY, float height, uint32_t seed) {
  const float topY = baseY - height;
  // One tier for about 9 rows: a pine of 104 rows gets 12 tiers and one of 70 gets 8.
  const float tiers = std::round(height / 9.0f);
  for (int y = std::max(0, static_cast<int>(topY)); y < std::min(kMode13hHeight, static_cast<int>(baseY) - 3); ++y) {
    const float fy = static_cast<float>(y);
    const float t = (fy - topY) / height;
    // The whole part is the number of the tier and the fraction is how far down that tier the row
    // lies. pow needs t to be 0 or more; that holds for Paint's pines, whose topY is a whole
    // number.
    const float tierPos = std::pow(t, 0.9f) * tiers;
    const float u = std::fmod(tierPos, 1.0f);
    const uint32_t tier = static_cast<uint32_t>(tierPos);
    const float reach = (1.0f + t * height * 0.2f) * (0.85f + 0.3f * Unit(Hash2(static_cast<int>(tier), 0, seed + 7)));
    // The half width grows from 45 percent of reach at the top of a tier to nearly all of it at
    // its lower edge, then jumps back, which gives the saw-tooth outline.
    const float half = reach * (0.45f + 0.55f * std::pow(u, 0.6f));
    for (int x = static_cast<int>(cx - reach) - 2; x <= static_cast<int>(cx + reach) + 2; ++x) {
      if (x < 0 || x >= kMode13hWidth) continue;
      const float fx = static_cast<float>(x);
      const float edge = half * (0.8f + 0.35f * Noise2(fx / 1.4f, fy / 1.2f, seed));
      const float inside = edge - std::fabs(fx - cx);
      if (inside <= 0) continue;
      const float rim = (fx > cx && inside < 1.2f) ? 0.6f * Noise2(fx / 1.1f, fy / 1.1f, seed + 2) : 0.0f;
      const Rgb needles = Rgb{11, 13, 17} + Rgb{4, 5, 4} * Noise2(fx / 2.0f, fy / 2.0f, seed + 1);
      c.at(x, y) = Mix(c.at(x, y), Mix(needles, Rgb{40, 46, 62}, rim), Clamp01(inside + 0.3f));
    }
  }
  // The trunk starts three rows above the end of the boughs, so no gap shows between them, and
  // ends just below baseY.
  for (int y = static_cast<int>(baseY) - 6; y < std::min(kMode13hHeight, static_cast<int>(baseY) + 2); ++y) {
    for (int x = static_cast<int>(cx) - 1; x <= static_cast<int>(cx) + 1; ++x) {
      if (x >= 0 && x < kMode13hWidth && y >= 0) c.at(x, y) = Rgb{16, 13, 13};
    }
  }
}

// A rowing boat drawn up on the beach, its stern off the left edge. Its pale
// topsides catch the moon, so the number painted on them in dark paint stands
// out; the score is written there.
void PaintBoat(Canvas& c) {
  constexpr float kBow = 66.0f;
  for (int y = 178; y < kMode13hHeight; ++y) {
    const float fy = static_cast<float>(y);
    // The bow curves back as it goes down: column 66 at row 182, about 48.7 at row 199.
    const float stem = kBow - 0.06f * (fy - 182.0f) * (fy - 182.0f);
    // The boat's shadow on the sand, thrown away from the moon.
    for (int x = static_cast<int>(stem); x < static_cast<int>(stem) + 8 && y > 186; ++x) {
      // The shadow is darkest at the stem, at 0.55 of the sand's colour, and has faded out 8
      // columns further right.
      const float fall = Clamp01((static_cast<float>(x) - stem) / 8.0f);
      c.at(x, y) = c.at(x, y) * (0.55f + 0.45f * fall);
    }
    for (int x = 0; static_cast<float>(x) < stem + 1.0f; ++x) {
      const float fx = static_cast<float>(x);
      const float t = SmoothStep(10.0f, kBow, fx);
      // The top edge of the hull lies at row 186 up to column 10 and rises to 181.5 at the bow.
      const float sheer = 186.0f - 4.5f * t * t;
      const float below = fy + 1.0f - sheer;
      if (below <= 0.0f) continue;
      // Two soft edges are multiplied, the stem's and the top edge's, so the corner where they
      // meet is smoothed as well.
      const float cover = Clamp01(stem + 1.0f - fx) * Clamp01(below);
      Rgb col;
      // The first 2.5 rows are the rail, brightest along its upper edge; the pale planks begin
      // below it.
      if (below < 2.5f) {
        col = Rgb{62, 54, 50} + Rgb{40, 36, 32} * Clamp01(1.6f - below);
      } else if (fx > stem - 1.5f) {
        col = Rgb{70, 62, 58};  // the stem post
      } else {
        const float tuck = 1.0f - 0.2f * SmoothStep(192.0f, 200.0f, fy);
        const float weather = 0.94f + 0.1f * Fbm2(fx / 3.0f, fy / 1.5f, 951, 3);
        const float moonward = 0.92f + 0.1f * t;
        col = Rgb{150, 156, 164} * (tuck * weather * moonward);
        // Each plank laps over the one below and shades a thin line on it.
        if (std::fmod(below - 2.5f, 4.0f) >= 3.0f) col = col * 0.84f;
      }
      c.at(x, y) = Mix(c.at(x, y), col, cover);
    }
  }
}

// Painted from back to front, with later calls covering earlier ones. The lake must follow the
// sky, the land and the hut, which it mirrors, and come before the shore, which covers its near
// part. Reeds, pines and boat come later and so have no reflection. The boat is last, over the
// feet of the two left pines.
Canvas Paint() {
  Canvas c;
  PaintSky(c);
  PaintStars(c);
  PaintMoon(c);
  PaintMountains(c);
  PaintForestLine(c);
  PaintHut(c);
  PaintLake(c);
  PaintShore(c);
  PaintRock(c, 156.0f, 180.0f, 7.0f, 4.0f, 901);
  PaintRock(c, 166.0f, 182.0f, 4.0f, 2.5f, 903);
  PaintRock(c, 236.0f, 178.0f, 5.0f, 3.0f, 905);
  PaintReeds(c, 84.0f, 20.0f, 30, 701);
  PaintReeds(c, 204.0f, 12.0f, 16, 709);
  PaintPine(c, 8.0f, 188.0f, 104.0f, 801);
  PaintPine(c, 26.0f, 186.0f, 70.0f, 803);
  PaintPine(c, 308.0f, 190.0f, 92.0f, 805);
  PaintBoat(c);
  return c;
}

// The desktop icon: the moon over the peaks and the lake, with a paddle and a
// ball on top so that it reads as the game at any size.
std::vector<uint8_t> PaintIcon(const Canvas& c, int size) {
  // The square covers columns 140 to 315 and rows 6 to 181, all inside the canvas and with the
  // moon in it.
  constexpr float kLeft = 140.0f, kTop = 6.0f, kSide = 176.0f;
  constexpr int kSamples = 4;
  std::vector<uint8_t> rgb(static_cast<size_t>(size * size * 3));
  const float fsize = static_cast<float>(size);
  // At the smallest sizes the paddle and the ball keep a few pixels each, or
  // they would blur into the lake.
  const float paddle_bottom = 0.8f + std::max(0.08f, 2.5f / fsize);
  // At size 16 the radius is 0.1, or 1.6 pixels; from size 22 on the 0.075 takes over.
  const float ball_radius = std::max(0.075f, 1.6f / fsize);
  for (int j = 0; j < size; ++j) {
    for (int i = 0; i < size; ++i) {
      Rgb sum;
      for (int sy = 0; sy < kSamples; ++sy) {
        for (int sx = 0; sx < kSamples; ++sx) {
          // Sixteen samples spread over the pixel are averaged. At size 16 the first lies at u =
          // 0.0078, which reads column 141.
          const float u = (static_cast<float>(i) + (static_cast<float>(sx) + 0.5f) / kSamples) / fsize;
          const float v = (static_cast<float>(j) + (static_cast<float>(sy) + 0.5f) / kSamples) / fsize;
          sum = sum + c.get(static_cast<int>(kLeft + u * kSide), static_cast<int>(kTop + v * kSide));
        }
      }
      Rgb col = sum * (1.0f / (kSamples * kSamples));
      const float u = (static_cast<float>(i) + 0.5f) / fsize, v = (static_cast<float>(j) + 0.5f) / fsize;
      // The smallest of the distances to the four sides is positive inside the paddle and negative
      // outside. Spreading the step over 1.5 pixels smooths the edge at whatever size is painted.
      const float paddle = SmoothStep(0.0f, 1.5f / fsize, std::min({u - 0.26f, 0.74f - u, v - 0.8f, paddle_bottom - v}));
      col = Mix(col, v < paddle_bottom - 0.05f ? Rgb{228, 60, 48} : Rgb{176, 0, 0}, paddle);
      const float ball = SmoothStep(0.0f, 1.5f / fsize, ball_radius - std::hypot(u - 0.38f, v - 0.56f));
      col = Mix(col, Rgb{244, 244, 236}, ball);
      for (int k = 0; k < 3; ++k) {
        const float channel = k == 0 ? col.r : k == 1 ? col.g : col.b;
        rgb[static_cast<size_t>((j * size + i) * 3 + k)] =
            static_cast<uint8_t>(std::lround(std::clamp(channel, 0.0f, 255.0f)));
      }
    }
  }
  return rgb;
}

// Each pixel of a side x side RGB image as a block x block square.
std::vector<uint8_t> Enlarge(const std::vector<uint8_t>& rgb, int side, int block) {
  if (block == 1) return rgb;
  const int big = side * block;
  std::vector<uint8_t> out(static_cast<size_t>(big * big * 3));
  for (int y = 0; y < big; ++y) {
    for (int x = 0; x < big; ++x) {
      // With side 16 and block 4, the pixel at x = 5, y = 9 comes from x = 1, y = 2 of the small
      // image: pixel 33, byte 99.
      const size_t from = static_cast<size_t>(((y / block) * side + x / block) * 3);
      std::copy_n(rgb.begin() + static_cast<std::ptrdiff_t>(from), 3, out.begin() + (y * big + x) * 3);
    }
  }
  return out;
}

// The icon in at most `colours` colours, by median cut on its own pixels and
// no dithering: a palette file of flat areas is a fraction of the RGB one.
std::vector<uint8_t> FewColours(const std::vector<uint8_t>& rgb, size_t colours) {
  using Pixel = std::array<uint8_t, 3>;
  auto colour = [](const Pixel& p) {
    return Rgb{static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2])};
  };
  std::vector<Pixel> pixels(rgb.size() / 3);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = {rgb[i * 3], rgb[i * 3 + 1], rgb[i * 3 + 2]};
  std::vector<std::vector<Pixel>> boxes{pixels};
  // Returns the largest spread of a component and sets axis to it. For a box of one colour it
  // returns 0 and leaves axis alone. The box must not be empty, as the iterators are dereferenced;
  // the splits below keep at least one pixel in each half.
  auto widest = [](const std::vector<Pixel>& box, int& axis) {
    int best = 0;
    for (int a = 0; a < 3; ++a) {
      const auto [lo, hi] = std::minmax_element(box.begin(), box.end(),
                                                [a](const Pixel& p, const Pixel& q) { return p[a] < q[a]; });
      if ((*hi)[a] - (*lo)[a] > best) {
        best = (*hi)[a] - (*lo)[a];
        axis = a;
      }
    }
    return best;
  };
  while (boxes.size() < colours) {
    // The number of boxes stands for "none found". It is still there after the search when each
    // box holds a single colour, and the loop then ends with fewer colours than asked for.
    size_t split = boxes.size();
    int axis = 0;
    float score = 0;
    for (size_t b = 0; b < boxes.size(); ++b) {
      int a = 0;
      // Weighted by the fourth root of its pixels, a box of many is split
      // first, but the few pixels of the ball and the paddle keep colours of
      // their own.
      const float s = static_cast<float>(widest(boxes[b], a)) * std::sqrt(std::sqrt(static_cast<float>(boxes[b].size())));
      if (s > score) {
        score = s;
        split = b;
        axis = a;
      }
    }
    if (split == boxes.size()) break;
    std::vector<Pixel>& box = boxes[split];
    // A stable sort leaves equal pixels in their order, so the cut falls in the same place on
    // every run and with every library.
    std::stable_sort(box.begin(), box.end(), [axis](const Pixel& p, const Pixel& q) { return p[axis] < q[axis]; });
    std::vector<Pixel> upper(box.begin() + static_cast<std::ptrdiff_t>(box.size() / 2), box.end());
    box.resize(box.size() / 2);
    // push_back may move the boxes in memory, so box must not be used after this line.
    boxes.push_back(std::move(upper));
  }
  std::vector<Rgb> palette;
  for (const auto& box : boxes) {
    Rgb sum;
    for (const Pixel& p : box) sum = sum + colour(p);
    palette.push_back(sum * (1.0f / static_cast<float>(box.size())));
  }
  std::vector<uint8_t> out(rgb.size());
  for (size_t i = 0; i < pixels.size(); ++i) {
    // A pixel takes the nearest average in the whole palette, which may belong to another box than
    // its own. The weights follow the eye, which is most sensitive to green and least to blue.
    const Rgb* best = &palette[0];
    float best_distance = 1e30f;
    for (const Rgb& col : palette) {
      const Rgb d = col - colour(pixels[i]);
      const float distance = d.r * d.r * 0.30f + d.g * d.g * 0.59f + d.b * d.b * 0.11f;
      if (distance < best_distance) {
        best_distance = distance;
        best = &col;
      }
    }
    out[i * 3] = static_cast<uint8_t>(std::lround(best->r));
    out[i * 3 + 1] = static_cast<uint8_t>(std::lround(best->g));
    out[i * 3 + 2] = static_cast<uint8_t>(std::lround(best->b));
  }
  return out;
}

struct Colour8 {
  uint8_t r = 0, g = 0, b = 0;
};

// The DAC keeps six bits of each component, so every colour is snapped to a
// multiple of 4 before the picture is matched against it.
uint8_t Snap6(float v) {
  // The upper limit is 252, not 255: 255 / 4 rounds to 64, and 64 * 4 = 256 would wrap to 0 in a
  // byte. A value of 130 becomes 132.
  const long q = std::lround(std::clamp(v, 0.0f, 252.0f) / 4.0f);
  return static_cast<uint8_t>(q * 4);
}

// Median cut on the painted colours, split where a box is widest, weighted by
// how many pixels it holds, so the large quiet areas get the finest steps.
// Dark boxes often snap to the same DAC colour, so splitting goes on until
// the snapped colours fill every free entry.
std::vector<Colour8> MedianCutPalette(const Canvas& c) {
  std::vector<std::array<float, 3>> pts(c.px.size());
  for (size_t i = 0; i < c.px.size(); ++i) pts[i] = {c.px[i].r, c.px[i].g, c.px[i].b};
  // Boxes hold positions in pts, not colours, so sorting and splitting move small numbers. The
  // first box holds the whole picture.
  std::vector<std::vector<uint32_t>> boxes(1);
  boxes[0].resize(pts.size());
  std::iota(boxes[0].begin(), boxes[0].end(), 0u);
  auto widest = [&](const std::vector<uint32_t>& box, int& axis) {
    std::array<float, 3> lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
    for (uint32_t i : box) {
      for (int a = 0; a < 3; ++a) {
        lo[a] = std::min(lo[a], pts[i][a]);
        hi[a] = std::max(hi[a], pts[i][a]);
      }
    }
    axis = 0;
    for (int a = 1; a < 3; ++a) {
      if (hi[a] - lo[a] > hi[axis] - lo[axis]) axis = a;
    }
    return hi[axis] - lo[axis];
  };
  // Splits the box with the highest score at its median and returns false when no box has any
  // spread left, so that the caller can stop.
  auto split = [&]() {
    size_t best = 0;
    float bestScore = 0;
    int bestAxis = 0;
    for (size_t b = 0; b < boxes.size(); ++b) {
      if (boxes[b].size() < 2) continue;
      int axis = 0;
      const float score = widest(boxes[b], axis) * std::sqrt(static_cast<float>(boxes[b].size()));
      if (score > bestScore) {
        bestScore = score;
        best = b;
        bestAxis = axis;
      }
    }
    if (bestScore <= 0) return false;
    std::vector<uint32_t>& box = boxes[best];
    std::stable_sort(box.begin(), box.end(),
                     [&](uint32_t a, uint32_t b) { return pts[a][bestAxis] < pts[b][bestAxis]; });
    std::vector<uint32_t> upper(box.begin() + static_cast<std::ptrdiff_t>(box.size() / 2), box.end());
    box.resize(box.size() / 2);
    boxes.push_back(std::move(upper));
    return true;
  };
  // Averages each box, snaps the result and drops repeats, so the palette can be shorter than the
  // list of boxes.
  auto snapped = [&]() {
    std::vector<Colour8> palette;
    for (const auto& box : boxes) {
      double sum[3] = {0, 0, 0};
      for (uint32_t i : box) {
        for (int a = 0; a < 3; ++a) sum[a] += pts[i][a];
      }
      const double n = static_cast<double>(box.size());
      const Colour8 col{Snap6(static_cast<float>(sum[0] / n)), Snap6(static_cast<float>(sum[1] / n)),
                        Snap6(static_cast<float>(sum[2] / n))};
      const bool seen = std::any_of(palette.begin(), palette.end(),
                                    [&](Colour8 o) { return o.r == col.r && o.g == col.g && o.b == col.b; });
      if (!seen) palette.push_back(col);
    }
    return palette;
  };
  std::vector<Colour8> palette = snapped();
  while (palette.size() < kFreeColours) {
    // One split is made for each missing colour, then the palette is counted again: if 240 boxes
    // give 200 different colours, 40 more splits follow.
    const size_t missing = kFreeColours - palette.size();
    bool grew = false;
    // split() has to stand on the left: after a first success, grew || split() would skip the call
    // and no more boxes would be cut in this round.
    for (size_t i = 0; i < missing; ++i) grew = split() || grew;
    if (!grew) break;
    palette = snapped();
  }
  // The palette can overshoot: splitting a box whose colour repeated another's may add two new
  // colours at once. Cutting before the sort drops colours of the later boxes rather than the
  // brightest ones.
  palette.resize(std::min<size_t>(palette.size(), kFreeColours));
  std::stable_sort(palette.begin(), palette.end(), [](Colour8 a, Colour8 b) {
    return a.r * 3 + a.g * 6 + a.b < b.r * 3 + b.g * 6 + b.b;
  });
  while (palette.size() < kFreeColours) palette.push_back({});
  return palette;
}

// Returns a position in the palette, not a DAC index; the caller adds kFirstFreeIndex. On equal
// distances the earlier, darker entry wins.
int Nearest(const std::vector<Colour8>& palette, float r, float g, float b) {
  int best = 0;
  float bestD = 1e30f;
  for (size_t i = 0; i < palette.size(); ++i) {
    const float dr = r - palette[i].r, dg = g - palette[i].g, db = b - palette[i].b;
    const float d = dr * dr * 0.30f + dg * dg * 0.59f + db * db * 0.11f;
    if (d < bestD) {
      bestD = d;
      best = static_cast<int>(i);
    }
  }
  return best;
}

// A fixed 8 x 8 threshold pattern spreads each in-between shade evenly over
// its two neighbours in the palette: no bands in the gradients, and none of
// the worm-like trails that error diffusion leaves in the dark, flat areas.
std::vector<uint8_t> Dither(const Canvas& c, const std::vector<Colour8>& palette) {
  static constexpr int kBayer[8][8] = {{0, 32, 8, 40, 2, 34, 10, 42},   {48, 16, 56, 24, 50, 18, 58, 26},
                                       {12, 44, 4, 36, 14, 46, 6, 38},  {60, 28, 52, 20, 62, 30, 54, 22},
                                       {3, 35, 11, 43, 1, 33, 9, 41},   {51, 19, 59, 27, 49, 17, 57, 25},
                                       {15, 47, 7, 39, 13, 45, 5, 37},  {63, 31, 55, 23, 61, 29, 53, 21}};
  std::vector<uint8_t> out(static_cast<size_t>(kMode13hWidth * kMode13hHeight));
  for (int y = 0; y < kMode13hHeight; ++y) {
    for (int x = 0; x < kMode13hWidth; ++x) {
      // Thresholds 0 to 63 become offsets from -0.492 to +0.492, so after the factor 6 a pixel
      // moves by less than 3 either way. The three components get the same offset, which changes
      // the brightness and leaves the tint alone.
      const float offset = (static_cast<float>(kBayer[y & 7][x & 7]) + 0.5f) / 64.0f - 0.5f;
      const Rgb p = c.px[static_cast<size_t>(y * kMode13hWidth + x)] + Rgb{1, 1, 1} * (offset * 6.0f);
      out[static_cast<size_t>(y * kMode13hWidth + x)] =
          static_cast<uint8_t>(kFirstFreeIndex + Nearest(palette, p.r, p.g, p.b));
    }
  }
  return out;
}

// Writes the low 16 bits, low byte first as BMP wants them, over bytes that must already exist: v
// is not extended.
void Put16(std::vector<uint8_t>& v, uint32_t at, uint32_t x) {
  v[at] = static_cast<uint8_t>(x);
  v[at + 1] = static_cast<uint8_t>(x >> 8);
}
void Put32(std::vector<uint8_t>& v, uint32_t at, uint32_t x) {
  Put16(v, at, x & 0xFFFFu);
  Put16(v, at + 2, x >> 16);
}

// Expects exactly kFreeColours palette entries, which MedianCutPalette ensures by padding. With
// fewer, the pixels would start before the offset written in the header.
std::vector<uint8_t> EncodeBmp(const std::vector<Colour8>& palette, const std::vector<uint8_t>& pixels) {
  // The adapter's 16 default colours head the table so that the loader's
  // nearest-colour match maps them onto themselves.
  static constexpr Colour8 kStandard[16] = {{0, 0, 0},      {0, 0, 170},    {0, 170, 0},    {0, 170, 170},
                                            {170, 0, 0},    {170, 0, 170},  {170, 85, 0},   {170, 170, 170},
                                            {85, 85, 85},   {85, 85, 255},  {85, 255, 85},  {85, 255, 255},
                                            {255, 85, 85},  {255, 85, 255}, {255, 255, 85}, {255, 255, 255}};
  constexpr uint32_t kTableBytes = kDacColours * kBmpColourBytes;
  constexpr uint32_t kDataOffset = kBmpHeaderBytes + kTableBytes;
  constexpr uint32_t kDataBytes = kMode13hFrameBytes;
  constexpr uint32_t kDotsPerMetre = 2835;  // 72 dots per inch
  // The header is created at full length because Put16 and Put32 write into it by position; the
  // colour table and the pixels are appended behind it.
  std::vector<uint8_t> f(kBmpHeaderBytes, 0);
  f.reserve(kDataOffset + kDataBytes);
  f[kBmpSignature] = 'B';
  f[kBmpSignature + 1] = 'M';
  Put32(f, kBmpFileSize, kDataOffset + kDataBytes);
  Put32(f, kBmpPixelOffset, kDataOffset);
  Put32(f, kBmpInfoSize, kBmpInfoHeaderBytes);
  Put32(f, kBmpWidth, kMode13hWidth);
  Put32(f, kBmpHeight, kMode13hHeight);
  Put16(f, kBmpPlanes, 1);
  Put16(f, kBmpBitsPerPixel, 8);
  Put32(f, kBmpImageSize, kDataBytes);
  Put32(f, kBmpXPixelsPerMetre, kDotsPerMetre);
  Put32(f, kBmpYPixelsPerMetre, kDotsPerMetre);
  Put32(f, kBmpColoursUsed, kDacColours);
  // A BMP colour entry is stored as blue, green, red and a zero byte.
  auto putColour = [&](Colour8 col) {
    f.push_back(col.b);
    f.push_back(col.g);
    f.push_back(col.r);
    f.push_back(0);
  };
  for (const Colour8& col : kStandard) putColour(col);
  for (const Colour8& col : palette) putColour(col);
  // A positive height in the header means that the bottom row comes first. Rows must fill a
  // multiple of 4 bytes, and 320 does so without padding.
  for (int y = kMode13hHeight - 1; y >= 0; --y) {
    f.insert(f.end(), pixels.begin() + y * kMode13hWidth, pixels.begin() + (y + 1) * kMode13hWidth);
  }
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  // The program's name, the output and pairs of arguments make an even count. Wrong arguments
  // return 2, a failed write returns 1.
  if (argc < 2 || argc % 2 != 0) {
    std::cerr << "usage: paint_background OUTPUT.bmp [ICON.png|ICON.rgb SIZE]...\n";
    return 2;
  }
  const Canvas canvas = Paint();
  const std::vector<Colour8> palette = MedianCutPalette(canvas);
  const std::vector<uint8_t> bmp = EncodeBmp(palette, Dither(canvas, palette));
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bmp.data()), static_cast<std::streamsize>(bmp.size()));
  // Closing before the test flushes the buffer, so a disk that fills up at the last moment is
  // noticed too.
  out.close();
  if (!out) {
    std::cerr << "paint_background: cannot write " << argv[1] << "\n";
    return 1;
  }
  for (int a = 2; a + 1 < argc; a += 2) {
    // SIZE, SIZE/BLOCK or SIZE/BLOCK/COLOURS: an icon painted at SIZE / BLOCK
    // pixels and shown in blocks of BLOCK x BLOCK, in at most COLOURS colours,
    // which makes a large icon a small file.
    char* rest = nullptr;
    // "256/4/32" gives size 256, block 4 and 32 colours. A part left out counts as block 1 and
    // colours 0, where 0 means no reduction. Text that is not a number leaves rest on it and fails
    // the check below.
    const long size = std::strtol(argv[a + 1], &rest, 10);
    const long block = *rest == '/' ? std::strtol(rest + 1, &rest, 10) : 1;
    const long colours = *rest == '/' ? std::strtol(rest + 1, &rest, 10) : 0;
    // block < 1 is tested before size % block, which would otherwise divide by zero. Pairs are
    // checked one at a time, so the BMP and earlier icons have been written when a later pair is
    // refused.
    if (*rest != '\0' || size < 16 || size > 1024 || block < 1 || size % block != 0 || size / block < 16 ||
        colours < 0 || colours == 1 || colours > 256) {
      std::cerr << "paint_background: icon size " << argv[a + 1]
                << " is not 16 to 1024 (or SIZE/BLOCK of 16 or more, or SIZE/BLOCK/COLOURS of 2 to 256)\n";
      return 2;
    }
    const int side = static_cast<int>(size / block);
    std::vector<uint8_t> icon = PaintIcon(canvas, side);
    // Colours are reduced before enlarging: there are fewer pixels to sort, and each block still
    // comes out in one colour.
    if (colours != 0) icon = FewColours(icon, static_cast<size_t>(colours));
    // The window's own icon, built into the game: its pixels bare, row by row.
    if (std::string_view(argv[a]).ends_with(".rgb")) {
      const std::vector<uint8_t> rgb = Enlarge(icon, side, static_cast<int>(block));
      std::ofstream raw(argv[a], std::ios::binary | std::ios::trunc);
      raw.write(reinterpret_cast<const char*>(rgb.data()), static_cast<std::streamsize>(rgb.size()));
      if (!raw) {
        std::cerr << "paint_background: cannot write " << argv[a] << "\n";
        return 1;
      }
      continue;
    }
    if (!WritePngRgb(argv[a], static_cast<int>(size), static_cast<int>(size),
                     Enlarge(icon, side, static_cast<int>(block)), PngRows::kSmallest)) {
      std::cerr << "paint_background: cannot write " << argv[a] << "\n";
      return 1;
    }
  }
  return 0;
}
