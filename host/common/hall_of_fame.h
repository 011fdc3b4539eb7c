#pragma once
// The hall of fame: every finished game kept across runs, the best by best
// score and the latest, over one store interface, so that a host brings only
// where it keeps the entries (files, a browser's database). What is ours, what
// is damaged, what to drop and where a new game places are decided here, once.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/common/kept_game.h"

// One entry as a store holds it: a name and its text, or why it could not be read.
struct StoredEntry {
  std::string name;
  std::string text;
  std::string unreadable;  // empty when text was read
};

// Where a host keeps the entries. A store never looks inside a text; the
// names of new entries are the hall of fame's, made by KeptGameName.
class HallOfFameStore {
 public:
  virtual ~HallOfFameStore() = default;
  // Every entry the store holds, ours or not; false with one line in error
  // when the store cannot be read, or not all of it (an empty or missing
  // store is no error). What was listed counts either way.
  virtual bool List(std::vector<StoredEntry>& entries, std::string& error) = 0;
  // Writes an entry whole under a name it does not hold yet, or not at all;
  // false with one line in error, also when the name is taken (another run
  // kept a game at the same moment).
  virtual bool Write(const std::string& name, std::string_view text, std::string& error) = 0;
  // Drops an entry; false with one line in error.
  virtual bool Remove(const std::string& name, std::string& error) = 0;
  // Where the entries are, as a player would look for them.
  virtual std::string Where() const = 0;
};

// The hall of fame keeps the best kKeptBest games by best score and the last
// kKeptLast kept, and lists kListed.
inline constexpr size_t kKeptBest = 100;
inline constexpr size_t kKeptLast = 20;
inline constexpr size_t kListed = 10;

// The store's name of a kept game, made from its number so that names sort
// in the order of keeping. What is ours is told by the text, not the name: a
// kept game renamed by hand is still one.
std::string KeptGameName(uint64_t number);

// One game in the hall, with its store's name.
struct FameEntry {
  KeptGame game;
  std::string name;
};

// Where a game just kept stands among all those kept.
struct FamePlace {
  bool kept = false;   // false: it could not be written, and place counts it anyway
  size_t place = 0;    // 1 for the best; a tie goes to the game kept first
  size_t of = 0;       // how many games the hall holds with it
  std::string name;    // its store's name, when kept
  bool NewBest() const { return place == 1; }
};

class HallOfFame {
 public:
  explicit HallOfFame(HallOfFameStore& store) : store_(store) {}

  // Reads the store. Every entry skipped (not ours, damaged, unreadable) is
  // one line in notes, "WHERE/NAME: why; skipped"; a store that cannot be read
  // is one line too, and the hall holds what could be read. Never fails.
  void Load(std::vector<std::string>& notes);
  // Keeps a finished game, numbered after the last one kept, and drops the
  // games that are neither among the best nor among the last. A store that
  // cannot be written leaves one line in problem the first time only, so a
  // host says so once; the game then still has its place.
  FamePlace Keep(KeptGame game, std::string& problem);

  // The best games, best first, at most count.
  std::vector<const FameEntry*> Best(size_t count = kListed) const;
  // A kept game by its store's name; null when there is none.
  const FameEntry* Find(std::string_view name) const;
  size_t size() const { return entries_.size(); }
  HallOfFameStore& store() const { return store_; }

 private:
  // Drops from the store what is neither among the best nor the last; the
  // first failure's line, or empty.
  std::string Drop();

  HallOfFameStore& store_;
  std::vector<FameEntry> entries_;  // best first; ties in order of keeping
  uint64_t last_number_ = 0;
  bool unwritable_said_ = false;
};
