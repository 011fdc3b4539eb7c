// A recording replaces its file only once its run begins, holds each key as
// it is played, and on a disk that fills ends at its last whole line.
#include "host/common/key_recording.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "host/common/key_script.h"

namespace {

namespace fs = std::filesystem;

constexpr MachineTime kMs = kPicosecondsPerMillisecond;
constexpr uint8_t kSpaceDown[] = {0x39};
constexpr uint8_t kGreyLeftUp[] = {0xE0, 0xCB};

class KeyRecordingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::path(testing::TempDir()) / ("key_recording_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    path_ = (dir_ / "game.keys").string();
  }
  void TearDown() override { fs::remove_all(dir_); }

  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  size_t Entries() const { return static_cast<size_t>(std::distance(fs::directory_iterator(dir_), fs::directory_iterator())); }

  fs::path dir_;
  std::string path_;
};

TEST_F(KeyRecordingTest, ReplacesItsFileWhenTheRunBeginsAndHoldsEachKeyAsItIsPlayed) {
  const std::string old = "# an earlier game\n100 tap Space\n";
  std::ofstream(path_, std::ios::binary) << old;
  std::string error;
  {
    KeyRecording never_begun;
    ASSERT_TRUE(never_begun.Open(path_, "a comment", error)) << error;
    EXPECT_EQ(Read(path_), old);
  }
  EXPECT_EQ(Read(path_), old) << "a run that never began leaves the file as it was";
  EXPECT_EQ(Entries(), 1u) << "and no temporary beside it";

  KeyRecording recording;
  ASSERT_TRUE(recording.Open(path_, "a comment", error)) << error;
  ASSERT_TRUE(recording.Begin(error)) << error;
  EXPECT_EQ(Read(path_), "# a comment\n");
  ASSERT_TRUE(recording.Add(1500 * kMs, kSpaceDown, error)) << error;
  EXPECT_EQ(Read(path_), "# a comment\n1500 down Space\n") << "a killed game leaves what was played";
  ASSERT_TRUE(recording.Add(1600 * kMs, kGreyLeftUp, error)) << error;
  ASSERT_TRUE(recording.Finish(error)) << error;
  EXPECT_EQ(Read(path_), "# a comment\n1500 down Space\n1600 up GreyLeft\n");
  EXPECT_EQ(Entries(), 1u);
}

// A file size limit stands for a disk that fills: the writes stop in the
// middle of a line, which the recording takes back.
TEST_F(KeyRecordingTest, AWriteThatFailsLeavesTheLastWholeLineAndSaysSoOnce) {
  constexpr rlim_t kLimit = 100;
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{kLimit, kLimit};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    KeyRecording recording;
    std::string error;
    if (!recording.Open(path_, "a comment", error) || !recording.Begin(error)) ::_exit(10);
    int failures = 0;
    for (int i = 0; i < 20; ++i) {
      if (!recording.Add((1000 + i) * kMs, kGreyLeftUp, error)) {
        ++failures;
        if (error.find("game.keys: cannot write it: File too large; the recording stops at 1005 ms") ==
            std::string::npos) {
          ::_exit(11);
        }
      }
    }
    ::_exit(recording.Finish(error) && failures == 1 ? 0 : 12);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
  const std::string text = Read(path_);
  // "# a comment\n" and five lines of 17 bytes fit; the sixth is cut short.
  EXPECT_EQ(text.size(), 12u + 5 * 17) << text;
  EXPECT_EQ(text.back(), '\n');
  KeyScript script;
  KeyScriptError parse_error;
  EXPECT_TRUE(ParseKeyScript(text, script, parse_error)) << parse_error.message;
}

// Two runs recording to one name would each rename their file onto it and
// the first would go on writing to a file with no name: the second is
// refused, before it writes anything, from the first's Open to its Finish.
TEST_F(KeyRecordingTest, AFileIsRecordedByOneRunAtATime) {
  const std::string old = "# an earlier game\n100 tap Space\n";
  for (const bool exists : {true, false}) {
    SCOPED_TRACE(exists ? "over an earlier game" : "under a new name");
    fs::remove(path_);
    if (exists) std::ofstream(path_, std::ios::binary) << old;
    std::string error;
    const auto refused = [&](const char* when) {
      KeyRecording second;
      std::string why;
      EXPECT_FALSE(second.Open(path_, "another", why)) << when;
      EXPECT_EQ(why, path_ + ": another run is recording to it") << when;
    };
    {
      KeyRecording first;
      ASSERT_TRUE(first.Open(path_, "a comment", error)) << error;
      refused("before the first run begins");
      if (exists) {
        EXPECT_EQ(Read(path_), old);
      }
      EXPECT_EQ(Entries(), 2u) << "the first's temporary and the name, nothing of the second";
      ASSERT_TRUE(first.Begin(error)) << error;
      refused("once the first run has begun");
      ASSERT_TRUE(first.Add(1500 * kMs, kSpaceDown, error)) << error;
      EXPECT_EQ(Read(path_), "# a comment\n1500 down Space\n");
      ASSERT_TRUE(first.Finish(error)) << error;
    }
    KeyRecording next;
    ASSERT_TRUE(next.Open(path_, "the next game", error)) << error << ": once the first has finished";
  }
  // A run that never began gives the name back as it found it.
  fs::remove(path_);
  {
    KeyRecording never_begun;
    std::string error;
    ASSERT_TRUE(never_begun.Open(path_, "a comment", error)) << error;
  }
  EXPECT_EQ(Entries(), 0u) << "no empty file is left under a name that had none";
}

// Another process is refused as well, and a run killed outright holds nothing.
TEST_F(KeyRecordingTest, AnotherProcessIsRefusedWhileARunRecordsAndNotOnceItIsKilled) {
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    KeyRecording recording;
    std::string error;
    if (!recording.Open(path_, "a comment", error) || !recording.Begin(error)) ::_exit(10);
    // The parent waits on this byte; without it the parent's read fails the test.
    if (::write(ready[1], "r", 1) != 1) ::_exit(11);
    ::pause();
    ::_exit(0);
  }
  char byte = 0;
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  std::string error;
  {
    KeyRecording second;
    EXPECT_FALSE(second.Open(path_, "another", error));
    EXPECT_EQ(error, path_ + ": another run is recording to it");
  }
  EXPECT_EQ(Read(path_), "# a comment\n");
  ::kill(child, SIGKILL);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ::close(ready[0]);
  ::close(ready[1]);
  KeyRecording after;
  EXPECT_TRUE(after.Open(path_, "after the kill", error)) << error;
}

}  // namespace
