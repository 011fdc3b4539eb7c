// paddle13-picture EXECUTABLE PICTURE.BMP
//
// Puts a picture of the player's own behind a built game executable, in place
// of whatever lies behind its image, after checking that it is a picture the
// game draws. The executable is rewritten through a temporary file in its own
// folder and a rename, so a failure leaves it as it was.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "picture/executable_image.h"
#include "tools/picture_check.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr const char* kTool = "paddle13-picture";
constexpr int kUsageError = 2;
constexpr int kFailure = 1;

std::optional<Bytes> ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

bool ReadBytes(void* source, uint64_t offset, void* buffer, uint32_t count) {
  const Bytes& bytes = *static_cast<const Bytes*>(source);
  if (offset > bytes.size() || count > bytes.size() - offset) return false;
  std::memcpy(buffer, bytes.data() + offset, count);
  return true;
}

bool WriteAll(int fd, const uint8_t* data, size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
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

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s EXECUTABLE PICTURE.BMP\n", kTool);
    return kUsageError;
  }
  const std::string executable = argv[1];
  const std::string picture_path = argv[2];

  const std::optional<Bytes> picture = ReadWholeFile(picture_path);
  if (!picture) return Fail(picture_path, std::strerror(errno));
  if (std::string problem = PictureProblem(*picture); !problem.empty()) {
    return Fail(picture_path, problem);
  }

  struct stat info;
  if (::stat(executable.c_str(), &info) != 0) return Fail(executable, std::strerror(errno));
  if (!S_ISREG(info.st_mode)) return Fail(executable, "not a regular file");
  std::optional<Bytes> program = ReadWholeFile(executable);
  if (!program) return Fail(executable, std::strerror(errno));
  uint64_t image_end = 0;
  if (!ExecutableImageEnd(ReadBytes, &*program, program->size(), &image_end)) {
    return Fail(executable, "not an ELF, PE or MZ executable");
  }
  if (image_end > program->size()) {
    return Fail(executable, "its image runs past the end of the file");
  }

  // The temporary file sits beside the executable so that the rename cannot
  // cross file systems and either leaves the old file or puts the new one.
  std::string temporary = executable + ".XXXXXX";
  int fd = ::mkstemp(temporary.data());
  if (fd < 0) return Fail(executable, std::string("cannot write beside it: ") + std::strerror(errno));
  bool written = WriteAll(fd, program->data(), image_end) &&
                 WriteAll(fd, picture->data(), picture->size()) &&
                 ::fchmod(fd, info.st_mode & 07777) == 0 && ::fsync(fd) == 0;
  int saved_errno = errno;
  if (::close(fd) != 0 && written) {
    written = false;
    saved_errno = errno;
  }
  if (!written || ::rename(temporary.c_str(), executable.c_str()) != 0) {
    if (written) saved_errno = errno;
    ::unlink(temporary.c_str());
    return Fail(executable, std::string("cannot rewrite it: ") + std::strerror(saved_errno));
  }
  std::printf("%s: %s now carries %s (%zu bytes behind an image of %llu)\n", kTool,
              executable.c_str(), picture_path.c_str(), picture->size(),
              static_cast<unsigned long long>(image_end));
  return 0;
}
