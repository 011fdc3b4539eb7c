// A game kept as it played: the demo's keys, taken as a host's recorder
// takes them, make a kept game whose text replays to the same scores.
#include "host/common/game_keeper.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/common/key_script.h"
#include "host/common/session.h"
#include "host/program/program.h"

namespace {

KeyScript Script(std::string_view text) {
  KeyScript script;
  KeyScriptError error;
  EXPECT_TRUE(ParseKeyScript(text, script, error)) << error.line << ": " << error.message;
  return script;
}

// Plays the program on the virtual clock with the script's keys; the game's
// state and the machine's time at its end.
std::pair<GameFacts, MachineTime> Play(const KeyScript& script) {
  SetGameProbe(ReadGameFacts);
  SessionConfig config;
  config.replay = script;
  Session session(config);
  std::string error;
  EXPECT_TRUE(session.Open(error)) << error;
  session.Boot();
  const EndRecord& end = session.Run(&ProgramEntry);
  return {ProbeGame(), end.result.end_time};
}

TEST(GameKeeper, AKeptGameReplaysToTheScoresItWasKeptWith) {
  std::ifstream in(std::string(PADDLE13_SOURCE_DIR) + "/demo/demo.keys");
  std::ostringstream demo;
  demo << in.rdbuf();
  const KeyScript script = Script(demo.str());

  GameKeeper keeper("a game on the window");
  // The bytes of one time together, as a recorder is told them.
  std::vector<uint8_t> bytes;
  MachineTime at = 0;
  for (const ScriptedByte& b : script) {
    if (!bytes.empty() && b.when != at) {
      keeper.Add(at, bytes);
      bytes.clear();
    }
    at = b.when;
    bytes.push_back(b.byte);
  }
  keeper.Add(at, bytes);

  const auto [facts, end] = Play(script);
  ASSERT_FALSE(facts.attract);
  ASSERT_GT(facts.best_score, 0) << "the demo returns balls";
  const std::optional<KeptGame> kept = keeper.Finish(facts, end, 1767571862, "1.0");
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->best, facts.best_score);
  EXPECT_EQ(kept->end, facts.score);
  EXPECT_EQ(kept->length_ms, end / kPicosecondsPerMillisecond);
  EXPECT_GT(kept->length_ms, 24941u);
  EXPECT_EQ(kept->date, "2026-01-05T00:11:02Z");
  EXPECT_EQ(kept->keys.rfind("# a game on the window\n", 0), 0u);

  // The kept text, as paddle13-headless --keys reads the file.
  const auto [replayed, replay_end] = Play(Script(FormatKeptGame(*kept)));
  EXPECT_EQ(replayed.best_score, kept->best);
  EXPECT_EQ(replayed.score, kept->end);
  EXPECT_EQ(replay_end, end);
}

TEST(GameKeeper, CreditsAloneAreNoGame) {
  GameKeeper keeper("credits only");
  GameFacts facts;
  facts.attract = true;
  EXPECT_FALSE(keeper.Finish(facts, 5000 * kPicosecondsPerMillisecond, 0, "1.0"));
}

}  // namespace
