/*
 * Drives ParseSdlOptions with made-up command lines and checks the ways it can end: no exit value
 * with the options filled in, 0 with text on standard output, or 2 with a message and the help on
 * the error stream. Parse is the one way in: it puts a program name in front, catches both streams
 * in strings and hands everything back in a Parsed. Each call starts from fresh options, so
 * nothing carries over from one command line to the next.
 */
#include "host/sdl/options.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

struct Parsed {
  std::optional<int> exit;
  SdlOptions options;
  std::string out;
  std::string err;
};

Parsed Parse(std::vector<const char*> args) {
  // The parser gets argc and argv as main does, so argument 0 must be there: "--scale", "2" goes
  // in as three entries. The vector is a copy, so a caller can still print its own list
  // afterwards.
  args.insert(args.begin(), "paddle13");
  Parsed p;
  std::ostringstream out, err;
  p.exit = ParseSdlOptions(static_cast<int>(args.size()), args.data(), p.options, out, err);
  p.out = out.str();
  p.err = err.str();
  return p;
}

TEST(SdlOptions, DefaultsAreAWindowOfThreeTimesWithSound) {
  const Parsed p = Parse({});
  // An optional is true whenever it holds a value, even 0, so this catches an exit with success
  // too.
  ASSERT_FALSE(p.exit);
  EXPECT_FALSE(p.options.fullscreen);
  EXPECT_EQ(p.options.scale, 0);  // the largest that fits the screen
  EXPECT_TRUE(p.options.sound);
  EXPECT_TRUE(p.options.hints);
  EXPECT_EQ(p.options.volume, 100);
  EXPECT_FALSE(p.options.pause_on_focus_loss);
  EXPECT_TRUE(p.options.record_path.empty() && p.options.replay_path.empty() && p.options.trace_path.empty());
  EXPECT_TRUE(p.err.empty() && p.out.empty());
}

TEST(SdlOptions, EveryOptionLandsInItsField) {
  // Both ways to give a value are covered: --record=keys.txt as one argument, the others as two.
  // --replay needs a command line of its own below, because together with --record it is refused.
  const Parsed p = Parse({"--fullscreen", "--scale", "2", "--nosound", "--pause-on-focus-loss", "--record=keys.txt",
                          "--trace", "t.jsonl", "--self", "/x/prog", "--cwd", "/x", "--volume", "40", "--no-hints"});
  ASSERT_FALSE(p.exit) << p.err;
  EXPECT_TRUE(p.options.fullscreen);
  EXPECT_EQ(p.options.scale, 2);
  EXPECT_FALSE(p.options.sound);
  EXPECT_TRUE(p.options.pause_on_focus_loss);
  EXPECT_EQ(p.options.record_path, "keys.txt");
  EXPECT_EQ(p.options.trace_path, "t.jsonl");
  EXPECT_EQ(p.options.self_path, "/x/prog");
  EXPECT_EQ(p.options.cwd, "/x");
  EXPECT_EQ(p.options.volume, 40);
  EXPECT_FALSE(p.options.hints);
  EXPECT_EQ(Parse({"--replay", "r.txt"}).options.replay_path, "r.txt");
}

TEST(SdlOptions, TheLastOfFullscreenAndWindowCounts) {
  EXPECT_TRUE(Parse({"--window", "--fullscreen"}).options.fullscreen);
  EXPECT_FALSE(Parse({"--fullscreen", "--window"}).options.fullscreen);
}

TEST(SdlOptions, HelpAndVersionGoToStandardOutputAndEndWithZero) {
  for (const char* ask : {"--help", "-h"}) {
    const Parsed p = Parse({"--scale", "4", ask});
    EXPECT_EQ(p.exit, 0) << ask;
    EXPECT_EQ(p.out, SdlHelp());
    EXPECT_NE(p.out.find("Usage: paddle13"), std::string::npos);
    EXPECT_TRUE(p.err.empty());
  }
  const Parsed v = Parse({"--version"});
  EXPECT_EQ(v.exit, 0);
  // rfind from position 0 can match only at the very start, so this tests the prefix and leaves
  // the version text open.
  EXPECT_EQ(v.out.rfind("paddle13 ", 0), 0u) << v.out;
  EXPECT_EQ(v.out.back(), '\n');
}

TEST(SdlOptions, WrongCommandLinesSayWhyInOneLineThenTheUsageAndEndWithTwo) {
  const std::vector<std::vector<const char*>> wrong = {
      {"--bogus"},          {"stray"},         {"--scale"},          {"--scale", "0"},
      {"--scale", "17"},    {"--scale", "2.5"}, {"--scale", "big"},  {"--scale", "-1"},
      {"--record", "a", "--replay", "b"},      {"--trace"},
      {"--volume", "101"},  {"--volume", "-5"}, {"--volume"},
      {"--volume", "0x10"}, {"--volume", "50.5"}, {"--volume", "1e2"}, {"--volume", " 5"},
      {"--record", ""},     {"--trace", ""},      {"--replay", ""},   {"--self", ""}, {"--cwd", ""},
  };
  for (const auto& args : wrong) {
    const Parsed p = Parse(args);
    std::string shown;
    for (const char* a : args) shown += std::string(a) + " ";
    EXPECT_EQ(p.exit, 2) << shown;
    EXPECT_TRUE(p.out.empty()) << shown;
    const size_t first_end = p.err.find('\n');
    // The test has to stop here without a newline: npos + 1 wraps to 0, and the substr below would
    // then compare the whole text.
    ASSERT_NE(first_end, std::string::npos) << shown;
    EXPECT_EQ(p.err.rfind("paddle13: ", 0), 0u) << shown << p.err;
    // All that follows the first newline must equal the help, so a second line of message would
    // fail.
    EXPECT_EQ(p.err.substr(first_end + 1), SdlHelp()) << shown;
  }
}

// What the first line says where a value is not what the option takes.
TEST(SdlOptions, AnEmptyFileNameAndAVolumeNotInWholePercentSayWhatIsWrong) {
  const struct {
    std::vector<const char*> args;
    std::string says;
  } cases[] = {
      {{"--record", ""}, "--record: an empty name names no file"},
      {{"--trace", ""}, "--trace: an empty name names no file"},
      {{"--replay", ""}, "--replay: an empty name names no file"},
      {{"--volume", "0x10"}, "--volume: '0x10' is not a whole number of percent"},
      {{"--volume", "50.5"}, "--volume: '50.5' is not a whole number of percent"},
      {{"--volume", "+7"}, "--volume: '+7' is not a whole number of percent"},
  };
  for (const auto& c : cases) {
    const Parsed p = Parse(c.args);
    EXPECT_EQ(p.exit, 2) << c.says;
    EXPECT_EQ(p.err.substr(0, p.err.find('\n')), "paddle13: " + c.says);
  }
  // A leading zero does not mean octal: "050" is 50, where octal would give 40.
  const Parsed fifty = Parse({"--volume", "050"});
  ASSERT_FALSE(fifty.exit) << fifty.err;
  EXPECT_EQ(fifty.options.volume, 50);
}

}  // namespace
