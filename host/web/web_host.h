#pragma once
// The browser host: the program on a web page. One thread: the machine runs
// inside the page's event loop and gives it back whenever it waits (Asyncify),
// and the page's calls (bridge.cpp) come in here between those waits. The
// player's build plays; the replay build (web_replay.cpp) also replays key
// scripts through it.
#include <cstdint>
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

// What the page's calls do; bridge.cpp says what each carries.
void PageStart();
int PagePlay(const char* trace_path);
int PageReplay(const char* keys_path, const char* trace_path, bool paced);
int PageReplayLink(const char* link_path, const char* trace_path, bool paced);
const char* PageReplayProblem();
bool PageKey(int control, bool down, bool alt, bool plain);
bool PageControl(int control, bool down);
bool PageHostInput(bool pad, const char* name);
void PageSetSound(bool muted, int volume);
void PageReleaseControls();
void PageAnimationFrame();
void PageSetPlayerPause(bool on);
void PageSeen(bool visible, bool focused);
void PageRequestEnd();
const char* PageUsePicture(const uint8_t* bytes, int count);
const char* PageTextScreen();
const char* PageExitLine();
const char* PageGameState();
const char* PageWords(const char* tag);
