// What paddle13-headless does when an output cannot be written: one line on
// stderr naming the file and the cause, a non-zero exit, and never a half
// file under the asked name.
#include <fcntl.h>
#include <gif_lib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>

#include "tests/e2e/tool.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int kUsageError = 2;
constexpr int kOutputFailed = 4;

size_t Lines(const std::string& text) { return static_cast<size_t>(std::count(text.begin(), text.end(), '\n')); }

// The names in a folder other than the tool's captured stdout and stderr.
std::set<std::string> Left(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (name != "stdout.txt" && name != "stderr.txt") names.insert(name);
  }
  return names;
}

// One output option with its value for a file path.
std::vector<std::string> Output(const std::string& kind, const std::string& path) {
  if (kind == "--png") return {"--png", "100:" + path};
  return {kind, path};
}

TEST(Outputs, OneThatCannotBeWrittenIsOneLineAndAFailure) {
  struct Where {
    std::string name;
    int exit_code;
    std::string cause;
  };
  const Where places[] = {
      {"/dev/full", kOutputFailed, "No space left on device"},
      {"a directory", kUsageError, "is a directory"},
      {"a missing folder", kUsageError, "No such file or directory"},
  };
  for (const std::string kind : {"--trace", "--gif", "--wav", "--png"}) {
    for (const Where& where : places) {
      SCOPED_TRACE(kind + " to " + where.name);
      const std::string dir = ScratchDir("output");
      std::string path = where.name;
      if (where.name == "a directory") fs::create_directory(path = dir + "/taken");
      if (where.name == "a missing folder") path = dir + "/missing/out";
      std::vector<std::string> args = Output(kind, path);
      args.insert(args.end(), {"--until", "300"});
      const ToolRun run = RunTool(args, dir);
      EXPECT_EQ(run.exit_code, where.exit_code);
      EXPECT_EQ(Lines(run.err), 1u) << run.err;
      EXPECT_NE(run.err.find(path), std::string::npos) << run.err;
      EXPECT_NE(run.err.find(where.cause), std::string::npos) << run.err;
      const std::set<std::string> expected =
          where.name == "a directory" ? std::set<std::string>{"taken"} : std::set<std::string>{};
      EXPECT_EQ(Left(dir), expected);
    }
  }
}

// A disk that fills up during the run: the output that did not fit is left
// out, with no temporary file; the others are complete.
TEST(Outputs, ADiskThatFillsUpLeavesNoHalfFile) {
  const std::string dir = ScratchDir("full_disk");
  const std::string small = dir + "/small";
  fs::create_directory(small);
  if (::mount("paddle13-test", small.c_str(), "tmpfs", 0, "size=64k") != 0) {
    GTEST_SKIP() << "cannot mount a small tmpfs here (" << std::strerror(errno) << ")";
  }
  const ToolRun run = RunTool({"--until", "20000", "--trace", small + "/trace", "--wav", dir + "/sound.wav"}, dir);
  const std::set<std::string> left = Left(small);
  ::umount(small.c_str());
  EXPECT_EQ(run.exit_code, kOutputFailed);
  EXPECT_EQ(Lines(run.err), 1u) << run.err;
  EXPECT_NE(run.err.find(small + "/trace: cannot write it: No space left on device"), std::string::npos) << run.err;
  EXPECT_TRUE(left.empty()) << *left.begin();
  EXPECT_GT(fs::file_size(dir + "/sound.wav"), 20 * 48000 * 2u);
}

// A file size limit (ulimit -f) is met like a full disk, not by the kernel's
// signal ending the run with a temporary left behind.
TEST(Outputs, AFileSizeLimitIsMetLikeAFullDisk) {
  const std::string dir = ScratchDir("size_limit");
  rlimit before{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
  rlimit limited = before;
  limited.rlim_cur = 64 * 1024;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
  const ToolRun run = RunTool({"--until", "20000", "--trace", dir + "/trace"}, dir);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &before), 0);
  EXPECT_EQ(run.exit_code, kOutputFailed);
  EXPECT_EQ(Lines(run.err), 1u) << run.err;
  EXPECT_NE(run.err.find(dir + "/trace: cannot write it: File too large"), std::string::npos) << run.err;
  EXPECT_TRUE(Left(dir).empty()) << *Left(dir).begin();
}

TEST(Outputs, APictureAfterTheProgramsEndIsAFailure) {
  const std::string dir = ScratchDir("late_png");
  WriteText(dir + "/keys", "300 tap Space\n1500 tap Esc\n");
  const ToolRun run = RunTool({"--keys", dir + "/keys", "--png", "500:" + dir + "/early.png", "--png",
                               "5000:" + dir + "/late.png", "--until", "6000"},
                              dir);
  EXPECT_EQ(run.exit_code, kOutputFailed);
  EXPECT_EQ(Lines(run.err), 1u) << run.err;
  EXPECT_NE(run.err.find(dir + "/late.png: the run ended at"), std::string::npos) << run.err;
  EXPECT_EQ(Left(dir), (std::set<std::string>{"early.png", "keys"}));
}

// A run that ends at once still leaves an animation of one frame.
TEST(Outputs, ARunOfNoTimeGivesAGifOfOneFrame) {
  const std::string dir = ScratchDir("gif_at_0");
  const ToolRun run = RunTool({"--until", "0", "--gif", dir + "/at0.gif"}, dir);
  ASSERT_EQ(run.exit_code, 0) << run.err;
  int error = 0;
  GifFileType* gif = DGifOpenFileName((dir + "/at0.gif").c_str(), &error);
  ASSERT_NE(gif, nullptr) << GifErrorString(error);
  EXPECT_EQ(DGifSlurp(gif), GIF_OK);
  EXPECT_EQ(gif->ImageCount, 1);
  DGifCloseFile(gif, &error);
}

// A reader of standard output or standard error that went away: the run
// goes on to its end, writes its files and says what was lost where it can.
TEST(Outputs, AStandardStreamClosedByItsReaderEndsNoRunSilently) {
  for (const int broken : {1, 2}) {
    SCOPED_TRACE(broken == 1 ? "stdout" : "stderr");
    const std::string dir = ScratchDir("broken_pipe");
    WriteText(dir + "/keys", "700 up Enter\n");
    int pipe_ends[2];
    ASSERT_EQ(::pipe(pipe_ends), 0);
    ::close(pipe_ends[0]);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], broken);
    const int other = 3 - broken;
    posix_spawn_file_actions_addopen(&actions, other, (dir + "/other.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    // Whatever this test inherited, the tool starts with SIGPIPE at its default.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    std::string tool = PADDLE13_HEADLESS;
    // With stderr gone, a PNG to /dev/full gives the tool something to say.
    std::vector<std::string> args = {tool,    "--hold", "Enter", "--keys", dir + "/keys", "--until", "1000",
                                     "--trace", dir + "/trace", "--png", "900:/dev/full"};
    if (broken == 1) args.resize(args.size() - 2);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, tool.c_str(), &actions, &attributes, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(pipe_ends[1]);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), kOutputFailed);
    const std::string other_text = ReadText(dir + "/other.txt");
    if (broken == 1) {
      EXPECT_EQ(Lines(other_text), 1u) << other_text;
      EXPECT_NE(other_text.find("standard output"), std::string::npos) << other_text;
    } else {
      EXPECT_EQ(other_text, "Please, release all keys...\n");
    }
    EXPECT_EQ(Only(ReadTrace(dir + "/trace"), "exit").size(), 1u) << "the trace is complete";
  }
}

}  // namespace
