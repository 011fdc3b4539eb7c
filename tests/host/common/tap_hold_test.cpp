/*
 * Feeds TapHold timed key presses and releases and checks the changes it hands out. Play runs a
 * whole script of input and drains the result in one go, so the table test compares complete
 * sequences. The second test drains step by step and watches NextDue between the calls. The hold
 * is 30 ms, counted from the first press of a key.
 */
#include "host/common/tap_hold.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr MachineTime kMs = kPicosecondsPerMillisecond;
constexpr uint32_t kLeft = 75;
constexpr uint32_t kRight = 77;

struct Seen {
  uint32_t key;
  bool down;
  MachineTime when;
  bool operator==(const Seen&) const = default;
};

// What the host saw: key, down or up, time in ms.
struct Input {
  uint32_t key;
  bool down;
  int64_t ms;
};

struct Case {
  const char* name;
  std::vector<Input> input;
  std::vector<Seen> expected;  // times in ms
};

// All input goes in before anything is taken out, so the order of the result is TapHold's own and
// not that of the calls.
std::vector<Seen> Play(const std::vector<Input>& input) {
  TapHold hold;
  for (const Input& i : input) {
    if (i.down) {
      hold.Press(i.key, i.ms * kMs);
    } else {
      hold.Release(i.key, i.ms * kMs);
    }
  }
  std::vector<KeyChange> changes;
  // NextDue answers kNoDeadline when nothing waits, so one less stays clear of that mark and is
  // still later than every change here.
  hold.TakeDue(kNoDeadline - 1, changes);
  std::vector<Seen> seen;
  for (const KeyChange& c : changes) seen.push_back({c.key, c.down, c.when / kMs});
  return seen;
}

TEST(TapHold, ReleasesReachTheMachineThreeTicksAfterTheirPressAtTheEarliest) {
  // Take the second tap: the release at 102 moves to 100 + 30 = 130, the press at 104 waits for
  // it, and the release at 106 moves to 130 + 30 = 160.
  const Case cases[] = {
      {"a tap within a tick is held to 30 ms", {{kLeft, true, 100}, {kLeft, false, 103}},
       {{kLeft, true, 100}, {kLeft, false, 130}}},
      {"a press and release at once", {{kLeft, true, 100}, {kLeft, false, 100}},
       {{kLeft, true, 100}, {kLeft, false, 130}}},
      {"exactly three ticks passes unchanged", {{kLeft, true, 100}, {kLeft, false, 130}},
       {{kLeft, true, 100}, {kLeft, false, 130}}},
      {"a long press passes unchanged", {{kLeft, true, 100}, {kLeft, false, 900}},
       {{kLeft, true, 100}, {kLeft, false, 900}}},
      {"a second tap waits behind the first one's release",
       {{kLeft, true, 100}, {kLeft, false, 102}, {kLeft, true, 104}, {kLeft, false, 106}},
       {{kLeft, true, 100}, {kLeft, false, 130}, {kLeft, true, 130}, {kLeft, false, 160}}},
      {"a repeated press keeps the first press's time",
       {{kLeft, true, 100}, {kLeft, true, 110}, {kLeft, false, 115}},
       {{kLeft, true, 100}, {kLeft, true, 110}, {kLeft, false, 130}}},
      {"another key is not held back by a tap",
       {{kLeft, true, 100}, {kLeft, false, 101}, {kRight, true, 105}, {kRight, false, 200}},
       {{kLeft, true, 100}, {kRight, true, 105}, {kLeft, false, 130}, {kRight, false, 200}}},
      {"a release of a key never seen down goes at once", {{kRight, false, 50}}, {{kRight, false, 50}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Play(c.input), c.expected) << c.name;
  }
}

TEST(TapHold, TakesOnlyWhatIsDueAndTellsWhenTheRestIs) {
  TapHold hold;
  EXPECT_EQ(hold.NextDue(), kNoDeadline);
  hold.Press(kLeft, 100 * kMs);
  hold.Release(kLeft, 105 * kMs);
  std::vector<KeyChange> out;
  hold.TakeDue(105 * kMs, out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_TRUE(out[0].down);
  EXPECT_EQ(hold.NextDue(), 130 * kMs);

  // TakeDue appends to out, so a size still at 1 shows both that the release did not come a
  // millisecond early and that the press was not handed out twice.
  hold.TakeDue(129 * kMs, out);
  EXPECT_EQ(out.size(), 1u);
  hold.TakeDue(130 * kMs, out);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_FALSE(out[1].down);
  EXPECT_EQ(hold.NextDue(), kNoDeadline);
}

}  // namespace
