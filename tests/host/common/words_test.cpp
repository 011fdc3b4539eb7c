/*
 * Checks the tables of texts, how one is chosen, and the ways a text leaves them. Choosing goes by
 * a browser's list of tags or by environment variables read through a lookup function, with
 * English when nothing matches. A chosen text then either goes through Fill and ToCodePage437 to
 * the overlay or is written as JSON for the page. The parameterised test takes one language
 * through the choice and the overlay path, and the plain tests probe each function's edge cases.
 * The environment is the shared g_env, which a test must set before it calls
 * LanguageFromEnvironment.
 */
#include "host/common/words.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "host/common/presenter.h"

namespace {

// What the window draws with the overlay's 8x8 font rather than the page's.
constexpr Word kOverlayWords[] = {
    Word::PausedByPlayer, Word::PausedAway,      Word::WindowHintKeys,  Word::WindowHintPad, Word::GamepadFound,
    Word::Volume,         Word::VolumeMuted,     Word::Muted,           Word::Unmuted,       Word::NoSoundDevice,
    Word::ScreenshotSaved, Word::ScreenshotFailed, Word::NoPictureYet, Word::RecordingStopped, Word::Score,
    Word::PagePaused,
    // The end screen, the hall of fame and its replays.
    Word::GameOver, Word::BestScore, Word::EndScore, Word::TimePlayed, Word::NewBest, Word::Place, Word::NotKept,
    Word::PlayAgainKeys, Word::PlayAgainKeysTap, Word::SeeHallOfFame, Word::ReplayIt, Word::ShareIt, Word::CopyPath,
    Word::Quit, Word::HallOfFame, Word::ColumnBest, Word::ColumnEnd, Word::ColumnTime, Word::ColumnDate,
    Word::NoneKept, Word::Choose, Word::ReplayChosen, Word::Back, Word::ReplaySign, Word::ReplayPaused,
    Word::ReplaySpeed, Word::ReplayToEnd, Word::ReplayKeys, Word::ReplayKeysMore, Word::ScoreConfirmed,
    Word::ScoreDiffers, Word::CannotKeep, Word::PathCopied,
};

// An environment of the test's own, for LanguageFromEnvironment.
std::map<std::string, std::string> g_env;
// Answers as getenv does, null for a name that is not set. The pointer belongs to g_env and is
// good only until that map changes.
const char* TestEnv(const char* name) {
  const auto it = g_env.find(name);
  return it == g_env.end() ? nullptr : it->second.c_str();
}

// Takes three characters from each opening brace, so "{1}: {0} bytes, {1}" gives the set {0}, {1}.
// Order and repeats drop out, which leaves a translation free to move a blank or use it twice.
std::set<std::string> Blanks(std::string_view text) {
  std::set<std::string> blanks;
  for (size_t at = text.find('{'); at != std::string_view::npos; at = text.find('{', at + 1)) {
    blanks.insert(std::string(text.substr(at, 3)));
  }
  return blanks;
}

// Text with n newlines gives n + 1 lines, the last one possibly empty. Even an empty text gives
// one line, so taking element 0 of the result is always valid.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t from = 0;
  for (size_t end; (end = text.find('\n', from)) != std::string::npos; from = end + 1) {
    lines.push_back(text.substr(from, end - from));
  }
  lines.push_back(text.substr(from));
  return lines;
}

// One language in hand: its table, found by how a browser and a locale name
// it, saying its own words, the blanks English has, in lines the overlay
// shows whole in its code page.
struct LanguageCase {
  const char* tag;
  const char* browser;
  const char* locale;
  const char* paused;  // the window's pause sign, its first line
  const char* hint;    // the start of the page's hint for a keyboard
};
// The region, encoding and modifier vary on purpose: from "de_DE.UTF-8@euro" or "de-AT" only the
// "de" may decide the table.
const LanguageCase kLanguageCases[] = {
    {"en", "en-US", "en_GB.UTF-8", "Paused", "Press a key"},
    {"fr", "fr-CA", "fr_FR.UTF-8", "Pause", "Une touche"},
    {"de", "de-AT", "de_DE.UTF-8@euro", "Pause", "Eine Taste"},
    {"es", "es-419", "es_ES.UTF-8", "En pausa", "Pulsa una tecla"},
};

class EachLanguage : public testing::TestWithParam<LanguageCase> {};

TEST_P(EachLanguage, IsFoundByItsNamesAndSaysEveryTextWholeInTheOverlay) {
  const LanguageCase& c = GetParam();
  const std::string_view browser[] = {c.browser};
  const Language& language = PickLanguage(browser);
  EXPECT_STREQ(language.tag, c.tag);
  g_env = {{"LANG", c.locale}};
  // Comparing addresses shows that both ways of choosing lead to the very same table, not just to
  // one with an equal tag.
  EXPECT_EQ(&LanguageFromEnvironment(TestEnv), &language);

  EXPECT_EQ(Lines(language[Word::PausedByPlayer])[0], c.paused);
  EXPECT_TRUE(std::string_view(language[Word::HintKeyboard]).starts_with(c.hint)) << language[Word::HintKeyboard];
  for (size_t i = 0; i < kWordCount; ++i) {
    const Word word = static_cast<Word>(i);
    EXPECT_EQ(Blanks(language[word]), Blanks(English()[word])) << c.tag << " " << WordName(word);
  }
  for (Word word : kOverlayWords) {
    // Four digits stand in for each value, so the width is measured with the numbers in place.
    // ToCodePage437 writes '?' for what the code page lacks, hence an overlay text may not hold a
    // question mark of its own. The conversion comes before the measuring because it leaves one
    // byte for each column and can lengthen a text: an ellipsis becomes three dots.
    const std::string shown = ToCodePage437(Fill(language[word], {"9999", "9999"}));
    EXPECT_EQ(shown.find('?'), std::string::npos) << c.tag << " " << WordName(word) << ": " << shown;
    for (const std::string& line : Lines(shown)) {
      EXPECT_LE(line.size(), size_t{kOverlayColumns}) << c.tag << " " << WordName(word) << ": " << line;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Words, EachLanguage, testing::ValuesIn(kLanguageCases),
                         [](const testing::TestParamInfo<LanguageCase>& one) { return std::string(one.param.tag); });

TEST(Words, EveryLanguageIsListedOnceWithEnglishFirstAndTheOthersByTag) {
  const auto languages = Languages();
  ASSERT_GE(languages.size(), 4u);
  EXPECT_EQ(languages[0], &English());
  std::set<std::string> tags;
  for (const Language* language : languages) {
    // insert reports false in second for a tag already in the set, so a language listed twice
    // fails here.
    EXPECT_TRUE(tags.insert(language->tag).second) << language->tag;
    EXPECT_EQ(&LanguageByTag(language->tag), language);
  }
  EXPECT_EQ(&LanguageByTag("xx"), &English());
}

TEST(Words, ThePlayersFirstLanguageWithATableWinsAndEnglishIsTheLastResort) {
  struct Case {
    std::vector<std::string_view> wanted;
    const char* tag;
  };
  // The player's order decides, and a tag with a region falls back to its language before the next
  // wish is tried: of "pt-BR", "es-419", "fr" the first has no table, the second gives "es", and
  // "fr" is not reached. Case does not matter, and an underscore separates as a hyphen does.
  const Case cases[] = {
      {{"de-AT"}, "de"},
      {{"FR"}, "fr"},
      {{"pt-BR", "es-419", "fr"}, "es"},
      {{"en-GB", "fr"}, "en"},
      {{"C", "de_DE"}, "de"},
      {{"POSIX"}, "en"},
      {{"zh-Hans-CN", "ja"}, "en"},
      {{""}, "en"},
      {{}, "en"},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(PickLanguage(c.wanted).tag, c.tag) << (c.wanted.empty() ? "(none)" : c.wanted[0]);
  }
}

TEST(Words, TheWindowFollowsTheLocaleAsAProgramsMessagesDo) {
  struct Case {
    std::map<std::string, std::string> env;
    const char* tag;
  };
  // LC_ALL goes before LC_MESSAGES and that before LANG. LANGUAGE goes before them all, but only
  // if they name a real locale: with LC_ALL set to C, or with no locale at all, its "de" is
  // ignored and English results.
  const Case cases[] = {
      {{{"LANG", "de_DE.UTF-8"}}, "de"},
      {{{"LC_MESSAGES", "es_ES.UTF-8"}, {"LANG", "de_DE.UTF-8"}}, "es"},
      {{{"LC_ALL", "fr_FR.UTF-8"}, {"LC_MESSAGES", "es_ES.UTF-8"}, {"LANG", "de_DE.UTF-8"}}, "fr"},
      // Set but empty is not set.
      {{{"LC_ALL", ""}, {"LANG", "es_MX"}}, "es"},
      // GNU's list of languages, before the locale, unless the locale is C.
      {{{"LANGUAGE", "pt:de:fr"}, {"LANG", "fr_FR.UTF-8"}}, "de"},
      {{{"LANGUAGE", "de"}, {"LC_ALL", "C"}, {"LANG", "fr_FR.UTF-8"}}, "en"},
      {{{"LANGUAGE", "de"}}, "en"},
      {{{"LANG", "C.UTF-8"}}, "en"},
      {{{"LANG", "sv_SE.UTF-8"}}, "en"},
      {{}, "en"},
  };
  for (const Case& c : cases) {
    // The whole map is replaced, so no variable of the case before is left over.
    g_env = c.env;
    EXPECT_STREQ(LanguageFromEnvironment(TestEnv).tag, c.tag)
        << (c.env.empty() ? "(nothing set)" : c.env.begin()->first + "=" + c.env.begin()->second);
  }
}

TEST(Words, FillPutsInEachValueWhereItsNumberStands) {
  EXPECT_EQ(Fill("{1}: {0} bytes, {1}", {"12", "a.bmp"}), "a.bmp: 12 bytes, a.bmp");
  EXPECT_EQ(Fill("Volume {0} %", {"70"}), "Volume 70 %");
  // A blank without a value is left out; what is no blank stands as written.
  EXPECT_EQ(Fill("{0} {2} {x} {", {"a"}), "a  {x} {");
  // Values are put in once and not searched again: a value that itself reads "{1}" stays as it is.
  EXPECT_EQ(Fill("{0}", {"{1}", "b"}), "{1}");
}

TEST(Words, TheOverlaysCodePageTakesWhatItHasAndPlainsTheRest) {
  struct Case {
    std::string utf8;
    std::string cp437;
  };
  // Some literals are split because a hex escape in C++ takes in every hex digit that follows:
  // "\x82e" would be read as one escape, while "\x82" "e" is two characters. A whole character
  // without an equivalent gives one '?', as the two in the Japanese case show, but in broken UTF-8
  // each stray byte gives its own, so E2h 80h before an A becomes two.
  const Case cases[] = {
      {"Plain ASCII", "Plain ASCII"},
      {"Échap fenêtre détectée", "\x90" "chap fen\x88tre d\x82tect\x82" "e"},
      {"Lautstärke größer Grüße", "Lautst\x84rke gr\x94\xE1" "er Gr\x81\xE1" "e"},
      {"¿Terminar mañana? Mantén", "\xA8Terminar ma\xA4" "ana? Mant\x82n"},
      {"Score 3 · Best 9", "Score 3 \xFA Best 9"},
      {"Œuvre à À…", "OEuvre \x85 A..."},
      {"日本", "??"},
      // Broken UTF-8: a byte that begins nothing, a character cut short at
      // the end and one cut short by another's start.
      {"a\x80" "b", "a?b"},
      {"ok\xC3", "ok?"},
      {"\xE2\x80" "A", "?" "?A"},
  };
  for (const Case& c : cases) EXPECT_EQ(ToCodePage437(c.utf8), c.cp437) << c.utf8;
}

TEST(Words, TheJsonForThePageHoldsEveryTextEscapedAndEveryLanguage) {
  const std::string json = LanguageJson(LanguageByTag("fr"));
  EXPECT_TRUE(json.starts_with("{\"tag\":\"fr\",\"texts\":{")) << json.substr(0, 40);
  for (size_t i = 0; i < kWordCount; ++i) {
    EXPECT_NE(json.find("\"" + std::string(WordName(static_cast<Word>(i))) + "\":\""), std::string::npos)
        << WordName(static_cast<Word>(i));
  }
  EXPECT_NE(json.find("\"PausedByPlayer\":\"Pause\\nAlt+Pause pour reprendre\""), std::string::npos);
  EXPECT_NE(json.find("\"HintTouch\":\"Touchez l'image"), std::string::npos);
  const Word early[] = {Word::Loading, Word::LoadFailed};
  EXPECT_EQ(TextsJson(English(), early), "{\"Loading\":\"Loading\u2026\",\"LoadFailed\":\"The game did not load: {0}\"}");
  // JSON allows no raw control characters inside strings, so the line break in PausedByPlayer has
  // to appear as a backslash and an n.
  for (char c : json) EXPECT_GE(static_cast<unsigned char>(c), 0x20u);
  for (const Language* language : Languages()) {
    EXPECT_NE(json.find("{\"tag\":\"" + std::string(language->tag) + "\",\"name\":\"" + language->name + "\"}"),
              std::string::npos)
        << language->tag;
  }
}

}  // namespace
