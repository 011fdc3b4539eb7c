// The hall of fame over a store: what it keeps and drops, where a new game
// places, and what it says of entries that are not its own; then the window's
// folder of files, with a foreign file, a damaged entry and a folder that
// cannot be written.
#include "host/common/hall_of_fame.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "host/common/hall_of_fame_files.h"
#include "host/common/hall_of_fame_mirror.h"

namespace {

namespace fs = std::filesystem;

// Entries in memory, with a switch that makes every write fail.
class MemoryStore : public HallOfFameStore {
 public:
  // The map hands entries over sorted by name, so the order of the notes a hall makes from them
  // can be tested. The third field, the reason an entry could not be read, stays empty.
  bool List(std::vector<StoredEntry>& entries, std::string&) override {
    entries.clear();
    for (const auto& [name, text] : texts) entries.push_back({name, text, {}});
    return true;
  }
  // Refuses a name that is taken instead of replacing its text, which the hall relies on when
  // another run has used the number. A refused write counts in writes too.
  bool Write(const std::string& name, std::string_view text, std::string& error) override {
    ++writes;
    if (full || texts.count(name)) {
      error = name + (full ? ": no room" : ": already there");
      return false;
    }
    texts[name] = std::string(text);
    return true;
  }
  // Removing a name that is not there is a failure.
  bool Remove(const std::string& name, std::string&) override { return texts.erase(name) == 1; }
  std::string Where() const override { return "memory"; }

  // Open to the tests, so that they can plant entries the hall has not read and look at what is
  // stored without asking the hall.
  std::map<std::string, std::string> texts;
  bool full = false;
  int writes = 0;
};

// The keys and the length both follow from the score: best 5 ends with Esc at 2005 ms and is 2005
// ms long, so games with different bests have different texts. The date is the same for all, so it
// cannot settle a tie. The number is left for the hall to give.
KeptGame Game(uint16_t best, uint16_t end = 0) {
  KeptGame game;
  game.keys = "1500 tap Space\n" + std::to_string(2000 + best) + " tap Esc\n";
  game.best = best;
  game.end = end;
  game.length_ms = 2000u + best;
  game.date = "2027-01-05T01:11:02Z";
  game.build = "test";
  return game;
}

std::vector<uint16_t> Bests(const HallOfFame& hall, size_t count = kListed) {
  std::vector<uint16_t> bests;
  for (const FameEntry* entry : hall.Best(count)) bests.push_back(entry->game.best);
  return bests;
}

// Places count from 1 and include the new game. At the fourth step the hall holds 20, 10 and 5;
// the second 10 goes behind the first one and is 3 of 4.
TEST(HallOfFame, PlacesANewGameAmongTheKeptOnes) {
  struct Step {
    uint16_t best;
    size_t place;
    size_t of;
  };
  // A tie goes to the game that got there first.
  const std::vector<Step> steps{{10, 1, 1}, {5, 2, 2}, {20, 1, 3}, {10, 3, 4}, {0, 5, 5}, {21, 1, 6}, {20, 3, 7}};
  MemoryStore store;
  HallOfFame hall(store);
  std::vector<std::string> notes;
  hall.Load(notes);
  for (const Step& step : steps) {
    std::string problem;
    const FamePlace place = hall.Keep(Game(step.best), problem);
    EXPECT_TRUE(place.kept);
    EXPECT_EQ(place.place, step.place) << step.best;
    EXPECT_EQ(place.of, step.of) << step.best;
    EXPECT_EQ(place.NewBest(), step.place == 1);
    EXPECT_TRUE(problem.empty()) << problem;
    ASSERT_NE(hall.Find(place.name), nullptr);
    EXPECT_EQ(hall.Find(place.name)->game.best, step.best);
  }
  EXPECT_EQ(Bests(hall), (std::vector<uint16_t>{21, 20, 20, 10, 10, 5, 0}));
  EXPECT_EQ(Bests(hall, 3), (std::vector<uint16_t>{21, 20, 20}));
  // The first 20 kept is ahead of the later one.
  EXPECT_LT(hall.Best()[1]->game.number, hall.Best()[2]->game.number);

  // A new run of the program finds them all, in the same order, and numbers on.
  HallOfFame again(store);
  again.Load(notes);
  EXPECT_TRUE(notes.empty());
  EXPECT_EQ(Bests(again), Bests(hall));
  // Compares names because the scores alone cannot tell the two 20s or the two 10s apart.
  for (size_t i = 0; i < hall.size(); ++i) EXPECT_EQ(again.Best()[i]->name, hall.Best()[i]->name);
  std::string problem;
  const FamePlace next = again.Keep(Game(1), problem);
  // Seven games were kept, so the next is number 8. Its best of 1 beats only the 0, which makes it
  // seventh of eight.
  EXPECT_EQ(next.name, KeptGameName(steps.size() + 1));
  EXPECT_EQ(next.place, 7u);
}

TEST(HallOfFame, KeepsTheBestHundredAndTheLastTwenty) {
  MemoryStore store;
  HallOfFame hall(store);
  std::vector<std::string> notes;
  hall.Load(notes);
  // 150 games: bests that climb, with a run of poor games at the end that
  // only their recency keeps.
  std::vector<uint16_t> played;
  // 37 and 120 share no factor, so i * 37 % 120 takes each value from 0 to 119 once: bests 100 to
  // 219 in mixed order, with no ties.
  for (uint16_t i = 0; i < 120; ++i) played.push_back(static_cast<uint16_t>(100 + (i * 37) % 120));
  for (uint16_t i = 0; i < 30; ++i) played.push_back(i);
  std::string problem;
  for (uint16_t best : played) hall.Keep(Game(best), problem);
  EXPECT_TRUE(problem.empty()) << problem;

  // Works out the outcome from the whole list at once, although the hall drops games one Keep at a
  // time. Both ways agree because a game that has left both the best and the last can never come
  // back into either. The stable sort puts the earlier of two equal bests first, as the hall does.
  std::vector<size_t> by_best(played.size());
  for (size_t i = 0; i < by_best.size(); ++i) by_best[i] = i;
  std::stable_sort(by_best.begin(), by_best.end(), [&](size_t a, size_t b) { return played[a] > played[b]; });
  std::set<std::string> expected;
  // Index i was played as game i + 1, hence the + 1 in the names. The best hundred are those with
  // 120 to 219; the last twenty are games 131 to 150, with bests 10 to 29. The groups do not
  // overlap, so 120 entries remain.
  for (size_t i = 0; i < kKeptBest; ++i) expected.insert(KeptGameName(by_best[i] + 1));
  for (size_t i = played.size() - kKeptLast; i < played.size(); ++i) expected.insert(KeptGameName(i + 1));

  std::set<std::string> stored;
  for (const auto& [name, text] : store.texts) stored.insert(name);
  EXPECT_EQ(stored, expected);
  EXPECT_EQ(hall.size(), expected.size());
  for (const std::string& name : expected) EXPECT_NE(hall.Find(name), nullptr) << name;
  EXPECT_EQ(hall.Best(kKeptBest + kKeptLast).back()->game.best, 10) << "the last kept are listed after the best";
}

TEST(HallOfFame, AStoreThatCannotBeWrittenIsSaidOnceAndPlayGoesOn) {
  MemoryStore store;
  HallOfFame hall(store);
  std::vector<std::string> notes;
  hall.Load(notes);
  std::string problem;
  hall.Keep(Game(5), problem);
  store.full = true;
  FamePlace place = hall.Keep(Game(9), problem);
  // The place is still worked out for a game that could not be stored: 9 would stand before the 5
  // already held, so it is 1 of 2. The empty name shows that there is no entry to find or replay.
  EXPECT_FALSE(place.kept);
  EXPECT_EQ(place.place, 1u);
  EXPECT_EQ(place.of, 2u);
  EXPECT_TRUE(place.name.empty());
  EXPECT_NE(problem.find("no room"), std::string::npos) << problem;

  // Cleared by hand so that an empty text after the next failure shows that the hall added
  // nothing, not that the old message was overwritten.
  problem.clear();
  place = hall.Keep(Game(1), problem);
  EXPECT_FALSE(place.kept);
  EXPECT_TRUE(problem.empty()) << "said once only: " << problem;
  EXPECT_EQ(Bests(hall), std::vector<uint16_t>{5}) << "what was kept stays";
  EXPECT_EQ(store.texts.size(), 1u);
}

TEST(HallOfFame, ANameTakenByAnotherRunMovesOnToTheNext) {
  MemoryStore store;
  HallOfFame hall(store);
  std::vector<std::string> notes;
  hall.Load(notes);
  // Another run kept game 1 after this one read the store.
  store.texts[KeptGameName(1)] = FormatKeptGame(Game(3));
  std::string problem;
  const FamePlace place = hall.Keep(Game(4), problem);
  EXPECT_TRUE(place.kept) << problem;
  EXPECT_EQ(place.name, KeptGameName(2));
  EXPECT_EQ(store.texts.size(), 2u);
}

TEST(HallOfFame, SkipsWhatIsNotAWholeKeptGameWithOneLineEach) {
  MemoryStore store;
  store.texts["game-00000001.keys"] = FormatKeptGame(Game(8));
  std::string damaged = FormatKeptGame(Game(50));
  // Cuts into the keys, which come last in the text. The numbers before them are still whole, so
  // only a check of the keys themselves can find the damage; without it this 50 would head the
  // list.
  damaged.resize(damaged.size() - 3);
  store.texts["game-00000002.keys"] = damaged;
  store.texts["notes.txt"] = "my own notes\n";
  store.texts["best.keys"] = FormatKeptGame(Game(9));  // renamed by hand: still one
  HallOfFame hall(store);
  std::vector<std::string> notes;
  hall.Load(notes);
  EXPECT_EQ(Bests(hall), (std::vector<uint16_t>{9, 8}));
  // The notes come in the order the store lists its entries, here by name.
  const std::vector<std::string> expected{
      "memory/game-00000002.keys: damaged, its keys are not those it was kept with; skipped",
      "memory/notes.txt: not a kept game; skipped",
  };
  EXPECT_EQ(notes, expected);
  std::string problem;
  hall.Keep(Game(1), problem);
  EXPECT_EQ(store.texts.count("notes.txt"), 1u) << "nothing of someone else's goes";
  EXPECT_EQ(store.texts.count("game-00000002.keys"), 1u);
}

// Numbers are filled up with zeros to eight digits, so 9 and 10 compare as 00000009 and 00000010;
// as plain text "10" would sort before "9". A longer number is written in full, not cut.
TEST(HallOfFame, NamesSortInTheOrderOfKeeping) {
  EXPECT_EQ(KeptGameName(1), "game-00000001.keys");
  EXPECT_EQ(KeptGameName(123456789), "game-123456789.keys");
  EXPECT_LT(KeptGameName(9), KeptGameName(10));
}

TEST(MirroredHallOfFame, TellsItsKeeperEveryWriteAndRemoval) {
  std::vector<std::string> told;
  // Each call is recorded as one line: "+" with the name and the size of the text for a write, "-"
  // with the name for a removal. That lets the test compare what was told and in which order.
  MirroredHallOfFame store("IndexedDB paddle13", [&](const std::string& name, std::string_view text, bool removed) {
    told.push_back((removed ? "- " : "+ ") + name + (text.empty() ? "" : " " + std::to_string(text.size())));
  });
  // What the keeper held at the start, a damaged entry and one it could not read among it.
  for (uint64_t number = 1; number <= kKeptBest + kKeptLast; ++number) {
    KeptGame game = Game(static_cast<uint16_t>(number));
    game.number = number;
    // Add fills the mirror with what is already held and is not a write, so it must not reach the
    // callback.
    store.Add(KeptGameName(number), FormatKeptGame(game));
  }
  store.Add("cut", FormatKeptGame(Game(1)).substr(0, 40));
  // The third argument is the reason an entry could not be read; the hall's note repeats it after
  // the name.
  store.Add("unread", "", "a value that is no text");
  HallOfFame hall(store);
  std::vector<std::string> notes;
  hall.Load(notes);
  EXPECT_EQ(notes, (std::vector<std::string>{"IndexedDB paddle13/cut: damaged, its numbers end before its keys; skipped",
                                            "IndexedDB paddle13/unread: a value that is no text; skipped"}));
  // Games 1 to 20 are neither among the best hundred (21 to 120) nor the last twenty (101 to 120),
  // yet all 120 are still here: Load drops nothing, and the limits are applied when a game is
  // kept.
  EXPECT_EQ(hall.size(), kKeptBest + kKeptLast);
  EXPECT_TRUE(told.empty()) << "loading writes nothing";

  // A poor game kept: it is written, and what is neither among the best
  // hundred nor among the last twenty goes: the twenty poorest of those
  // held, which the last twenty kept are not.
  std::string problem;
  const FamePlace place = hall.Keep(Game(0), problem);
  ASSERT_TRUE(place.kept) << problem;
  // The hall writes the number it gave into the text, so the expected text needs 121 as well or
  // its size could differ.
  const std::string text = FormatKeptGame([] {
    KeptGame game = Game(0);
    game.number = kKeptBest + kKeptLast + 1;
    return game;
  }());
  std::vector<std::string> expected{"+ " + place.name + " " + std::to_string(text.size())};
  // The new entry is written before an old one goes, and the removals run from game 20 down to
  // game 1, in the order of the list from better to worse.
  for (uint64_t number = kKeptLast; number >= 1; --number) expected.push_back("- " + KeptGameName(number));
  EXPECT_EQ(told, expected);
  // The best hundred and the new game, which with its 0 stays only because it is recent: 101 in
  // all.
  EXPECT_EQ(hall.size(), kKeptBest + 1);

  // From here the store refuses each write with this text, which comes out as the problem word for
  // word, and the callback is not called for a write that did not happen.
  store.SetUnwritable("IndexedDB: not allowed here");
  told.clear();
  EXPECT_FALSE(hall.Keep(Game(3), problem).kept);
  EXPECT_EQ(problem, "IndexedDB: not allowed here");
  EXPECT_TRUE(told.empty());
}

// XDG_DATA_HOME counts only when it is an absolute path; an empty or relative one is treated as
// unset and the home folder is used. A slash at the end of home is not doubled, so "/" gives
// "/.local/share/paddle13". Without either the result is empty, which FileHallOfFame takes as
// nowhere to keep games.
TEST(HallOfFameFolder, FollowsTheBaseDirectoryRules) {
  struct Case {
    const char* xdg;
    const char* home;
    std::string folder;
  };
  const std::vector<Case> cases{
      {"/data", "/home/p", "/data/paddle13"},
      {nullptr, "/home/p", "/home/p/.local/share/paddle13"},
      {"", "/home/p/", "/home/p/.local/share/paddle13"},
      {"relative/data", "/home/p", "/home/p/.local/share/paddle13"},
      {nullptr, "/", "/.local/share/paddle13"},
      {nullptr, "", ""},
      {nullptr, nullptr, ""},
  };
  for (const Case& c : cases) {
    // The message swaps a null pointer for a word, since streaming a null char pointer is
    // undefined.
    EXPECT_EQ(HallOfFameFolder(c.xdg, c.home), c.folder)
        << (c.xdg ? c.xdg : "(unset)") << " " << (c.home ? c.home : "(unset)");
  }
}

class FileHallOfFameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs running side by side out of each other's folders; the
    // removal clears what an earlier run with the same id may have left.
    dir_ = fs::path(testing::TempDir()) / ("hall_of_fame_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    // Only named, not created: the store has to make it together with its parent, and a test that
    // plants files creates it first.
    folder_ = dir_ / "share" / "paddle13";
  }
  void TearDown() override { fs::remove_all(dir_); }

  // The stream is a temporary, so the file is flushed and closed before Put returns. The folder
  // must exist already, because a failed open is not reported.
  static void Put(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
  static std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Lists whatever is in the folder, not just kept games, so a file left over from writing would
  // show. It throws if the folder has not been made.
  std::set<std::string> Files() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_)) names.insert(entry.path().filename().string());
    return names;
  }

  fs::path dir_;
  fs::path folder_;
};

TEST_F(FileHallOfFameTest, KeepsGamesAsFilesThatComeBackNextRun) {
  FileHallOfFame store(folder_.string());
  HallOfFame hall(store);
  std::vector<std::string> notes;
  hall.Load(notes);
  EXPECT_TRUE(notes.empty()) << "a folder not made yet is an empty hall";
  EXPECT_EQ(hall.size(), 0u);
  std::string problem;
  for (uint16_t best : std::initializer_list<uint16_t>{3, 12, 7}) {
    EXPECT_TRUE(hall.Keep(Game(best), problem).kept) << problem;
  }
  EXPECT_EQ(Files(), (std::set<std::string>{"game-00000001.keys", "game-00000002.keys", "game-00000003.keys"}));
  EXPECT_EQ(Read(folder_ / "game-00000002.keys"), FormatKeptGame([] {
              KeptGame game = Game(12);
              game.number = 2;
              return game;
            }()));

  // A second store and hall share nothing with the first but the files, as a new run of the
  // program would.
  FileHallOfFame again_store(folder_.string());
  HallOfFame again(again_store);
  again.Load(notes);
  EXPECT_TRUE(notes.empty());
  EXPECT_EQ(Bests(again), (std::vector<uint16_t>{12, 7, 3}));
}

TEST_F(FileHallOfFameTest, AForeignFileAndADamagedEntryAreEachOneLineAndAFolderNone) {
  fs::create_directories(folder_ / "photos");
  Put(folder_ / "readme.txt", "mine\n");
  std::string damaged = FormatKeptGame(Game(40));
  // Puts the letter O for the zero. The length stays the same, so the line still looks whole but
  // its value no longer reads as a number.
  damaged.replace(damaged.find("# best 40"), 9, "# best 4O");
  Put(folder_ / "game-00000005.keys", damaged);
  KeptGame whole = Game(6);
  whole.number = 4;
  Put(folder_ / "game-00000004.keys", FormatKeptGame(whole));
  // A pipe would wait for ever for a writer if it were opened.
  ASSERT_EQ(::mkfifo((folder_ / "pipe.keys").c_str(), 0600), 0);
  // Another run's entry being written: not there yet, so nothing to say.
  Put(folder_ / "game-00000006.keys.paddle13-headless.a1B2c3", "# paddle13 kept game");

  FileHallOfFame store(folder_.string());
  HallOfFame hall(store);
  std::vector<std::string> notes;
  hall.Load(notes);
  // A directory is listed in no fixed order, so the notes are sorted before they are compared.
  std::sort(notes.begin(), notes.end());
  const std::string where = folder_.string() + "/";
  const std::vector<std::string> expected{
      where + "game-00000005.keys: damaged, its best score is not a score; skipped",
      where + "pipe.keys: not a file; skipped",
      where + "readme.txt: not a kept game; skipped",
  };
  EXPECT_EQ(notes, expected);
  EXPECT_EQ(Bests(hall), std::vector<uint16_t>{6});

  std::string problem;
  // The highest whole game is number 4, so 5 is tried first and found taken by the damaged file.
  // The half-written file for game 6 has a longer name and does not stand in the way of 6.
  const FamePlace place = hall.Keep(Game(2), problem);
  EXPECT_TRUE(place.kept) << problem;
  // Numbered after the last whole one, past the damaged file that holds the name.
  EXPECT_EQ(place.name, KeptGameName(6));
  EXPECT_EQ(Read(folder_ / "game-00000005.keys"), damaged);
  EXPECT_EQ(Read(folder_ / "readme.txt"), "mine\n");
  EXPECT_TRUE(fs::is_directory(folder_ / "photos"));
}

TEST_F(FileHallOfFameTest, AFolderThatCannotBeMadeIsSaidOnce) {
  // A file where the folder's parent should be: no one, root included, can make the folder.
  Put(dir_ / "share", "in the way");
  FileHallOfFame store(folder_.string());
  HallOfFame hall(store);
  std::vector<std::string> notes;
  hall.Load(notes);
  std::string problem;
  const FamePlace place = hall.Keep(Game(5), problem);
  EXPECT_FALSE(place.kept);
  EXPECT_EQ(place.place, 1u);
  // rfind from position 0 tests for a beginning only, which leaves the system's own words for the
  // reason open.
  EXPECT_EQ(problem.rfind(folder_.string() + ": cannot make it: ", 0), 0u) << problem;
  problem.clear();
  EXPECT_FALSE(hall.Keep(Game(6), problem).kept);
  EXPECT_TRUE(problem.empty()) << problem;
  // The file in the way must still be there: the store may not clear a path for its folder by
  // removing what it finds.
  EXPECT_EQ(Read(dir_ / "share"), "in the way");
}

TEST_F(FileHallOfFameTest, ATooLargeFileIsNotRead) {
  fs::create_directories(folder_);
  {
    std::ofstream out(folder_ / "huge.keys", std::ios::binary);
    out << FormatKeptGame(Game(1));
  }
  // Growing the file fills it with zero bytes to one byte over the limit. It still begins as a
  // kept game does, so its size is what has to rule it out.
  fs::resize_file(folder_ / "huge.keys", kLargestKeptGame + 1);
  FileHallOfFame store(folder_.string());
  std::vector<StoredEntry> entries;
  std::string error;
  // List succeeds even so: a file that cannot be taken is a matter for its own entry, which
  // carries the reason and no text, and not a failure of the whole listing.
  ASSERT_TRUE(store.List(entries, error)) << error;
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].unreadable, "larger than any kept game");
  EXPECT_TRUE(entries[0].text.empty());
}

TEST_F(FileHallOfFameTest, AReplaysFileIsAKeptGameOnlyWhenWhole) {
  fs::create_directories(folder_);
  KeptGame kept = Game(12);
  kept.number = 3;
  const std::string text = FormatKeptGame(kept);
  Put(folder_ / "kept.keys", text);
  Put(folder_ / "cut.keys", text.substr(0, text.size() - 4));
  Put(folder_ / "plain.keys", kept.keys);
  const std::optional<KeptGame> read = ReadKeptGameFile((folder_ / "kept.keys").string());
  ASSERT_TRUE(read);
  EXPECT_EQ(read->best, 12);
  EXPECT_EQ(read->keys, kept.keys);
  // The first lacks its last four bytes, the second is a bare key script without the kept game's
  // numbers, and the third does not exist. The empty name leaves the path of the folder itself,
  // which must be turned down too.
  for (const char* name : {"cut.keys", "plain.keys", "missing.keys", ""}) {
    EXPECT_FALSE(ReadKeptGameFile((folder_ / name).string())) << name;
  }
}

// An empty folder name is what HallOfFameFolder gives when neither variable helps. Reading then
// works like an empty hall, while writing fails with a message that names the variable to set.
TEST_F(FileHallOfFameTest, NowhereToKeepListsNothingAndKeepsNothing) {
  FileHallOfFame store("");
  std::vector<StoredEntry> entries;
  std::string error;
  EXPECT_TRUE(store.List(entries, error));
  EXPECT_TRUE(entries.empty());
  EXPECT_FALSE(store.Write(KeptGameName(1), "x", error));
  EXPECT_NE(error.find("XDG_DATA_HOME"), std::string::npos) << error;
}

}  // namespace
