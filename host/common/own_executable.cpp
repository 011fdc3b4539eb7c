/*
 * Resolves the kernel's link to the running image, falling back to the link's own path when
 * reading it fails.
 */
#include "host/common/own_executable.h"

#include <filesystem>
#include <system_error>

namespace {
constexpr const char* kOwnImageLink = "/proc/self/exe";
}  // namespace

std::string OwnExecutablePath() {
  std::error_code error;
  const std::filesystem::path target = std::filesystem::read_symlink(kOwnImageLink, error);
  if (error || target.empty()) return kOwnImageLink;
  return target.string();
}
