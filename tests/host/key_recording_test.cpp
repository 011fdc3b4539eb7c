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
// Bytes as the keyboard sends them. The second key has an E0 prefix, and its two bytes must come
// out as one line of the script.
constexpr uint8_t kSpaceDown[] = {0x39};
constexpr uint8_t kGreyLeftUp[] = {0xE0, 0xCB};

class KeyRecordingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::path(testing::TempDir()) / ("key_recording_" + std::to_string(::getpid()));
    // A directory left by an earlier process with the same number would spoil the counts of
    // entries.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    path_ = (dir_ / "game.keys").string();
  }
  void TearDown() override { fs::remove_all(dir_); }

  // A file that is missing reads as an empty string, so comparing with known text also shows that
  // the file exists.
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Counts what is in the directory, so that a temporary file left beside the recording shows up.
  size_t Entries() const { return static_cast<size_t>(std::distance(fs::directory_iterator(dir_), fs::directory_iterator())); }

  fs::path dir_;
  std::string path_;
};

TEST_F(KeyRecordingTest, ReplacesItsFileWhenTheRunBeginsAndHoldsEachKeyAsItIsPlayed) {
  const std::string old = "# an earlier game\n100 tap Space\n";
  std::ofstream(path_, std::ios::binary) << old;
  std::string error;
  {
    // The inner block destroys this recording after Open without Begin, and the checks below then
    // see what its destructor leaves behind.
    KeyRecording never_begun;
    ASSERT_TRUE(never_begun.Open(path_, "a comment", error)) << error;
    EXPECT_EQ(Read(path_), old);
  }
  EXPECT_EQ(Read(path_), old) << "a run that never began leaves the file as it was";
  EXPECT_EQ(Entries(), 1u) << "and no temporary beside it";

  KeyRecording recording;
  ASSERT_TRUE(recording.Open(path_, "a comment", error)) << error;
  ASSERT_TRUE(recording.Begin(error)) << error;
  // Begin has already put the new file under the name, with the comment as its first line. The old
  // game is gone from here on.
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
  // The size limit and the ignored signal hold for a whole process, so they are set in a child and
  // the other tests keep writing freely. With the signal ignored, a write past the limit returns
  // an error instead of killing the process.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{kLimit, kLimit};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    KeyRecording recording;
    std::string error;
    // The child answers through its exit code: 10 for a failed start, 11 for a wrong message, 12
    // for a wrong count of failures or a failed Finish. An ASSERT here would merely return and let
    // the child run on into the remaining tests.
    if (!recording.Open(path_, "a comment", error) || !recording.Begin(error)) ::_exit(10);
    int failures = 0;
    for (int i = 0; i < 20; ++i) {
      // Entry i is at 1000 + i ms, so the sixth, at 1005, is the one that fails. The 14 after it
      // must return true although nothing more is recorded, and Finish must succeed too.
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
  // What is left must still be a script that can be replayed.
  KeyScript script;
  KeyScriptError parse_error;
  EXPECT_TRUE(ParseKeyScript(text, script, parse_error)) << parse_error.message;
}

}  // namespace
