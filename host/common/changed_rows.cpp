#include "host/common/changed_rows.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

// Whether two rows hold the same bytes. Every shown frame is compared whole:
// the browser's C library compares byte by byte, so there a machine word at a
// time; elsewhere the C library's vector compare is quicker still.
bool SameBytes(const uint8_t* a, const uint8_t* b, size_t n) {
#if !defined(__EMSCRIPTEN__)
  return std::memcmp(a, b, n) == 0;
#else
  size_t i = 0;
  for (; i + sizeof(uint64_t) <= n; i += sizeof(uint64_t)) {
    uint64_t x = 0;
    uint64_t y = 0;
    std::memcpy(&x, a + i, sizeof x);
    std::memcpy(&y, b + i, sizeof y);
    if (x != y) return false;
  }
  for (; i < n; ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
#endif
}

}  // namespace

void ChangedRowRuns(const uint8_t* before, const uint8_t* after, int width, int height, std::vector<RowRun>& runs) {
  ChangedRowRuns(before, width, after, width, width, height, runs);
}

void ChangedRowRuns(const uint8_t* before, int before_stride, const uint8_t* after, int after_stride, int width,
                    int height, std::vector<RowRun>& runs) {
  runs.clear();
  const size_t row_bytes = static_cast<size_t>(width);
  for (int y = 0; y < height; ++y) {
    const uint8_t* old_row = before + static_cast<ptrdiff_t>(y) * before_stride;
    const uint8_t* new_row = after + static_cast<ptrdiff_t>(y) * after_stride;
    if (SameBytes(old_row, new_row, row_bytes)) continue;
    int x0 = 0;
    while (old_row[x0] == new_row[x0]) ++x0;
    int x1 = width;
    while (old_row[x1 - 1] == new_row[x1 - 1]) --x1;
    if (!runs.empty() && runs.back().y1 == y) {
      RowRun& run = runs.back();
      run.y1 = y + 1;
      run.x0 = std::min(run.x0, x0);
      run.x1 = std::max(run.x1, x1);
    } else {
      runs.push_back({y, y + 1, x0, x1});
    }
  }
}
