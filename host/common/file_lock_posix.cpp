#include "host/common/file_lock.h"

#include <sys/file.h>

#include <cerrno>

FileLockResult TryLockFile(int fd) {
  // flock rather than fcntl's record locks: those belong to the process, so
  // a second open in the same process would take them again, and closing any
  // descriptor of the file would drop them.
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    return errno == EWOULDBLOCK ? FileLockResult::kHeldElsewhere : FileLockResult::kFailed;
  }
  return FileLockResult::kTaken;
}
