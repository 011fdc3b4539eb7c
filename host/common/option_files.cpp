#include "host/common/option_files.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>

#include "platform/os/files.h"

namespace {

namespace fs = std::filesystem;

std::string Quoted(const std::string& option, const std::string& path) { return option + ": '" + path + "'"; }

// Which file a path names: its device and inode when it exists, else its
// absolute path with every link before it followed. Empty for files that
// two options may share: a device such as /dev/null.
std::string Identity(const std::string& path) {
  if (std::optional<std::string> identity = os::FileIdentity(path)) return *identity;
  std::error_code ignored;
  const fs::path absolute = fs::absolute(path, ignored);
  return fs::weakly_canonical(absolute, ignored).lexically_normal().string();
}

// An output must be a file to replace or to create in an existing folder.
bool CheckOutput(const OptionFile& output, std::string& error) {
  struct stat info;
  if (::stat(output.path.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) {
      error = Quoted(output.option, output.path) + " is a directory";
      return false;
    }
    if (!S_ISREG(info.st_mode)) return true;
    // The rename could replace a file that may not be written; fopen would refuse it.
    if (const int cause = os::MayWrite(output.path); cause != 0) {
      error = Quoted(output.option, output.path) + ": " + std::strerror(cause);
      return false;
    }
  }
  fs::path folder = fs::path(output.path).parent_path();
  if (folder.empty()) folder = ".";
  int cause = 0;
  if (::stat(folder.string().c_str(), &info) != 0) cause = errno;
  else if (!S_ISDIR(info.st_mode)) cause = ENOTDIR;
  else cause = os::MayCreateIn(folder.string());
  if (cause != 0) {
    error = Quoted(output.option, output.path) + ": cannot create it in '" + folder.string() + "': " +
            std::strerror(cause);
    return false;
  }
  return true;
}

}  // namespace

bool CheckRegularFile(const std::string& option, const std::string& path, std::string& error) {
  struct stat info;
  if (::stat(path.c_str(), &info) != 0) {
    error = Quoted(option, path) + ": " + std::strerror(errno);
    return false;
  }
  if (!S_ISREG(info.st_mode)) {
    error = Quoted(option, path) + " is not a regular file";
    return false;
  }
  return true;
}

bool CheckDirectory(const std::string& option, const std::string& path, std::string& error) {
  struct stat info;
  if (::stat(path.c_str(), &info) != 0) {
    error = Quoted(option, path) + ": " + std::strerror(errno);
    return false;
  }
  if (!S_ISDIR(info.st_mode)) {
    error = Quoted(option, path) + " is not a directory";
    return false;
  }
  return true;
}

bool CheckOptionFiles(const std::vector<OptionFile>& files, std::string& error) {
  std::vector<std::string> identities;
  for (const OptionFile& f : files) identities.push_back(Identity(f.path));
  for (size_t i = 0; i < files.size(); ++i) {
    for (size_t j = 0; j < i; ++j) {
      if ((files[i].output || files[j].output) && !identities[i].empty() && identities[i] == identities[j]) {
        error = files[j].option + " and " + files[i].option + " name the same file '" + files[i].path + "'";
        return false;
      }
    }
  }
  for (const OptionFile& f : files) {
    if (f.output && !CheckOutput(f, error)) return false;
  }
  return true;
}
