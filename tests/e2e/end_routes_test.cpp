#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <filesystem>

#include "host/common/own_executable.h"
#include "host/common/tap_hold.h"
#include "tests/e2e/tool.h"

namespace {

constexpr int64_t kTimerDivisor = 11931;
constexpr int kInvariantBroken = 3;

struct Route {
  std::string name;
  std::string script;
  std::vector<std::string> args;
  int code = 0;
  std::vector<std::string> console;  // each line begins with its entry
  std::string ended_by = "program";
  std::string last_frame_mode;       // empty: no frame was ever presented
  bool counts_ticks = true;          // the exit record counts the program's ticks (a reset clears them)
  double ends_from_ms = -1;          // the last console line, else the exit, in [from, from + within)
  double ends_within_ms = 5;
};

// The path of this test program: an ELF file with nothing appended to it.
std::string ThisExecutable() { return OwnExecutablePath(); }

std::vector<Route> Routes() {
  std::vector<Route> routes = {
      // The loop sees Esc after its next frame and that frame's tone.
      {"esc_in_play", "300 tap Space\n1500 tap Esc\n", {}, 0, {}, "program", "play", true, 1500, 30},
      {"host_in_play", "300 tap Space\n", {"--until", "1500"}, 0, {}, "host", "play", true, 1500},
      {"host_in_attract", "", {"--until", "300"}, 0, {}, "host", "attract", true, 300},
      // The keyboard service is not installed yet: the firmware's handler sees
      // the keys and resets the machine, which starts with its own vectors.
      {"ctrl_alt_del_in_attract", "300 down LCtrl\n320 down LAlt\n340 down Del\n", {}, 0, {}, "reset", "attract",
       false, 340},
      // Too little for the first frame buffer, for the second, for the picture's pixels.
      {"heap_first_buffer", "", {"--heap", "1000"}, 203, {"Runtime error 203 at startup.cpp:"}, "program", "", false},
      {"heap_second_buffer", "", {"--heap", "100000"}, 203, {"Runtime error 203 at startup.cpp:"}, "program", "",
       false},
      // After the switch to graphics mode.
      {"heap_picture", "", {"--heap", "150000"}, 203, {"Runtime error 203 at loader.cpp:"}, "program", "", false},
  };
  Route no_picture = {"no_picture_anywhere", "300 tap Space\n1500 tap Esc\n", {}, 0, {}, "program", "play", true,
                      1500, 30};
  no_picture.args = {"--self", ThisExecutable(), "--cwd", ScratchDir("empty_cwd")};
  routes.push_back(no_picture);

  // Every order of the three keys, each on either side of the keyboard; the
  // set ends the program on the code that completes it.
  const char* ctrl[] = {"LCtrl", "RCtrl"};
  const char* alt[] = {"LAlt", "RAlt"};
  const char* del[] = {"Del", "GreyDel"};
  for (int sides = 0; sides < 8; ++sides) {
    std::vector<std::string> keys = {ctrl[sides & 1], alt[(sides >> 1) & 1], del[sides >> 2]};
    std::sort(keys.begin(), keys.end());
    do {
      Route r;
      r.name = keys[0] + "_" + keys[1] + "_" + keys[2];
      r.script = "300 tap Space\n1500 down " + keys[0] + "\n1520 down " + keys[1] + "\n1540 down " + keys[2] + "\n";
      r.console = {"Keep cool !"};
      r.last_frame_mode = "play";
      r.ends_from_ms = 1540;
      routes.push_back(r);
    } while (std::next_permutation(keys.begin(), keys.end()));
  }
  return routes;
}

TEST(EndRoutes, EveryRouteLeavesTheMachineAsTheProgramFoundIt) {
  for (const Route& route : Routes()) {
    SCOPED_TRACE(route.name);
    const std::string dir = ScratchDir(route.name);
    WriteText(dir + "/keys", route.script);
    std::vector<std::string> args = {"--keys", dir + "/keys", "--trace", dir + "/trace", "--check-invariants"};
    args.insert(args.end(), route.args.begin(), route.args.end());
    const ToolRun run = RunTool(args, dir);
    ASSERT_NE(run.exit_code, kInvariantBroken) << run.err;
    EXPECT_EQ(run.exit_code, route.code) << run.err;
    const std::vector<TraceEvent> events = ReadTrace(dir + "/trace");
    ASSERT_FALSE(events.empty());
    const TraceEvent& exit = events.back();
    ASSERT_EQ(exit.Ev(), "exit");
    EXPECT_EQ(exit.Int("code"), route.code);
    EXPECT_EQ(exit.Str("ended_by"), route.ended_by);

    // The firmware's handlers, the PIT's 65,536 and text mode, and the
    // firmware's time of day counted right throughout.
    EXPECT_EQ(exit.Int("video_mode"), 3);
    EXPECT_EQ(exit.Int("pit_divisor"), 65536);
    EXPECT_EQ(exit.Str("vector08"), "firmware");
    EXPECT_EQ(exit.Str("vector09"), "firmware");
    const int64_t ticks = exit.Int("ticks");
    EXPECT_EQ(ticks > 0, route.counts_ticks) << ticks;
    if (route.ended_by != "reset") {
      EXPECT_EQ(exit.Int("bios_ticks"), ticks * kTimerDivisor / 65536 + exit.Int("irq0") - ticks);
    }

    const std::vector<TraceEvent> lines = Only(events, "console");
    ASSERT_EQ(lines.size(), route.console.size());
    for (size_t i = 0; i < lines.size(); ++i) {
      EXPECT_EQ(lines[i].Str("text").rfind(route.console[i], 0), 0u) << lines[i].Str("text");
      EXPECT_NE(run.out.find(lines[i].Str("text")), std::string::npos) << run.out;
    }
    if (route.ends_from_ms >= 0) {
      const double at = lines.empty() ? exit.Num("t") : lines.back().Num("t");
      EXPECT_GE(at, route.ends_from_ms);
      EXPECT_LT(at, route.ends_from_ms + route.ends_within_ms);
    }
    const std::vector<TraceEvent> frames = Only(events, "frame");
    if (route.last_frame_mode.empty()) {
      EXPECT_TRUE(frames.empty());
    } else {
      ASSERT_FALSE(frames.empty());
      EXPECT_EQ(frames.back().Str("mode"), route.last_frame_mode);
    }
  }
}

// The shortest press an interactive host lets through must reach the game
// loop's look at Esc wherever it falls between two of those looks, which a
// frame's retrace wait and its tone keep about 24 ms apart.
TEST(EndRoutes, TheShortestTapOfEscEndsPlayWhereverItFalls) {
  const double hold_ms = static_cast<double>(TapHold::kMinimumHold) / kPicosecondsPerMillisecond;
  const std::string dir = ScratchDir("shortest_esc_tap");
  for (double offset = 0; offset < 30; offset += 0.5) {
    const double down = 4000 + offset;
    WriteText(dir + "/keys", "1500 tap Space\n" + Ms(down) + " down Esc\n" + Ms(down + hold_ms) + " up Esc\n");
    const ToolRun run = RunTool({"--keys", dir + "/keys", "--until", "6000", "--trace", dir + "/trace"}, dir);
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const std::vector<TraceEvent> events = ReadTrace(dir + "/trace");
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().Str("ended_by"), "program") << "Esc down at " << down << " ms";
  }
}

// A replay that names no end plays the script to its own end, however long,
// and a run that the program did not end by then says where it stopped.
TEST(EndRoutes, AReplayWithoutAnEndPlaysTheWholeScript) {
  const struct {
    const char* name;
    std::string script;
    std::vector<std::string> args;
    std::string ended_by;
    double end_ms;  // the exit, within 30 ms after it
    std::string says;  // what stderr holds; empty: nothing
  } cases[] = {
      {"esc_after_ten_minutes", "300 tap Space\n785000 tap Esc\n", {}, "program", 785000, ""},
      {"esc_after_an_hour", "300 tap Space\n3600000 down Esc\n", {}, "program", 3600000, ""},
      {"no_end_after_ten_minutes", "300 tap Space\n700000 tap Left\n", {}, "host", 701050,
       "paddle13-headless: stopped at 701050 ms of machine time, where the program had not ended"},
      {"no_end_short", "300 tap Space\n", {}, "host", 600000,
       "paddle13-headless: stopped at 600000 ms of machine time, where the program had not ended"},
      {"no_script", "", {}, "host", 600000, "stopped at 600000 ms"},
      {"end_given", "300 tap Space\n785000 tap Esc\n", {"--until", "650000"}, "host", 650000, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string dir = ScratchDir(c.name);
    std::vector<std::string> args = {"--trace", dir + "/trace"};
    if (!c.script.empty()) {
      WriteText(dir + "/keys", c.script);
      args.insert(args.end(), {"--keys", dir + "/keys"});
    }
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ToolRun run = RunTool(args, dir);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    if (c.says.empty()) {
      EXPECT_EQ(run.err, "");
    } else {
      EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
      EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    }
    const std::vector<TraceEvent> events = ReadTrace(dir + "/trace");
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().Str("ended_by"), c.ended_by);
    EXPECT_GE(events.back().Num("t"), c.end_ms);
    EXPECT_LT(events.back().Num("t"), c.end_ms + 30);
  }
}

}  // namespace
