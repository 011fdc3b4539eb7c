#include "host/headless/option_checks.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include "host/common/trace.h"
#include "host/headless/wav_recorder.h"

namespace {

namespace fs = std::filesystem;

struct Named {
  std::string option;
  std::string path;
  bool output;
};

std::string Quoted(const std::string& option, const std::string& path) { return option + ": '" + path + "'"; }

// Which file a path names: its device and inode when it exists, else its
// absolute path with every link before it followed. Empty for files that
// two options may share: a device such as /dev/null.
std::string Identity(const std::string& path) {
  struct stat info;
  if (::stat(path.c_str(), &info) == 0) {
    if (!S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)) return {};
    return std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino);
  }
  std::error_code ignored;
  const fs::path absolute = fs::absolute(path, ignored);
  return fs::weakly_canonical(absolute, ignored).lexically_normal().string();
}

// An output must be a file to replace or to create in an existing folder.
bool CheckOutput(const Named& output, std::string& error) {
  struct stat info;
  if (::stat(output.path.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) {
      error = Quoted(output.option, output.path) + " is a directory";
      return false;
    }
    if (!S_ISREG(info.st_mode)) return true;
    // The rename could replace a file that may not be written; fopen would refuse it.
    if (::access(output.path.c_str(), W_OK) != 0) {
      error = Quoted(output.option, output.path) + ": " + std::strerror(errno);
      return false;
    }
  }
  fs::path folder = fs::path(output.path).parent_path();
  if (folder.empty()) folder = ".";
  int cause = 0;
  if (::stat(folder.c_str(), &info) != 0) cause = errno;
  else if (!S_ISDIR(info.st_mode)) cause = ENOTDIR;
  else if (::access(folder.c_str(), W_OK | X_OK) != 0) cause = errno;
  if (cause != 0) {
    error = Quoted(output.option, output.path) + ": cannot create it in '" + folder.string() + "': " +
            std::strerror(cause);
    return false;
  }
  return true;
}

}  // namespace

bool CheckHeadlessOptions(const HeadlessOptions& options, std::string& error) {
  struct stat info;
  if (!options.self_path.empty()) {
    if (::stat(options.self_path.c_str(), &info) != 0) {
      error = Quoted("--self", options.self_path) + ": " + std::strerror(errno);
      return false;
    }
    if (!S_ISREG(info.st_mode)) {
      error = Quoted("--self", options.self_path) + " is not a regular file";
      return false;
    }
  }
  if (!options.cwd.empty()) {
    if (::stat(options.cwd.c_str(), &info) != 0) {
      error = Quoted("--cwd", options.cwd) + ": " + std::strerror(errno);
      return false;
    }
    if (!S_ISDIR(info.st_mode)) {
      error = Quoted("--cwd", options.cwd) + " is not a directory";
      return false;
    }
  }
  if (!options.wav_path.empty() && !WavRecorder::Fits(options.until)) {
    error = "--wav: a run of " + FormatMilliseconds(options.until) +
            " ms holds more sound than a WAV file's 4 GiB (about 12.4 hours at 48 kHz); give a shorter --until";
    return false;
  }
  for (const PngRequest& png : options.pngs) {
    if (png.when > options.until) {
      error = "--png: " + FormatMilliseconds(png.when) + " ms is after the run's end at " +
              FormatMilliseconds(options.until) + " ms";
      return false;
    }
  }

  std::vector<Named> files;
  if (!options.keys_path.empty()) files.push_back({"--keys", options.keys_path, false});
  if (!options.self_path.empty()) files.push_back({"--self", options.self_path, false});
  if (!options.trace_path.empty()) files.push_back({"--trace", options.trace_path, true});
  if (!options.gif_path.empty()) files.push_back({"--gif", options.gif_path, true});
  if (!options.wav_path.empty()) files.push_back({"--wav", options.wav_path, true});
  for (const PngRequest& png : options.pngs) files.push_back({"--png", png.path, true});
  std::vector<std::string> identities;
  for (const Named& f : files) identities.push_back(Identity(f.path));
  for (size_t i = 0; i < files.size(); ++i) {
    for (size_t j = 0; j < i; ++j) {
      if ((files[i].output || files[j].output) && !identities[i].empty() && identities[i] == identities[j]) {
        error = files[j].option + " and " + files[i].option + " name the same file '" + files[i].path + "'";
        return false;
      }
    }
  }
  for (const Named& f : files) {
    if (f.output && !CheckOutput(f, error)) return false;
  }
  return true;
}
