#include <gtest/gtest.h>

#include <cmath>

#include "tests/e2e/tool.h"

namespace {

// 800 dots x 449 lines at 25.175 MHz.
constexpr double kRefreshMs = 800.0 * 449.0 / 25175.0;
constexpr int64_t kEscKeystroke = 0x011B;
constexpr int64_t kAKeystroke = 0x1E61;

std::vector<TraceEvent> Attract(const std::vector<TraceEvent>& frames) {
  std::vector<TraceEvent> out;
  for (const TraceEvent& f : frames) {
    if (f.Str("mode") == "attract") out.push_back(f);
  }
  return out;
}

TEST(AttractMode, ScrollsInPausesUntilAKeyAndScrollsOutOneRetraceAFrame) {
  const std::string dir = ScratchDir("attract_phases");
  // Esc ends the pause like any key; the second Esc, in play, ends the program.
  WriteText(dir + "/keys", "1500 tap Esc\n3000 tap Esc\n");
  const ToolRun run = RunTool({"--keys", dir + "/keys", "--trace", dir + "/trace"}, dir);
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::vector<TraceEvent> events = ReadTrace(dir + "/trace");
  const std::vector<TraceEvent> frames = Only(events, "frame");
  const std::vector<TraceEvent> attract = Attract(frames);
  ASSERT_GT(attract.size(), 35u + 40u);

  for (size_t i = 0; i < attract.size(); ++i) EXPECT_EQ(attract[i].Int("n"), static_cast<int64_t>(i + 1));
  for (int i = 0; i < 35; ++i) EXPECT_EQ(attract[i].Int("ScrollOffset"), 148 - 2 * i) << i;
  const size_t pause_frames = attract.size() - 35 - 40;
  EXPECT_GE(pause_frames, 1u);
  for (size_t i = 35; i < 35 + pause_frames; ++i) EXPECT_EQ(attract[i].Int("ScrollOffset"), 80) << i;
  for (int i = 0; i < 40; ++i) EXPECT_EQ(attract[35 + pause_frames + i].Int("ScrollOffset"), 78 - 2 * i) << i;
  // The last pause frame is the first one presented after the keystroke came.
  ASSERT_GE(pause_frames, 2u);
  EXPECT_LT(attract[33 + pause_frames].Num("t"), 1500.0);
  EXPECT_GT(attract[34 + pause_frames].Num("t"), 1500.0);
  EXPECT_LT(attract[34 + pause_frames].Num("t"), 1501.0 + kRefreshMs);

  for (size_t i = 1; i < attract.size(); ++i) {
    EXPECT_NEAR(attract[i].Num("t") - attract[i - 1].Num("t"), kRefreshMs, 0.01) << "frame " << i;
  }

  // Play follows the last attract frame, and the first Esc did not end the program.
  ASSERT_GT(frames.size(), attract.size());
  EXPECT_EQ(frames[attract.size()].Str("mode"), "play");
  EXPECT_GT(frames.back().Num("t"), 2900.0);
  const TraceEvent exit = events.back();
  ASSERT_EQ(exit.Ev(), "exit");
  EXPECT_EQ(exit.Str("ended_by"), "program");
  // The keystroke that ended the pause was never read.
  EXPECT_EQ(exit.Ints("key_buffer"), std::vector<int64_t>{kEscKeystroke});
}

TEST(AttractMode, AKeyTypedAheadEndsThePauseAfterOneFrame) {
  // Before the program looked (time 0) and during the scroll-in.
  for (const char* script : {"0 tap A\n", "200 tap A\n"}) {
    SCOPED_TRACE(script);
    const std::string dir = ScratchDir("typed_ahead");
    WriteText(dir + "/keys", script);
    const ToolRun run = RunTool({"--keys", dir + "/keys", "--until", "2000", "--trace", dir + "/trace"}, dir);
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const std::vector<TraceEvent> events = ReadTrace(dir + "/trace");
    const std::vector<TraceEvent> attract = Attract(Only(events, "frame"));
    ASSERT_EQ(attract.size(), 35u + 1u + 40u);
    EXPECT_EQ(attract[35].Int("ScrollOffset"), 80);
    EXPECT_EQ(attract.back().Int("ScrollOffset"), 0);
    EXPECT_EQ(events.back().Ints("key_buffer"), std::vector<int64_t>{kAKeystroke});
  }
}

}  // namespace
