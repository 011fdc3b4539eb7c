#pragma once
// What the page's two builds share of its runs: the player's build plays,
// the replay build (web_replay.cpp) also replays key scripts through it.
#include <string>

#include "host/common/key_script.h"
#include "platform/clock.h"

// How a run goes: played, or its key bytes replayed at the speed they were
// played (both on the page's clock, which a pause stops) or as fast as the
// machine computes, on a clock of the replay's own.
enum class PageRun { kPlay, kReplay, kFastReplay };

// Runs the program once as kind says, a kFastReplay on fast_clock, recording
// the keys of a game played; the run's trace at trace_path (none when
// empty). Returns the exit code, or 2 with why in problem when the run could
// not start.
int RunOnPage(PageRun kind, KeyScript key_bytes, std::string trace_path, std::string& problem,
              MachineClock* fast_clock = nullptr);
