/*
 * Carries out the os file calls with POSIX system calls, leaving the reason for a failure in
 * errno. Nothing is remembered between calls, so the descriptor or path passed in is all they work
 * from. Device and inode numbers together tell one file from another, whatever its names.
 */
#include "platform/os/files.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>

namespace os {

const char* const kFolderSeparators = "/";
const bool kReplacesOpenFiles = true;

int OpenForReading(const std::string& path) {
  return ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
}

std::ptrdiff_t ReadSome(int fd, void* buffer, size_t size) { return ::read(fd, buffer, size); }

std::ptrdiff_t WriteSome(int fd, const void* data, size_t size) { return ::write(fd, data, size); }

bool WaitOnReads(int fd) {
  const int flags = ::fcntl(fd, F_GETFL);
  // F_SETFL replaces the whole set of status flags, so the others are read first and handed back
  // unchanged.
  return flags >= 0 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
}

int OpenForWriting(const std::string& path) { return ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY); }

int CreateNewFile(const std::string& path) {
  return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
}

// mkstemp writes the name it chose over the X's, so the caller finds it in pattern.
int CreateTemporary(std::string& pattern) { return ::mkstemp(pattern.data()); }

bool WriteAt(int fd, const void* data, size_t size, uint64_t offset) {
  const auto* bytes = static_cast<const char*>(data);
  size_t done = 0;
  while (done < size) {
    // pwrite may take only part: of 10 bytes for offset 100, if 4 go out, the next call writes 6
    // at 104. The descriptor's own position stays put.
    const ssize_t n = ::pwrite(fd, bytes + done, size - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

bool SetSize(int fd, uint64_t size) { return ::ftruncate(fd, static_cast<off_t>(size)) == 0; }

bool SyncToDisk(int fd) { return ::fsync(fd) == 0; }

int OpenOrCreate(const std::string& path) {
  // Without O_TRUNC an existing file keeps its contents. O_NONBLOCK makes a FIFO with no reader
  // fail with ENXIO instead of blocking the open.
  return ::open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
}

bool IsSymbolicLink(const std::string& path) {
  struct stat link;
  // lstat looks at the link itself; stat would follow it and fail on a dangling one.
  return ::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode);
}

bool SameFile(int fd, const std::string& path) {
  struct stat held, named;
  return ::fstat(fd, &held) == 0 && ::stat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
         held.st_ino == named.st_ino;
}

// The mask drops the file type and the set-user-ID, set-group-ID and sticky bits, so a full
// st_mode may be passed.
bool KeepPermissions(int fd, unsigned mode) { return ::fchmod(fd, static_cast<mode_t>(mode & 0777)) == 0; }

bool PutInPlace(const std::string& from, const std::string& onto) {
  // rename swaps the name in one step, but fails with EXDEV across file systems.
  return std::rename(from.c_str(), onto.c_str()) == 0;
}

// A rename leaves open descriptors on the file they had.
bool PutOpenFileInPlace(int&, const std::string& from, const std::string& onto) { return PutInPlace(from, onto); }

std::optional<std::string> ResolvedPath(const std::string& path) {
  char resolved[PATH_MAX];
  if (!::realpath(path.c_str(), resolved)) return std::nullopt;
  return std::string(resolved);
}

std::optional<std::string> FileIdentity(const std::string& path) {
  struct stat info;
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  if (!S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)) return std::string();
  return std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino);
}

int MayWrite(const std::string& path) { return ::access(path.c_str(), W_OK) == 0 ? 0 : errno; }

// Making an entry in a folder takes search permission as well as write.
int MayCreateIn(const std::string& folder) { return ::access(folder.c_str(), W_OK | X_OK) == 0 ? 0 : errno; }

}  // namespace os
