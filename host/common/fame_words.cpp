/*
 * Turns a language's words into the code page 437 texts the screens draw, once per language, and
 * returns the same table on later calls. One table of rows pairs each text with its word, so a
 * single loop converts them all. The results sit in a list that every caller shares under one
 * lock.
 */
#include "host/common/fame_words.h"

#include <array>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

// Each of the screens' texts and the word it is.
struct Row {
  std::string_view FameWords::*field;
  Word word;
};
// A field of FameWords with no row here would stay an empty view, so a new field needs its row
// too.
constexpr Row kRows[] = {
      {&FameWords::game_over, Word::GameOver},
      {&FameWords::best_score, Word::BestScore},
      {&FameWords::end_score, Word::EndScore},
      {&FameWords::time_played, Word::TimePlayed},
      {&FameWords::new_best, Word::NewBest},
      {&FameWords::place, Word::Place},
      {&FameWords::not_kept, Word::NotKept},
      {&FameWords::play_again, Word::PlayAgainKeys},
      {&FameWords::play_again_tap, Word::PlayAgainKeysTap},
      {&FameWords::see_list, Word::SeeHallOfFame},
      {&FameWords::replay_it, Word::ReplayIt},
      {&FameWords::share_it, Word::ShareIt},
      {&FameWords::copy_path, Word::CopyPath},
      {&FameWords::quit, Word::Quit},
      {&FameWords::hall_of_fame, Word::HallOfFame},
      {&FameWords::column_best, Word::ColumnBest},
      {&FameWords::column_end, Word::ColumnEnd},
      {&FameWords::column_time, Word::ColumnTime},
      {&FameWords::column_date, Word::ColumnDate},
      {&FameWords::none_kept, Word::NoneKept},
      {&FameWords::choose, Word::Choose},
      {&FameWords::replay_chosen, Word::ReplayChosen},
      {&FameWords::back, Word::Back},
      {&FameWords::replay_sign, Word::ReplaySign},
      {&FameWords::replay_paused, Word::ReplayPaused},
      {&FameWords::replay_speed, Word::ReplaySpeed},
      {&FameWords::replay_to_end, Word::ReplayToEnd},
      {&FameWords::replay_keys, Word::ReplayKeys},
      {&FameWords::replay_keys_more, Word::ReplayKeysMore},
      {&FameWords::score_confirmed, Word::ScoreConfirmed},
      {&FameWords::score_differs, Word::ScoreDiffers},
      {&FameWords::cannot_keep, Word::CannotKeep},
      {&FameWords::path_copied, Word::PathCopied},
};

// A language's texts in code page 437, and the screens' view of them.
struct Kept {
  // Owns the characters that the views in words point into.
  std::vector<std::string> texts;
  FameWords words;
};

}  // namespace

const FameWords& FameWordsFor(const Language& language) {
  // Statics inside the function are made at its first call, so it also works before main, when
  // kEnglishFameWords is initialised.
  static std::mutex lock;
  // Looked up by the Language's address, not its content. The unique_ptr keeps each Kept in place
  // when the vector grows, so references already returned stay valid.
  static std::vector<std::pair<const Language*, std::unique_ptr<Kept>>> made;
  const std::lock_guard guard(lock);
  for (const auto& [which, kept] : made) {
    if (which == &language) return kept->words;
  }
  auto kept = std::make_unique<Kept>();
  // Without this, a growing vector would move its strings, and views of short ones, stored inside
  // the string object itself, would dangle.
  kept->texts.reserve(std::size(kRows));
  for (const Row& row : kRows) {
    kept->texts.push_back(ToCodePage437(language[row.word]));
    kept->words.*row.field = kept->texts.back();
  }
  made.emplace_back(&language, std::move(kept));
  return made.back().second->words;
}
