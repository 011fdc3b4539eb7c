// A kept game's text over the fuzzer's input: whatever a folder holds is read
// without harm, and what reads as a kept game writes back to the same game.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "host/common/kept_game.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  KeptGame game;
  std::string why;
  const KeptGameRead read = ParseKeptGame(text, game, why);
  if (read == KeptGameRead::kDamaged && why.empty()) std::abort();
  if (read != KeptGameRead::kKept) return 0;
  KeptGame again;
  if (ParseKeptGame(FormatKeptGame(game), again, why) != KeptGameRead::kKept) std::abort();
  // Keys without a last newline are written with one.
  const std::string keys = game.keys.empty() || game.keys.back() == '\n' ? game.keys : game.keys + '\n';
  if (again.keys != keys || again.best != game.best || again.end != game.end || again.length_ms != game.length_ms ||
      again.date != game.date || again.build != game.build || again.number != game.number) {
    std::abort();
  }
  return 0;
}
