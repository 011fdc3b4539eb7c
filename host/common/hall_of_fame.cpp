/*
 * Keeps the finished games as a list in memory, sorted best first, alongside the store that holds
 * their texts. Load fills the list and finds the highest number used; Keep numbers a new game from
 * there, writes it, inserts it at its rank and then lets Drop thin out list and store together.
 * Load belongs before the first Keep, since numbering otherwise starts at 1.
 */
#include "host/common/hall_of_fame.h"

#include <algorithm>
#include <charconv>
#include <utility>

namespace {

// How many numbers after the last one a keeping tries when another run took
// the name first.
constexpr int kNameTries = 3;

// Best first; of equal best, the one kept first (it got there first), then by name.
bool Before(const FameEntry& a, const FameEntry& b) {
  if (a.game.best != b.game.best) return a.game.best > b.game.best;
  if (a.game.number != b.game.number) return a.game.number < b.game.number;
  return a.name < b.name;
}

}  // namespace

std::string KeptGameName(uint64_t number) {
  // Room for the 20 digits of the largest uint64_t, so to_chars cannot fail. It writes no
  // terminator, hence the view's explicit length.
  char digits[24];
  const char* end = std::to_chars(digits, digits + sizeof digits, number).ptr;
  const std::string_view written(digits, static_cast<size_t>(end - digits));
  std::string name = "game-";
  // Pads to eight digits: 42 gives "game-00000042.keys". A longer number is written whole.
  if (written.size() < 8) name.append(8 - written.size(), '0');
  name += written;
  return name + ".keys";
}

void HallOfFame::Load(std::vector<std::string>& notes) {
  entries_.clear();
  last_number_ = 0;
  std::vector<StoredEntry> stored;
  if (std::string error; !store_.List(stored, error)) notes.push_back(error);
  const std::string where = store_.Where() + "/";
  for (StoredEntry& entry : stored) {
    if (!entry.unreadable.empty()) {
      notes.push_back(where + entry.name + ": " + entry.unreadable + "; skipped");
      continue;
    }
    FameEntry read;
    std::string why;
    // Each continue moves on to the next stored entry, so only a kKept one gets past the switch.
    switch (ParseKeptGame(entry.text, read.game, why)) {
      case KeptGameRead::kForeign:
        notes.push_back(where + entry.name + ": not a kept game; skipped");
        continue;
      case KeptGameRead::kDamaged:
        notes.push_back(where + entry.name + ": damaged, " + why + "; skipped");
        continue;
      case KeptGameRead::kKept:
        break;
    }
    read.name = std::move(entry.name);
    last_number_ = std::max(last_number_, read.game.number);
    entries_.push_back(std::move(read));
  }
  std::sort(entries_.begin(), entries_.end(), Before);
}

FamePlace HallOfFame::Keep(KeptGame game, std::string& problem) {
  FamePlace place;
  FameEntry entry;
  std::string error;
  for (int attempt = 0; attempt < kNameTries && !place.kept; ++attempt) {
    // A number is used up even when the write fails, so each try has a fresh name. Any failure is
    // retried, not just a taken name.
    game.number = ++last_number_;
    entry.name = KeptGameName(game.number);
    place.kept = store_.Write(entry.name, FormatKeptGame(game), error);
  }
  entry.game = std::move(game);
  // Needs entries_ sorted by Before. With bests of 900, 700 and 500, a new 700 goes after the
  // older one and takes place 3.
  const auto at = std::upper_bound(entries_.begin(), entries_.end(), entry, Before);
  place.place = static_cast<size_t>(at - entries_.begin()) + 1;
  if (!place.kept) {
    // The unwritten game never enters entries_, so it is added to the count here.
    place.of = entries_.size() + 1;
    if (!unwritable_said_) problem = error;
    unwritable_said_ = true;
    return place;
  }
  place.name = entry.name;
  entries_.insert(at, std::move(entry));
  // Drop runs after every insert, whether or not its error is reported. The new game has the
  // highest number and so survives it.
  if (std::string dropped = Drop(); !dropped.empty() && !unwritable_said_) {
    problem = dropped;
    unwritable_said_ = true;
  }
  place.of = entries_.size();
  return place;
}

std::string HallOfFame::Drop() {
  if (entries_.size() <= kKeptBest) return {};
  std::vector<uint64_t> numbers;
  numbers.reserve(entries_.size());
  for (const FameEntry& entry : entries_) numbers.push_back(entry.game.number);
  std::sort(numbers.begin(), numbers.end());
  // With 101 games the sorted index is 81, which leaves exactly the 20 highest numbers at or above
  // the limit.
  const uint64_t latest_from = numbers.size() > kKeptLast ? numbers[numbers.size() - kKeptLast] : 0;
  std::string first_error;
  std::vector<FameEntry> kept;
  kept.reserve(kKeptBest + kKeptLast);
  for (size_t rank = 0; rank < entries_.size(); ++rank) {
    FameEntry& entry = entries_[rank];
    if (rank < kKeptBest || entry.game.number >= latest_from) {
      // Moved in rank order, so the list stays sorted. A game whose removal fails still leaves the
      // list.
      kept.push_back(std::move(entry));
    } else if (std::string error; !store_.Remove(entry.name, error) && first_error.empty()) {
      first_error = error;
    }
  }
  entries_ = std::move(kept);
  return first_error;
}

// The pointers lead into entries_ and hold only until the next Load or Keep.
std::vector<const FameEntry*> HallOfFame::Best(size_t count) const {
  std::vector<const FameEntry*> best;
  for (size_t i = 0; i < entries_.size() && i < count; ++i) best.push_back(&entries_[i]);
  return best;
}

const FameEntry* HallOfFame::Find(std::string_view name) const {
  for (const FameEntry& entry : entries_) {
    if (entry.name == name) return &entry;
  }
  return nullptr;
}
