#pragma once
// What a process asks of its system beside files: its own executable, some
// entropy, the local time, its age, and writes that fail rather than kill.
#include <cstdint>
#include <ctime>
#include <string>

namespace os {

// The running executable's path; on a system that names it by a link
// ("/proc/self/exe"), that link when its target cannot be read, since it
// still opens the running image, even a deleted one.
std::string OwnExecutablePath();
// The folder that the system itself names for the user's pictures (Windows'
// Pictures, made if missing); empty where the desktop's files name it
// instead (the XDG user directories).
std::string PicturesFolder();
// A seed that differs from run to run and between processes; 0 is possible.
uint64_t EntropySeed();
// The local time of a moment; false when the system cannot say.
bool LocalTime(std::time_t when, std::tm& local);
// Microseconds since the process started, as the system counts it; -1 when
// it cannot say.
int64_t ProcessAgeUs();
// A write to a pipe whose reader went, or past a size limit, fails with its
// cause, which the caller reports, instead of ending the process without a word.
void LetFailedWritesReturn();

}  // namespace os
