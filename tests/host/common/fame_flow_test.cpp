// The way through the end screen, the list and the replays from them, as a
// player walks it: what each command asks of the host, which game it is
// about, and where a replay comes back to.
#include "host/common/fame_flow.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// A store in memory, one text per name. A second Write under a name replaces the first, and List
// gives the entries in name order because the map is sorted.
class MemoryStore : public HallOfFameStore {
 public:
  bool List(std::vector<StoredEntry>& entries, std::string&) override {
    for (const auto& [name, text] : texts) entries.push_back({name, text, {}});
    return true;
  }
  bool Write(const std::string& name, std::string_view text, std::string&) override {
    texts[name] = std::string(text);
    return true;
  }
  bool Remove(const std::string& name, std::string&) override { return texts.erase(name) == 1; }
  std::string Where() const override { return "memory"; }
  std::map<std::string, std::string> texts;
};

// The games differ only in best, so the tests below tell by that number which game a step is
// about.
KeptGame Game(uint16_t best) {
  KeptGame game;
  game.keys = "1500 tap Space\n";
  game.best = best;
  game.end = 1;
  game.length_ms = 61000;
  game.date = "2027-01-05T01:11:02Z";
  return game;
}

class FameFlowTest : public ::testing::Test {
 protected:
  // The list ranks these three as 30, 20, 10, while their names follow the order of keeping: 20 is
  // second in the list but has KeptGameName(3). A game added by End is the fourth kept, whatever
  // its rank.
  FameFlowTest() : hall_(store_) {
    std::vector<std::string> notes;
    hall_.Load(notes);
    std::string problem;
    for (uint16_t best : std::initializer_list<uint16_t>{30, 10, 20}) hall_.Keep(Game(best), problem);
  }
  // A game ends and is kept, as a host does it.
  FameFlow& End(FameFlow& flow, uint16_t best) {
    std::string problem;
    const FamePlace place = hall_.Keep(Game(best), problem);
    flow.GameEnded(Game(best), place);
    return flow;
  }

  // Declared before hall_, which is built on it: members are constructed in this order and
  // destroyed in reverse, so the store outlives the hall.
  MemoryStore store_;
  HallOfFame hall_;
};

TEST_F(FameFlowTest, TheEndScreenPlaysAgainReplaysAndQuits) {
  FameFlow flow(hall_, FameKeys{.copy_path = true});
  EXPECT_EQ(flow.Screen(), FameScreen::kNone);
  EXPECT_EQ(flow.Command(FameCommand::kGo).what, FameDo::kNothing) << "no screen, nothing to do";
  End(flow, 25);
  EXPECT_EQ(flow.Screen(), FameScreen::kEnd);
  EXPECT_NE(flow.Text().find("Place 2 of 4"), std::string::npos) << flow.Text();

  EXPECT_EQ(flow.Command(FameCommand::kGo).what, FameDo::kPlayAgain);
  EXPECT_EQ(flow.Command(FameCommand::kShare).what, FameDo::kNothing) << "the window has no share";
  const FameStep copy = flow.Command(FameCommand::kCopyPath);
  EXPECT_EQ(copy.what, FameDo::kCopyPath);
  EXPECT_EQ(copy.name, KeptGameName(4));

  const FameStep replay = flow.Command(FameCommand::kReplay);
  EXPECT_EQ(replay.what, FameDo::kReplay);
  ASSERT_NE(replay.game, nullptr);
  EXPECT_EQ(replay.game->best, 25);
  EXPECT_EQ(flow.Screen(), FameScreen::kNone) << "the replay shows, not the screen";
  // The first argument says whether the replay ran to its end, the second is the best it reached;
  // being equal to the kept 25, it confirms the score.
  flow.ReplayEnded(true, 25);
  EXPECT_EQ(flow.Screen(), FameScreen::kEnd);
  EXPECT_EQ(flow.Note(), "Score confirmed: best 25");

  EXPECT_EQ(flow.Command(FameCommand::kBack).what, FameDo::kQuit);
  EXPECT_TRUE(flow.Note().empty());
}

TEST_F(FameFlowTest, TheListChoosesAGameToReplayAndGoesBack) {
  FameFlow flow(hall_, FameKeys{.share = true});
  End(flow, 15);
  EXPECT_EQ(flow.Command(FameCommand::kShowList).what, FameDo::kNothing);
  EXPECT_EQ(flow.Screen(), FameScreen::kList);
  // Chosen counts from 0 while the text shows ranks from 1, so index 2 is the row numbered 3.
  EXPECT_EQ(flow.Chosen(), 2u) << "the game just kept is chosen: 30, 20, 15, 10";
  // The space after \x10 also ends the escape, which would otherwise take in a hex digit following
  // it, such as the 3.
  EXPECT_NE(flow.Text().find("\x10 3    15"), std::string::npos) << flow.Text();

  struct Move {
    FameCommand command;
    size_t chosen;
  };
  // The choice wraps at both ends of the four entries: from 2 down to 3 and 0, then up to 3, 2 and
  // 1. It stops on the game with best 20, which the share and replay below rely on.
  for (const Move& move : {Move{FameCommand::kDown, 3}, Move{FameCommand::kDown, 0}, Move{FameCommand::kUp, 3},
                           Move{FameCommand::kUp, 2}, Move{FameCommand::kUp, 1}}) {
    flow.Command(move.command);
    EXPECT_EQ(flow.Chosen(), move.chosen);
  }
  const FameStep share = flow.Command(FameCommand::kShare);
  EXPECT_EQ(share.what, FameDo::kShare);
  ASSERT_NE(share.game, nullptr);
  EXPECT_EQ(share.game->best, 20);
  EXPECT_EQ(flow.Command(FameCommand::kCopyPath).what, FameDo::kNothing) << "the page copies no path";

  // Enter replays the chosen game; the replay comes back to the list, its
  // best checked against the replay's own.
  const FameStep replay = flow.Command(FameCommand::kGo);
  EXPECT_EQ(replay.what, FameDo::kReplay);
  ASSERT_NE(replay.game, nullptr);
  EXPECT_EQ(replay.game->best, 20);
  EXPECT_EQ(replay.name, KeptGameName(3));
  flow.ReplayEnded(true, 19);
  EXPECT_EQ(flow.Screen(), FameScreen::kList);
  EXPECT_EQ(flow.Note(), "Score differs: kept 20, replay 19");

  // Left early: nothing to check.
  flow.Command(FameCommand::kReplay);
  // The 3 differs from the kept 20, yet no verdict appears, and the one from the replay before is
  // gone.
  flow.ReplayEnded(false, 3);
  EXPECT_EQ(flow.Screen(), FameScreen::kList);
  EXPECT_TRUE(flow.Note().empty());

  EXPECT_EQ(flow.Command(FameCommand::kBack).what, FameDo::kNothing);
  EXPECT_EQ(flow.Screen(), FameScreen::kEnd) << "back to the end screen that opened it";
}

TEST_F(FameFlowTest, TheListOverTheCreditsResumesTheGame) {
  FameFlow flow(hall_, FameKeys{});
  // No game has ended here, so the choice starts at the top, the 30, and Back has no end screen to
  // return to: the host is told to resume instead.
  flow.OpenList();
  EXPECT_EQ(flow.Chosen(), 0u);
  EXPECT_EQ(flow.Command(FameCommand::kReplay).what, FameDo::kReplay);
  flow.ReplayEnded(true, 30);
  EXPECT_EQ(flow.Screen(), FameScreen::kList);
  EXPECT_EQ(flow.Note(), "Score confirmed: best 30");
  EXPECT_EQ(flow.Command(FameCommand::kBack).what, FameDo::kResume);
  EXPECT_EQ(flow.Screen(), FameScreen::kNone);
  EXPECT_TRUE(flow.Text().empty());
}

TEST(FameFlow, AnEmptyListOffersNothingToReplay) {
  MemoryStore store;
  HallOfFame hall(store);
  FameFlow flow(hall, FameKeys{.share = true, .copy_path = true});
  flow.OpenList();
  // Up and Down belong here too: with no entries there is no row to wrap to.
  for (FameCommand command : {FameCommand::kGo, FameCommand::kReplay, FameCommand::kShare, FameCommand::kCopyPath,
                              FameCommand::kUp, FameCommand::kDown}) {
    EXPECT_EQ(flow.Command(command).what, FameDo::kNothing);
    EXPECT_EQ(flow.Screen(), FameScreen::kList);
  }
  EXPECT_NE(flow.Text().find("No game kept yet"), std::string::npos);
}

TEST(FameFlow, AGameNotKeptIsReplayedButHasNoPath) {
  MemoryStore store;
  HallOfFame hall(store);
  FameFlow flow(hall, FameKeys{.copy_path = true});
  // This game never goes through Keep. The place is filled in by hand with a rank only, and the
  // hall stays empty, so there is no kept name to copy or to give with the replay.
  FamePlace place;
  place.place = 1;
  place.of = 1;
  flow.GameEnded(Game(7), place);
  EXPECT_EQ(flow.Command(FameCommand::kCopyPath).what, FameDo::kNothing);
  const FameStep replay = flow.Command(FameCommand::kReplay);
  EXPECT_EQ(replay.what, FameDo::kReplay);
  EXPECT_TRUE(replay.name.empty());
  ASSERT_NE(replay.game, nullptr);
  // The Game(7) handed to GameEnded was a temporary, gone by now, and the hall never had it, so
  // the pointer is good only if the flow holds its own copy.
  EXPECT_EQ(replay.game->keys, Game(7).keys);
}

}  // namespace

namespace {

TEST(FameFlow, KeysAskTheCommandsTheScreensName) {
  // Names match exactly, case included: Enter gives a command and enter gives none.
  const std::vector<std::pair<std::string_view, std::optional<FameCommand>>> cases{
      {"Enter", FameCommand::kGo},       {"GreyEnter", FameCommand::kGo}, {"Space", FameCommand::kGo},
      {"H", FameCommand::kShowList},     {"R", FameCommand::kReplay},     {"S", FameCommand::kShare},
      {"C", FameCommand::kCopyPath},     {"GreyUp", FameCommand::kUp},    {"Down", FameCommand::kDown},
      {"Esc", FameCommand::kBack},       {"Left", std::nullopt},          {"F12", std::nullopt},
      {"enter", std::nullopt},
  };
  for (const auto& [key, command] : cases) EXPECT_EQ(FameCommandOfKey(key), command) << key;
  // What the screens say the keys do, they do.
  const std::string said = EndScreenText({}, FameKeys{.tap = true, .share = true, .copy_path = true}) +
                           FameListText({}, 0, FameKeys{.share = true});
  // The letters are looked for with their colon, since a bare H or S could match inside another
  // word.
  for (std::string_view key : {"Enter", "Space", "H:", "R:", "S:", "Esc"}) {
    EXPECT_NE(said.find(key), std::string::npos) << key;
  }
}

}  // namespace
