/*
 * Turns commands into changes of the screen shown and into a step for the host to carry out. The
 * hall is only read here, and its list is asked for afresh on each use, so the choice is kept as
 * an index and not as a pointer. A replay hides the screens until ReplayEnded brings back the one
 * it started from.
 */
#include "host/common/fame_flow.h"

#include <array>
#include <utility>
#include <vector>

namespace {

struct FameKeyRow {
  std::string_view key;
  FameCommand command;
};

// A pad's A plays Space and its Back plays Esc; a tap plays Space.
constexpr std::array kFameKeys{
    FameKeyRow{"Enter", FameCommand::kGo},         FameKeyRow{"GreyEnter", FameCommand::kGo},
    FameKeyRow{"Space", FameCommand::kGo},         FameKeyRow{"H", FameCommand::kShowList},
    FameKeyRow{"R", FameCommand::kReplay},         FameKeyRow{"S", FameCommand::kShare},
    FameKeyRow{"C", FameCommand::kCopyPath},       FameKeyRow{"Up", FameCommand::kUp},
    FameKeyRow{"GreyUp", FameCommand::kUp},        FameKeyRow{"Down", FameCommand::kDown},
    FameKeyRow{"GreyDown", FameCommand::kDown},    FameKeyRow{"Esc", FameCommand::kBack},
};

}  // namespace

std::optional<FameCommand> FameCommandOfKey(std::string_view key_name) {
  for (const FameKeyRow& row : kFameKeys) {
    if (row.key == key_name) return row.command;
  }
  return std::nullopt;
}

void FameFlow::GameEnded(KeptGame game, const FamePlace& place) {
  game_ = std::move(game);
  place_ = place;
  screen_ = FameScreen::kEnd;
  note_.clear();
}

void FameFlow::OpenList() {
  list_from_ = screen_;
  screen_ = FameScreen::kList;
  chosen_ = 0;
  note_.clear();
}

void FameFlow::ReplayEnded(bool to_its_end, uint16_t replay_best) {
  screen_ = replay_from_;
  // A replay left early proves nothing about the score, so the check is written only when it ran
  // to its end.
  note_ = to_its_end && replaying_best_ ? ReplayCheckText(*replaying_best_, replay_best, words_) : std::string();
  replaying_best_.reset();
}

const FameEntry* FameFlow::ChosenEntry() const {
  const std::vector<const FameEntry*> best = hall_.Best();
  // An index past the end, as in an empty hall, gives null, which Command takes as no game.
  return chosen_ < best.size() ? best[chosen_] : nullptr;
}

FameStep FameFlow::Command(FameCommand command) {
  note_.clear();
  FameStep step;
  // The game the command is about: the one that ended, or the list's chosen one.
  const FameEntry* chosen = screen_ == FameScreen::kList ? ChosenEntry() : nullptr;
  // The step gets this pointer into game_ or the hall's entry, not a copy, so it holds only as
  // long as they stay unchanged.
  const KeptGame* game = screen_ == FameScreen::kEnd ? &game_ : chosen ? &chosen->game : nullptr;
  const std::string name = screen_ == FameScreen::kEnd ? place_.name : chosen ? chosen->name : std::string();
  const auto about = [&](FameDo what) {
    if (!game) return step;
    step.what = what;
    step.game = game;
    step.name = name;
    return step;
  };
  if (screen_ == FameScreen::kNone) return step;
  switch (command) {
    case FameCommand::kGo:
      if (screen_ == FameScreen::kEnd) {
        step.what = FameDo::kPlayAgain;
        return step;
      }
      [[fallthrough]];
    case FameCommand::kReplay:
      // An empty list has no game: leaving before the screen changes keeps the list showing.
      if (!game) return step;
      replay_from_ = screen_;
      replaying_best_ = game->best;
      screen_ = FameScreen::kNone;
      return about(FameDo::kReplay);
    case FameCommand::kShowList: {
      // Opening the list from itself would set list_from_ to the list, and kBack could then never
      // leave it.
      if (screen_ == FameScreen::kList) return step;
      OpenList();
      // The game just kept is chosen where the list shows it.
      const std::vector<const FameEntry*> best = hall_.Best();
      for (size_t i = 0; i < best.size(); ++i) {
        if (!place_.name.empty() && best[i]->name == place_.name) chosen_ = i;
      }
      return step;
    }
    case FameCommand::kShare:
      if (!keys_.share) return step;
      return about(FameDo::kShare);
    case FameCommand::kCopyPath:
      if (!keys_.copy_path || name.empty()) return step;
      return about(FameDo::kCopyPath);
    case FameCommand::kUp:
    case FameCommand::kDown: {
      const size_t count = hall_.Best().size();
      if (screen_ != FameScreen::kList || count == 0) return step;
      // Adding count before taking one away keeps the unsigned index from wrapping below zero: of
      // 5 entries, up from 0 gives 4 and down from 4 gives 0. A count of zero has already
      // returned, as the remainder needs a divisor.
      chosen_ = command == FameCommand::kUp ? (chosen_ + count - 1) % count : (chosen_ + 1) % count;
      return step;
    }
    case FameCommand::kBack:
      if (screen_ == FameScreen::kEnd) {
        step.what = FameDo::kQuit;
        return step;
      }
      screen_ = list_from_;
      if (screen_ == FameScreen::kNone) step.what = FameDo::kResume;
      return step;
  }
  return step;
}

std::string FameFlow::Text() const {
  switch (screen_) {
    case FameScreen::kNone: return {};
    case FameScreen::kEnd: return EndScreenText({game_.best, game_.end, game_.length_ms, place_}, keys_, words_);
    case FameScreen::kList: return FameListText(hall_.Best(), chosen_, keys_, words_);
  }
  return {};
}
