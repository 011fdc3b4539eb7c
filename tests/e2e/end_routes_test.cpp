#include <gtest/gtest.h>

#include "tool.h"

namespace {

constexpr int64_t kTimerDivisor = 11931;

struct Route {
  const char* name;
  const char* script;
  const char* until;
  std::vector<std::string> console;
  const char* ended_by;
  const char* last_frame_mode;
};

// Every end leaves the firmware's handlers, the PIT's 65,536 and text mode,
// and the firmware's time of day counted right throughout.
void ExpectRestored(const TraceEvent& exit) {
  EXPECT_EQ(exit.Int("code"), 0);
  EXPECT_EQ(exit.Int("video_mode"), 3);
  EXPECT_EQ(exit.Int("pit_divisor"), 65536);
  EXPECT_EQ(exit.Str("vector08"), "firmware");
  EXPECT_EQ(exit.Str("vector09"), "firmware");
  const int64_t ticks = exit.Int("ticks");
  const int64_t firmware_own = exit.Int("irq0") - ticks;
  EXPECT_EQ(exit.Int("bios_ticks"), ticks * kTimerDivisor / 65536 + firmware_own);
}

TEST(EndRoutes, EveryRouteLeavesTheMachineAsTheProgramFoundIt) {
  const Route routes[] = {
      {"esc_in_play", "300 tap Space\n1500 tap Esc\n", "600000", {}, "program", "play"},
      {"ctrl_alt_del", "300 tap Space\n1500 down LCtrl\n1520 down LAlt\n1540 down Del\n", "600000", {"Keep cool !"},
       "program", "play"},
      {"right_ctrl_alt_grey_del", "300 tap Space\n1500 down RCtrl\n1520 down RAlt\n1540 down GreyDel\n", "600000",
       {"Keep cool !"}, "program", "play"},
      {"host_in_play", "300 tap Space\n", "1500", {}, "host", "play"},
      {"host_in_attract", "", "300", {}, "host", "attract"},
  };
  for (const Route& route : routes) {
    SCOPED_TRACE(route.name);
    const std::string dir = ScratchDir(route.name);
    WriteText(dir + "/keys", route.script);
    const ToolRun run = RunTool({"--keys", dir + "/keys", "--until", route.until, "--trace", dir + "/trace"}, dir);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    const std::vector<TraceEvent> events = ReadTrace(dir + "/trace");
    ASSERT_FALSE(events.empty());
    const TraceEvent& exit = events.back();
    ASSERT_EQ(exit.Ev(), "exit");
    EXPECT_EQ(exit.Str("ended_by"), route.ended_by);
    ExpectRestored(exit);
    EXPECT_GT(exit.Int("ticks"), 0);
    std::vector<std::string> console;
    for (const TraceEvent& line : Only(events, "console")) console.push_back(line.Str("text"));
    EXPECT_EQ(console, route.console);
    EXPECT_EQ(Only(events, "frame").back().Str("mode"), route.last_frame_mode);
  }
}

TEST(EndRoutes, CtrlAltDelEndsOnTheCodeThatCompletesTheSet) {
  const std::string dir = ScratchDir("del_first");
  WriteText(dir + "/keys", "300 tap Space\n1500 down Del\n1520 down LCtrl\n1540 down LAlt\n");
  const ToolRun run = RunTool({"--keys", dir + "/keys", "--trace", dir + "/trace"}, dir);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_NE(run.out.find("Keep cool !"), std::string::npos);
  const std::vector<TraceEvent> events = ReadTrace(dir + "/trace");
  const std::vector<TraceEvent> console = Only(events, "console");
  ASSERT_EQ(console.size(), 1u);
  EXPECT_GE(console[0].Num("t"), 1540.0);
  EXPECT_LT(console[0].Num("t"), 1542.0);
  ExpectRestored(events.back());
}

TEST(EndRoutes, CtrlAltDelBeforePlayResetsTheMachine) {
  const std::string dir = ScratchDir("reset");
  // The keyboard service is not installed yet: the firmware's handler sees the keys.
  WriteText(dir + "/keys", "300 down LCtrl\n320 down LAlt\n340 down Del\n");
  const ToolRun run = RunTool({"--keys", dir + "/keys", "--trace", dir + "/trace"}, dir);
  EXPECT_EQ(run.exit_code, 0);
  const std::vector<TraceEvent> events = ReadTrace(dir + "/trace");
  ASSERT_FALSE(events.empty());
  const TraceEvent& exit = events.back();
  EXPECT_EQ(exit.Str("ended_by"), "reset");
  EXPECT_GE(exit.Num("t"), 340.0);
  EXPECT_LT(exit.Num("t"), 345.0);
  EXPECT_EQ(exit.Str("vector08"), "firmware");
  EXPECT_EQ(exit.Int("video_mode"), 3);
  EXPECT_TRUE(Only(events, "console").empty());
}

}  // namespace
