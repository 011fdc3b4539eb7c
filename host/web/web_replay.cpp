// The page's replays: a key script read and played again on the machine's
// own clock, with the trace that tests compare. Only the replay build has
// them, the one the page loads for a shared game, ?keys= or a test.
#include <cstdio>
#include <string>
#include <utility>

#include "host/common/key_script.h"
#include "host/common/shared_link.h"
#include "host/web/replay_clock.h"
#include "host/web/web_host.h"

namespace {

ReplayClock g_replay_clock;
std::string g_problem;  // why the last replay could not start

// Reads a file of at most limit bytes whole; false with why in error.
bool ReadSmallFile(const char* path, size_t limit, std::string& text, std::string& error) {
  std::FILE* file = std::fopen(path, "rb");
  if (!file) {
    error = "it is not there";
    return false;
  }
  text.clear();
  char block[65536];
  size_t got = 0;
  while ((got = std::fread(block, 1, sizeof block, file)) > 0) {
    if (text.size() + got > limit) {
      std::fclose(file);
      error = "it is longer than any game's link";
      return false;
    }
    text.append(block, got);
  }
  std::fclose(file);
  return true;
}

}  // namespace

int PageReplay(const char* keys_path, const char* trace_path, bool paced) {
  g_problem.clear();
  KeyScript key_bytes;
  if (!LoadKeyScript(keys_path, key_bytes, g_problem)) {
    std::fputs((g_problem + "\n").c_str(), stderr);
    return 2;
  }
  if (paced) return RunOnPage(PageRun::kReplay, std::move(key_bytes), trace_path, g_problem);
  return RunOnPage(PageRun::kFastReplay, std::move(key_bytes), trace_path, g_problem, &g_replay_clock);
}

// A link that cannot be read is refused before anything runs, the problem
// saying "this link's game cannot be read: " and why; what it inflates to is
// held to kLargestSharedScript.
int PageReplayLink(const char* link_path, const char* trace_path, bool paced) {
  g_problem.clear();
  const std::string refused = "this link's game cannot be read: ";
  std::string fragment, text;
  KeyScript key_bytes;
  // The link itself is held to what a deflated script of the largest size
  // takes in base64url, with room to spare.
  if (!ReadSmallFile(link_path, kLargestSharedScript * 2, fragment, g_problem) ||
      !DecodeSharedKeys(fragment, text, key_bytes, g_problem)) {
    g_problem = refused + g_problem;
    std::fputs((g_problem + "\n").c_str(), stderr);
    return 2;
  }
  fragment = std::string();
  text = std::string();
  if (paced) return RunOnPage(PageRun::kReplay, std::move(key_bytes), trace_path, g_problem);
  return RunOnPage(PageRun::kFastReplay, std::move(key_bytes), trace_path, g_problem, &g_replay_clock);
}

const char* PageReplayProblem() { return g_problem.c_str(); }
