/*
 * Gathers timing lines in memory and writes them out in one go, so noting a time touches no file
 * while the program runs. The constructor works out the process's age from /proc and the boot
 * clock, and Write puts it ahead of the lines kept since.
 */
#include "host/sdl/timing_log.h"

#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {

// Microseconds from the process's start (as the kernel counts it, to its
// clock tick) to now.
int64_t ProcessAgeUs() {
  std::ifstream stat("/proc/self/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // The command name in parentheses may itself hold spaces or ')', so counting starts after the
  // last one.
  const size_t close = text.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  // Field 22, starttime, counted from the state field (3).
  for (int i = 3; i <= 22 && fields >> field; ++i) {
  }
  const double ticks = std::strtod(field.c_str(), nullptr);
  timespec boot{};
  clock_gettime(CLOCK_BOOTTIME, &boot);
  const double now_us = static_cast<double>(boot.tv_sec) * 1e6 + static_cast<double>(boot.tv_nsec) / 1e3;
  // At 100 ticks a second, 250 ticks become 2,500,000 us after boot.
  const double start_us = ticks * 1e6 / static_cast<double>(sysconf(_SC_CLK_TCK));
  return static_cast<int64_t>(now_us - start_us);
}

}  // namespace

TimingLog::TimingLog(const char* path) : enabled_(path != nullptr) {
  if (!enabled_) return;
  path_ = path;
  process_age_us_ = ProcessAgeUs();
}

void TimingLog::Write() const {
  if (!enabled_) return;
  FILE* f = std::fopen(path_.c_str(), "w");
  if (!f) return;
  std::fprintf(f, "main %lld\n", static_cast<long long>(process_age_us_));
  for (const std::string& line : lines_) std::fprintf(f, "%s\n", line.c_str());
  std::fclose(f);
}
