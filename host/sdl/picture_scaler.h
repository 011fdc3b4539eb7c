#pragma once
// Where the 320 x 200 picture and its overscan border land in a window of any
// size, and the scaling that draws them there: at the 4:3 shape of a VGA
// monitor (a pixel 1 wide, 1.2 high), nearest-neighbour to the next whole
// multiple and from there a bilinear step to the window, so that every pixel
// keeps a hard edge and they all come out the same width.
#include <cstdint>
#include <vector>

#include "host/common/screen_capture.h"
#include "platform/host.h"

inline constexpr int kDefaultWindowWidth = 960;
inline constexpr int kDefaultWindowHeight = 720;

struct PixelRect {
  int x = 0;
  int y = 0;
  int w = 0;
  int h = 0;
};

// Picture and border, centred in the window; the rest of the window is black.
struct ScreenLayout {
  int window_w = 0;
  int window_h = 0;
  PixelRect border;   // the picture with its overscan around it
  PixelRect picture;
};

// Room kept above a window for a window manager's title bar and frame.
inline constexpr int kWindowFrameAllowance = 40;

// The scale (a window of scale x 320 by scale x 240) for a screen whose
// usable area is usable_w x usable_h: the requested one if its window and
// frame fit, else the largest that does up to the requested one, or up to
// default_most when none was requested (0); never below 1.
int FittingScale(int requested, int default_most, int usable_w, int usable_h);

// The largest 4:3 placement of picture and border that fits the window.
ScreenLayout LayoutFor(int window_w, int window_h);

// Draws the picture's 32-bit pixels, of any format whose channels are 8-bit
// lanes, scaled into a surface of the same format.
class PictureScaler {
 public:
  void SetLayout(const ScreenLayout& layout);
  const ScreenLayout& Layout() const { return layout_; }
  // The window pixels that depend on the picture pixels in columns [x0, x1)
  // and rows [y0, y1).
  PixelRect Affected(int x0, int x1, int y0, int y1) const;
  // Draws the part of the picture that falls in `area` (window coordinates,
  // inside layout().picture) into a surface whose rows are pitch pixels apart;
  // the picture's rows are stride pixels apart.
  void Draw(const uint32_t* pixels, int stride, PixelRect area, uint32_t* surface, int pitch) const;

 private:
  // An output pixel takes source pixel `first`, blended with the next one by
  // weight/256.
  struct Tap {
    uint16_t first;
    uint16_t weight;
  };
  struct Axis {
    std::vector<Tap> taps;
    std::vector<int> start;  // by source pixel: first output pixel that uses it
    std::vector<int> end;    // and one past the last
  };
  static Axis MakeAxis(int source, int output);
  void ResampleRow(const uint32_t* row, int x0, int x1, uint32_t* line) const;

  ScreenLayout layout_;
  Axis columns_;
  Axis rows_;
};
