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

namespace {

using Bytes = std::vector<uint8_t>;

constexpr const char* kTool = "paddle13-picture";
constexpr int kUsageError = 2;
constexpr int kFailure = 1;

constexpr size_t kHeaderBytes = 54;
constexpr uint32_t kInfoHeaderBytes = 40;
constexpr int32_t kMaxWidth = 320;
constexpr int32_t kMaxHeight = 200;
constexpr uint32_t kMaxColours = 256;
// The game reads the pixel data in one block read of at most 65,535 bytes.
constexpr uint64_t kMaxPixelDataBytes = 65535;

uint32_t Get16(const Bytes& b, size_t at) { return uint32_t{b[at]} | uint32_t{b[at + 1]} << 8; }
uint32_t Get32(const Bytes& b, size_t at) { return Get16(b, at) | Get16(b, at + 2) << 16; }

std::optional<Bytes> ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

// Why the game would not draw this picture as it stands, or an empty string.
std::string PictureProblem(const Bytes& b) {
  if (b.size() < kHeaderBytes) return "too short for a BMP header";
  if (b[0] != 'B' || b[1] != 'M') return "not a BMP file";
  const uint32_t file_size = Get32(b, 2);
  const uint32_t pixel_offset = Get32(b, 10);
  const uint32_t info_size = Get32(b, 14);
  const int32_t width = static_cast<int32_t>(Get32(b, 18));
  const int32_t height = static_cast<int32_t>(Get32(b, 22));
  const uint32_t bits = Get16(b, 28);
  const uint32_t compression = Get32(b, 30);
  const uint32_t colours_used = Get32(b, 46);
  if (file_size != b.size()) {
    return "its header gives a size of " + std::to_string(file_size) + " bytes, the file has " +
           std::to_string(b.size());
  }
  if (info_size != kInfoHeaderBytes) {
    return "information header of " + std::to_string(info_size) +
           " bytes; the game reads only the 40-byte one";
  }
  if (bits != 4 && bits != 8) return std::to_string(bits) + " bits a pixel; the game draws 4 or 8";
  if (compression != 0) return "compressed; the game draws only uncompressed pixels";
  if (width < 1 || width > kMaxWidth || height < 1 || height > kMaxHeight) {
    return std::to_string(width) + " x " + std::to_string(height) +
           " pixels; the game draws 1 to 320 by 1 to 200, stored bottom row first";
  }
  if (pixel_offset < kHeaderBytes || (pixel_offset - kHeaderBytes) % 4 != 0 ||
      pixel_offset > b.size()) {
    return "pixel data offset " + std::to_string(pixel_offset) +
           " does not follow a whole colour table inside the file";
  }
  const uint32_t colours = (pixel_offset - static_cast<uint32_t>(kHeaderBytes)) / 4;
  if (colours < 1 || colours > kMaxColours) {
    return "colour table of " + std::to_string(colours) + " entries; the game takes 1 to 256";
  }
  if (colours_used != 0 && colours_used != colours) {
    return "colours-used field says " + std::to_string(colours_used) + ", the table holds " +
           std::to_string(colours);
  }
  const uint64_t row_bytes = bits == 4 ? (uint64_t(width) + 1) / 2 : uint64_t(width);
  const uint64_t stride = (row_bytes + 3) / 4 * 4;
  const uint64_t pixel_bytes = b.size() - pixel_offset;
  if (stride * uint64_t(height) > pixel_bytes) {
    return "pixel rows need " + std::to_string(stride * uint64_t(height)) + " bytes, the file holds " +
           std::to_string(pixel_bytes);
  }
  if (pixel_bytes > kMaxPixelDataBytes) {
    return "pixel data of " + std::to_string(pixel_bytes) + " bytes; the game reads at most 65535";
  }
  for (int32_t k = 0; k < height; ++k) {
    for (int32_t x = 0; x < width; ++x) {
      const uint8_t byte = b[pixel_offset + uint64_t(k) * stride + uint64_t(bits == 4 ? x / 2 : x)];
      const uint32_t value = bits == 4 ? (x % 2 == 0 ? byte >> 4 : byte & 0x0F) : byte;
      if (value >= colours) {
        return "pixel (" + std::to_string(x) + ", " + std::to_string(height - 1 - k) + ") has colour " +
               std::to_string(value) + ", beyond its " + std::to_string(colours) + "-entry colour table";
      }
    }
  }
  return {};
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
  if (!ExecutableImageEnd(ReadBytes, &*program, &image_end)) {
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
