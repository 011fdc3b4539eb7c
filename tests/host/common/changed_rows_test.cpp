/*
 * Checks ChangedRowRuns on small pictures against hand-written runs, once with both pictures
 * packed and once with the earlier one inside a wider buffer. Both calls reuse one result vector,
 * so each must replace what it holds.
 */
#include "host/common/changed_rows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

constexpr int kWidth = 8;
constexpr int kHeight = 5;

struct Case {
  const char* what;
  std::vector<std::pair<int, int>> changed;  // (x, y) pixels that differ
  // Each run is first row, end row, first column, end column, with the ends exclusive: the single
  // pixel (3, 2) gives {2, 3, 3, 4}.
  std::vector<RowRun> runs;
};

TEST(ChangedRowRuns, RunsOfChangedRowsWithTheColumnsThatSpanTheirChanges) {
  const Case cases[] = {
      {"nothing changed", {}, {}},
      {"one pixel", {{3, 2}}, {{2, 3, 3, 4}}},
      {"the corners", {{0, 0}, {kWidth - 1, kHeight - 1}}, {{0, 1, 0, 1}, {kHeight - 1, kHeight, kWidth - 1, kWidth}}},
      {"neighbouring rows join, their columns unite", {{1, 1}, {6, 2}, {4, 3}}, {{1, 4, 1, 7}}},
      {"a gap of one row splits", {{2, 0}, {5, 2}}, {{0, 1, 2, 3}, {2, 3, 5, 6}}},
      {"a row's two ends span the row", {{0, 4}, {kWidth - 1, 4}}, {{4, 5, 0, kWidth}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> before(kWidth * kHeight, 7), after = before;
    for (auto [x, y] : c.changed) after[static_cast<size_t>(y * kWidth + x)] = 9;
    std::vector<RowRun> runs = {{9, 9, 9, 9}};  // left from an earlier call
    ChangedRowRuns(before.data(), after.data(), kWidth, kHeight, runs);
    EXPECT_EQ(runs, c.runs);
    // The same with the earlier picture framed by a margin that differs.
    constexpr int kFramed = kWidth + 3;
    // Filled with 0, which neither picture holds, so a comparison that strays into the margin
    // would show up as a wider run.
    std::vector<uint8_t> framed(kFramed * kHeight, 0);
    for (int y = 0; y < kHeight; ++y) std::copy_n(&before[y * kWidth], kWidth, &framed[y * kFramed + 1]);
    ChangedRowRuns(framed.data() + 1, kFramed, after.data(), kWidth, kWidth, kHeight, runs);
    EXPECT_EQ(runs, c.runs);
  }
}

}  // namespace
