/*
 * Checks that a key script's text becomes timed keyboard bytes, and that sent bytes become such
 * text again. Most tests parse a script, flatten it with Bytes and compare it with pairs of time
 * and byte; others expect a refusal and look at the line and message it reports. Sends written by
 * KeyScriptLines have to pass through the parser unchanged, and ReplayDeadline works out a
 * replay's end from a parsed script. The last test reads a command line, whose times become
 * machine times as a script's do. The tests share no state, so their order does not matter.
 */
#include "host/common/key_script.h"

#include <gtest/gtest.h>

#include "host/headless/options.h"

namespace {

// Machine time counts picoseconds, so half a millisecond is the 500'000'000 added in the expected
// times.
constexpr MachineTime kMs = kPicosecondsPerMillisecond;

std::vector<std::pair<MachineTime, uint8_t>> Bytes(const KeyScript& script) {
  std::vector<std::pair<MachineTime, uint8_t>> bytes;
  for (const ScriptedByte& b : script) bytes.emplace_back(b.when, b.byte);
  return bytes;
}

TEST(KeyScript, TurnsEventsIntoTimedBytesInTimeOrder) {
  KeyScript script;
  KeyScriptError error;
  ASSERT_TRUE(ParseKeyScript("\xEF\xBB\xBF# the opening, after a byte-order mark\n"
                             "100 tap Space   # fire\n"
                             "\n"
                             "120 down GreyRight\n"
                             "  200.5 up GreyRight\r\n"
                             "130 byte e0\n"
                             "140 byte 0xFA\n"
                             "300 TAP pause",
                             script, error))
      << error.message;
  // A tap sends its release 50 ms after the press, so Space's B9 comes at 150, after the bytes of
  // 120, 130 and 140, although its line is the first. Pause has no release: its tap is the whole
  // sequence at 300 and nothing at 350.
  const std::vector<std::pair<MachineTime, uint8_t>> expected = {
      {100 * kMs, 0x39}, {120 * kMs, 0xE0}, {120 * kMs, 0x4D}, {130 * kMs, 0xE0}, {140 * kMs, 0xFA},
      {150 * kMs, 0xB9}, {200 * kMs + 500'000'000, 0xE0}, {200 * kMs + 500'000'000, 0xCD},
      {300 * kMs, 0xE1}, {300 * kMs, 0x1D}, {300 * kMs, 0x45}, {300 * kMs, 0xE1}, {300 * kMs, 0x9D},
      {300 * kMs, 0xC5},
  };
  EXPECT_EQ(Bytes(script), expected);
  EXPECT_EQ(script.size(), expected.size());
}

// Bytes of one time leave in script order wherever they come from: lines of
// one time apart or in a row, out of order, and taps' releases falling on a
// time that lines name too.
TEST(KeyScript, BytesOfOneTimeKeepTheScriptsOrder) {
  struct Case {
    const char* script;
    std::vector<std::pair<int, uint8_t>> bytes;  // ms, byte
  };
  // In the first case A's release falls at 0 + 50 = 50 and goes between the two bytes of 50,
  // because its line stands between theirs. In the fifth, B's release at 60 follows A's press,
  // whose line comes first. "up Pause" sends nothing, so up and tap together give one sequence.
  const Case cases[] = {
      {"50 byte 01\n0 tap A\n50 byte 02\n", {{0, 0x1E}, {50, 0x01}, {50, 0x9E}, {50, 0x02}}},
      {"0 tap A\n0 tap B\n50 down C\n", {{0, 0x1E}, {0, 0x30}, {50, 0x9E}, {50, 0xB0}, {50, 0x2E}}},
      {"20 byte 01\n10 byte 02\n20 byte 03\n10 byte 04\n", {{10, 0x02}, {10, 0x04}, {20, 0x01}, {20, 0x03}}},
      {"5 byte 01\n5 byte 02\n5 up Pause\n5 tap Pause\n5 byte 03\n",
       {{5, 0x01}, {5, 0x02}, {5, 0xE1}, {5, 0x1D}, {5, 0x45}, {5, 0xE1}, {5, 0x9D}, {5, 0xC5}, {5, 0x03}}},
      {"60 tap A\n10 tap B\n", {{10, 0x30}, {60, 0x1E}, {60, 0xB0}, {110, 0x9E}}},
      {"# nothing\n\n", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    KeyScript script;
    KeyScriptError error;
    ASSERT_TRUE(ParseKeyScript(c.script, script, error)) << error.message;
    std::vector<std::pair<MachineTime, uint8_t>> expected;
    for (const auto& [ms, byte] : c.bytes) expected.emplace_back(ms * kMs, byte);
    EXPECT_EQ(Bytes(script), expected);
  }
}

// A script of a million lines costs little more than the bytes it sends,
// whether its lines share a time, follow each other or jump back and forth.
TEST(KeyScript, HoldsALargeScriptInLittleMoreThanItsBytes) {
  struct Case {
    const char* name;
    std::string (*line)(int);
    size_t bytes_a_line;
  };
  // The number is how many bytes one line sends: six for Pause's sequence, one for a byte, two for
  // a tap's press and release.
  const Case cases[] = {
      {"one time", [](int) { return std::string("0 down Pause\n"); }, 6},
      {"in order", [](int i) { return std::to_string(i) + " byte 00\n"; }, 1},
      {"back and forth", [](int i) { return std::to_string(i % 2) + " tap A\n"; }, 2},
  };
  constexpr int kLines = 1'000'000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text;
    for (int i = 0; i < kLines; ++i) text += c.line(i);
    KeyScript script;
    KeyScriptError error;
    ASSERT_TRUE(ParseKeyScript(text, script, error)) << error.message;
    EXPECT_EQ(script.size(), kLines * c.bytes_a_line);
    // A tap line here has 8 characters, so it may take up 16 bytes for the 2 it sends, which
    // leaves little room for a time kept with each one.
    EXPECT_LE(script.HeldBytes(), 2 * text.size());
  }
}

TEST(KeyScript, NamesTheFirstBadLine) {
  struct Case {
    const char* script;
    int line;
    const char* says;
  };
  const Case cases[] = {
      {"10 tap A\nsoon tap A\n", 2, "not a time"},
      {"-5 tap A", 1, "not a time"},
      {"1.2345678901 tap A", 1, "not a time"},
      {"10 press A", 1, "unknown action"},
      {"10 tap Escape", 1, "unknown key"},
      {"10 down", 1, "needs a key"},
      {"10", 1, "expected"},
      {"# fine\n10 byte 1FF\n", 2, "not a hex byte"},
      {"10 byte zz", 1, "not a hex byte"},
      {"10 tap A B", 1, "unexpected"},
      {"10 tap A\n20 up A\n30 down Lft\n40 down Rght\n", 3, "Lft"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    KeyScript script;
    KeyScriptError error;
    ASSERT_FALSE(ParseKeyScript(c.script, script, error));
    EXPECT_EQ(error.line, c.line);
    EXPECT_NE(error.message.find(c.says), std::string::npos) << error.message;
  }
}

// What an error quotes of a line never carries the line's control bytes to
// the terminal, is never cut short by a NUL and stays short however long the
// line is.
TEST(KeyScript, ErrorsQuoteTheLineEscapedAndShort) {
  const std::string huge(1'000'000, 'x');
  struct Case {
    std::string script;
    std::string message;
  };
  // A backslash is doubled, so a typed \x41 cannot be taken for an escaped byte. A byte-order mark
  // is passed over at the start of a script, but on the second line it is quoted as part of the
  // time. The NUL case gives its length, or the string would end at A.
  const Case cases[] = {
      {"700 down \x1b]0;PWNED\x07 \x1b[2J", "unexpected '\\x1b[2J' at the end of the line"},
      {"700 down \x1b]0;PWNED\x07", "unknown key '\\x1b]0;PWNED\\x07'"},
      {std::string("10 tap A\0B", 10), "unknown key 'A\\0B'"},
      {"10 t\xc3\xa4p A", "unknown action 't\\xc3\\xa4p' (down, up, tap or byte)"},
      {"10 byte \\x41", "'\\\\x41' is not a hex byte (00-FF)"},
      {"1" + huge + " tap A", "'1" + huge.substr(0, kLongestQuote - 1) + "...' is not a time in milliseconds"},
      {"10 tap A " + huge, "unexpected '" + huge.substr(0, kLongestQuote) + "...' at the end of the line"},
      {"10 tap " + std::string(40, '\x1b'), "unknown key '" + [] {
         // The limit counts the characters written and not the bytes read: an ESC takes four, so
         // kLongestQuote / 4 of the 40 are quoted.
         std::string s;
         for (size_t i = 0; i < kLongestQuote / 4; ++i) s += "\\x1b";
         return s;
       }() + "...'"},
      {"10 tap A\n\xEF\xBB\xBF" "600 tap A", "'\\xef\\xbb\\xbf600' is not a time in milliseconds"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    KeyScript script;
    KeyScriptError error;
    ASSERT_FALSE(ParseKeyScript(c.script, script, error));
    EXPECT_EQ(error.message, c.message);
  }
}

TEST(KeyScript, WrittenLinesReadBackAsTheSameBytesAtTheSameTimes) {
  // A recording's sends: keys with and without prefixes, Pause, typematic
  // repeats, bytes that are no key's, and times with and without fractions.
  const std::vector<std::pair<MachineTime, std::vector<uint8_t>>> sends = {
      {1500 * kMs, {0x39}},
      {1520 * kMs, {0xB9}},
      {2000 * kMs, {0xE0, 0x4D}},
      {2500 * kMs, {0xE0, 0x4D, 0xE0, 0x4D}},
      {2612 * kMs + 250'000'000, {0xE0, 0xCD, 0x1D, 0x38, 0x53}},
      {3000 * kMs, {0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5}},
      {3001 * kMs, {0xE0, 0xE0, 0xFA, 0x00, 0xE1}},
      {3002 * kMs + 1, {0x9D, 0xB8, 0xD3}},
  };
  std::string script = "# recorded\n";
  std::vector<std::pair<MachineTime, uint8_t>> sent;
  for (const auto& [when, bytes] : sends) {
    script += KeyScriptLines(when, bytes);
    for (uint8_t b : bytes) sent.emplace_back(when, b);
  }
  // The round trip alone would pass if each byte were written as a byte line. These checks ask for
  // a named key where the bytes are a key's, and for a byte line for FA, which is none.
  EXPECT_NE(script.find("1500 down Space\n"), std::string::npos) << script;
  EXPECT_NE(script.find("2612.25 up GreyRight\n"), std::string::npos) << script;
  EXPECT_NE(script.find("3000 down Pause\n"), std::string::npos) << script;
  EXPECT_NE(script.find("3001 byte FA\n"), std::string::npos) << script;
  KeyScript read;
  KeyScriptError error;
  ASSERT_TRUE(ParseKeyScript(script, read, error)) << error.line << ": " << error.message << "\n" << script;
  EXPECT_EQ(Bytes(read), sent);
}

// A replay that names no end reaches a second past its last byte, however
// long, and lasts ten minutes at least.
TEST(KeyScript, AReplaysOwnEndFollowsItsLastKey) {
  const struct {
    const char* script;
    MachineTime deadline;
  } cases[] = {
      {"", 600000 * kMs},
      {"300 tap Space\n", 600000 * kMs},
      {"300 tap Space\n598999 down Esc\n", 600000 * kMs},
      {"300 tap Space\n599500 down Esc\n", 600500 * kMs},
      {"300 tap Space\n785000 tap Esc\n", 786050 * kMs},
      {"300 tap Space\n3600000.25 down Right\n", 3601000 * kMs + kMs / 4},
  };
  for (const auto& c : cases) {
    KeyScript script;
    KeyScriptError error;
    ASSERT_TRUE(ParseKeyScript(c.script, script, error)) << error.message;
    // The deadline is the later of 600000 ms and the last byte plus 1000: 598999 + 1000 = 599999
    // falls short and gives 600000, while 599500 gives 600500. A tap counts by its release, so
    // 785000 + 50 + 1000 = 786050.
    EXPECT_EQ(ReplayDeadline(script), c.deadline) << c.script;
  }
}

TEST(HeadlessOptions, ReadEveryOptionAndRefuseBadOnes) {
  const char* argv[] = {"paddle13-headless", "--keys", "k.txt", "--hold", "Enter", "--hold", "LCtrl",
                        "--until", "1500", "--trace", "t.jsonl", "--png", "250.5:a.png", "--png", "0:b.png",
                        "--gif", "g.gif", "--wav", "w.wav", "--self", "me", "--cwd", "/tmp", "--heap", "0"};
  HeadlessOptions o;
  std::string error;
  ASSERT_TRUE(ParseHeadlessOptions(std::size(argv), argv, o, error)) << error;
  EXPECT_EQ(o.keys_path, "k.txt");
  // An option given again adds to its list, in the order of the command line.
  EXPECT_EQ(o.holds, (std::vector<std::string>{"Enter", "LCtrl"}));
  EXPECT_EQ(o.until, 1500 * kMs);
  ASSERT_EQ(o.pngs.size(), 2u);
  EXPECT_EQ(o.pngs[0].when, 250 * kMs + 500'000'000);
  EXPECT_EQ(o.pngs[0].path, "a.png");
  EXPECT_EQ(o.gif_path, "g.gif");
  EXPECT_EQ(o.wav_path, "w.wav");
  EXPECT_EQ(o.self_path, "me");
  EXPECT_EQ(o.cwd, "/tmp");
  // Zero is a value that was given, which the optional keeps apart from no --heap at all, as the
  // defaults below show.
  EXPECT_EQ(o.heap_bytes, 0u);

  HeadlessOptions defaults;
  const char* bare[] = {"paddle13-headless"};
  ASSERT_TRUE(ParseHeadlessOptions(1, bare, defaults, error));
  EXPECT_FALSE(defaults.until.has_value());
  EXPECT_FALSE(defaults.heap_bytes.has_value());

  // Each row begins with a program name, so args[1] is what names the row in a failure. An empty
  // value is refused like a missing one, and "10:" because its path is empty.
  const std::vector<std::vector<const char*>> refused = {
      {"x", "--until"},          {"x", "--until", "soon"}, {"x", "--png", "12"},   {"x", "--png", "a:b.png"},
      {"x", "--hold", "Escape"}, {"x", "--heap", "-1"},    {"x", "--frames", "3"}, {"x", "stray"},
      {"x", "--trace", ""},      {"x", "--keys", ""},      {"x", "--gif", ""},     {"x", "--wav", ""},
      {"x", "--self", ""},       {"x", "--cwd", ""},       {"x", "--png", "10:"},
  };
  for (const auto& args : refused) {
    HeadlessOptions r;
    EXPECT_FALSE(ParseHeadlessOptions(static_cast<int>(args.size()), args.data(), r, error)) << args[1];
  }
}

}  // namespace
