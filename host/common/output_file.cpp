/*
 * Writes an output so that its name changes hands only on success. Open picks between writing in
 * place and a temporary file made by CreateReplacement; the writes go through one large buffer and
 * remember their first failure; Commit closes, renames and reports. Whatever isn't committed is
 * dropped by Abandon, which the destructor, a new Open and a failed Commit all run.
 */
#include "host/common/output_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <random>

#include "platform/os/files.h"
#include "platform/os/process.h"

namespace {

constexpr size_t kBufferBytes = 1 << 20;

// Creates a file of a fresh name from pattern's trailing X's, with the mode
// that fopen would give it (0666 less the umask), as mkstemp would not.
int CreateUnique(std::string& pattern) {
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  static std::mt19937_64 random(os::EntropySeed());
  // Only the trailing run is replaced, so X's in the path itself stay: in "MAX.t.XXXXXX" x is 6.
  // The pattern must end in X's for a retry to give another name.
  const size_t x = pattern.find_last_not_of('X') + 1;
  for (int attempt = 0; attempt < 100; ++attempt) {
    // The array's size counts its closing NUL, hence the 1 taken off: 62 letters to pick from.
    for (size_t i = x; i < pattern.size(); ++i) pattern[i] = kLetters[random() % (sizeof kLetters - 1)];
    const int fd = os::CreateNewFile(pattern);
    // Only a name already taken is worth another try; for other failures errno is left for the
    // caller's message.
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

}  // namespace

std::string TemporaryNameBeside(const std::string& path, const char* tool) {
  return path + "." + tool + ".XXXXXX";
}

Replacement CreateReplacement(const std::string& path, std::string& error) {
  Replacement made;
  made.target = path;
  struct stat info;
  const bool exists = ::stat(path.c_str(), &info) == 0;
  if (exists) {
    // The rename replaces the file a link points to, never the link.
    if (const std::optional<std::string> resolved = os::ResolvedPath(path)) made.target = *resolved;
  }
  // Named after the resolved target, not the link, so that both lie in one folder: a rename cannot
  // cross file systems.
  std::string temporary = TemporaryNameBeside(made.target, "paddle13-headless");
  const int fd = CreateUnique(temporary);
  if (fd < 0) {
    error = path + ": cannot create it: " + std::strerror(errno);
    return made;
  }
  // A file replaced keeps its mode.
  if (exists && !os::KeepPermissions(fd, info.st_mode)) {
    // The message is made before the close and unlink below, which may change errno.
    error = path + ": cannot create it: " + std::strerror(errno);
    ::close(fd);
    ::unlink(temporary.c_str());
    return made;
  }
  // Set only once everything has worked, so fd stays -1 on each failing path.
  made.fd = fd;
  made.temporary = temporary;
  return made;
}

OutputFile::~OutputFile() { Abandon(); }

bool OutputFile::Open(const std::string& path, std::string& error) {
  Abandon();
  path_ = path;
  target_ = path;
  temporary_.clear();
  failure_.clear();
  struct stat info;
  const bool exists = ::stat(path.c_str(), &info) == 0;
  if (exists && S_ISDIR(info.st_mode)) {
    error = path + ": is a directory";
    return false;
  }
  // Here temporary_ stays empty, which tells Commit not to rename and Abandon not to delete
  // anything.
  if (exists && !S_ISREG(info.st_mode)) {
    file_ = std::fopen(path.c_str(), "wb");
    if (!file_) {
      error = path + ": " + std::strerror(errno);
      return false;
    }
    Buffer();
    return true;
  }
  Replacement replacement = CreateReplacement(path, error);
  if (replacement.fd < 0) return false;
  target_ = replacement.target;
  temporary_ = replacement.temporary;
  file_ = ::fdopen(replacement.fd, "wb");
  if (!file_) {
    error = path + ": cannot create it: " + std::strerror(errno);
    ::close(replacement.fd);
    // No stream took over the descriptor, so it is closed by hand and this only removes the
    // temporary file.
    Abandon();
    return false;
  }
  Buffer();
  return true;
}

// Must run before the first write, as setvbuf requires. The buffer has to outlive the stream: Open
// closes an old stream before this replaces its buffer.
void OutputFile::Buffer() {
  buffer_.reset(new char[kBufferBytes]);
  std::setvbuf(file_, buffer_.get(), _IOFBF, kBufferBytes);
}

void OutputFile::Fail(const std::string& what, int error) {
  if (failure_.empty()) failure_ = what + std::strerror(error);
}

void OutputFile::Write(const void* data, size_t size) {
  // After a failure nothing more is written, as Commit will refuse the file anyway.
  if (!file_ || !failure_.empty() || size == 0) return;
  if (std::fwrite(data, 1, size, file_) != size) Fail("cannot write it: ", errno);
}

void OutputFile::WriteAt(uint64_t offset, const void* data, size_t size) {
  if (!file_ || !failure_.empty()) return;
  // fseek takes a long, so a larger offset is refused rather than cut down by the cast.
  if (offset > LONG_MAX || std::fseek(file_, static_cast<long>(offset), SEEK_SET) != 0) {
    Fail("cannot go back to complete it: ", errno);
    return;
  }
  Write(data, size);
  // Back to the end, so that the next Write appends instead of overwriting what follows the patch.
  if (failure_.empty() && std::fseek(file_, 0, SEEK_END) != 0) Fail("cannot write it: ", errno);
}

bool OutputFile::Commit(std::string& error) {
  if (!file_) {
    error = path_ + ": not written";
    return false;
  }
  if (failure_.empty() && std::fflush(file_) != 0) Fail("cannot write it: ", errno);
  const int closed = std::fclose(file_);
  file_ = nullptr;
  if (closed != 0) Fail("cannot write it: ", errno);
  // The rename waits for a good flush and close; before that the old file is still whole under its
  // name.
  if (failure_.empty() && !temporary_.empty() && !os::PutInPlace(temporary_, target_)) {
    Fail("cannot put it in place: ", errno);
  }
  if (!failure_.empty()) {
    error = path_ + ": " + failure_;
    Abandon();
    return false;
  }
  // The temporary name is gone after the rename; forgetting it keeps a later Abandon from
  // unlinking it.
  temporary_.clear();
  return true;
}

void OutputFile::Abandon() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
}
