/*
 * Runs the headless tool as a child process and checks its start: how it waits out a held key,
 * where it finds its picture and which command lines it refuses. Each test makes a scratch folder,
 * runs the tool and judges the result by exit code, stderr, trace or PNG. The picture test
 * compares the outputs of several runs with each other, so those runs share one key script, one
 * end time and one shot time. The usage test expects a refusal before the run leaves a file
 * behind.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "host/common/screen_capture.h"
#include "tests/e2e/tool.h"
#include "tests/host/png_reader.h"

namespace {

// Keeps trace order and repeats, so comparing the result with a one-element list also fails on a
// prompt printed twice.
std::vector<std::string> ConsoleLines(const std::vector<TraceEvent>& events) {
  std::vector<std::string> lines;
  for (const TraceEvent& e : Only(events, "console")) lines.push_back(e.Str("text"));
  return lines;
}

TEST(StartUp, AKeyHeldAtStartIsWaitedOutWithOneLine) {
  for (const char* key : {"Enter", "LCtrl", "GreyLeft"}) {
    SCOPED_TRACE(key);
    const std::string dir = ScratchDir(std::string("held_") + key);
    // The key goes up at 700 ms and Space follows at 1500 ms, which leaves 800 ms between them in
    // which the pause can be seen.
    WriteText(dir + "/keys", std::string("700 up ") + key + "\n1500 tap Space\n");
    const ToolRun run =
        RunTool({"--hold", key, "--keys", dir + "/keys", "--until", "2500", "--trace", dir + "/trace"}, dir);
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const std::vector<TraceEvent> events = ReadTrace(dir + "/trace");
    EXPECT_EQ(ConsoleLines(events), std::vector<std::string>{"Please, release all keys..."});
    const std::vector<TraceEvent> frames = Only(events, "frame");
    ASSERT_FALSE(frames.empty());
    // A first frame later than 700 ms shows that nothing was drawn while the key was still down.
    EXPECT_GT(frames.front().Num("t"), 700.0);
    // Whatever started the program took the held key's keystroke: the pause
    // lasts until the Space.
    size_t at_80 = 0;
    // The comparison adds 0 or 1 per frame. More than ten attract frames at offset 80 mean that
    // the scroll stands there instead of passing by.
    for (const TraceEvent& f : frames) at_80 += f.Str("mode") == "attract" && f.Int("ScrollOffset") == 80;
    EXPECT_GT(at_80, 10u);
  }
  // The counterpart with no key held: no prompt appears and the first frame comes within 50 ms.
  const std::string dir = ScratchDir("nothing_held");
  const ToolRun run = RunTool({"--until", "300", "--trace", dir + "/trace"}, dir);
  ASSERT_EQ(run.exit_code, 0);
  EXPECT_TRUE(ConsoleLines(ReadTrace(dir + "/trace")).empty());
  EXPECT_LT(Only(ReadTrace(dir + "/trace"), "frame").front().Num("t"), 50.0);
}

TEST(StartUp, PictureComesFromTheExecutableElseQuavBmpElseIndexZero) {
  const std::string base = ScratchDir("pictures");
  WriteText(base + "/keys", "300 tap Space\n");
  const std::string own_dir = base + "/own", file_dir = base + "/file", none_dir = base + "/none";
  const std::string fifo_dir = base + "/fifo";
  // The executable at a path that the program's 255-character string cannot hold.
  std::string long_dir = base + "/long";
  while (long_dir.size() < 300) long_dir += "/" + std::string(50, 'l');
  // The long path is built from nested 50-character names because file systems limit the length of
  // a single name. Each pass adds 51 characters with the slash, until the path has at least 300,
  // and create_directories makes the missing parents too.
  for (const std::string& d : {own_dir, file_dir, none_dir, fifo_dir, long_dir}) std::filesystem::create_directories(d);
  std::filesystem::copy_file(PADDLE13_BACKGROUND_BMP, file_dir + "/QUAV.BMP");
  std::filesystem::copy_file(PADDLE13_HEADLESS, long_dir + "/paddle13-headless");
  // A file behind which no picture can be found.
  const std::string bare = base + "/bare";
  // An empty file serves as --self, so a run that is given it has to look for its picture in the
  // --cwd folder.
  WriteText(bare, "");
  // A QUAV.BMP that no one writes to: the program falls back as if it were missing.
  ASSERT_EQ(::mkfifo((fifo_dir + "/QUAV.BMP").c_str(), 0600), 0);
  const double shot_ms = 1100;
  // The lambda fixes everything but the output folder and the options in where, so a difference
  // between two traces or shots comes from where the picture was looked for.
  const auto run = [&](const std::string& dir, const std::vector<std::string>& where) {
    std::vector<std::string> args = {"--keys", base + "/keys", "--until", "1200", "--trace", dir + "/trace",
                                     "--png", Ms(shot_ms) + ":" + dir + "/shot.png"};
    args.insert(args.end(), where.begin(), where.end());
    EXPECT_EQ(RunTool(args, dir).exit_code, 0);
  };
  run(own_dir, {});
  run(file_dir, {"--self", bare, "--cwd", file_dir});
  run(none_dir, {"--self", bare, "--cwd", none_dir});
  run(fifo_dir, {"--self", bare, "--cwd", fifo_dir});
  // The working folder is none_dir, which holds no QUAV.BMP, so the picture can come from the
  // executable at the long path but not from a file beside the run.
  run(long_dir, {"--self", long_dir + "/paddle13-headless", "--cwd", none_dir});

  // The file gives the very picture that the executable carries, wherever it lies.
  EXPECT_EQ(ReadText(own_dir + "/trace"), ReadText(file_dir + "/trace"));
  EXPECT_EQ(ReadText(own_dir + "/shot.png"), ReadText(file_dir + "/shot.png"));
  EXPECT_EQ(ReadText(own_dir + "/trace"), ReadText(long_dir + "/trace"));
  EXPECT_EQ(ReadText(none_dir + "/trace"), ReadText(fifo_dir + "/trace"));
  // The equal traces above would also pass if no run had found a picture. The sixth frame's
  // differing checksum rules that out.
  EXPECT_NE(Only(ReadTrace(own_dir + "/trace"), "frame")[5].Str("crc32"),
            Only(ReadTrace(none_dir + "/trace"), "frame")[5].Str("crc32"));

  // Without either: black outside the sprites and the score line, in a white border.
  RgbPicture shot;
  ASSERT_TRUE(ReadPngRgb(none_dir + "/shot.png", shot));
  // One flag for each pixel of the top 176 rows, indexed y * 320 + x. Flagged pixels are left out
  // of the check for black.
  std::vector<bool> sprite(320 * 176, false);
  for (const TraceEvent& f : Only(ReadTrace(none_dir + "/trace"), "frame")) {
    // The shot shows a frame composed a little before 1100 ms, so the ball's box is masked for
    // each frame traced from 1070 to 1100 ms.
    if (f.Num("t") < shot_ms - 30 || f.Num("t") > shot_ms) continue;
    // The box is 6 columns by 5 rows. Stopping at row 176 keeps the index inside the mask when the
    // ball is lower down.
    for (int64_t y = f.Int("BallY"); y < f.Int("BallY") + 5 && y < 176; ++y) {
      for (int64_t x = f.Int("BallX"); x < f.Int("BallX") + 6; ++x) sprite[static_cast<size_t>(y * 320 + x)] = true;
    }
  }
  int black = 0;
  for (int y = 0; y < 176; ++y) {
    for (int x = 0; x < 320; ++x) {
      if (sprite[static_cast<size_t>(y * 320 + x)]) continue;
      ASSERT_EQ(shot.At(kCaptureBorder + x, kCaptureBorder + y), 0u) << x << "," << y;
      ++black;
    }
  }
  // The area has 56,320 pixels and more than 54,400 must have been checked, so the mask cannot
  // hide much of the picture.
  EXPECT_GT(black, 320 * 170);
  EXPECT_EQ(shot.At(1, 1), 0xFFFFFFu);
  EXPECT_EQ(shot.At(kCaptureWidth - 2, kCaptureHeight / 2), 0xFFFFFFu);
}

TEST(Usage, BadArgumentsAndBadScriptLinesExitWithTwoBeforeRunning) {
  const std::string dir = ScratchDir("usage");
  // The unknown key stands on the third line. The comment line counts, which is why the expected
  // message says :3:.
  const std::string script = "# fine\n100 tap Space\n200 tap Spacebar\n";
  WriteText(dir + "/bad.keys", script);
  WriteText(dir + "/good.keys", "100 tap Space\n");
  std::filesystem::create_directory(dir + "/folder");
  ASSERT_EQ(::mkfifo((dir + "/fifo.keys").c_str(), 0600), 0);
  // Above the size a key script may have, in a file that takes no room.
  WriteText(dir + "/huge.keys", "");
  std::filesystem::resize_file(dir + "/huge.keys", (uint64_t{256} << 20) + 1);
  // The arguments to try, and a piece of text that stderr must contain.
  struct Case {
    std::vector<std::string> args;
    std::string says;
  };
  // The --gif and --wav pair spells one file in two ways, x and ./x, which a plain comparison of
  // the strings would take for two files.
  const Case cases[] = {
      {{"--frobnicate", "1"}, "unknown option"},
      {{"--until", "soon"}, "--until"},
      {{"--hold", "Nothing"}, "--hold"},
      {{"--png", "100"}, "--png"},
      {{"--memory-report", "0"}, "--memory-report"},
      {{"--keys", dir + "/missing.keys"}, dir + "/missing.keys"},
      {{"--keys", dir + "/bad.keys"}, dir + "/bad.keys:3: unknown key 'Spacebar'"},
      {{"--keys", dir + "/folder"}, dir + "/folder: the key script is a directory"},
      {{"--keys", "/dev/zero"}, "/dev/zero: the key script is not a regular file"},
      {{"--keys", dir + "/fifo.keys"}, dir + "/fifo.keys: the key script is not a regular file"},
      {{"--keys", dir + "/huge.keys"}, dir + "/huge.keys: the key script is larger than 256 MiB"},
      {{"--keys", dir + "/bad.keys", "--wav", dir + "/bad.keys"}, "--keys and --wav name the same file"},
      {{"--gif", dir + "/x", "--wav", dir + "/./x"}, "--gif and --wav name the same file"},
      {{"--png", "100:" + dir + "/x", "--png", "200:" + dir + "/x"}, "--png and --png name the same file"},
      {{"--self", dir + "/missing"}, "--self: '" + dir + "/missing': No such file or directory"},
      {{"--self", dir + "/folder"}, "--self: '" + dir + "/folder' is not a regular file"},
      {{"--self", "/dev/null"}, "--self: '/dev/null' is not a regular file"},
      {{"--cwd", dir + "/missing"}, "--cwd: '" + dir + "/missing': No such file or directory"},
      {{"--cwd", dir + "/good.keys"}, "--cwd: '" + dir + "/good.keys' is not a directory"},
      {{"--until", "44740000", "--wav", dir + "/long.wav"}, "--wav: a run of 44740000 ms holds more sound"},
      {{"--until", "1000", "--png", "1000.5:" + dir + "/late.png"}, "--png: 1000.5 ms is after the run's end"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.says);
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--trace", dir + "/trace"});
    // The trace is removed before each run, so one found afterwards was written by this case and
    // not by an earlier one.
    std::filesystem::remove(dir + "/trace");
    const ToolRun run = RunTool(args, dir);
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    EXPECT_FALSE(std::filesystem::exists(dir + "/trace"));
    for (const char* output : {"/x", "/long.wav", "/late.png"}) EXPECT_FALSE(std::filesystem::exists(dir + output));
    // One case names the key script as the --wav output as well. Its unchanged text shows that the
    // refusal came before the file was opened for writing.
    EXPECT_EQ(ReadText(dir + "/bad.keys"), script);
  }
}

}  // namespace
