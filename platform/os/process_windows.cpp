/*
 * Answers questions about the running process from Win32 and C run-time calls, asked afresh each
 * time with no state kept between them. Paths arrive from the system as wide strings and pass
 * through Narrow before they are returned. A failed call shows in the result as an empty string,
 * false or -1.
 */
#include "platform/os/process.h"

#include <windows.h>
// After windows.h, which they need.
#include <knownfolders.h>
#include <shlobj.h>

#include <stdlib.h>

#include "platform/os/windows_text.h"

namespace os {

std::string OwnExecutablePath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    // A buffer that is too small gives a length equal to its size and a cut path, so only a
    // shorter length proves the path whole. Otherwise the buffer doubles: 260, 520, 1040.
    if (length < path.size()) {
      path.resize(length);
      return Narrow(path);
    }
    path.resize(path.size() * 2);
  }
}

std::string PicturesFolder() {
  PWSTR path = nullptr;
  std::string folder;
  if (SHGetKnownFolderPath(FOLDERID_Pictures, KF_FLAG_CREATE, nullptr, &path) == S_OK) folder = Narrow(path);
  // The buffer is the caller's to free whether or not the call succeeded, and freeing null does
  // nothing.
  CoTaskMemFree(path);
  return folder;
}

uint64_t EntropySeed() {
  unsigned int high = 0;
  unsigned int low = 0;
  // If either half fails both are cleared, which leaves the process id alone as the seed.
  if (rand_s(&high) != 0 || rand_s(&low) != 0) high = low = 0;
  return ((static_cast<uint64_t>(high) << 32) | low) ^ GetCurrentProcessId();
}

bool LocalTime(std::time_t when, std::tm& local) { return localtime_s(&local, &when) == 0; }

int64_t ProcessAgeUs() {
  FILETIME created;
  FILETIME ended;
  FILETIME kernel;
  FILETIME user;
  if (!GetProcessTimes(GetCurrentProcess(), &created, &ended, &kernel, &user)) return -1;
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  // Joins the two 32-bit halves into one count. A difference of 25000000 comes out as 2500000
  // microseconds.
  const auto ticks = [](const FILETIME& t) {
    return static_cast<int64_t>((static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime);
  };
  // FILETIME counts 100 ns.
  return (ticks(now) - ticks(created)) / 10;
}

// Windows has neither SIGPIPE nor SIGXFSZ: such writes fail already.
void LetFailedWritesReturn() {}

}  // namespace os
