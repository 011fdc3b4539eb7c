#include "host/common/presenter.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "platform/firmware/font8x8.h"

namespace {

constexpr int kGlyph = 8;
constexpr int kLineGap = 2;
constexpr int kPadX = 4;
constexpr int kPadY = 3;
// The overlay keeps off the picture's edges by this much.
constexpr int kMargin = 6;

std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    lines.push_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// The most characters of a line the picture's width has room for.
constexpr int kMostColumns = (kMode13hWidth - 2 * kMargin - 2 * kPadX) / kGlyph;

}  // namespace

Presenter::Presenter(PixelFormat format) : format_(format) {}

uint32_t Presenter::Pack(uint8_t r, uint8_t g, uint8_t b) const {
  return uint32_t{r} << format_.red_shift | uint32_t{g} << format_.green_shift | uint32_t{b} << format_.blue_shift |
         format_.fixed_bits;
}

void Presenter::SetFormat(PixelFormat format) {
  format_ = format;
  for (int i = 0; i < kDacColours; ++i) {
    palette_[i] = Pack(DacTo8Bit(dac_[i * 3] & 0x3F), DacTo8Bit(dac_[i * 3 + 1] & 0x3F), DacTo8Bit(dac_[i * 3 + 2] & 0x3F));
  }
  Compose(0, kCaptureHeight);
  full_ = true;
}

void Presenter::Show(const ShownScreen& screen) {
  Show(ScanOut{screen.pixels, screen.dac, screen.border, screen.display_enabled});
}

void Presenter::Show(const ScanOut& scan) {
  const bool full = !shown_ || scan.border != border_ || scan.display_enabled != display_enabled_ ||
                    std::memcmp(scan.dac, dac_.data(), dac_.size()) != 0;
  if (full) {
    shown_ = true;
    border_ = scan.border;
    display_enabled_ = scan.display_enabled;
    std::memcpy(dac_.data(), scan.dac, dac_.size());
    ScreenIndices(scan, indices_);
    SetFormat(format_);
    return;
  }
  // Border, palette and blanking as before: only the picture's rows can differ.
  if (!display_enabled_) return;
  uint8_t* picture = indices_.data() + kCaptureBorder * kCaptureWidth + kCaptureBorder;
  ChangedRowRuns(picture, kCaptureWidth, scan.pixels, kMode13hWidth, kMode13hWidth, kMode13hHeight, scratch_);
  for (const RowRun& run : scratch_) {
    for (int y = run.y0; y < run.y1; ++y) {
      std::memcpy(picture + static_cast<ptrdiff_t>(y) * kCaptureWidth, scan.pixels + y * kMode13hWidth, kMode13hWidth);
    }
    Compose(run.y0 + kCaptureBorder, run.y1 + kCaptureBorder);
    MarkDirty(run.y0 + kCaptureBorder, run.y1 + kCaptureBorder, run.x0 + kCaptureBorder, run.x1 + kCaptureBorder);
  }
}

Presenter::Box Presenter::BoxOf(int place) const {
  const std::vector<std::string_view> lines = Lines(messages_[place]);
  if (lines.empty()) return {};
  size_t columns = 0;
  for (std::string_view line : lines) columns = std::max(columns, line.size());
  const int n = static_cast<int>(lines.size());
  const int w = std::min<int>(static_cast<int>(columns), kMostColumns) * kGlyph + 2 * kPadX;
  const int h = std::min(n * kGlyph + (n - 1) * kLineGap + 2 * kPadY, kMode13hHeight - 2 * kMargin);
  Box box;
  box.x0 = kCaptureBorder + (kMode13hWidth - w) / 2;
  box.x1 = box.x0 + w;
  switch (static_cast<OverlayPlace>(place)) {
    case OverlayPlace::kTop: box.y0 = kCaptureBorder + kMargin; break;
    case OverlayPlace::kCentre: box.y0 = kCaptureBorder + (kMode13hHeight - h) / 2; break;
    case OverlayPlace::kBottom: box.y0 = kCaptureBorder + kMode13hHeight - kMargin - h; break;
  }
  box.y1 = box.y0 + h;
  return box;
}

void Presenter::SetMessage(OverlayPlace place, std::string_view text) {
  const int i = static_cast<int>(place);
  if (messages_[i] == text) return;
  const Box old = boxes_[i];
  messages_[i] = std::string(text);
  boxes_[i] = BoxOf(i);
  for (const Box& box : {old, boxes_[i]}) {
    if (box.x0 == box.x1) continue;
    Compose(box.y0, box.y1);
    MarkDirty(box.y0, box.y1, box.x0, box.x1);
  }
}

void Presenter::MarkDirty(int y0, int y1, int x0, int x1) {
  for (int y = y0; y < y1; ++y) {
    dirty_[y].x0 = std::min(dirty_[y].x0, x0);
    dirty_[y].x1 = std::max(dirty_[y].x1, x1);
  }
  any_dirty_ = true;
}

void Presenter::Compose(int y0, int y1) {
  for (int y = y0; y < y1; ++y) {
    const size_t first = static_cast<size_t>(y) * kCaptureWidth;
    uint32_t* row = frame_.data() + first;
    for (int x = 0; x < kCaptureWidth; ++x) row[x] = palette_[indices_[first + x]];
    ComposeOverlayRow(y, row);
  }
}

void Presenter::ComposeOverlayRow(int y, uint32_t* row) const {
  const uint32_t ink = Pack(0xFF, 0xFF, 0xFF);
  for (int place = 0; place < kOverlayPlaces; ++place) {
    const Box& box = boxes_[place];
    if (box.x0 == box.x1 || y < box.y0 || y >= box.y1) continue;
    // The picture shows through the box at a quarter of its light.
    for (int x = box.x0; x < box.x1; ++x) {
      row[x] = (((row[x] >> 2) & 0x3F3F3F3Fu) & ~format_.fixed_bits) | format_.fixed_bits;
    }
    const int inside = y - box.y0 - kPadY;
    if (inside < 0) continue;
    const int glyph_row = inside % (kGlyph + kLineGap);
    const size_t line_index = static_cast<size_t>(inside / (kGlyph + kLineGap));
    const std::vector<std::string_view> lines = Lines(messages_[place]);
    if (glyph_row >= kGlyph || line_index >= lines.size()) continue;
    const std::string_view line = lines[line_index].substr(0, kMostColumns);
    const int x0 = box.x0 + (box.x1 - box.x0 - static_cast<int>(line.size()) * kGlyph) / 2;
    for (size_t c = 0; c < line.size(); ++c) {
      const uint8_t bits = kRomFont8x8[static_cast<uint8_t>(line[c]) * kGlyph + glyph_row];
      for (int bit = 0; bit < kGlyph; ++bit) {
        if (bits & (0x80 >> bit)) row[x0 + static_cast<int>(c) * kGlyph + bit] = ink;
      }
    }
  }
}

bool Presenter::TakeUpdate(std::vector<RowRun>& runs) {
  runs.clear();
  const bool full = full_;
  full_ = false;
  for (int y = 0; y < kCaptureHeight; ++y) {
    Span& span = dirty_[y];
    if (span.x1 <= span.x0) continue;
    if (!full) {
      if (!runs.empty() && runs.back().y1 == y) {
        RowRun& run = runs.back();
        run.y1 = y + 1;
        run.x0 = std::min(run.x0, span.x0);
        run.x1 = std::max(run.x1, span.x1);
      } else {
        runs.push_back({y, y + 1, span.x0, span.x1});
      }
    }
    span = Span{};
  }
  any_dirty_ = false;
  return full;
}
