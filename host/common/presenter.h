#pragma once
// What an interactive host shows: each scan-out as a frame of 32-bit pixels
// (the picture framed by its overscan border, kCaptureWidth x kCaptureHeight)
// and what changed since the host last drew, the whole frame or runs of rows.
// Over the picture lies the host's overlay: lines of text in the firmware's
// 8x8 font that say what the host does (paused, a hint). The overlay is in
// the frame only, never in the program's video memory, so no trace, picture,
// animation or recording ever holds it.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/common/changed_rows.h"
#include "host/common/screen_capture.h"
#include "platform/host.h"

// Where 8-bit red, green and blue go in a host's 32-bit pixel, and the bits
// every pixel carries besides (an opaque alpha).
struct PixelFormat {
  int red_shift = 16;
  int green_shift = 8;
  int blue_shift = 0;
  uint32_t fixed_bits = 0;
};
// Red, green, blue, alpha in memory order on a little-endian machine, as a
// canvas's image data wants them.
inline constexpr PixelFormat kRgbaBytes{0, 8, 16, 0xFF000000u};

// The overlay's places: each holds one message at a time.
enum class OverlayPlace : uint8_t {
  kTop,     // a short note (where a screenshot went)
  kCentre,  // what stops the game (paused)
  kBottom,  // a hint of the keys
  kCorner,  // a small gauge (frames a second), top left
};
inline constexpr int kOverlayPlaces = 4;
// The most characters of a message's line and the most lines of a message
// that the picture has room for: more are cut off.
inline constexpr int kOverlayColumns = 37;
inline constexpr int kOverlayRows = 18;

class Presenter {
 public:
  explicit Presenter(PixelFormat format = {});

  // The host's pixels change their layout: the next update redraws it all.
  void SetFormat(PixelFormat format);
  // The host lost what it drew (a new surface): the next update redraws it all.
  void RedrawAll() { full_ = true; }

  // The next scan-out to show.
  void Show(const ShownScreen& screen);
  // The same, read while the machine holds the scan-out still: no copy of it
  // is needed, only its changed rows are taken.
  void Show(const ScanOut& scan);
  // A message at a place, replacing the one there; lines split at '\n',
  // characters of code page 437. Empty clears the place.
  void SetMessage(OverlayPlace place, std::string_view text);
  const std::string& Message(OverlayPlace place) const { return messages_[static_cast<int>(place)]; }

  // Whether anything is to draw since the last TakeUpdate; nothing is before
  // the first scan-out.
  bool HasUpdate() const { return shown_ && (full_ || any_dirty_); }
  // What to draw: true for the whole frame, false for the rectangles (frame
  // coordinates, none overlapping, top to bottom); either way the changes
  // count as drawn from then on.
  bool TakeUpdate(std::vector<RowRun>& runs);

  // The frame with the overlay, row-major, kCaptureWidth pixels a row.
  const uint32_t* Frame() const { return frame_.data(); }
  // The frame's own pixels, overlay aside (for a screenshot of the game).
  uint32_t GamePixel(int x, int y) const { return palette_[indices_[static_cast<size_t>(y * kCaptureWidth + x)]]; }
  // Whether a scan-out has been shown yet.
  bool HasShown() const { return shown_; }
  // The border colour in the host's format, for what lies around the frame.
  uint32_t BorderPixel() const { return palette_[border_]; }

 private:
  struct Box {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // frame coordinates; empty when x0 == x1
  };
  Box BoxOf(int place) const;
  void MarkDirty(int y0, int y1, int x0, int x1);
  // Marks the changed columns of a run of the picture's rows, before they are taken in.
  void MarkChangedColumns(const RowRun& run, const uint8_t* picture, const uint8_t* incoming);
  // Makes the frame's rows [y0, y1) from the indices, in columns [x0, x1) at least.
  void Compose(int y0, int y1, int x0 = 0, int x1 = kCaptureWidth);
  void ComposeOverlayRow(int y, uint32_t* row) const;
  uint32_t Pack(uint8_t r, uint8_t g, uint8_t b) const;

  PixelFormat format_;
  std::array<uint8_t, kCapturePixels> indices_{};
  std::array<uint8_t, kDacBytes> dac_{};
  std::array<uint32_t, kDacColours> palette_{};
  std::array<uint32_t, kCapturePixels> frame_{};
  uint8_t border_ = 0;
  bool display_enabled_ = false;
  bool shown_ = false;
  bool full_ = true;

  std::array<std::string, kOverlayPlaces> messages_;
  std::array<Box, kOverlayPlaces> boxes_{};

  // What changed since the last update, as rectangles (frame coordinates):
  // the changed rows, split where long stretches of columns between two
  // changes did not change, as at the two ends of a bar that moves.
  std::vector<RowRun> dirty_;
  bool any_dirty_ = false;
  std::vector<RowRun> scratch_;
};
