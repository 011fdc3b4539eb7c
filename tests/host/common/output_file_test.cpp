// The headless host's outputs: complete under their names or not there at
// all, links and modes kept; and the longest run a WAV file can hold.
#include "host/common/output_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <fstream>
#include <sstream>
#include <string>

#include "host/headless/wav_recorder.h"

namespace {

namespace fs = std::filesystem;

// Gives each test an empty directory whose name carries the process id, so that test processes
// running side by side do not disturb each other's entry counts.
class OutputFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::path(testing::TempDir()) / ("output_file_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  static std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static void Put(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
  // Counts entries of whatever name, so a temporary file left behind shows up too.
  size_t Entries() const { return static_cast<size_t>(std::distance(fs::directory_iterator(dir_), fs::directory_iterator())); }

  fs::path dir_;
};

TEST_F(OutputFileTest, AppearsUnderItsNameOnlyWhenCommitted) {
  const fs::path path = dir_ / "out";
  std::string error;
  {
    // The inner scope destroys this file without a Commit before the entries are counted.
    OutputFile file;
    ASSERT_TRUE(file.Open(path.string(), error)) << error;
    file.Write("half", 4);
    EXPECT_FALSE(fs::exists(path));
  }
  EXPECT_EQ(Entries(), 0u) << "an output not committed leaves nothing";

  Put(path, "old content");
  OutputFile file;
  ASSERT_TRUE(file.Open(path.string(), error)) << error;
  file.Write("new ?", 5);
  // Overwrites byte 4, the '?', without moving the place where the next Write appends: "new ?"
  // becomes "new !", then "new ! end".
  file.WriteAt(4, "!", 1);
  file.Write(" end", 4);
  EXPECT_EQ(Read(path), "old content") << "the old file stays until the new one is complete";
  ASSERT_TRUE(file.Commit(error)) << error;
  EXPECT_EQ(Read(path), "new ! end");
  EXPECT_EQ(Entries(), 1u);
}

TEST_F(OutputFileTest, ALinkIsFollowedAndKeptAndTheModeStays) {
  const fs::path target = dir_ / "target";
  const fs::path link = dir_ / "link";
  Put(target, "old");
  ::chmod(target.c_str(), 0640);
  fs::create_symlink(target, link);
  std::string error;
  OutputFile file;
  ASSERT_TRUE(file.Open(link.string(), error)) << error;
  file.Write("new", 3);
  ASSERT_TRUE(file.Commit(error)) << error;
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(Read(target), "new");
  struct stat info;
  ASSERT_EQ(::stat(target.c_str(), &info), 0);
  // The mask drops the file type bits from st_mode and keeps the permissions.
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_EQ(Entries(), 2u);
}

TEST_F(OutputFileTest, ADeviceIsWrittenInPlaceAndItsFailureReported) {
  std::string error;
  OutputFile null;
  ASSERT_TRUE(null.Open("/dev/null", error)) << error;
  null.Write("x", 1);
  EXPECT_TRUE(null.Commit(error)) << error;
  // Putting a finished file in the device's place would have left a regular file here.
  EXPECT_TRUE(fs::is_character_file("/dev/null"));

  OutputFile full;
  ASSERT_TRUE(full.Open("/dev/full", error)) << error;
  const std::string block(1 << 21, 'x');  // beyond the stream's buffer
  full.Write(block.data(), block.size());
  EXPECT_FALSE(full.Commit(error));
  // /dev/full fails writes with ENOSPC, whose system text ends the message after the path.
  EXPECT_EQ(error, "/dev/full: cannot write it: No space left on device");
}

TEST(WavLimit, RunsUpToFourGibibytesOfSoundFit) {
  constexpr MachineTime kMs = kPicosecondsPerMillisecond;
  // 48,000 16-bit samples a second: 4 GiB less the header's 36 bytes last
  // 44,739.24 s.
  EXPECT_TRUE(WavRecorder::Fits(600000 * kMs));
  // At 96,000 bytes a second this is 4,294,944,000 bytes, just under the limit of 4,294,967,260;
  // one second more makes 4,295,040,000 and is too long.
  EXPECT_TRUE(WavRecorder::Fits(44739000 * kMs));
  EXPECT_FALSE(WavRecorder::Fits(44740000 * kMs));
  // Multiplying a time this long by the sample rate would overflow MachineTime, so the answer must
  // not rest on a product that has wrapped round.
  EXPECT_FALSE(WavRecorder::Fits(std::numeric_limits<MachineTime>::max() / 2));
}

}  // namespace
