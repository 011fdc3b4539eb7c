/*
 * Calls through one stored function pointer, or returns default facts without it.
 */
#include "host/common/game_probe.h"

namespace {

GameProbe g_probe = nullptr;

}  // namespace

void SetGameProbe(GameProbe probe) { g_probe = probe; }

GameFacts ProbeGame() { return g_probe ? g_probe() : GameFacts{}; }
