#pragma once
// What the page's two builds share of its runs: the player's build plays,
// the replay build (web_replay.cpp) also replays key scripts through it.
#include <string>

#include "host/common/key_script.h"
#include "platform/clock.h"

// Runs the program once: on the page's clock, recording the keys played,
// when replay_clock is null, else replaying key_bytes on replay_clock; the
// run's trace at trace_path (none when empty). Returns the exit code, or 2
// with why in problem when the run could not start.
int RunOnPage(MachineClock* replay_clock, KeyScript key_bytes, std::string trace_path, std::string& problem);
