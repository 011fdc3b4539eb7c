#pragma once
// SIGINT, SIGTERM and SIGHUP end the game the orderly way: no handler runs
// in the middle of the machine or SDL. They are blocked in every thread from
// before main() on, so one that comes while the process is still starting
// waits for the thread that takes them. On Windows the console's events do
// the same: Ctrl+C, Ctrl+Break and the console closed, with the codes of
// SIGINT, SIGTERM and SIGHUP.
#include <chrono>

// How long the orderly end may take before the process ends without it.
inline constexpr std::chrono::seconds kOrderlyEndLimit{2};

// Starts the thread that takes the signals: it records the first one and
// calls wake (from that thread). If the process has not ended kOrderlyEndLimit
// after that signal (a display or a file that never answers), it says so in
// one line on stderr and ends the process at once with the signal's code.
void WatchEndingSignals(void (*wake)());
// 128 + the first ending signal taken, or 0 while none came.
int EndingSignalExitCode();
