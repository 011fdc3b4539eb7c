/*
 * Encodes indexed frames as an animated GIF, one frame behind its caller. AddFrame keeps the
 * newest frame pending and lengthens it while equal frames follow; a different frame, or Close,
 * passes it to WriteFrame, which stores what differs from the frame written before. giflib's
 * encoded bytes reach the output file through Output. Encoding failures gather in ok_ and are told
 * by Close, so Open comes first and Close last.
 */
#include "host/headless/gif_writer.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr int kColours = 256;
constexpr int kMaxDelay = 65535;  // the delay field is 16 bits
// Disposal method 1, in bits 2 to 4 of the control flags: the frame stays on screen, which later
// partial rectangles and transparent pixels rely on.
constexpr uint8_t kDisposeLeave = 1 << 2;
constexpr uint8_t kHasTransparency = 1;

ColorMapObject* MakeMap(const std::vector<uint8_t>& palette) {
  GifColorType colours[kColours];
  for (int i = 0; i < kColours; ++i) {
    colours[i] = {palette[3 * i], palette[3 * i + 1], palette[3 * i + 2]};
  }
  return GifMakeMapObject(kColours, colours);
}

}  // namespace

// gif_ is still set only when Close did not run after a successful Open. A pending frame is then
// dropped, and giflib's closing bytes still pass through Output.
GifWriter::~GifWriter() {
  if (gif_) EGifCloseFile(gif_, nullptr);
}

// UserData is the pointer given to EGifOpen. giflib sees the full count whatever the write did, so
// ok_ tells of encoding alone and file errors are left to file_.
int GifWriter::Output(GifFileType* gif, const GifByteType* bytes, int count) {
  static_cast<GifWriter*>(gif->UserData)->file_.Write(bytes, static_cast<size_t>(count));
  return count;
}

bool GifWriter::Open(const std::string& path, int width, int height, std::string& error) {
  if (!file_.Open(path, error)) return false;
  int gif_error = 0;
  gif_ = EGifOpen(this, Output, &gif_error);
  if (!gif_) {
    error = path + ": " + GifErrorString(gif_error);
    file_.Abandon();
    return false;
  }
  width_ = width;
  height_ = height;
  // Selects GIF89a, which the delay, transparency and loop extensions need.
  EGifSetGifVersion(gif_, true);
  return true;
}

// indices must hold at least width x height entries and palette at least 768 bytes; anything
// beyond that is ignored. Does nothing unless a file is open.
void GifWriter::AddFrame(std::span<const uint8_t> indices, std::span<const uint8_t> palette, int centiseconds) {
  if (!gif_) return;
  const size_t pixels = static_cast<size_t>(width_) * static_cast<size_t>(height_);
  // An equal frame is merged only while the sum fits the delay field: 65000 + 500 merges, but
  // 65000 + 600 starts a new GIF frame.
  if (have_pending_ && pending_.centiseconds + centiseconds <= kMaxDelay &&
      std::equal(indices.begin(), indices.begin() + static_cast<std::ptrdiff_t>(pixels), pending_.indices.begin()) &&
      std::equal(palette.begin(), palette.begin() + 3 * kColours, pending_.palette.begin())) {
    pending_.centiseconds += centiseconds;
    return;
  }
  if (have_pending_) WriteFrame(pending_);
  pending_.indices.assign(indices.begin(), indices.begin() + static_cast<std::ptrdiff_t>(pixels));
  pending_.palette.assign(palette.begin(), palette.begin() + 3 * kColours);
  pending_.centiseconds = centiseconds;
  have_pending_ = true;
}

void GifWriter::WriteFrame(const Frame& frame) {
  // The screen descriptor carries the global palette, so the header has to wait for the first
  // frame.
  if (!have_written_) {
    global_palette_ = frame.palette;
    ColorMapObject* map = MakeMap(global_palette_);
    ok_ = ok_ && EGifPutScreenDesc(gif_, width_, height_, 8, 0, map) == GIF_OK;
    GifFreeMapObject(map);
    // The application extension that makes viewers loop the animation.
    static const char kLoop[] = "NETSCAPE2.0";
    // Sub-block 1 with a 16-bit loop count of 0, which means without end.
    static const uint8_t kForever[] = {1, 0, 0};
    ok_ = ok_ && EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
          EGifPutExtensionBlock(gif_, 11, kLoop) == GIF_OK && EGifPutExtensionBlock(gif_, 3, kForever) == GIF_OK &&
          EGifPutExtensionTrailer(gif_) == GIF_OK;
  }

  // The rectangle that differs from what the viewer shows already; a new
  // palette changes every pixel's colour.
  int left = 0, top = 0, right = width_ - 1, bottom = height_ - 1;
  // False for the first frame, so that one is stored whole.
  const bool same_palette = have_written_ && frame.palette == written_.palette;
  if (same_palette) {
    left = width_;
    top = height_;
    right = -1;
    bottom = -1;
    for (int y = 0; y < height_; ++y) {
      const uint8_t* a = &frame.indices[static_cast<size_t>(y * width_)];
      const uint8_t* b = &written_.indices[static_cast<size_t>(y * width_)];
      if (std::memcmp(a, b, static_cast<size_t>(width_)) == 0) continue;
      top = std::min(top, y);
      bottom = y;
      for (int x = 0; x < width_; ++x) {
        if (a[x] != b[x]) {
          left = std::min(left, x);
          right = std::max(right, x);
        }
      }
    }
    // Equal frames get here when their joint delay was too long to merge. An image cannot be
    // empty, so one pixel at the top left carries the delay.
    if (right < 0) left = top = right = bottom = 0;  // only the delay is new
  }
  const int w = right - left + 1;
  const int h = bottom - top + 1;

  // Unchanged pixels inside the rectangle take a colour no changed pixel uses.
  bool used[kColours] = {};
  bool any_unchanged = false;
  for (int y = top; y <= bottom; ++y) {
    for (int x = left; x <= right; ++x) {
      const size_t i = static_cast<size_t>(y * width_ + x);
      if (same_palette && frame.indices[i] == written_.indices[i]) any_unchanged = true;
      else used[frame.indices[i]] = true;
    }
  }
  int transparent = -1;
  if (any_unchanged) {
    // Takes the lowest free index: with 0, 1 and 3 in use it is 2. If changed pixels use all 256,
    // transparent stays -1 and every pixel of the rectangle is stored as it is.
    for (int c = 0; c < kColours && transparent < 0; ++c) {
      if (!used[c]) transparent = c;
    }
  }

  // At least one centisecond, sent low byte first: 300 is 0x012C and goes out as 2C 01.
  const int delay = std::max(frame.centiseconds, 1);
  const uint8_t control[4] = {static_cast<uint8_t>(kDisposeLeave | (transparent >= 0 ? kHasTransparency : 0)),
                              static_cast<uint8_t>(delay & 0xFF), static_cast<uint8_t>(delay >> 8),
                              static_cast<uint8_t>(transparent >= 0 ? transparent : 0)};
  ok_ = ok_ && EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, 4, control) == GIF_OK;

  // Compared with the first frame's palette, not the previous one's, so a return to the first
  // palette needs no local map.
  ColorMapObject* local = frame.palette == global_palette_ ? nullptr : MakeMap(frame.palette);
  ok_ = ok_ && EGifPutImageDesc(gif_, left, top, w, h, false, local) == GIF_OK;
  if (local) GifFreeMapObject(local);
  std::vector<GifPixelType> row(static_cast<size_t>(w));
  for (int y = top; y <= bottom && ok_; ++y) {
    for (int x = left; x <= right; ++x) {
      const size_t i = static_cast<size_t>(y * width_ + x);
      // A transparent index exists only when the palettes are equal, so equal indices here do mean
      // equal colours.
      const bool unchanged = transparent >= 0 && frame.indices[i] == written_.indices[i];
      row[static_cast<size_t>(x - left)] = unchanged ? static_cast<GifPixelType>(transparent) : frame.indices[i];
    }
    ok_ = EGifPutLine(gif_, row.data(), w) == GIF_OK;
  }
  // Keeps the full picture, not the row with its transparent indices, since the next comparison
  // needs what the viewer now shows.
  written_ = frame;
  have_written_ = true;
}

bool GifWriter::Close(std::string& error) {
  if (!gif_) return false;
  if (have_pending_) WriteFrame(pending_);
  have_pending_ = false;
  int gif_error = 0;
  const bool closed = EGifCloseFile(gif_, &gif_error) == GIF_OK;
  // Cleared whether or not closing worked, so that the destructor does not close it again.
  gif_ = nullptr;
  if (!ok_ || !closed) {
    error = file_.path() + ": " + (closed ? "cannot encode it" : GifErrorString(gif_error));
    file_.Abandon();
    return false;
  }
  return file_.Commit(error);
}
