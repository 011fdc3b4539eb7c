/*
 * Gathers key script lines in one string while a game runs, and copies it into a KeptGame at the
 * end.
 */
#include "host/common/game_keeper.h"

#include "host/common/key_script.h"

GameKeeper::GameKeeper(std::string_view comment) : keys_("# " + std::string(comment) + "\n") {}

void GameKeeper::Add(MachineTime when, std::span<const uint8_t> bytes) { keys_ += KeyScriptLines(when, bytes); }

std::optional<KeptGame> GameKeeper::Finish(const GameFacts& facts, MachineTime end, int64_t seconds_since_1970,
                                           std::string_view build) const {
  if (facts.attract) return std::nullopt;
  KeptGame game;
  // A copy, so the keeper's own script stays as it was. The game's number is left for
  // HallOfFame::Keep to set.
  game.keys = keys_;
  game.best = facts.best_score;
  game.end = facts.score;
  game.length_ms = end / kPicosecondsPerMillisecond;
  game.date = FormatKeptDate(seconds_since_1970);
  game.build = std::string(build);
  return game;
}
