#include "host/common/key_recording.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "host/common/file_lock.h"
#include "host/common/key_script.h"
#include "host/common/output_file.h"
#include "host/common/trace.h"
#include "platform/os/files.h"

KeyRecording::~KeyRecording() { Close(); }

bool KeyRecording::Open(const std::string& path, std::string_view comment, std::string& error) {
  Close();
  path_ = path;
  stopped_ = false;
  whole_ = 0;
  struct stat info;
  regular_ = ::stat(path.c_str(), &info) != 0 || S_ISREG(info.st_mode);
  if (regular_) {
    if (!HoldName(path, error)) return false;
    Replacement made = CreateReplacement(path, error);
    if (made.fd < 0) {
      Close();
      return false;
    }
    fd_ = made.fd;
    temporary_ = made.temporary;
    target_ = made.target;
    // The file that takes the name at the beginning is held from now on, so
    // the name stays held once it has moved onto it.
    if (TryLockFile(fd_) != FileLockResult::kTaken) {
      error = path + ": cannot lock it: " + std::strerror(errno);
      Close();
      return false;
    }
  } else {
    // A device or a pipe is written in place; there is nothing of it to harm.
    fd_ = os::OpenForWriting(path);
    if (fd_ < 0) {
      error = path + ": " + std::strerror(errno);
      return false;
    }
  }
  const std::string line = "# " + std::string(comment) + "\n";
  if (!Write(line)) {
    error = path + ": cannot write it: " + std::strerror(errno);
    Close();
    return false;
  }
  return true;
}

bool KeyRecording::Begin(std::string& error) {
  if (fd_ < 0 || temporary_.empty()) return true;
  // Where no file that is open may be replaced, the name is let go first:
  // the temporary's own lock holds the recording from there on.
  if (!os::kReplacesOpenFiles) {
    made_ = false;
    ReleaseName();
  }
  if (!os::PutOpenFileInPlace(fd_, temporary_, target_) ||
      (!os::kReplacesOpenFiles && TryLockFile(fd_) != FileLockResult::kTaken)) {
    error = path_ + ": cannot put it in place: " + std::strerror(errno);
    Close();
    return false;
  }
  temporary_.clear();
  // The name is held by the file now under it.
  made_ = false;
  ReleaseName();
  return true;
}

bool KeyRecording::Add(MachineTime when, std::span<const uint8_t> bytes, std::string& error) {
  if (fd_ < 0 || stopped_) return true;
  if (Write(KeyScriptLines(when, bytes))) return true;
  stopped_ = true;
  error = path_ + ": cannot write it: " + std::strerror(errno) + "; the recording stops at " +
          FormatMilliseconds(when) + " ms";
  return false;
}

bool KeyRecording::Finish(std::string& error) {
  if (fd_ < 0) return true;
  const bool begun = temporary_.empty();
  const bool closed = ::close(fd_) == 0;
  const int cause = errno;
  // Cleared first, so that Close below only removes the temporary and does not close the
  // descriptor a second time.
  fd_ = -1;
  if (!begun) Close();
  // A failure that Add has already reported is not reported again here.
  if (!closed && !stopped_) {
    error = path_ + ": cannot write it: " + std::strerror(cause);
    return false;
  }
  return true;
}

bool KeyRecording::Write(std::string_view text) {
  size_t done = 0;
  while (done < text.size()) {
    const std::ptrdiff_t n = os::WriteSome(fd_, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int cause = n < 0 ? errno : ENOSPC;
      // A line cut short would make the whole script unreadable.
      const size_t last = text.substr(0, done).rfind('\n');
      whole_ += last == std::string_view::npos ? 0 : last + 1;
      if (regular_ && ::ftruncate(fd_, static_cast<off_t>(whole_)) != 0) {
        // Nothing more can be done for a file that takes no change.
      }
      errno = cause;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  whole_ += text.size();
  return true;
}

void KeyRecording::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
  ReleaseName();
}

bool KeyRecording::HoldName(const std::string& path, std::string& error) {
  // The file under the name may be replaced between its open and its lock
  // (another run beginning): then the lock is on a file no longer named, and
  // the name is opened again.
  for (int attempt = 0; attempt < 100; ++attempt) {
    bool made = false;
    // Without waiting: a FIFO put in its place meanwhile is not waited on.
    int fd = os::OpenForReading(path);
    if (fd < 0 && errno == ENOENT) {
      // A name no file has yet gets an empty one, made by this run alone.
      // A link to nothing is followed, as the rename then keeps it.
      fd = os::CreateNewFile(path);
      made = fd >= 0;
      if (fd < 0 && errno == EEXIST) {
        if (!os::IsSymbolicLink(path)) continue;
        // Its empty file stays should the run not begin: the name to remove
        // would be the link's.
        fd = os::OpenOrCreate(path);
      }
    }
    if (fd < 0) {
      error = path + ": cannot create it: " + std::strerror(errno);
      return false;
    }
    const FileLockResult locked = TryLockFile(fd);
    if (locked != FileLockResult::kTaken) {
      const int cause = errno;
      ::close(fd);
      error = locked == FileLockResult::kHeldElsewhere ? path + ": another run is recording to it"
                                                       : path + ": cannot lock it: " + std::strerror(cause);
      return false;
    }
    if (os::SameFile(fd, path)) {
      name_fd_ = fd;
      made_ = made;
      return true;
    }
    ::close(fd);
  }
  error = path + ": cannot lock it: another program keeps replacing it";
  return false;
}

void KeyRecording::ReleaseName() {
  if (name_fd_ < 0) return;
  // The empty file made only to be locked goes as it came, if it is still
  // the one under the name.
  if (made_ && os::SameFile(name_fd_, path_)) ::unlink(path_.c_str());
  ::close(name_fd_);
  name_fd_ = -1;
  made_ = false;
}
