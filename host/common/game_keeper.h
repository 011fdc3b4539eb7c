#pragma once
// A run's keys kept as it plays, so that a game that ends can be kept whole
// in the hall of fame without a file of its own while it plays.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "host/common/game_probe.h"
#include "host/common/kept_game.h"
#include "platform/machine.h"

class GameKeeper {
 public:
  // comment: the key script's first line, without its '#'.
  explicit GameKeeper(std::string_view comment);

  // Key bytes that left the keyboard at a time, as a recording takes them.
  void Add(MachineTime when, std::span<const uint8_t> bytes);
  // The game as the hall of fame keeps it, from the game's state at the end
  // and the machine time then; none when play never began (the credits only).
  std::optional<KeptGame> Finish(const GameFacts& facts, MachineTime end, int64_t seconds_since_1970,
                                 std::string_view build) const;
  const std::string& Keys() const { return keys_; }

 private:
  std::string keys_;
};
