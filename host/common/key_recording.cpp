/*
 * Writes played keys to a file descriptor as script text. Open writes the comment line, Begin
 * renames the temporary onto its target, Add appends lines and Finish closes. A temporary_ that is
 * not empty means the run has not begun, and Close then unlinks that file. whole_ is the length to
 * which Write cuts the file back after a failure.
 */
#include "host/common/key_recording.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "host/common/key_script.h"
#include "host/common/output_file.h"
#include "host/common/trace.h"

KeyRecording::~KeyRecording() { Close(); }

bool KeyRecording::Open(const std::string& path, std::string_view comment, std::string& error) {
  Close();
  path_ = path;
  stopped_ = false;
  whole_ = 0;
  struct stat info;
  // A path that stat cannot examine, such as one that does not exist yet, counts as regular and
  // gets a temporary.
  regular_ = ::stat(path.c_str(), &info) != 0 || S_ISREG(info.st_mode);
  if (regular_) {
    Replacement made = CreateReplacement(path, error);
    if (made.fd < 0) return false;
    fd_ = made.fd;
    temporary_ = made.temporary;
    target_ = made.target;
  } else {
    // A device or a pipe is written in place; there is nothing of it to harm.
    fd_ = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd_ < 0) {
      error = path + ": " + std::strerror(errno);
      return false;
    }
  }
  const std::string line = "# " + std::string(comment) + "\n";
  if (!Write(line)) {
    // The message is built before Close, whose system calls may change errno.
    error = path + ": cannot write it: " + std::strerror(errno);
    Close();
    return false;
  }
  return true;
}

bool KeyRecording::Begin(std::string& error) {
  if (fd_ < 0 || temporary_.empty()) return true;
  if (std::rename(temporary_.c_str(), target_.c_str()) != 0) {
    error = path_ + ": cannot put it in place: " + std::strerror(errno);
    Close();
    return false;
  }
  temporary_.clear();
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
    const ssize_t n = ::write(fd_, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write that takes no bytes sets no errno, so it is reported as a full disk.
      const int cause = n < 0 ? errno : ENOSPC;
      // A line cut short would make the whole script unreadable.
      const size_t last = text.substr(0, done).rfind('\n');
      // If 30 bytes of two 20-byte lines were written, last is 19 and whole_ grows by 20; the cut
      // drops the other 10.
      whole_ += last == std::string_view::npos ? 0 : last + 1;
      if (regular_ && ::ftruncate(fd_, static_cast<off_t>(whole_)) != 0) {
        // Nothing more can be done for a file that takes no change.
      }
      // ftruncate may have overwritten errno, which callers read for their message.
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
}
