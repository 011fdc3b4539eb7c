#include "platform/os/process.h"

#include <sys/random.h>
#include <time.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>

namespace os {

namespace {
constexpr const char* kOwnImageLink = "/proc/self/exe";
}  // namespace

std::string OwnExecutablePath() {
  std::error_code error;
  const std::filesystem::path target = std::filesystem::read_symlink(kOwnImageLink, error);
  if (error || target.empty()) return kOwnImageLink;
  return target.string();
}

std::string PicturesFolder() { return {}; }

// The system's entropy rather than std::random_device, whose failure path
// would bring system_error and formatted printing into the page's download.
uint64_t EntropySeed() {
  uint64_t seed = 0;
  if (::getentropy(&seed, sizeof seed) != 0) seed = 0;
  return seed ^ static_cast<uint64_t>(::getpid());
}

bool LocalTime(std::time_t when, std::tm& local) { return ::localtime_r(&when, &local) != nullptr; }

// From the kernel's start time of the process (to its clock tick) and the
// boot clock, which both count from the boot.
int64_t ProcessAgeUs() {
  std::ifstream stat("/proc/self/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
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
  const double start_us = ticks * 1e6 / static_cast<double>(sysconf(_SC_CLK_TCK));
  return static_cast<int64_t>(now_us - start_us);
}

void LetFailedWritesReturn() {
  std::signal(SIGPIPE, SIG_IGN);
  // A file size limit makes the write fail with EFBIG, reported as a full
  // disk is, instead of the kernel ending the run and leaving the output's
  // temporary behind.
  std::signal(SIGXFSZ, SIG_IGN);
}

}  // namespace os
