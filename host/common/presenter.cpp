#include "host/common/presenter.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <utility>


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
static_assert(kMostColumns == kOverlayColumns);
static_assert(kOverlayRows * kGlyph + (kOverlayRows - 1) * kLineGap + 2 * kPadY <= kMode13hHeight - 2 * kMargin &&
              (kOverlayRows + 1) * kGlyph + kOverlayRows * kLineGap + 2 * kPadY > kMode13hHeight - 2 * kMargin);

// Unchanged columns at least this many between two changes part a run in
// two rectangles: fewer are cheaper to send along than a rectangle more.
constexpr int kColumnGap = 16;
// More rectangles than this waiting make the next update the whole frame.
constexpr size_t kMostDirty = 64;

// Whether two rectangles overlap or touch, or lie within a column gap of each other side by side.
bool Near(const RowRun& a, const RowRun& b) {
  return a.y0 <= b.y1 && b.y0 <= a.y1 && a.x0 < b.x1 + kColumnGap && b.x0 < a.x1 + kColumnGap;
}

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
    MarkChangedColumns(run, picture, scan.pixels);
    for (int y = run.y0; y < run.y1; ++y) {
      std::memcpy(picture + static_cast<ptrdiff_t>(y) * kCaptureWidth, scan.pixels + y * kMode13hWidth, kMode13hWidth);
    }
    Compose(run.y0 + kCaptureBorder, run.y1 + kCaptureBorder, run.x0 + kCaptureBorder, run.x1 + kCaptureBorder);
  }
}

void Presenter::MarkChangedColumns(const RowRun& run, const uint8_t* picture, const uint8_t* incoming) {
  std::array<bool, kMode13hWidth> changed{};
  for (int y = run.y0; y < run.y1; ++y) {
    const uint8_t* old_row = picture + static_cast<ptrdiff_t>(y) * kCaptureWidth;
    const uint8_t* new_row = incoming + y * kMode13hWidth;
    for (int x = run.x0; x < run.x1; ++x) changed[x] |= old_row[x] != new_row[x];
  }
  const int y0 = run.y0 + kCaptureBorder;
  const int y1 = run.y1 + kCaptureBorder;
  int start = run.x0;  // the run's ends changed
  int last = run.x0;
  for (int x = run.x0 + 1; x < run.x1; ++x) {
    if (!changed[x]) continue;
    if (x - last > kColumnGap) {
      MarkDirty(y0, y1, start + kCaptureBorder, last + 1 + kCaptureBorder);
      start = x;
    }
    last = x;
  }
  MarkDirty(y0, y1, start + kCaptureBorder, last + 1 + kCaptureBorder);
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
    case OverlayPlace::kCorner:
      box.x0 = kCaptureBorder + kMargin;
      box.x1 = box.x0 + w;
      box.y0 = kCaptureBorder + kMargin;
      break;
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
  any_dirty_ = true;
  if (full_) return;
  if (dirty_.size() >= kMostDirty) {
    full_ = true;
    dirty_.clear();
    return;
  }
  dirty_.push_back({y0, y1, x0, x1});
}

void Presenter::Compose(int y0, int y1, int x0, int x1) {
  for (int y = y0; y < y1; ++y) {
    const size_t first = static_cast<size_t>(y) * kCaptureWidth;
    uint32_t* row = frame_.data() + first;
    // The overlay darkens what lies under it: a row it crosses is made whole.
    const bool overlaid = std::any_of(boxes_.begin(), boxes_.end(),
                                      [y](const Box& box) { return box.x0 != box.x1 && y >= box.y0 && y < box.y1; });
    const int from = overlaid ? 0 : x0;
    const int to = overlaid ? kCaptureWidth : x1;
    for (int x = from; x < to; ++x) row[x] = palette_[indices_[first + x]];
    if (overlaid) ComposeOverlayRow(y, row);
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
    const uint8_t* font = MachineFont8x8().data();
    for (size_t c = 0; c < line.size(); ++c) {
      const uint8_t bits = font[static_cast<uint8_t>(line[c]) * kGlyph + glyph_row];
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
  any_dirty_ = false;
  if (full) {
    dirty_.clear();
    return true;
  }
  // Each rectangle joins the first near it, and what grew looks again.
  for (const RowRun& d : dirty_) {
    RowRun rect = d;
    for (bool grew = true; grew;) {
      grew = false;
      for (size_t i = 0; i < runs.size(); ++i) {
        if (!Near(runs[i], rect)) continue;
        rect = {std::min(rect.y0, runs[i].y0), std::max(rect.y1, runs[i].y1), std::min(rect.x0, runs[i].x0),
                std::max(rect.x1, runs[i].x1)};
        runs[i] = runs.back();
        runs.pop_back();
        grew = true;
        break;
      }
    }
    runs.push_back(rect);
  }
  dirty_.clear();
  // Top to bottom, left to right. The rectangles are few (they were joined in
  // quadratic time), so an insertion sort, a fraction of std::sort's code in
  // the page's download; no two begin at the same row and column, which would
  // have joined them, so the order is std::sort's.
  for (size_t i = 1; i < runs.size(); ++i) {
    for (size_t j = i; j > 0 && (runs[j].y0 != runs[j - 1].y0 ? runs[j].y0 < runs[j - 1].y0 : runs[j].x0 < runs[j - 1].x0);
         --j) {
      std::swap(runs[j], runs[j - 1]);
    }
  }
  return false;
}
