// The portability layer as the rest of the code leans on it: which names
// are one file, a file put in place while still written, names made fresh.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "platform/os/files.h"
#include "platform/os/process.h"

namespace {

namespace fs = std::filesystem;

// Gives each test an empty folder of its own under the system's temporary directory and removes it
// afterwards.
class OsFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name keep tests that run side by side out of each other's
    // folder. Removing it first clears what an interrupted run with the same id may have left.
    dir_ = fs::temp_directory_path() / ("paddle13-os-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  // The stream is a temporary that closes at the end of the statement, so the text is in the file
  // before the next call looks at it. An existing file is replaced.
  void Make(const std::string& name, const std::string& text) const { std::ofstream(Path(name)) << text; }
  // A file that cannot be opened reads as an empty string, the same as an empty file.
  std::string Read(const std::string& name) const {
    std::ifstream in(Path(name));
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  fs::path dir_;
};

TEST_F(OsFilesTest, EveryNameOfOneFileHasItsIdentityAndNoOtherDoes) {
  Make("file", "a");
  // Holds the same byte as "file", to show that identity belongs to the file and not to its
  // contents.
  Make("other", "a");
  fs::create_hard_link(Path("file"), Path("hard"));
  fs::create_symlink(Path("file"), Path("soft"));
  // Must exist for the path "folder/../file" below to resolve.
  fs::create_directory(Path("folder"));
  const std::optional<std::string> file = os::FileIdentity(Path("file"));
  ASSERT_TRUE(file.has_value());
  EXPECT_FALSE(file->empty());
  // Three kinds of answer are told apart: a non-empty string for a file or folder, an empty string
  // for a device, and no value for a name that leads nowhere.
  struct Case {
    const char* what;
    std::string path;
    std::optional<std::string> identity;
  };
  const Case cases[] = {
      {"a hard link", Path("hard"), file},
      {"a symbolic link", Path("soft"), file},
      {"the name with a folder step in it", Path("folder/../file"), file},
      {"a device, which names may share", "/dev/null", std::string()},
      {"a name of nothing", Path("missing"), std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(os::FileIdentity(c.path), c.identity) << c.what;
  EXPECT_NE(os::FileIdentity(Path("other")), file) << "another file of the same bytes";
  const std::optional<std::string> folder = os::FileIdentity(Path("folder"));
  ASSERT_TRUE(folder.has_value());
  EXPECT_FALSE(folder->empty());
  EXPECT_NE(folder, file);
}

TEST_F(OsFilesTest, AnOpenFilePutInPlaceGoesOnBeingWrittenUnderItsNewName) {
  Make("target", "the old contents");
  const int fd = os::CreateNewFile(Path("target.new"));
  ASSERT_GE(fd, 0);
  // A separate variable, since the descriptor is checked again after the move and all later use,
  // closing included, goes through it.
  int moved = fd;
  ASSERT_EQ(os::WriteSome(moved, "before ", 7), 7);
  ASSERT_TRUE(os::PutOpenFileInPlace(moved, Path("target.new"), Path("target")));
  ASSERT_GE(moved, 0);
  EXPECT_TRUE(os::SameFile(moved, Path("target")));
  ASSERT_EQ(os::WriteSome(moved, "after", 5), 5);
  ::close(moved);
  // The second write has to carry on at offset 7. Had the bytes gone over the old 16-character
  // contents instead, its last four, "ents", would still follow.
  EXPECT_EQ(Read("target"), "before after");
  EXPECT_FALSE(fs::exists(Path("target.new")));
}

TEST_F(OsFilesTest, AClosedFileReplacesAnotherOrTakesAFreeName) {
  for (const bool existing : {true, false}) {
    SCOPED_TRACE(existing ? "over a file" : "under a free name");
    // The first pass leaves a target behind, which would spoil the free-name case. Removing a name
    // that is not there is no error.
    fs::remove(Path("target"));
    if (existing) Make("target", "the old contents");
    Make("made", "new");
    ASSERT_TRUE(os::PutInPlace(Path("made"), Path("target")));
    EXPECT_EQ(Read("target"), "new");
    EXPECT_FALSE(fs::exists(Path("made")));
  }
  // Cleared so that ENOENT below can only come from this call.
  errno = 0;
  EXPECT_FALSE(os::PutInPlace(Path("missing"), Path("target")));
  EXPECT_EQ(errno, ENOENT);
}

TEST_F(OsFilesTest, NamesMadeFreshNeverTakeAFileThatIsThere) {
  Make("taken", "");
  EXPECT_LT(os::CreateNewFile(Path("taken")), 0);
  EXPECT_EQ(errno, EEXIST);
  // Both calls get the same template and write the name they chose back into the string, so the
  // two must differ afterwards.
  std::string first = Path("out.XXXXXX");
  std::string second = first;
  const int a = os::CreateTemporary(first);
  const int b = os::CreateTemporary(second);
  ASSERT_GE(a, 0);
  ASSERT_GE(b, 0);
  ::close(a);
  ::close(b);
  EXPECT_NE(first, second);
  // The letters are random, X among them: only all six left as they were is wrong.
  EXPECT_NE(first.substr(first.size() - 6), "XXXXXX") << first;
  EXPECT_TRUE(fs::exists(first));
  EXPECT_TRUE(fs::exists(second));
}

TEST_F(OsFilesTest, WritesAtAnOffsetAndSetsTheSize) {
  Make("file", "0123456789");
  // Opening must keep the contents, as the digits before the written offset are expected to
  // survive.
  const int fd = os::OpenForWriting(Path("file"));
  ASSERT_GE(fd, 0);
  // Two bytes at offset 4 turn "0123456789" into "0123ab6789", and the cut to 7 bytes then leaves
  // "0123ab6".
  EXPECT_TRUE(os::WriteAt(fd, "ab", 2, 4));
  EXPECT_TRUE(os::SetSize(fd, 7));
  EXPECT_TRUE(os::SyncToDisk(fd));
  ::close(fd);
  EXPECT_EQ(Read("file"), "0123ab6");
}

TEST_F(OsFilesTest, ResolvedPathsFollowLinksAndNameNothingThatIsNotThere) {
  Make("file", "");
  fs::create_symlink(Path("file"), Path("soft"));
  // Compared with the canonical path, because the temporary directory may itself be reached
  // through a link.
  EXPECT_EQ(os::ResolvedPath(Path("soft")), fs::canonical(Path("file")).string());
  EXPECT_TRUE(os::IsSymbolicLink(Path("soft")));
  EXPECT_FALSE(os::IsSymbolicLink(Path("file")));
  errno = 0;
  EXPECT_EQ(os::ResolvedPath(Path("missing")), std::nullopt);
  EXPECT_EQ(errno, ENOENT);
}

TEST(OsProcessTest, TheOwnExecutableIsTheRunningTest) {
  const std::string own = os::OwnExecutablePath();
  // Tied to the name of the test binary: renaming the build target means changing it here too.
  EXPECT_EQ(fs::path(own).filename(), "platform_tests") << own;
  // Compares identities and not spellings, as /proc/self/exe is a link to the executable under
  // another name.
  EXPECT_EQ(os::FileIdentity(own), os::FileIdentity("/proc/self/exe"));
}

}  // namespace
