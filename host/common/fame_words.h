#pragma once
// Every text the end screen, the hall of fame's list and a replay from it
// show, as the screens take them: from the hosts' words table (words.h) in
// the player's language, in the overlay's code page. Each fits the overlay's
// 37 columns; a "{0}" or "{1}" is where a number goes, so that a language
// may order them as it needs.
#include <string_view>

#include "host/common/words.h"

struct FameWords {
  // The end screen.
  std::string_view game_over;
  std::string_view best_score;
  std::string_view end_score;
  std::string_view time_played;
  std::string_view new_best;
  std::string_view place;
  std::string_view not_kept;
  std::string_view play_again;
  std::string_view play_again_tap;
  std::string_view see_list;
  std::string_view replay_it;
  std::string_view share_it;
  std::string_view copy_path;
  std::string_view quit;

  // The list of the best.
  std::string_view hall_of_fame;
  std::string_view column_best;
  std::string_view column_end;
  std::string_view column_time;
  std::string_view column_date;
  std::string_view none_kept;
  std::string_view choose;
  std::string_view replay_chosen;
  std::string_view back;

  // A replay from the list.
  std::string_view replay_sign;
  std::string_view replay_paused;
  std::string_view replay_speed;
  std::string_view replay_to_end;
  std::string_view replay_keys;
  std::string_view replay_keys_more;
  std::string_view score_confirmed;
  std::string_view score_differs;

  // Notes over the picture.
  std::string_view cannot_keep;
  std::string_view path_copied;
};

// The texts of a language, made once and kept for the program's life.
const FameWords& FameWordsFor(const Language& language);

inline const FameWords& kEnglishFameWords = FameWordsFor(English());
