#include <io.h>
#include <windows.h>

#include <cerrno>

#include "host/common/file_lock.h"
#include "platform/os/windows_text.h"

// A lock on one byte far past any end the file will have: every open of the
// file sees it, none of its reads or writes meets it (Windows' locks bar
// them), and Windows drops it with the handle or the process.
FileLockResult TryLockFile(int fd) {
  const HANDLE file = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
  if (file == INVALID_HANDLE_VALUE) {
    errno = EBADF;
    return FileLockResult::kFailed;
  }
  OVERLAPPED at{};
  at.Offset = 0xFFFFFFFF;
  at.OffsetHigh = 0x7FFFFFFF;
  if (LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) return FileLockResult::kTaken;
  if (GetLastError() == ERROR_LOCK_VIOLATION) return FileLockResult::kHeldElsewhere;
  errno = os::ErrnoOfLastError();
  return FileLockResult::kFailed;
}
