/*
 * Checks how key scripts are parsed into timed keyboard bytes, how sent bytes are written as
 * script lines, and how the headless player's command line is read. Scripts and options give times
 * in milliseconds, while the expected values are picoseconds built from kMs. The round-trip test
 * joins both directions: what KeyScriptLines writes goes through ParseKeyScript and must give back
 * the bytes it started from. Bad input is expected to give a false return, and for scripts also a
 * line number and a message.
 */
#include "host/common/key_script.h"

#include <gtest/gtest.h>

#include "host/headless/options.h"

namespace {

constexpr MachineTime kMs = kPicosecondsPerMillisecond;

TEST(KeyScript, TurnsEventsIntoTimedBytesInTimeOrder) {
  std::vector<ScriptedByte> bytes;
  KeyScriptError error;
  ASSERT_TRUE(ParseKeyScript("# the opening\n"
                             "100 tap Space   # fire\n"
                             "\n"
                             "120 down GreyRight\n"
                             "  200.5 up GreyRight\r\n"
                             "130 byte e0\n"
                             "140 byte 0xFA\n"
                             "300 TAP pause",
                             bytes, error))
      << error.message;
  // A tap lets its key go 50 ms after the press, so the B9h of the tap at 100 lands at 150, behind
  // the bytes of 120, 130 and 140. The order is therefore by time and not by line, and the bytes
  // of one key stay in sequence at their shared time. Pause has no release bytes, so its tap adds
  // nothing at 350.
  const std::vector<std::pair<MachineTime, uint8_t>> expected = {
      {100 * kMs, 0x39}, {120 * kMs, 0xE0}, {120 * kMs, 0x4D}, {130 * kMs, 0xE0}, {140 * kMs, 0xFA},
      {150 * kMs, 0xB9}, {200 * kMs + 500'000'000, 0xE0}, {200 * kMs + 500'000'000, 0xCD},
      {300 * kMs, 0xE1}, {300 * kMs, 0x1D}, {300 * kMs, 0x45}, {300 * kMs, 0xE1}, {300 * kMs, 0x9D},
      {300 * kMs, 0xC5},
  };
  // Ends the test on a mismatch, because the loop below indexes bytes by the expected length.
  ASSERT_EQ(bytes.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(bytes[i].when, expected[i].first) << i;
    EXPECT_EQ(bytes[i].byte, expected[i].second) << i;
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
    std::vector<ScriptedByte> bytes;
    KeyScriptError error;
    ASSERT_FALSE(ParseKeyScript(c.script, bytes, error));
    EXPECT_EQ(error.line, c.line);
    EXPECT_NE(error.message.find(c.says), std::string::npos) << error.message;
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
    // Each send is turned into text on its own and the pieces are joined as they are, so what one
    // call returns has to end its last line. The flat list beside it holds one entry per byte, the
    // shape the parser returns.
    script += KeyScriptLines(when, bytes);
    for (uint8_t b : bytes) sent.emplace_back(when, b);
  }
  // The comparison further down would also pass if the script held nothing but byte lines, so
  // these look for the named forms: E0h CDh must become one up GreyRight, and the six bytes of
  // Pause one down.
  EXPECT_NE(script.find("1500 down Space\n"), std::string::npos) << script;
  EXPECT_NE(script.find("2612.25 up GreyRight\n"), std::string::npos) << script;
  EXPECT_NE(script.find("3000 down Pause\n"), std::string::npos) << script;
  EXPECT_NE(script.find("3001 byte FA\n"), std::string::npos) << script;
  std::vector<ScriptedByte> read;
  KeyScriptError error;
  ASSERT_TRUE(ParseKeyScript(script, read, error)) << error.line << ": " << error.message << "\n" << script;
  ASSERT_EQ(read.size(), sent.size());
  for (size_t i = 0; i < sent.size(); ++i) {
    EXPECT_EQ(read[i].when, sent[i].first) << i;
    EXPECT_EQ(read[i].byte, sent[i].second) << i;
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
  EXPECT_EQ(o.holds, (std::vector<std::string>{"Enter", "LCtrl"}));
  EXPECT_EQ(o.until, 1500 * kMs);
  ASSERT_EQ(o.pngs.size(), 2u);
  EXPECT_EQ(o.pngs[0].when, 250 * kMs + 500'000'000);
  EXPECT_EQ(o.pngs[0].path, "a.png");
  EXPECT_EQ(o.gif_path, "g.gif");
  EXPECT_EQ(o.wav_path, "w.wav");
  EXPECT_EQ(o.self_path, "me");
  EXPECT_EQ(o.cwd, "/tmp");
  // An explicit 0 has to stay distinct from an absent option: an empty optional does not compare
  // equal to 0u, and the defaults below must leave it empty.
  EXPECT_EQ(o.heap_bytes, 0u);

  HeadlessOptions defaults;
  const char* bare[] = {"paddle13-headless"};
  ASSERT_TRUE(ParseHeadlessOptions(1, bare, defaults, error));
  EXPECT_EQ(defaults.until, 600000 * kMs);
  EXPECT_FALSE(defaults.heap_bytes.has_value());

  // The first entry of a row fills the program name's place. Each row needs a second entry too, as
  // the failure message prints args[1].
  const std::vector<std::vector<const char*>> refused = {
      {"x", "--until"},          {"x", "--until", "soon"}, {"x", "--png", "12"},   {"x", "--png", "a:b.png"},
      {"x", "--hold", "Escape"}, {"x", "--heap", "-1"},    {"x", "--frames", "3"}, {"x", "stray"},
  };
  for (const auto& args : refused) {
    HeadlessOptions r;
    EXPECT_FALSE(ParseHeadlessOptions(static_cast<int>(args.size()), args.data(), r, error)) << args[1];
  }
}

}  // namespace
