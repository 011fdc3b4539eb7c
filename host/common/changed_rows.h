#pragma once
// What changed between the picture on the screen and the next one: the
// interactive hosts redraw and send only that, and nothing when nothing did.
#include <cstdint>
#include <vector>

// Consecutive rows [y0, y1) that differ, with the columns [x0, x1) that span
// every change in them.
struct RowRun {
  int y0 = 0;
  int y1 = 0;
  int x0 = 0;
  int x1 = 0;

  friend bool operator==(const RowRun&, const RowRun&) = default;
};

// The runs of changed rows between two pictures of width x height bytes,
// row-major, top to bottom, in runs (which is cleared first).
void ChangedRowRuns(const uint8_t* before, const uint8_t* after, int width, int height, std::vector<RowRun>& runs);
// The same between pictures whose rows lie before_stride and after_stride bytes
// apart, such as a picture and the framed copy a host keeps of it.
void ChangedRowRuns(const uint8_t* before, int before_stride, const uint8_t* after, int after_stride, int width,
                    int height, std::vector<RowRun>& runs);
