// The end screen, the list and a replay's sign as the overlay shows them:
// their numbers in place, what the keys do as each host offers them, and
// every line within what the picture has room for, whatever the numbers or
// the words.
#include "host/common/fame_screens.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/common/presenter.h"
#include "host/common/words.h"

namespace {

// Splits at each newline and drops the newline itself. On the last piece end is npos, so end -
// start is far past the text and substr stops at the text's end. Text that ends in a newline gives
// one more, empty line, and empty text gives one empty line, so a stray newline at the end counts
// as a row in ExpectFits.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (true) {
    const size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end - start));
    if (end == std::string::npos) return lines;
    start = end + 1;
  }
}

// Counts bytes as columns, which holds because the screens' text is in the overlay's one-byte code
// page; in UTF-8 an accented letter would count twice. The checks are EXPECT, so one run reports
// each line that is too long.
void ExpectFits(const std::string& text) {
  const std::vector<std::string> lines = Lines(text);
  EXPECT_LE(lines.size(), static_cast<size_t>(kOverlayRows)) << text;
  for (const std::string& line : lines) EXPECT_LE(line.size(), static_cast<size_t>(kOverlayColumns)) << line;
}

// Builds the answer a hall would give without needing one. The name is made from the number of
// games, as if the new game were the last one numbered, and it is empty for a game that was not
// kept, while place and of are still filled in.
FamePlace Place(size_t place, size_t of, bool kept = true) {
  FamePlace p;
  p.kept = kept;
  p.place = place;
  p.of = of;
  p.name = kept ? KeptGameName(of) : "";
  return p;
}

// Sets just the fields the list prints; the entry's name and the game's number, keys and build
// keep their defaults.
FameEntry Entry(uint16_t best, uint16_t end, uint64_t length_ms, const char* date) {
  FameEntry entry;
  entry.game.best = best;
  entry.game.end = end;
  entry.game.length_ms = length_ms;
  entry.game.date = date;
  return entry;
}

// The three values end in one column, 22 characters in, whatever the length of their labels. 93211
// ms is 93 whole seconds, shown as 1:33.
TEST(EndScreen, ShowsTheGamesNumbersAndWhatTheKeysDo) {
  const EndFacts facts{42, 7, 93211, Place(3, 12)};
  EXPECT_EQ(EndScreenText(facts, FameKeys{.copy_path = true}),
            "GAME OVER\n"
            "\n"
            "Best score          42\n"
            "Score at the end     7\n"
            "Time played       1:33\n"
            "\n"
            "Place 3 of 12\n"
            "\n"
            "Enter, Space or A: play again\n"
            "H: hall of fame   R: replay\n"
            "C: copy its path   Esc: quit");
}

// Place 1 of a kept game gives "New best!" in place of the "Place" line. The last case has place 1
// as well but was not kept, so neither may appear, and copying is not offered although the host
// set copy_path.
TEST(EndScreen, SaysWhatEachHostOffersAndWhereTheGameStands) {
  struct Case {
    EndFacts facts;
    FameKeys keys;
    std::vector<std::string> has;
    std::vector<std::string> lacks;
  };
  const std::vector<Case> cases{
      {{120, 0, 61000, Place(1, 4)},
       {.tap = true, .share = true},
       {"New best!", "Enter, Space, tap or A: play again", "S: share   Esc: quit"},
       {"Place", "copy"}},
      {{0, 0, 999, Place(9, 9)},
       {},
       {"Place 9 of 9", "Time played       0:00", "Enter, Space or A: play again", "Esc: quit"},
       {"share", "copy", "tap", "New best!"}},
      // Nothing was kept: no place, and no path to copy.
      {{50, 3, 3600000, Place(1, 1, false)}, {.copy_path = true}, {"Not kept in the hall of fame", "1:00:00"},
       {"New best!", "Place", "copy"}},
  };
  for (const Case& c : cases) {
    const std::string text = EndScreenText(c.facts, c.keys);
    for (const std::string& line : c.has) EXPECT_NE(text.find(line), std::string::npos) << line << " in\n" << text;
    // The search minds upper and lower case and looks at the whole screen, so a word listed here
    // must not turn up inside another line either.
    for (const std::string& word : c.lacks) EXPECT_EQ(text.find(word), std::string::npos) << word << " in\n" << text;
    ExpectFits(text);
  }
}

TEST(FameList, ListsTheBestWithTheChosenOneMarked) {
  const FameEntry a = Entry(230, 12, 754000, "2027-01-05T01:11:02Z");
  const FameEntry b = Entry(7, 0, 5400000, "2026-12-31T23:59:59Z");
  // The choice is an index from 0, so 1 marks the line numbered 2. The mark is the single byte
  // \x10; the space after it also ends the escape, which would otherwise swallow a following
  // digit. The date column takes the day from the full time stamp.
  EXPECT_EQ(FameListText({&a, &b}, 1, FameKeys{.share = true}),
            "HALL OF FAME\n"
            "\n"
            "     Best   End    Time Date      \n"
            "  1   230    12   12:34 2027-01-05\n"
            "\x10 2     7     0 1:30:00 2026-12-31\n"
            "\n"
            "Up, Down: choose   Enter: replay\n"
            "S: share   Esc: back");
  // With nothing to choose, the lines for choosing and replaying go as well as the table, and
  // index 0 must do no harm although no entry has it.
  EXPECT_EQ(FameListText({}, 0, FameKeys{}),
            "HALL OF FAME\n"
            "\n"
            "No game kept yet\n"
            "\n"
            "Esc: back");
}

TEST(FameScreens, EveryLineFitsWhateverTheNumbersAndTheWords) {
  FameWords wordy;
  const std::string long_words(60, 'w');
  // Sixty letters without a space leave nowhere to break a line between words. Fields not named
  // here keep their defaults.
  wordy.best_score = wordy.end_score = wordy.time_played = wordy.place = wordy.play_again = wordy.see_list =
      wordy.replay_it = wordy.quit = wordy.column_best = wordy.column_date = wordy.choose = wordy.back = long_words;
  std::vector<FameEntry> entries;
  for (uint16_t i = 0; i < kListed; ++i) entries.push_back(Entry(65535, 65535, UINT64_MAX, "2027-01-05T01:11:02Z"));
  std::vector<const FameEntry*> best;
  // Pointers are taken only once entries is full, since a push_back that moved its storage would
  // leave them dangling.
  for (const FameEntry& entry : entries) best.push_back(&entry);
  // The cast gives both pointers one type, without which the braced list has no element type to
  // deduce.
  for (const FameWords* words : {&kEnglishFameWords, static_cast<const FameWords*>(&wordy)}) {
    // The two filled sets are opposites, so each of these three flags is on in one of them and off
    // in the other.
    for (const FameKeys keys : {FameKeys{}, FameKeys{true, true, false}, FameKeys{false, false, true}}) {
      ExpectFits(EndScreenText({65535, 65535, UINT64_MAX, Place(100000, 100000)}, keys, *words));
      ExpectFits(FameListText(best, 3, keys, *words));
    }
    ExpectFits(ReplaySignText(65535, false, 4, *words));
    ExpectFits(ReplayKeysText(*words));
    ExpectFits(ReplayCheckText(65535, 65534, *words));
    // A message as a store might give it: a path of 54 characters with no space in it, then the
    // reason, all on one line, so the fitting is left to CannotKeepText.
    ExpectFits(CannotKeepText("/home/someone/.local/share/paddle13/game-00000001.keys: cannot create it: "
                              "Read-only file system", *words));
  }
}

TEST(FameScreens, EveryLanguagesScreensFitAndKeepTheirOwnWords) {
  std::vector<FameEntry> entries;
  for (uint16_t i = 0; i < kListed; ++i) entries.push_back(Entry(65535, 65535, UINT64_MAX, "2027-01-05T01:11:02Z"));
  std::vector<const FameEntry*> best;
  for (const FameEntry& entry : entries) best.push_back(&entry);
  for (const Language* language : Languages()) {
    const FameWords& words = FameWordsFor(*language);
    // Compares addresses, not contents: a second call has to hand back the same object, so a
    // reference taken earlier stays good.
    EXPECT_EQ(&FameWordsFor(*language), &words) << "made once";
    const std::string end = EndScreenText({65535, 65535, UINT64_MAX, Place(3, 12)}, FameKeys{true, true, false}, words);
    // Looks for the title within the first line rather than comparing the line, which leaves room
    // for padding around it. The language's words are converted to code page 437 first, as the
    // screen's text already is.
    EXPECT_NE(end.substr(0, end.find('\n')).find(ToCodePage437((*language)[Word::GameOver])), std::string::npos)
        << language->tag << ": " << end;
    EXPECT_NE(end.find(ToCodePage437(Fill((*language)[Word::Place], {"3", "12"}))), std::string::npos) << end;
    ExpectFits(end);
    ExpectFits(FameListText(best, 3, FameKeys{false, false, true}, words));
    ExpectFits(ReplaySignText(65535, true, 4, words));
    ExpectFits(ReplayKeysText(words));
    ExpectFits(ReplayCheckText(65535, 65534, words));
  }
  // The overlay's code page: the screens' text is what it draws.
  EXPECT_NE(FameWordsFor(LanguageByTag("fr")).game_over.find('\x90'), std::string_view::npos);
}

TEST(ReplaySign, GivesTheKeptBestAndHowItRuns) {
  EXPECT_EQ(ReplaySignText(230, false, 1), "Replay: best 230   1x");
  EXPECT_EQ(ReplaySignText(230, false, 4), "Replay: best 230   4x");
  EXPECT_EQ(ReplaySignText(230, false, 0), "Replay: best 230   to the end");
  EXPECT_EQ(ReplaySignText(230, true, 2), "Replay paused: best 230");
  EXPECT_EQ(ReplayCheckText(230, 230), "Score confirmed: best 230");
  EXPECT_EQ(ReplayCheckText(230, 12), "Score differs: kept 230, replay 12");
}

TEST(FameScreens, TimesPlayed) {
  // Part seconds are cut, not rounded: 59999 ms is still 0:59. Hours appear from 3600000 ms on,
  // and minutes then take two digits; 36000000 + 61000 ms is ten hours, one minute and one second.
  const std::vector<std::pair<uint64_t, std::string>> cases{
      {0, "0:00"},      {999, "0:00"},       {59999, "0:59"},         {60000, "1:00"},
      {3599999, "59:59"}, {3600000, "1:00:00"}, {36000000 + 61000, "10:01:01"},
  };
  for (const auto& [ms, text] : cases) EXPECT_EQ(FormatPlayed(ms), text) << ms;
}

TEST(FameScreens, FillsNumberedPlaces) {
  EXPECT_EQ(FillWords("Place {0} of {1}", {"3", "12"}), "Place 3 of 12");
  EXPECT_EQ(FillWords("{1}: {0}", {"a", "b"}), "b: a") << "a language may turn them round";
  // {0} may be used twice. {2} has no value and becomes nothing, but the spaces on both sides of
  // it stay, hence the two spaces after "aa".
  EXPECT_EQ(FillWords("{0}{0} {2} {x} {", {"a"}), "aa  {x} {") << "a missing value is left out, a stray brace kept";
}

TEST(FameScreens, WrapsAtSpacesAndInsideOverlongWords) {
  struct Case {
    std::string text;
    size_t columns;
    std::string wrapped;
  };
  // A line may fill the width exactly: "one two" is 7 wide and stays whole at 7. Runs of spaces
  // become one, and those at the ends go. A word wider than the line starts on a new line and is
  // cut by width, so "/very/long/path" at 6 gives "/very/", "long/p" and "ath". Newlines already
  // in the text are kept.
  const std::vector<Case> cases{
      {"one two three", 7, "one two\nthree"},
      {"one two three", 80, "one two three"},
      {"  spaced   out  ", 20, "spaced out"},
      {"abcdefghij", 4, "abcd\nefgh\nij"},
      {"a /very/long/path", 6, "a\n/very/\nlong/p\nath"},
      {"first\nsecond line", 6, "first\nsecond\nline"},
      {"", 5, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(WrapText(c.text, c.columns), c.wrapped) << c.text;
}

}  // namespace
