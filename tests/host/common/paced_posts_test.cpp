// The time a posted key leaves the keyboard at: the whole millisecond its mark
// lies in, never before the machine's present, and a tap's hold kept.
#include "host/common/paced_clock.h"

#include <gtest/gtest.h>

namespace {

constexpr MachineTime kUs = kPicosecondsPerMicrosecond;
constexpr MachineTime kMs = kPicosecondsPerMillisecond;

TEST(PacedPosts, AKeyLeavesAtTheMillisecondItCameInUnlessTheMachineIsPastIt) {
  struct Case {
    const char* what;
    MachineTime mark, now, leaves;
  };
  const Case cases[] = {
      {"the machine behind the mark", 5'300 * kUs, 2 * kMs, 5 * kMs},
      {"the mark on a millisecond", 5 * kMs, 2 * kMs, 5 * kMs},
      {"the machine inside the mark's millisecond", 5'300 * kUs, 5'100 * kUs, 6 * kMs},
      {"the machine past the mark", 5'300 * kUs, 7'200 * kUs, 8 * kMs},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PacedPosts posts;
    posts.Reset();
    EXPECT_EQ(posts.WaitTarget(20 * kMs, c.now, c.mark), std::max(c.now, c.leaves));
    EXPECT_EQ(posts.Take(c.mark, c.now), c.leaves);
  }
}

TEST(PacedPosts, PostsCloseTogetherKeepTheirDistance) {
  PacedPosts posts;
  posts.Reset();
  // A tap whose press the machine took late keeps its hold behind it.
  EXPECT_EQ(posts.Take(10'400 * kUs, 12'500 * kUs), 13 * kMs);
  EXPECT_EQ(posts.Take(40'400 * kUs, 12'600 * kUs), 43 * kMs);
  // Far apart, a post leaves at its own millisecond again.
  EXPECT_EQ(posts.Take(400'400 * kUs, 12'600 * kUs), 400 * kMs);
}

}  // namespace
