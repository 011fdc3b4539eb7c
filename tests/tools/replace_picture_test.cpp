// paddle13-picture run on a copy of an ELF executable (this test program):
// pictures the game draws go behind its image, the others are refused.
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "picture/loader.h"
#include "picture/picture_check.h"
#include "platform/host.h"
#include "platform/chips/vga.h"
#include "tests/picture/bmp_fixture.h"
#include "tests/support/program_state.h"

namespace {

using namespace bmp_fixture;
namespace fs = std::filesystem;

// The exit code is -1 when no pipe could be made or when the child did not exit by itself, for
// instance because a signal ended it.
struct ToolRun {
  int exit_code;
  std::string output;
};

// Stands for "do not change user" and is compared with, never passed to setuid.
constexpr uid_t kSameUser = static_cast<uid_t>(-1);

// A copy of the tool that any user can reach wherever the build lives (under
// root's home folder, of mode 0700, another user could not), made once.
std::string ToolEveryoneReaches() {
  // Static locals are initialised once and in this order: the directory must exist before the
  // lambda below copies the tool into it, and it lasts until the test program ends.
  static const ScratchDir dir;
  static const std::string tool = [] {
    const fs::path copy = dir / "paddle13-picture";
    fs::copy_file(PADDLE13_PICTURE_TOOL, copy);
    ::chmod(dir.path().c_str(), 0755);
    ::chmod(copy.c_str(), 0755);
    return copy.string();
  }();
  return tool;
}

// The tool as a child process, as another user when one is given (the test
// must then run as root); its stdout and stderr together, with the cause when
// the child could not start the tool.
ToolRun RunTool(const std::vector<std::string>& args, uid_t as = kSameUser) {
  int out[2];
  if (::pipe(out) != 0) return {-1, "pipe failed"};
  // These strings own the characters that argv points to, so they must not change or go away
  // before execv. Choosing the tool here, ahead of the fork, also means the shared copy is made in
  // the parent, where later runs find it again.
  std::vector<std::string> argv_strings = {as == kSameUser ? PADDLE13_PICTURE_TOOL : ToolEveryoneReaches()};
  argv_strings.insert(argv_strings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : argv_strings) argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out[1], 1);
    ::dup2(out[1], 2);
    ::close(out[0]);
    // Reports through write and leaves through _exit, so that the child neither flushes output
    // buffers inherited from the test program nor runs its exit handlers. The line goes to
    // descriptor 2, by now the pipe, and so ends up in the parent's output.
    const auto fail = [&](const char* what, int code) {
      char line[512];
      const int n = std::snprintf(line, sizeof line, "%s %s: %s\n", what, argv[0], std::strerror(errno));
      // snprintf returns the length it wanted, not what fitted: for a message of 600 characters n
      // is 600, but only the 511 in the buffer are written.
      [[maybe_unused]] const ssize_t written = ::write(2, line, std::min(sizeof line - 1, static_cast<size_t>(n)));
      ::_exit(code);
    };
    // The order matters: once setuid has given up root, the process may no longer change its
    // groups. The one number serves as both user and group.
    if (as != kSameUser && (::setgroups(0, nullptr) != 0 || ::setgid(as) != 0 || ::setuid(as) != 0)) {
      fail("cannot become the user to run", 126);
    }
    ::execv(argv[0], argv.data());
    // Reached only when execv failed, since a successful call does not return. 127 tells this
    // apart from the 126 of a failed change of user.
    fail("cannot run", 127);
  }
  ::close(out[1]);
  std::string output;
  char buffer[256];
  // Reading ends when no process holds the write end any more, which is why the parent closed its
  // own copy first. The child is waited for only afterwards: if it filled the pipe while the
  // parent sat in waitpid, neither would go on.
  for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) output.append(buffer, static_cast<size_t>(n));
  ::close(out[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

// Counts newline characters, so a last line without one is not counted.
size_t Lines(const std::string& text) { return static_cast<size_t>(std::count(text.begin(), text.end(), '\n')); }

// What LoadPictureFromSelf draws from the executable, or nothing.
std::vector<uint8_t> DrawnFromSelf(const fs::path& executable, bool* loaded) {
  // Boots with the executable as the program's own file, which is where the picture is looked for.
  // PictureTarget has to be set after ResetProgram, which clears it, and is cleared again before
  // the buffer passes to the caller, so that the global does not outlive it.
  MachineConfig config;
  config.self_path = executable.string();
  MachineBoot(config);
  ResetProgram();
  std::vector<uint8_t> target(kMode13hFrameBytes, 0);
  PictureTarget = target.data();
  *loaded = LoadPictureFromSelf();
  PictureTarget = nullptr;
  return target;
}

// The reference for DrawnFromSelf: the same picture loaded straight from its file, after a fresh
// boot and reset, into a buffer that starts out zeroed in the same way.
std::vector<uint8_t> DrawnFromFile(const fs::path& picture) {
  MachineBoot(MachineConfig{});
  ResetProgram();
  std::vector<uint8_t> target(kMode13hFrameBytes, 0);
  PictureTarget = target.data();
  EXPECT_TRUE(LoadPictureFile(TextString::From(picture.string())));
  PictureTarget = nullptr;
  return target;
}

std::vector<Rgb> Greys(int n) {
  std::vector<Rgb> colours;
  // The second component is i itself, so no two entries are equal for up to 256 colours. With n =
  // 200 the last entry is 253, 199, 7.
  for (int i = 0; i < n; ++i) colours.push_back({static_cast<uint8_t>(i * 255 / n), static_cast<uint8_t>(i), 7});
  return colours;
}

Bytes Picture8(int width, int height) {
  std::vector<Bytes> rows(static_cast<size_t>(height), Bytes(static_cast<size_t>(width)));
  for (int k = 0; k < height; ++k) {
    // The remainder keeps each index inside the table of 200 colours. Row 6, column 12 gives 186 +
    // 84 = 270, hence 70; a shifted row or column therefore shows up in a comparison.
    for (int x = 0; x < width; ++x) rows[k][x] = static_cast<uint8_t>((k * 31 + x * 7) % 200);
  }
  return MakeBmp(width, height, 8, Greys(200), PackRows(rows, 8, StrideOf(8, width), 0));
}

Bytes Picture4(int width, int height) {
  std::vector<Bytes> rows(static_cast<size_t>(height), Bytes(static_cast<size_t>(width)));
  for (int k = 0; k < height; ++k) {
    for (int x = 0; x < width; ++x) rows[k][x] = static_cast<uint8_t>((k + x) % 16);
  }
  return MakeBmp(width, height, 4, Greys(16), PackRows(rows, 4, StrideOf(4, width), 0));
}

// Each test works in a scratch directory of its own, on a fresh copy of the running test program
// named "game". The bytes kept in original_ are what a refused run must leave untouched, and what
// an accepted run must keep at the front of the file.
class ReplacePictureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    game_ = dir_ / "game";
    fs::copy_file("/proc/self/exe", game_);
    // Mode 0750, set explicitly so that the tests can tell whether a rewrite keeps it.
    fs::permissions(game_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    original_ = ReadFile(game_);
  }

  ScratchDir dir_;
  fs::path game_;
  Bytes original_;
};

TEST_F(ReplacePictureTest, PicturesTheGameDrawsGoBehindTheImage) {
  // Starts as true, so that the false expected below can only come from the call.
  bool loaded = true;
  DrawnFromSelf(game_, &loaded);
  EXPECT_FALSE(loaded) << "the copy carries nothing yet";

  struct Case {
    const char* what;
    Bytes picture;
  };
  // Run one after the other on the same executable: each replaces the last.
  const Case cases[] = {
      {"8 bits", Picture8(13, 7)},
      {"4 bits", Picture4(9, 5)},
      {"full size, 8 bits", MakeFullPicture(3)},
      {"full size, 4 bits", Picture4(320, 200)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path picture = dir_ / "picture.bmp";
    WriteFile(picture, c.picture);
    ToolRun run = RunTool({game_.string(), picture.string()});
    ASSERT_EQ(run.exit_code, 0) << run.output;
    const Bytes after = ReadFile(game_);
    // An exact size shows that the previous picture was removed and not merely covered. The second
    // case has 5 rows of 8 bytes after 7 rows of 16, so remains of the first would make the file
    // too long.
    ASSERT_EQ(after.size(), original_.size() + c.picture.size());
    EXPECT_TRUE(std::equal(original_.begin(), original_.end(), after.begin()));
    EXPECT_EQ(fs::status(game_).permissions() & fs::perms::all,
              fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    const std::vector<uint8_t> drawn = DrawnFromSelf(game_, &loaded);
    EXPECT_TRUE(loaded);
    EXPECT_TRUE(drawn == DrawnFromFile(picture));
  }
  // The two entries are the game and picture.bmp, which each case overwrites.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_.path()), fs::directory_iterator()), 2)
      << "a temporary file was left behind";
}

TEST_F(ReplacePictureTest, PicturesTheGameCannotDrawAreRefused) {
  auto patched = [](Bytes b, size_t at, uint32_t value) {
    Put32(b, at, value);
    return b;
  };
  struct Case {
    const char* what;
    Bytes picture;
  };
  const Bytes good = Picture8(13, 7);
  // Most cases carry a single fault. The height of -7 matches the seven real rows, so only their
  // order is wrong. "truncated" leaves the size field one byte too high, while "rows beyond the
  // file" corrects that field after cutting 40 of the 112 pixel bytes, so that the missing rows
  // themselves must be noticed.
  const Case cases[] = {
      {"24 bits", [] { Bytes b = MakeBmp(4, 2, 24, {}, Bytes(24, 9)); return b; }()},
      {"too wide", Picture8(321, 1)},
      {"too tall", Picture4(2, 201)},
      {"top row first", patched(good, kHeight, static_cast<uint32_t>(-7))},
      {"truncated", [&] { Bytes b = good; b.resize(b.size() - 1); return b; }()},
      {"rows beyond the file", [&] { Bytes b = good; b.resize(b.size() - 40); Put32(b, kFileSize, static_cast<uint32_t>(b.size())); return b; }()},
      {"compressed", patched(good, kCompression, 1)},
      {"other information header", patched(good, kInfoSize, 108)},
      {"colour beyond the table", MakeBmp(2, 1, 8, Greys(3), {1, 3, 0, 0})},
      {"not a BMP", Bytes(100, 'x')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path picture = dir_ / "picture.bmp";
    WriteFile(picture, c.picture);
    ToolRun run = RunTool({game_.string(), picture.string()});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1) << run.output;
    EXPECT_TRUE(run.output.starts_with("paddle13-picture: ")) << run.output;
    // Also a precondition for the next case, because the whole loop runs on one executable.
    EXPECT_TRUE(ReadFile(game_) == original_);
  }
}

TEST_F(ReplacePictureTest, ExecutablesItCannotReadAreRefused) {
  const fs::path picture = dir_ / "picture.bmp";
  WriteFile(picture, Picture8(4, 4));
  const fs::path text = dir_ / "notes.txt";
  WriteFile(text, Bytes(300, 'a'));
  // A text file and a missing file are refusals, with exit code 1; leaving out the picture
  // argument is a mistake in the call itself and gives 2.
  EXPECT_EQ(RunTool({text.string(), picture.string()}).exit_code, 1);
  EXPECT_TRUE(ReadFile(text) == Bytes(300, 'a'));
  EXPECT_EQ(RunTool({(dir_ / "missing").string(), picture.string()}).exit_code, 1);
  EXPECT_EQ(RunTool({game_.string()}).exit_code, 2);
}

// Whatever the picture argument names, the answer is one line at once: a
// directory, a device or a FIFO is never read, nor a file larger than any
// picture the game draws.
TEST_F(ReplacePictureTest, PictureArgumentsThatCannotBePicturesAreRefusedAtOnce) {
  // Nothing ever writes to this FIFO, so a tool that opened it for reading in the usual way would
  // block and the test would hang.
  const fs::path fifo = dir_ / "fifo.bmp";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const fs::path huge = dir_ / "huge.bmp";
  // Begins with a complete picture and is then extended to 1 GiB, so its first bytes give no cause
  // for refusal; only its size does.
  WriteFile(huge, MakeFullPicture());
  fs::resize_file(huge, uint64_t{1} << 30);
  const fs::path largest_plus_one = dir_ / "large.bmp";
  WriteFile(largest_plus_one, Bytes(kLargestDrawablePicture + 1, 'B'));
  struct Case {
    std::string path;
    std::string says;
  };
  const Case cases[] = {
      {dir_.path().string(), "is a directory"},
      {"/dev/zero", "not a regular file"},
      {fifo.string(), "not a regular file"},
      {huge.string(), "1073741824 bytes; the game draws none larger than 66613"},
      {largest_plus_one.string(), "66614 bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const ToolRun run = RunTool({game_.string(), c.path});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(Lines(run.output), 1u) << run.output;
    // The reason has to follow the path directly, so the message names the argument at fault and
    // not the executable.
    EXPECT_NE(run.output.find(c.path + ": " + c.says), std::string::npos) << run.output;
    EXPECT_TRUE(ReadFile(game_) == original_);
  }
}

// A symbolic link keeps pointing at the executable, which gets the picture;
// hard links keep naming one file.
TEST_F(ReplacePictureTest, LinksAreKept) {
  const fs::path picture = dir_ / "picture.bmp";
  WriteFile(picture, Picture8(6, 3));
  const fs::path symbolic = dir_ / "symbolic";
  fs::create_symlink(game_, symbolic);
  ToolRun run = RunTool({symbolic.string(), picture.string()});
  ASSERT_EQ(run.exit_code, 0) << run.output;
  // Renaming a new file over the path as given would have turned the link into a regular file and
  // left game_ without the picture.
  EXPECT_TRUE(fs::is_symlink(symbolic));
  EXPECT_EQ(fs::file_size(game_), original_.size() + fs::file_size(picture));

  const fs::path hard = dir_ / "hard";
  fs::create_hard_link(game_, hard);
  WriteFile(picture, Picture4(5, 5));
  run = RunTool({hard.string(), picture.string()});
  ASSERT_EQ(run.exit_code, 0) << run.output;
  // The tool was given the other name. Had it put a new file in place of that name, the count here
  // would be 1 and game_ would still hold the first picture.
  EXPECT_EQ(fs::hard_link_count(game_), 2u);
  EXPECT_EQ(fs::file_size(game_), original_.size() + fs::file_size(picture));
  bool loaded = false;
  // Either side may be evaluated first: both functions boot the machine afresh and return a buffer
  // of their own.
  EXPECT_TRUE(DrawnFromSelf(game_, &loaded) == DrawnFromFile(picture));
  EXPECT_TRUE(loaded);
  const Bytes after = ReadFile(game_);
  EXPECT_TRUE(std::equal(original_.begin(), original_.end(), after.begin()));
}

// A read-only executable is left alone unless --force says otherwise, and
// then keeps its mode.
TEST_F(ReplacePictureTest, AReadOnlyExecutableNeedsForce) {
  const fs::path picture = dir_ / "picture.bmp";
  WriteFile(picture, Picture8(4, 4));
  // Mode 0540, without write permission for anyone. The test is not skipped for root, whom these
  // bits would not stop, so the refusal has to come from the mode and not from a failed write.
  fs::permissions(game_, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read);
  ToolRun run = RunTool({game_.string(), picture.string()});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(Lines(run.output), 1u) << run.output;
  EXPECT_NE(run.output.find("read-only; give --force"), std::string::npos) << run.output;
  EXPECT_TRUE(ReadFile(game_) == original_);
  run = RunTool({"--force", game_.string(), picture.string()});
  ASSERT_EQ(run.exit_code, 0) << run.output;
  EXPECT_EQ(fs::file_size(game_), original_.size() + fs::file_size(picture));
  EXPECT_EQ(fs::status(game_).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read);
}

// What a rewrite killed half-way leaves has the tool's own name; it is never
// taken for the executable, nor written over.
TEST_F(ReplacePictureTest, TemporaryFilesOfAnEarlierRunAreLeftAlone) {
  const fs::path picture = dir_ / "picture.bmp";
  WriteFile(picture, Picture8(4, 4));
  const fs::path leftover = dir_ / "game.paddle13-picture.Ab12Cd";
  // The contents are those of a proper executable, which leaves the name as the only ground for
  // refusing it.
  WriteFile(leftover, original_);
  ToolRun run = RunTool({leftover.string(), picture.string()});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_NE(run.output.find("a temporary file that an earlier run of this tool left"), std::string::npos)
      << run.output;
  run = RunTool({game_.string(), picture.string()});
  ASSERT_EQ(run.exit_code, 0) << run.output;
  EXPECT_TRUE(ReadFile(leftover) == original_);
  // The game, the picture and the leftover; a fourth entry would be a temporary file of the second
  // run.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_.path()), fs::directory_iterator()), 3);
}

// The executable keeps its owner, group and mode where the tool may give
// them; a set-user-ID or set-group-ID bit never lands on a file of another
// owner.
TEST_F(ReplacePictureTest, OwnerGroupAndModeAreKeptAndSetIdBitsNeverMoveToAnotherOwner) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to give files to other users";
  constexpr uid_t kOther = 4242;
  constexpr uid_t kNobody = 65534;
  const fs::path picture = dir_ / "picture.bmp";
  WriteFile(picture, Picture8(4, 4));
  ::chmod(picture.c_str(), 0644);
  ::chmod(dir_.path().c_str(), 0777);
  struct Case {
    const char* what;
    uid_t owner;
    gid_t group;
    mode_t mode;
    uid_t run_as;
    uid_t owner_after;
    gid_t group_after;
    mode_t mode_after;
  };
  // In the first case root rewrites the file and can give it back to its owner, so both bits may
  // stay. In the second, user 65534 can rewrite root's file because the mode and the directory let
  // everyone write; the result belongs to that user, and 06777 shrinks to 0777.
  const Case cases[] = {
      {"root keeps another user's set-user-ID file as it was", kOther, kOther, 06755, kSameUser, kOther, kOther,
       06755},
      {"another user's rewrite of root's file drops both bits", 0, 0, 06777, kNobody, kNobody, kNobody, 0777},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Takes the previous case's picture off again, so that the size check below starts from the
    // bare image.
    WriteFile(game_, original_);
    // The owner is set before the mode because chown may clear the set-user-ID and set-group-ID
    // bits.
    ASSERT_EQ(::chown(game_.c_str(), c.owner, c.group), 0);
    ASSERT_EQ(::chmod(game_.c_str(), c.mode), 0);
    const ToolRun run = RunTool({game_.string(), picture.string()}, c.run_as);
    ASSERT_EQ(run.exit_code, 0) << run.output;
    struct stat info;
    ASSERT_EQ(::stat(game_.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, c.owner_after);
    EXPECT_EQ(info.st_gid, c.group_after);
    // The mask drops the file type from st_mode and keeps the permission and set-ID bits.
    EXPECT_EQ(info.st_mode & 07777, c.mode_after);
    EXPECT_EQ(fs::file_size(game_), original_.size() + fs::file_size(picture));
  }
}

// An installed game is not its player's to rewrite: the tool says to copy it,
// rather than offering --force, which could not help.
TEST_F(ReplacePictureTest, AGameItsUserMayNotChangeAsksForACopy) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to run the tool as another user";
  constexpr uid_t kNobody = 65534;
  const fs::path picture = dir_ / "picture.bmp";
  WriteFile(picture, Picture8(4, 4));
  ::chmod(picture.c_str(), 0644);
  ::chmod(dir_.path().c_str(), 0755);
  ::chmod(game_.c_str(), 0755);
  // The modes above let this user read the picture and read and run the game, but neither write
  // the game nor create a file beside it. Lack of permission on the executable is therefore what
  // the tool has to report.
  const ToolRun run = RunTool({game_.string(), picture.string()}, kNobody);
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(Lines(run.output), 1u) << run.output;
  EXPECT_NE(run.output.find("you may not change this file; put the picture behind a copy of your own: cp "),
            std::string::npos)
      << run.output;
  EXPECT_EQ(run.output.find("--force"), std::string::npos) << run.output;
  EXPECT_TRUE(ReadFile(game_) == original_);
}

}  // namespace
