// The session on its own: a program of a few lines on the virtual clock, and
// the pause's bookkeeping without a machine.
#include "host/common/session.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/cpu.h"

namespace {

constexpr MachineTime kMs = kPicosecondsPerMillisecond;

// Waits for interrupts for ever: only the host ends it.
void Idle() {
  // The wait below can only be woken by interrupts if they are enabled.
  EnableInterrupts();
  for (;;) WaitForInterrupt();
}

// Gives an empty string for a file that is missing or empty. getline drops the newline, so a
// caller comparing with text that has one must add it back.
std::string LastLine(const std::string& path) {
  std::ifstream in(path);
  std::string line, last;
  while (std::getline(in, line)) last = line;
  return last;
}

// An output that sees the end record the session took.
class Collector final : public SessionOutput {
 public:
  void Finish(const EndRecord& end, std::vector<std::string>& errors) override {
    seen = end;
    // Adds an error of its own to show that what an output reports reaches the session's list.
    errors.push_back("collector finished");
  }
  EndRecord seen;
};

// Keeps the files of a run in a directory named after the process, removed again after each test.
class SessionRun : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("session_test." + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string Path(const char* name) const { return (dir_ / name).string(); }

  std::filesystem::path dir_;
};

TEST_F(SessionRun, OneEndRecordIsTheTracesExitLineTheExitReportAndWhatOutputsSee) {
  SessionConfig config;
  config.trace_path = Path("t.jsonl");
  config.exit_report_path = Path("exit");
  config.until = 250 * kMs;
  Session session(config);
  Collector collector;
  std::string error;
  ASSERT_TRUE(session.Open(error)) << error;
  session.AddOutput(&collector);
  // The output is added before the boot, so it is in place when the run ends and its Finish is
  // called.
  session.Boot();
  const EndRecord& end = session.Run(Idle);
  EXPECT_EQ(end.result.ended_by, EndedBy::Host);
  EXPECT_EQ(end.result.end_time, 250 * kMs);
  EXPECT_EQ(LastLine(config.trace_path), TraceExitLine(end));
  // EndRecordLine ends in a newline and TraceExitLine does not, so only this comparison restores
  // the one LastLine dropped.
  EXPECT_EQ(LastLine(config.exit_report_path) + "\n", EndRecordLine(end));
  EXPECT_EQ(collector.seen.result.end_time, end.result.end_time);
  EXPECT_EQ(collector.seen.ticks, end.ticks);
  EXPECT_EQ(session.Errors(), std::vector<std::string>{"collector finished"});
}

TEST_F(SessionRun, AnEndAskedBeforeTheBootEndsTheRunAsSoonAsItRuns) {
  SessionConfig config;
  // The limit is a minute away, so an end within the first 100 ms can only come from the request.
  config.until = 60000 * kMs;
  Session session(config);
  std::string error;
  ASSERT_TRUE(session.Open(error)) << error;
  // The exit code given here has to survive the boot that follows.
  session.RequestEnd(7);
  session.Boot();
  const EndRecord& end = session.Run(Idle);
  EXPECT_EQ(end.result.exit_code, 7);
  EXPECT_EQ(end.result.ended_by, EndedBy::Host);
  EXPECT_LT(end.result.end_time, 100 * kMs);
}

TEST_F(SessionRun, OutputsThatCannotBeCreatedSayWhereAndWhy) {
  // Sets one path at a time, so that each output is shown to make Open fail by itself.
  for (const bool trace : {true, false}) {
    SessionConfig config;
    (trace ? config.trace_path : config.record_path) = Path("missing/folder/file");
    Session session(config);
    std::string error;
    EXPECT_FALSE(session.Open(error));
    EXPECT_NE(error.find(Path("missing/folder/file")), std::string::npos) << error;
  }
}

TEST(SessionPause, ReasonsAddUpAndAnEndResumesForGood) {
  // Both callbacks write to this one list, which makes their relative order testable. It is
  // declared before the session so that it outlives the callbacks referring to it.
  std::vector<std::string> calls;
  SessionConfig config;
  config.pause_clock = [&](bool paused) { calls.push_back(paused ? "clock stops" : "clock goes"); };
  Session session(config);
  session.OnPauseChange([&](bool paused) { calls.push_back(paused ? "told paused" : "told going"); });
  session.SetPaused(PauseReason::kPlayer, true);
  session.SetPaused(PauseReason::kHidden, true);
  // The hidden reason still holds, so the session stays paused. Four changes of reason give only
  // one pause and one resumption in the list.
  session.SetPaused(PauseReason::kPlayer, false);
  EXPECT_TRUE(session.Paused());
  session.SetPaused(PauseReason::kHidden, false);
  EXPECT_FALSE(session.Paused());
  // The listener hears of a pause before the clock stops (keys let up while
  // the game still runs) and of the resumption after it goes.
  EXPECT_EQ(calls, (std::vector<std::string>{"told paused", "clock stops", "clock goes", "told going"}));
  calls.clear();
  session.SetPaused(PauseReason::kUnfocused, true);
  // The end lifts the pause although the unfocused reason was never withdrawn. The pause asked for
  // afterwards is ignored and calls neither callback.
  session.RequestEnd(0);
  EXPECT_FALSE(session.Paused());
  session.SetPaused(PauseReason::kPlayer, true);
  EXPECT_FALSE(session.Paused());
  EXPECT_EQ(calls, (std::vector<std::string>{"told paused", "clock stops", "clock goes", "told going"}));
}

}  // namespace
