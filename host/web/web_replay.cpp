// The page's replays: a key script read and played again on the machine's
// own clock, with the trace that tests compare. Only the replay build has
// them, the one the page loads for a shared game, ?keys= or a test.
#include <emscripten.h>

#include <cstdio>
#include <string>
#include <utility>

#include "host/common/key_script.h"
#include "host/web/replay_clock.h"
#include "host/web/web_host.h"

namespace {

ReplayClock g_replay_clock;
std::string g_problem;  // why the last replay could not start

}  // namespace

extern "C" {

// Replays the key script at keys_path, paced at the speed it was played or as
// fast as it goes, writing the run's trace to trace_path (none when empty);
// returns the exit code, or 2 when the script cannot be read (web_problem
// says why).
EMSCRIPTEN_KEEPALIVE int web_replay(const char* keys_path, const char* trace_path, int paced) {
  g_problem.clear();
  KeyScript key_bytes;
  if (!LoadKeyScript(keys_path, key_bytes, g_problem)) {
    std::fputs((g_problem + "\n").c_str(), stderr);
    return 2;
  }
  if (paced) return RunOnPage(PageRun::kReplay, std::move(key_bytes), trace_path, g_problem);
  return RunOnPage(PageRun::kFastReplay, std::move(key_bytes), trace_path, g_problem, &g_replay_clock);
}

// Why the last replay could not start: the script and its line, or the file.
EMSCRIPTEN_KEEPALIVE const char* web_problem() { return g_problem.c_str(); }

}  // extern "C"
