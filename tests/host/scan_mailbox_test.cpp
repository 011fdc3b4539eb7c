/*
 * Checks that the mailbox hands over only the latest scan-out, whole and once. Each scan-out is
 * filled with a single mark, put in with a time, and Whole looks for that mark in what comes out,
 * so a mixture of two scan-outs shows. The second test does this with a writer and a reader on two
 * threads.
 */
#include "host/common/scan_mailbox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

namespace {

// A scan-out whose every byte says which one it is.
struct Scan {
  std::vector<uint8_t> pixels = std::vector<uint8_t>(320 * 200);
  std::vector<uint8_t> dac = std::vector<uint8_t>(768);

  explicit Scan(uint8_t mark) {
    std::fill(pixels.begin(), pixels.end(), mark);
    std::fill(dac.begin(), dac.end(), mark);
  }
  // The view points into this Scan, which in Put(100, Scan(1).View(1)) dies with the statement, so
  // the bytes must be copied by then.
  ScanOut View(uint8_t mark) const { return {pixels.data(), dac.data(), mark, (mark & 1) != 0}; }
};

bool Whole(const ShownScreen& s, uint8_t mark) {
  return s.border == mark && s.display_enabled == ((mark & 1) != 0) &&
         std::all_of(std::begin(s.pixels), std::end(s.pixels), [&](uint8_t b) { return b == mark; }) &&
         std::all_of(std::begin(s.dac), std::end(s.dac), [&](uint8_t b) { return b == mark; });
}

TEST(ScanOutMailbox, HandsOverOnlyTheLatestScanOutAndOnlyOnce) {
  ScanOutMailbox mailbox;
  ShownScreen screen;
  MachineTime t = -1;
  EXPECT_FALSE(mailbox.TakeIfNew(screen, t));
  EXPECT_EQ(t, -1);

  mailbox.Put(100, Scan(1).View(1));
  mailbox.Put(200, Scan(2).View(2));
  ASSERT_TRUE(mailbox.TakeIfNew(screen, t));
  EXPECT_EQ(t, 200);
  EXPECT_TRUE(Whole(screen, 2));
  EXPECT_FALSE(mailbox.TakeIfNew(screen, t));

  mailbox.Put(300, Scan(3).View(3));
  ASSERT_TRUE(mailbox.TakeIfNew(screen, t));
  EXPECT_EQ(t, 300);
  EXPECT_TRUE(Whole(screen, 3));
}

TEST(ScanOutMailbox, AReaderOnAnotherThreadNeverTakesAHalfWrittenScanOut) {
  ScanOutMailbox mailbox;
  constexpr int kScans = 2000;
  std::thread machine([&] {
    for (int i = 1; i <= kScans; ++i) {
      const uint8_t mark = static_cast<uint8_t>(i);
      mailbox.Put(i, Scan(mark).View(mark));
    }
  });
  ShownScreen screen;
  MachineTime t = 0, last = 0;
  int torn = 0, backwards = 0;
  // The reader may miss scan-outs, but the last stays until taken, so the loop ends.
  while (last < kScans) {
    if (!mailbox.TakeIfNew(screen, t)) continue;
    // The mark is the time's low byte: 300 gives 44.
    if (!Whole(screen, static_cast<uint8_t>(t))) ++torn;
    if (t <= last) ++backwards;
    last = t;
  }
  machine.join();
  EXPECT_EQ(torn, 0);
  EXPECT_EQ(backwards, 0);
}

}  // namespace
