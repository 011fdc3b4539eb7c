#pragma once
// The timestamps behind the latency and start-up figures, kept when the
// environment's PADDLE13_TIMING_LOG names a file and written there at the end.
// Used by the window's thread only.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

class TimingLog {
 public:
  // Keeps nothing when path is null. Call at the start of main(): the log's
  // first line is the process's age then.
  explicit TimingLog(const char* path);

  bool Enabled() const { return enabled_; }

  template <typename... Args>
  void Add(const char* format, Args... args) {
    if (!enabled_) return;
    char line[256];
    std::snprintf(line, sizeof line, format, args...);
    lines_.emplace_back(line);
  }

  // Writes the file (silently nothing when it cannot be written: the figures
  // are for benchmarks, not for play).
  void Write() const;

 private:
  bool enabled_ = false;
  std::string path_;
  int64_t process_age_us_ = 0;
  std::vector<std::string> lines_;
};
