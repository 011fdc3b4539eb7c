/*
 * Keeps the process's age and the added lines in memory until Write puts them in the file
 * together, replacing what it held.
 */
#include "host/sdl/timing_log.h"

#include <cstdio>

#include "platform/os/process.h"

TimingLog::TimingLog(const char* path) : enabled_(path != nullptr) {
  if (!enabled_) return;
  path_ = path;
  process_age_us_ = os::ProcessAgeUs();
}

void TimingLog::Write() const {
  if (!enabled_) return;
  FILE* f = std::fopen(path_.c_str(), "w");
  if (!f) return;
  std::fprintf(f, "main %lld\n", static_cast<long long>(process_age_us_));
  for (const std::string& line : lines_) std::fprintf(f, "%s\n", line.c_str());
  std::fclose(f);
}
