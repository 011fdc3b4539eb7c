/*
 * Builds the texts of the end screen, the hall of fame's list and the replay signs from plain
 * facts and a table of words. The two screens gather their lines in a vector, where AddFigures and
 * AddPair lay out columns and key hints, and Joined cuts each line to the overlay's width. The
 * signs are single strings that go through Fit or WrapText instead, which break long lines rather
 * than cut them. Nothing is kept between calls.
 */
#include "host/common/fame_screens.h"

#include <algorithm>
#include <charconv>

#include "host/common/presenter.h"

namespace {

constexpr size_t kColumns = static_cast<size_t>(kOverlayColumns);
// The space between two keys' texts that share a line.
constexpr std::string_view kKeyGap = "   ";
// The mark of the chosen line of the list: code page 437's right-pointing triangle.
constexpr char kChosenMark = '\x10';

std::string Decimal(uint64_t value) {
  // The largest 64-bit value has 20 digits, so to_chars cannot run out of room; it writes no
  // terminator, hence the string is made from the two ends.
  char digits[24];
  return std::string(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

std::string RightAligned(std::string_view text, size_t width) {
  if (text.size() >= width) return std::string(text.substr(0, width));
  return std::string(width - text.size(), ' ') + std::string(text);
}

std::string LeftAligned(std::string_view text, size_t width) {
  if (text.size() >= width) return std::string(text.substr(0, width));
  return std::string(text) + std::string(width - text.size(), ' ');
}

// Two keys' texts on one line where they fit, else one under the other.
void AddPair(std::vector<std::string>& lines, std::string_view a, std::string_view b) {
  // An empty text stands for a key that is not offered: the other one then gets a line without the
  // gap, and two empty ones add no line at all.
  if (a.empty() || b.empty()) {
    if (!a.empty() || !b.empty()) lines.emplace_back(a.empty() ? b : a);
    return;
  }
  if (a.size() + kKeyGap.size() + b.size() <= kColumns) {
    lines.push_back(std::string(a) + std::string(kKeyGap) + std::string(b));
  } else {
    lines.emplace_back(a);
    lines.emplace_back(b);
  }
}

// Lines joined, each within the overlay's width. The presenter centres each
// line, so a block that must keep its columns is made of lines of one width.
std::string Joined(std::vector<std::string> lines) {
  std::string out;
  for (std::string& line : lines) {
    if (line.size() > kColumns) line.resize(kColumns);
    // The first line is told by its address and not by an empty out, so that a blank first line
    // would still be followed by its newline.
    if (&line != &lines.front()) out += '\n';
    out += line;
  }
  return out;
}

// Labels on the left, their values on the right, as one block.
void AddFigures(std::vector<std::string>& lines, std::initializer_list<std::pair<std::string_view, std::string>> rows) {
  size_t label = 0, value = 0;
  for (const auto& [l, v] : rows) {
    label = std::max(label, l.size());
    value = std::max(value, v.size());
  }
  // Every row comes out equally wide, so centring keeps the columns: labels of up to 12 characters
  // and values of up to 5 give 12 + 2 + 5 = 19. The gap shrinks to one space when two would pass
  // the overlay's width. The inner minimum below keeps the unsigned subtraction from wrapping when
  // the values alone fill the line.
  const size_t gap = label + 2 + value <= kColumns ? 2 : 1;
  // A label too long for its line is cut rather than its number.
  label = std::min(label, kColumns - std::min(kColumns, value + gap));
  for (const auto& [l, v] : rows) {
    lines.push_back(LeftAligned(l, label) + std::string(gap, ' ') + RightAligned(v, value));
  }
}

// Lines that fit kept as they are, spaces and all; longer ones wrapped.
std::string Fit(std::string_view text) {
  std::string out;
  while (true) {
    const size_t newline = text.find('\n');
    const std::string_view line = text.substr(0, newline);
    if (!out.empty()) out += '\n';
    // WrapText turns each run of spaces into one, which would close up kKeyGap, so only a line
    // that is too long goes through it.
    out += line.size() <= kColumns ? std::string(line) : WrapText(line, kColumns);
    if (newline == std::string_view::npos) return out;
    text.remove_prefix(newline + 1);
  }
}

}  // namespace

std::string FillWords(std::string_view pattern, std::initializer_list<std::string_view> values) {
  return Fill(pattern, values);
}

// Part seconds are dropped, not rounded: 59999 ms gives 0:59 and 3725000 ms gives 1:02:05. The
// helper writes exactly two digits and so needs a value below 100, which the remainders by 60
// ensure.
std::string FormatPlayed(uint64_t length_ms) {
  const uint64_t seconds = length_ms / 1000;
  const auto two = [](uint64_t value) {
    return std::string{static_cast<char>('0' + value / 10), static_cast<char>('0' + value % 10)};
  };
  if (seconds < 3600) return Decimal(seconds / 60) + ":" + two(seconds % 60);
  return Decimal(seconds / 3600) + ":" + two(seconds / 60 % 60) + ":" + two(seconds % 60);
}

// Fills each line with as many whole words as fit, and ends a line at each newline of the text. A
// word longer than a line starts on a new one and is cut: at 5 columns, "ab cdefghi" becomes "ab",
// "cdefg" and "hi".
std::string WrapText(std::string_view text, size_t columns) {
  // With no columns the cutting loop below would take nothing off the word and never end.
  if (columns == 0) return std::string(text);
  std::string out;
  std::string line;
  const auto end_line = [&] {
    if (!out.empty()) out += '\n';
    out += line;
    line.clear();
  };
  while (true) {
    const size_t newline = text.find('\n');
    std::string_view paragraph = text.substr(0, newline);
    while (true) {
      const size_t start = paragraph.find_first_not_of(' ');
      if (start == std::string_view::npos) break;
      paragraph.remove_prefix(start);
      std::string_view word = paragraph.substr(0, paragraph.find(' '));
      paragraph.remove_prefix(word.size());
      if (!line.empty() && line.size() + 1 + word.size() <= columns) {
        line += ' ';
        line += word;
        continue;
      }
      if (!line.empty()) end_line();
      while (word.size() > columns) {
        line = word.substr(0, columns);
        end_line();
        word.remove_prefix(columns);
      }
      line = word;
    }
    // This runs even when the line is empty, which keeps a blank line between two paragraphs.
    end_line();
    if (newline == std::string_view::npos) break;
    text.remove_prefix(newline + 1);
  }
  return out;
}

std::string EndScreenText(const EndFacts& facts, const FameKeys& keys, const FameWords& words) {
  std::vector<std::string> lines{std::string(words.game_over), ""};
  AddFigures(lines, {{words.best_score, Decimal(facts.best)},
                     {words.end_score, Decimal(facts.end)},
                     {words.time_played, FormatPlayed(facts.length_ms)}});
  lines.emplace_back();
  if (!facts.place.kept) {
    lines.emplace_back(words.not_kept);
  } else if (facts.place.NewBest()) {
    lines.emplace_back(words.new_best);
  } else {
    lines.push_back(FillWords(words.place, {Decimal(facts.place.place), Decimal(facts.place.of)}));
  }
  lines.emplace_back();
  lines.emplace_back(keys.tap ? words.play_again_tap : words.play_again);
  AddPair(lines, words.see_list, words.replay_it);
  std::string_view more = keys.share ? words.share_it : std::string_view();
  // One slot serves both keys, and here the path wins over sharing. It is offered only for a kept
  // game, as Command refuses to copy the path of a game without a name.
  if (keys.copy_path && facts.place.kept) more = words.copy_path;
  AddPair(lines, more, words.quit);
  return Joined(std::move(lines));
}

std::string FameListText(const std::vector<const FameEntry*>& best, size_t chosen, const FameKeys& keys,
                         const FameWords& words) {
  std::vector<std::string> lines{std::string(words.hall_of_fame), ""};
  if (best.empty()) {
    lines.emplace_back(words.none_kept);
    lines.emplace_back();
    lines.emplace_back(words.back);
    return Joined(std::move(lines));
  }
  // mark, place, best, end, time, date
  constexpr size_t kPlace = 2, kScore = 5, kTime = 7, kDate = 10;
  // The four blanks stand over the mark, the two-digit place and its space. Heading and rows are
  // both 4 + 5 + 1 + 5 + 1 + 7 + 1 + 10 = 34 characters wide when the date has ten, so a changed
  // width must change in both or centring shifts them apart.
  lines.push_back("    " + RightAligned(words.column_best.substr(0, kScore), kScore) + " " +
                  RightAligned(words.column_end.substr(0, kScore), kScore) + " " +
                  RightAligned(words.column_time.substr(0, kTime), kTime) + " " +
                  LeftAligned(words.column_date, kDate));
  for (size_t i = 0; i < best.size(); ++i) {
    const KeptGame& game = best[i]->game;
    std::string line(1, i == chosen ? kChosenMark : ' ');
    line += RightAligned(Decimal(i + 1), kPlace) + " " + RightAligned(Decimal(game.best), kScore) + " " +
            RightAligned(Decimal(game.end), kScore) + " " + RightAligned(FormatPlayed(game.length_ms), kTime) + " " +
            std::string(game.date.substr(0, kDate));
    lines.push_back(std::move(line));
  }
  lines.emplace_back();
  AddPair(lines, words.choose, words.replay_chosen);
  std::string_view more = keys.share ? words.share_it : keys.copy_path ? words.copy_path : std::string_view();
  AddPair(lines, more, words.back);
  return Joined(std::move(lines));
}

std::string ReplaySignText(uint16_t best, bool paused, int speed, const FameWords& words) {
  const std::string score = Decimal(best);
  if (paused) return Fit(FillWords(words.replay_paused, {score}));
  // Zero or less means playing on to the end; testing it first also keeps a negative speed from
  // turning into a huge number in the unsigned cast.
  const std::string pace = speed <= 0 ? std::string(words.replay_to_end)
                                      : FillWords(words.replay_speed, {Decimal(static_cast<uint64_t>(speed))});
  return Fit(FillWords(words.replay_sign, {score}) + std::string(kKeyGap) + pace);
}

std::string ReplayKeysText(const FameWords& words) {
  return Fit(std::string(words.replay_keys) + "\n" + std::string(words.replay_keys_more));
}

std::string ReplayCheckText(uint16_t kept, uint16_t replayed, const FameWords& words) {
  if (kept == replayed) return Fit(FillWords(words.score_confirmed, {Decimal(kept)}));
  // The kept score goes in first and the replayed one second, the order the pattern's places must
  // follow.
  return Fit(FillWords(words.score_differs, {Decimal(kept), Decimal(replayed)}));
}

std::string CannotKeepText(std::string_view problem, const FameWords& words) {
  // The newline gives the problem a line of its own, since WrapText never joins words across one.
  return WrapText(std::string(words.cannot_keep) + "\n" + std::string(problem), kColumns);
}
