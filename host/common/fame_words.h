#pragma once
// Every text the end screen, the hall of fame's list and a replay from it
// show, in one place, so that a table of the host's words per language can
// take them over whole. Each fits the overlay's 37 columns; a "{0}" or "{1}"
// is where a number goes, so that a language may order them as it needs.
#include <string_view>

struct FameWords {
  // The end screen.
  std::string_view game_over = "GAME OVER";
  std::string_view best_score = "Best score";
  std::string_view end_score = "Score at the end";
  std::string_view time_played = "Time played";
  std::string_view new_best = "New best!";
  std::string_view place = "Place {0} of {1}";
  std::string_view not_kept = "Not kept in the hall of fame";
  std::string_view play_again = "Enter, Space or A: play again";
  std::string_view play_again_tap = "Enter, Space, tap or A: play again";
  std::string_view see_list = "H: hall of fame";
  std::string_view replay_it = "R: replay";
  std::string_view share_it = "S: share";
  std::string_view copy_path = "C: copy its path";
  std::string_view quit = "Esc: quit";

  // The list of the best.
  std::string_view hall_of_fame = "HALL OF FAME";
  std::string_view column_best = "Best";
  std::string_view column_end = "End";
  std::string_view column_time = "Time";
  std::string_view column_date = "Date";
  std::string_view none_kept = "No game kept yet";
  std::string_view choose = "Up, Down: choose";
  std::string_view replay_chosen = "Enter: replay";
  std::string_view back = "Esc: back";

  // A replay from the list.
  std::string_view replay_sign = "Replay: best {0}";
  std::string_view replay_paused = "Replay paused: best {0}";
  std::string_view replay_speed = "{0}x";
  std::string_view replay_to_end = "to the end";
  std::string_view replay_keys = "Space: pause   1, 2, 4: speed";
  std::string_view replay_keys_more = "F: to the end   Esc, End: back";
  std::string_view score_confirmed = "Score confirmed: best {0}";
  std::string_view score_differs = "Score differs: kept {0}, replay {1}";

  // Notes over the picture.
  std::string_view cannot_keep = "Games cannot be kept:";
  std::string_view path_copied = "Its path is copied";
};

inline constexpr FameWords kEnglishFameWords{};
