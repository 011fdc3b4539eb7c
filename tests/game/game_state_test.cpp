/*
 * Calls GameTick directly on a state set by hand and checks the rules of one tick: paddle and ball
 * movement, walls, returns, score, misses and the demo mode. The timer is not started, so the ball
 * moves just when a test calls the tick. The fixture puts the ball in open space, and a test then
 * places the ball, the paddle and the keys for its case. The state lasts from one case to the next
 * within a test, so loops reset the fields that they check.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>

#include "game/game_state.h"
#include "platform/host.h"
#include "platform/runtime/runtime.h"
#include "services/keyboard.h"
#include "tests/support/program_state.h"

namespace {

// The values are bits, with kBoth the sum of kLeft and kRight, so Hold can test each arrow
// separately.
enum Keys : uint8_t { kNone = 0, kLeft = 1, kRight = 2, kBoth = 3 };

struct Ball {
  int16_t x, y, dx, dy;
  // Comparing whole balls checks position and step in one expectation, and the operator below
  // prints them when it fails.
  friend bool operator==(const Ball&, const Ball&) = default;
};

std::ostream& operator<<(std::ostream& os, const Ball& b) {
  return os << "(" << b.x << ", " << b.y << ") step (" << b.dx << ", " << b.dy << ")";
}

class GameTickTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MachineBoot(MachineConfig{});
    ResetProgram();
    GameState.PaddleX = 100;
    // From (150, 100) one step down and right meets neither wall nor paddle. The text "before"
    // makes a tick that leaves the message alone distinguishable from one that empties it.
    PlaceBall({150, 100, 1, 1});
    GameState.Message = TextString::From("before");
  }
  // Writes both entries each time, so an arrow held in an earlier case is released.
  static void Hold(Keys keys) {
    KeyTable[kScanLeft] = (keys & kLeft) ? 1 : 0;
    KeyTable[kScanRight] = (keys & kRight) ? 1 : 0;
  }
  static void PlaceBall(Ball b) {
    GameState.BallX = b.x;
    GameState.BallY = b.y;
    GameState.BallDX = b.dx;
    GameState.BallDY = b.dy;
  }
  static Ball BallNow() { return {GameState.BallX, GameState.BallY, GameState.BallDX, GameState.BallDY}; }
  static std::string_view Message() { return GameState.Message.View(); }
};

TEST_F(GameTickTest, PaddleMovesTwoPixelsAndStopsAtItsLimits) {
  // With both arrows the cases fix the order, right before left. At 0 the paddle goes to 2 and
  // back to 0; at 260 the right step is refused and the left one gives 258. The other order would
  // end at 2 and 260.
  struct Case {
    int16_t from;
    Keys keys;
    int16_t to;
  } cases[] = {
      {100, kNone, 100}, {100, kRight, 102}, {100, kLeft, 98},   {258, kRight, 260}, {260, kRight, 260},
      {2, kLeft, 0},     {0, kLeft, 0},      {100, kBoth, 100}, {0, kBoth, 0},      {260, kBoth, 258},
  };
  for (const Case& c : cases) {
    GameState.PaddleX = c.from;
    Hold(c.keys);
    GameTick();
    EXPECT_EQ(GameState.PaddleX, c.to) << "from " << c.from << " keys " << int{c.keys};
  }
}

TEST_F(GameTickTest, WallsTurnTheBallWithAWallCueAndAnEmptyMessage) {
  // On a side wall the column stays at the edge while the row still moves: from (312, 100) the
  // ball goes to (312, 101) with its horizontal step turned.
  struct Case {
    Ball before;
    Ball after;
  } cases[] = {
      {{312, 100, 1, 1}, {312, 101, -1, 1}},  // right edge
      {{0, 100, -1, 1}, {0, 101, 1, 1}},      // left edge
      {{150, 0, 1, -1}, {151, 0, 1, 1}},      // top edge
      {{312, 0, 1, -1}, {312, 0, -1, 1}},     // top-right corner: both axes in one tick
      {{0, 0, -1, -1}, {0, 0, 1, 1}},         // top-left corner
  };
  for (const Case& c : cases) {
    PlaceBall(c.before);
    // Cue and message are set again for each case, so a result left by the case before cannot pass
    // for a new one.
    GameState.SoundCue = SoundCue::None;
    GameState.Message = TextString::From("BRAVO !");
    GameTick();
    EXPECT_EQ(BallNow(), c.after) << "from " << c.before;
    EXPECT_EQ(GameState.SoundCue, SoundCue::Wall) << "from " << c.before;
    EXPECT_EQ(Message(), "") << "from " << c.before;
  }
}

TEST_F(GameTickTest, QuietTickMovesTheBallAndStillAsksForAFrame) {
  GameTick();
  EXPECT_EQ(BallNow(), (Ball{151, 101, 1, 1}));
  EXPECT_EQ(GameState.FrameReady, 1);
  EXPECT_EQ(GameState.SoundCue, SoundCue::None);
  EXPECT_EQ(Message(), "before");
}

TEST_F(GameTickTest, ReturnZoneBoundsAreStrict) {
  // With the paddle at 100 the zone is columns 101-159 and rows 177-183, where
  // the ball stands after its move.
  struct Case {
    int16_t x, y;
    bool returned;
  } cases[] = {
      {101, 180, true}, {159, 180, true}, {100, 180, false}, {160, 180, false},
      {130, 177, true}, {130, 183, true}, {130, 176, false}, {130, 184, false},
  };
  for (const Case& c : cases) {
    // The tick moves the ball before it tests the zone, so the ball starts one step up and left:
    // column 101, row 180 is reached from (100, 179).
    PlaceBall({static_cast<int16_t>(c.x - 1), static_cast<int16_t>(c.y - 1), 1, 1});
    GameState.SoundCue = SoundCue::None;
    GameState.Score = 0;
    GameState.Message = TextString::From("before");
    GameTick();
    EXPECT_EQ(GameState.BallDY, c.returned ? -1 : 1) << c.x << ", " << c.y;
    EXPECT_EQ(GameState.SoundCue, c.returned ? SoundCue::PaddleHit : SoundCue::None) << c.x << ", " << c.y;
    EXPECT_EQ(GameState.Score, c.returned ? 1 : 0) << c.x << ", " << c.y;
    EXPECT_EQ(Message(), c.returned ? "BRAVO !" : "before") << c.x << ", " << c.y;
  }
}

TEST_F(GameTickTest, ReturnSendsTheBallUpAndSteersItByTheArrows) {
  // With both arrows held the ball goes left. The last case enters the zone while rising and keeps
  // its upward step.
  struct Case {
    Keys keys;
    int16_t dx_before, dy_before, dx_after;
  } cases[] = {
      {kNone, 1, 1, 1}, {kNone, -1, 1, -1}, {kRight, -1, 1, 1},
      {kLeft, 1, 1, -1}, {kBoth, 1, 1, -1}, {kNone, 1, -1, 1},  // rising through the zone
  };
  for (const Case& c : cases) {
    PlaceBall({130, 179, c.dx_before, c.dy_before});
    // The arrow of the case before moved the paddle by 2, so it is put back to 100.
    GameState.PaddleX = 100;
    Hold(c.keys);
    GameTick();
    EXPECT_EQ(GameState.BallDX, c.dx_after) << "keys " << int{c.keys} << " dx " << c.dx_before;
    EXPECT_EQ(GameState.BallDY, -1) << "keys " << int{c.keys} << " dx " << c.dx_before;
  }
}

TEST_F(GameTickTest, ScoreWrapsAndBestScoreFollowsOnlyUpwards) {
  struct Case {
    uint16_t score, best, score_after, best_after;
  } cases[] = {{3, 9, 4, 9}, {9, 9, 10, 10}, {65535, 65535, 0, 65535}};
  for (const Case& c : cases) {
    PlaceBall({130, 179, 1, 1});
    GameState.Score = c.score;
    GameState.BestScore = c.best;
    GameTick();
    EXPECT_EQ(GameState.Score, c.score_after) << c.score << "/" << c.best;
    EXPECT_EQ(GameState.BestScore, c.best_after) << c.score << "/" << c.best;
  }
}

TEST_F(GameTickTest, LateCatchScoresOncePerTickAboveThePaddle) {
  // The paddle slid under a ball already low in the zone: caught at row 183,
  // it earns a point on each of rows 183 down to 177 on its way up.
  PlaceBall({130, 182, 1, 1});
  int points = 0;
  for (int ticks = 0; GameState.BallY != 176; ++ticks) {
    // Eight ticks bring the ball from row 182 down to 183 and up to 176, so a limit of ten stops a
    // ball that fails to rise.
    ASSERT_LT(ticks, 10) << "the ball never rose out of the zone";
    GameState.SoundCue = SoundCue::None;
    uint16_t before = GameState.Score;
    GameTick();
    if (GameState.Score == before + 1) {
      ++points;
      EXPECT_EQ(GameState.SoundCue, SoundCue::PaddleHit) << "row " << GameState.BallY;
    }
  }
  EXPECT_EQ(points, 7);
  GameTick();
  EXPECT_EQ(GameState.Score, 7) << "row 175 is above the zone";
}

TEST_F(GameTickTest, MissAtRow193PutsTheBallBackOnTopWithDrawsInOrder) {
  // The expected draws, position first, from the generator's start state.
  const auto column = static_cast<int16_t>(Random(313));
  const bool turns = Random(100) < 50;
  // Rewinds the generator after the two draws, so that the tick draws the same numbers. This works
  // only if the tick also asks for the column first and the turn second.
  RandomReset();

  // The step from row 192 to 193 is the miss. Random(313) covers the columns 0 to 312, the ball's
  // whole range.
  PlaceBall({50, 192, 1, 1});
  GameState.Score = 5;
  GameState.BestScore = 9;
  GameTick();
  EXPECT_EQ(BallNow(), (Ball{column, 0, static_cast<int16_t>(turns ? -1 : 1), 1}));
  EXPECT_EQ(GameState.Score, 0);
  EXPECT_EQ(GameState.BestScore, 9);
  EXPECT_EQ(GameState.SoundCue, SoundCue::Miss);
  EXPECT_EQ(Message(), "OUPS !");
}

TEST_F(GameTickTest, MissedBallsLandAcrossTheWholeWidth) {
  // The starting values are reversed, so the first draw can replace both. With 2000 draws over 313
  // columns, about six fall on each, enough to expect both edges.
  int16_t lowest = 312, highest = 0;
  for (int i = 0; i < 2000; ++i) {
    PlaceBall({50, 192, 1, 1});
    GameTick();
    ASSERT_GE(GameState.BallX, 0);
    ASSERT_LE(GameState.BallX, 312);
    lowest = std::min(lowest, GameState.BallX);
    highest = std::max(highest, GameState.BallX);
  }
  EXPECT_EQ(lowest, 0);
  EXPECT_EQ(highest, 312);
}

TEST_F(GameTickTest, DemoModeBouncesOffTheBottomSilently) {
  GameState.DemoMode = 1;
  GameState.Score = 4;
  PlaceBall({50, 192, 1, 1});
  GameTick();
  // The column moves on to 51, while the row is held at 192 and the vertical step turns upward.
  EXPECT_EQ(BallNow(), (Ball{51, 192, 1, -1}));
  EXPECT_EQ(GameState.SoundCue, SoundCue::None);
  EXPECT_EQ(Message(), "before");
  EXPECT_EQ(GameState.Score, 4);
}

}  // namespace
