// paddle13-picture [--force] EXECUTABLE PICTURE.BMP
//
// Puts a picture of the player's own behind a built game executable, in place
// of whatever lies behind its image, after checking that it is a picture the
// game draws. The executable is rewritten through a temporary file in its own
// folder (EXECUTABLE.paddle13-picture.XXXXXX) and a rename, so a failure
// leaves it as it was; one with several hard links is rewritten in place
// instead, so that every name keeps showing the same file. A symbolic link is
// followed and kept.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "picture/executable_image.h"
#include "picture/picture_check.h"
#include "platform/os/files.h"
#include "tools/file_owner.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr const char* kTool = "paddle13-picture";
constexpr int kUsageError = 2;
constexpr int kFailure = 1;

constexpr std::string_view kTemporaryMark = ".paddle13-picture.";
constexpr size_t kTemporaryLetters = 6;

struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

// Reads a regular file whole; false with why. Opened without waiting, so that
// a FIFO is refused rather than waited on, and judged by its size before it
// is read, so that a device or a huge file is never read.
bool ReadRegularFile(const std::string& path, uint64_t limit, const std::string& too_large, Bytes& bytes,
                     std::string& why) {
  Fd file{os::OpenForReading(path)};
  struct stat info;
  if (file.fd < 0 || ::fstat(file.fd, &info) != 0) {
    why = std::strerror(errno);
    return false;
  }
  if (S_ISDIR(info.st_mode)) {
    why = "is a directory";
    return false;
  }
  if (!S_ISREG(info.st_mode)) {
    why = "not a regular file";
    return false;
  }
  if (static_cast<uint64_t>(info.st_size) > limit) {
    why = std::to_string(info.st_size) + " bytes; " + too_large;
    return false;
  }
  // One byte more than the size tells a file that grew while it was read.
  bytes.resize(static_cast<size_t>(info.st_size) + 1);
  size_t got = 0;
  while (got < bytes.size()) {
    const std::ptrdiff_t n = os::ReadSome(file.fd, bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      why = std::strerror(errno);
      return false;
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  if (got > static_cast<uint64_t>(info.st_size)) {
    why = "changed while it was read";
    return false;
  }
  bytes.resize(got);
  return true;
}

// Whether a name is one of this tool's temporary files, as a kill during a
// rewrite leaves behind.
bool IsTemporaryName(const std::string& path) {
  const size_t slash = path.find_last_of(os::kFolderSeparators);
  const std::string_view name = std::string_view(path).substr(slash == std::string::npos ? 0 : slash + 1);
  const size_t mark = name.rfind(kTemporaryMark);
  return mark != std::string_view::npos && mark > 0 &&
         name.size() == mark + kTemporaryMark.size() + kTemporaryLetters;
}

bool ReadBytes(void* source, uint64_t offset, void* buffer, uint32_t count) {
  const Bytes& bytes = *static_cast<const Bytes*>(source);
  if (offset > bytes.size() || count > bytes.size() - offset) return false;
  std::memcpy(buffer, bytes.data() + offset, count);
  return true;
}

bool WriteAll(int fd, const uint8_t* data, size_t size) {
  while (size > 0) {
    const std::ptrdiff_t n = os::WriteSome(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

int Fail(const std::string& subject, const std::string& why) {
  std::fprintf(stderr, "%s: %s: %s\n", kTool, subject.c_str(), why.c_str());
  return kFailure;
}

// Puts the new tail behind the image in the file itself, for a file whose
// other hard links must keep showing it.
bool RewriteInPlace(const std::string& path, uint64_t image_end, const Bytes& picture, std::string& why) {
  Fd file{os::OpenForWriting(path)};
  const bool ok = file.fd >= 0 && os::WriteAt(file.fd, picture.data(), picture.size(), image_end) &&
                  os::SetSize(file.fd, image_end + picture.size()) && os::SyncToDisk(file.fd);
  if (!ok) why = std::string("cannot rewrite it: ") + std::strerror(errno);
  return ok;
}

// Writes the new file beside the old one and renames it into place, with the
// old one's owner, group and mode (its attributes, on Windows) as far as this
// process may give them.
bool ReplaceByRename(const std::string& path, const struct stat& old_info, const Bytes& image, uint64_t image_end,
                     const Bytes& picture, std::string& why) {
  // Beside the executable, so that the rename cannot cross file systems and
  // either leaves the old file or puts the new one; the temporary never takes the
  // name of a file left by an earlier run.
  std::string temporary = path + std::string(kTemporaryMark) + std::string(kTemporaryLetters, 'X');
  const int fd = os::CreateTemporary(temporary);
  if (fd < 0) {
    why = std::string("cannot write beside it: ") + std::strerror(errno);
    return false;
  }
  bool written = WriteAll(fd, image.data(), image_end) && WriteAll(fd, picture.data(), picture.size()) &&
                 TakeOwnerAndMode(fd, old_info) && os::SyncToDisk(fd);
  int saved_errno = errno;
  if (::close(fd) != 0 && written) {
    written = false;
    saved_errno = errno;
  }
  if (!written || !os::PutInPlace(temporary, path)) {
    if (written) saved_errno = errno;
    ::unlink(temporary.c_str());
    why = std::string("cannot rewrite it: ") + std::strerror(saved_errno);
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  const bool force = !args.empty() && args.front() == "--force";
  if (force) args.erase(args.begin());
  if (args.size() != 2) {
    std::fprintf(stderr, "usage: %s [--force] EXECUTABLE PICTURE.BMP\n", kTool);
    return kUsageError;
  }
  const std::string& executable = args[0];
  const std::string& picture_path = args[1];

  Bytes picture;
  std::string why;
  if (!ReadRegularFile(picture_path, kLargestDrawablePicture,
                       "the game draws none larger than " + std::to_string(kLargestDrawablePicture), picture, why)) {
    return Fail(picture_path, why);
  }
  if (std::string problem = PictureProblem(picture); !problem.empty()) {
    return Fail(picture_path, problem);
  }

  if (IsTemporaryName(executable)) {
    return Fail(executable, "a temporary file that an earlier run of this tool left; name the executable itself");
  }
  // A symbolic link stays as it is; the file it names gets the picture.
  const std::optional<std::string> resolved = os::ResolvedPath(executable);
  if (!resolved) return Fail(executable, std::strerror(errno));
  const std::string target = *resolved;
  struct stat info;
  if (::stat(target.c_str(), &info) != 0) return Fail(executable, std::strerror(errno));
  if (!S_ISREG(info.st_mode)) return Fail(executable, "not a regular file");
  // The rewrite renames a new file into the executable's folder, or writes a
  // file of several names in place: a player who may do neither (an
  // installed game) needs a copy of their own, which --force cannot give.
  const std::string folder = target.substr(0, target.find_last_of(os::kFolderSeparators) + 1);
  if (!MayChange(info, target, folder)) {
    return Fail(executable, "you may not change this file; put the picture behind a copy of your own: cp " +
                                executable + " ~/paddle13 && " + kTool + " ~/paddle13 " + picture_path);
  }
  if (!force && IsReadOnly(info, target)) {
    return Fail(executable, "read-only; give --force to replace its picture all the same");
  }
  Bytes program;
  if (!ReadRegularFile(target, UINT64_MAX, "", program, why)) return Fail(executable, why);
  uint64_t image_end = 0;
  if (!ExecutableImageEnd(ReadBytes, &program, program.size(), &image_end)) {
    return Fail(executable, "not an ELF, PE or MZ executable");
  }
  if (image_end > program.size()) {
    return Fail(executable, "its image runs past the end of the file");
  }

  const bool written = info.st_nlink > 1 ? RewriteInPlace(target, image_end, picture, why)
                                         : ReplaceByRename(target, info, program, image_end, picture, why);
  if (!written) return Fail(executable, why);
  std::printf("%s: %s now carries %s (%zu bytes behind an image of %llu)\n", kTool,
              executable.c_str(), picture_path.c_str(), picture.size(),
              static_cast<unsigned long long>(image_end));
  return 0;
}
