// A kept game's text: its numbers read back as written, a damaged one known
// as damaged, someone else's file known as not ours, and the text still a key
// script that plays the same bytes as the game's own.
#include "host/common/kept_game.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/common/key_script.h"

namespace {

// The damage cases below search for lines of this text, so a change here has to be made there too.
constexpr const char* kKeys =
    "# paddle13 --record: play it with paddle13-headless --keys or paddle13 --replay\n"
    "1500 tap Space\n"
    "2100 down Left\n"
    "2650.5 up Left\n"
    "9000 tap Esc\n";

KeptGame Game() {
  KeptGame game;
  game.keys = kKeys;
  game.best = 42;
  game.end = 7;
  game.length_ms = 93211;
  game.date = "2027-01-05T01:11:02Z";
  game.build = "1.0";
  game.number = 17;
  return game;
}

// Compares field by field, so a field added to KeptGame needs a line here, or its loss in the text
// goes unseen.
void ExpectSame(const KeptGame& a, const KeptGame& b) {
  EXPECT_EQ(a.keys, b.keys);
  EXPECT_EQ(a.best, b.best);
  EXPECT_EQ(a.end, b.end);
  EXPECT_EQ(a.length_ms, b.length_ms);
  EXPECT_EQ(a.date, b.date);
  EXPECT_EQ(a.build, b.build);
  EXPECT_EQ(a.number, b.number);
}

// A failed parse is noted but does not stop the test, and what the script holds by then is
// returned.
std::vector<std::pair<MachineTime, uint8_t>> Bytes(std::string_view text) {
  KeyScript script;
  KeyScriptError error;
  EXPECT_TRUE(ParseKeyScript(text, script, error)) << error.line << ": " << error.message;
  std::vector<std::pair<MachineTime, uint8_t>> bytes;
  for (const ScriptedByte& b : script) bytes.emplace_back(b.when, b.byte);
  return bytes;
}

TEST(KeptGame, ReadsBackWhatWasWritten) {
  std::vector<KeptGame> games{Game()};
  KeptGame largest = Game();
  // The highest score that reads back; 65536 is refused in the damage cases.
  largest.best = 65535;
  largest.end = 65535;
  largest.length_ms = UINT64_MAX;
  largest.number = UINT64_MAX;
  games.push_back(largest);
  KeptGame bare = Game();
  bare.keys.clear();
  bare.best = bare.end = 0;
  bare.length_ms = 0;
  bare.build.clear();
  games.push_back(bare);
  for (const KeptGame& game : games) {
    const std::string text = FormatKeptGame(game);
    KeptGame read;
    std::string why;
    ASSERT_EQ(ParseKeptGame(text, read, why), KeptGameRead::kKept) << why << "\n" << text;
    ExpectSame(read, game);
  }
}

TEST(KeptGame, TextIsAKeyScriptOfTheSameBytes) {
  const std::string text = FormatKeptGame(Game());
  EXPECT_EQ(Bytes(text), Bytes(kKeys));
  // Without this, two empty results would pass as the same bytes.
  EXPECT_FALSE(Bytes(kKeys).empty());

  // Keys without their last newline are kept with one, and still read whole.
  KeptGame unended = Game();
  unended.keys.pop_back();
  KeptGame read;
  std::string why;
  ASSERT_EQ(ParseKeptGame(FormatKeptGame(unended), read, why), KeptGameRead::kKept) << why;
  EXPECT_EQ(read.keys, kKeys);
}

TEST(KeptGame, DateAndBuildCannotBreakTheText) {
  KeptGame game = Game();
  // Written as it is, the newline would put "1500 tap Esc" on a line of its own, a valid key line.
  // It becomes a question mark, so the date stays within its comment line.
  game.date = "2027\n1500 tap Esc";
  game.build = std::string(100, 'b') + "\r\x7f";
  const std::string text = FormatKeptGame(game);
  EXPECT_EQ(Bytes(text), Bytes(kKeys)) << "no key reaches the script from a label";
  KeptGame read;
  std::string why;
  ASSERT_EQ(ParseKeptGame(text, read, why), KeptGameRead::kKept) << why;
  EXPECT_EQ(read.date, "2027?1500 tap Esc");
  EXPECT_EQ(read.build, std::string(kLongestKeptLabel, 'b'));
}

TEST(KeptGame, SomeoneElsesTextIsForeign) {
  // The heading has to start at the first byte: a byte-order mark or a single space before a good
  // text makes it foreign, and so does a heading cut short. The garbage is given its length of 10,
  // since its leading NUL would otherwise end it at once.
  const std::vector<std::string> texts{
      "",
      kKeys,
      "\xEF\xBB\xBF" + FormatKeptGame(Game()),
      std::string("\0\x01\x02garbage", 10),
      "# paddle13 kept gam",
      " " + FormatKeptGame(Game()),
  };
  for (const std::string& text : texts) {
    KeptGame read;
    std::string why;
    EXPECT_EQ(ParseKeptGame(text, read, why), KeptGameRead::kForeign) << text;
  }
}

TEST(KeptGame, ADamagedTextSaysWhy) {
  const std::string good = FormatKeptGame(Game());
  const auto replaced = [&](std::string_view from, std::string_view to) {
    std::string text = good;
    const size_t at = text.find(from);
    // EXPECT, since ASSERT returns without a value and this lambda returns a string. If from is
    // not found, replace throws std::out_of_range.
    EXPECT_NE(at, std::string::npos) << from;
    return text.replace(at, from.size(), to);
  };
  const std::string digest_line = "# keys " + KeysDigest(kKeys) + "\n";
  struct Case {
    std::string text;
    std::string why;
  };
  // "# when " is a name the reader does not know and passes over, so the date is found missing at
  // the end; "#date" does not read as a number's line, so the numbers stop there, before the keys
  // line. Cutting 5 characters takes " Esc" and the newline, which the digest notices.
  const std::vector<Case> cases{
      {good.substr(0, good.find("# build")), "its numbers end before its keys"},
      {good.substr(0, good.size() - 5), "its keys are not those it was kept with"},
      {replaced("1500 tap Space", "1500 tap Enter"), "its keys are not those it was kept with"},
      {good + "10000 tap Space\n", "its keys are not those it was kept with"},
      {replaced("# best 42\n", ""), "it has no best score"},
      {replaced("# best 42", "# best 65536"), "its best score is not a score"},
      {replaced("# best 42", "# best -1"), "its best score is not a score"},
      {replaced("# best 42", "# best 4 2"), "its best score is not a score"},
      {replaced("# best 42", "# best"), "its best score is not a score"},
      {replaced("# end 7", "# end x"), "its end score is not a score"},
      {replaced("# length_ms 93211\n", ""), "it has no length"},
      {replaced("# length_ms 93211", "# length_ms 99999999999999999999"), "its length is not a number"},
      {replaced("# number 17\n", ""), "it has no number"},
      {replaced("# date ", "# when "), "it has no date"},
      {replaced("# end 7\n", "# end 7\n# end 8\n"), "a line of its numbers is there twice"},
      {replaced(digest_line, ""), "its numbers end before its keys"},
      {replaced("# date", "#date"), "its numbers end before its keys"},
  };
  for (const Case& c : cases) {
    KeptGame read = Game();
    // Differs from the 42 in the texts, so a reader that filled in the game before finding the
    // damage would be caught.
    read.best = 1;
    std::string why;
    EXPECT_EQ(ParseKeptGame(c.text, read, why), KeptGameRead::kDamaged) << c.text;
    EXPECT_EQ(why, c.why) << c.text;
    EXPECT_EQ(read.best, 1) << "a damaged text leaves the game as it was";
  }
}

TEST(KeptGame, ALaterBuildsNumbersArePassedOver) {
  std::string text = FormatKeptGame(Game());
  // The lines go in before the keys line, because what follows it counts as keys and would fail
  // the digest.
  text.insert(text.find("# keys"), "# level 3\n# colour of the ball red\n");
  KeptGame read;
  std::string why;
  ASSERT_EQ(ParseKeptGame(text, read, why), KeptGameRead::kKept) << why;
  ExpectSame(read, Game());
}

TEST(KeptGame, DatesAreUtcInTheCalendar) {
  // -1 has to round down to the day before and not towards zero. 2000 is a leap year although it
  // is a century, being divisible by 400. 253402300800 is the first second of the year 10000,
  // which four digits cannot hold, and gives the date of zeros.
  const std::vector<std::pair<int64_t, std::string>> cases{
      {0, "1970-01-01T00:00:00Z"},          {-1, "1969-12-31T23:59:59Z"},
      {951782400, "2000-02-29T00:00:00Z"},  {1767571862, "2026-01-05T00:11:02Z"},
      {4102444799, "2099-12-31T23:59:59Z"}, {253402300799, "9999-12-31T23:59:59Z"},
      {253402300800, "0000-00-00T00:00:00Z"},
  };
  for (const auto& [seconds, date] : cases) EXPECT_EQ(FormatKeptDate(seconds), date) << seconds;
}

}  // namespace
