#include "platform/os/files.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>

#include "platform/os/process.h"
#include "platform/os/windows_text.h"

namespace os {

const char* const kFolderSeparators = "/\\";
// A file open without FILE_SHARE_DELETE, as the C library opens every one,
// can be neither renamed nor replaced.
const bool kReplacesOpenFiles = false;

namespace {

// Without _O_BINARY the C library turns CR LF into LF and stops at a ^Z, and
// the picture behind the executable would read wrong.
constexpr int kEveryOpen = _O_BINARY | _O_NOINHERIT;

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

}  // namespace

// Windows has no FIFO that an open would wait on.
int OpenForReading(const std::string& path) { return ::_open(path.c_str(), _O_RDONLY | kEveryOpen); }

bool WaitOnReads(int) { return true; }

// The C library counts in an unsigned int: a larger size is taken in parts.
constexpr size_t kLargestPart = 1u << 30;

std::ptrdiff_t ReadSome(int fd, void* buffer, size_t size) {
  return ::_read(fd, buffer, static_cast<unsigned>(size < kLargestPart ? size : kLargestPart));
}

std::ptrdiff_t WriteSome(int fd, const void* data, size_t size) {
  return ::_write(fd, data, static_cast<unsigned>(size < kLargestPart ? size : kLargestPart));
}

int OpenForWriting(const std::string& path) { return ::_open(path.c_str(), _O_WRONLY | kEveryOpen); }

int CreateNewFile(const std::string& path) {
  return ::_open(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | kEveryOpen, _S_IREAD | _S_IWRITE);
}

int CreateTemporary(std::string& pattern) {
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  const size_t x = pattern.find_last_not_of('X') + 1;
  uint64_t random = EntropySeed() | 1;
  for (int attempt = 0; attempt < 100; ++attempt) {
    for (size_t i = x; i < pattern.size(); ++i) {
      // xorshift: enough to step past names that are taken.
      random ^= random << 13;
      random ^= random >> 7;
      random ^= random << 17;
      pattern[i] = kLetters[random % (sizeof kLetters - 1)];
    }
    const int fd = CreateNewFile(pattern);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

bool WriteAt(int fd, const void* data, size_t size, uint64_t offset) {
  if (::_lseeki64(fd, static_cast<__int64>(offset), SEEK_SET) < 0) return false;
  const auto* bytes = static_cast<const char*>(data);
  while (size > 0) {
    const std::ptrdiff_t n = WriteSome(fd, bytes, size);
    if (n <= 0) return false;
    bytes += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool SetSize(int fd, uint64_t size) { return ::_chsize_s(fd, static_cast<__int64>(size)) == 0; }

bool SyncToDisk(int fd) { return ::_commit(fd) == 0; }

int OpenOrCreate(const std::string& path) {
  return ::_open(path.c_str(), _O_WRONLY | _O_CREAT | kEveryOpen, _S_IREAD | _S_IWRITE);
}

bool IsSymbolicLink(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(Wide(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

bool SameFile(int fd, const std::string& path) {
  const HANDLE held = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
  BY_HANDLE_FILE_INFORMATION info;
  if (held == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(held, &info)) return false;
  const std::optional<std::string> named = FileIdentity(path);
  return named && *named == std::to_string(info.dwVolumeSerialNumber) + ":" + std::to_string(info.nFileIndexHigh) +
                                ":" + std::to_string(info.nFileIndexLow);
}

// The replaced file's attributes and access list go to its replacement as
// ReplaceFileW puts it in place.
bool KeepPermissions(int, unsigned) { return true; }

// Windows renames no file that is still open, so both are closed by now.
// The replaced file's attributes stay the file's: a read-only file (which
// neither call replaces) is let go of its mark for the move and gets it
// back, as a rename on Linux keeps a mode.
bool PutInPlace(const std::string& from, const std::string& onto) {
  const std::wstring source = Wide(from);
  const std::wstring target = Wide(onto);
  constexpr DWORD kKept = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                          FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
  const DWORD attributes = GetFileAttributesW(target.c_str());
  const bool replaces = attributes != INVALID_FILE_ATTRIBUTES;
  if (replaces && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
    SetFileAttributesW(target.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
  }
  const bool moved =
      (replaces && ReplaceFileW(target.c_str(), source.c_str(), nullptr,
                                REPLACEFILE_IGNORE_MERGE_ERRORS | REPLACEFILE_IGNORE_ACL_ERRORS, nullptr, nullptr)) ||
      MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
  const int cause = moved ? 0 : ErrnoOfLastError();
  if (replaces) SetFileAttributesW(target.c_str(), (attributes & kKept) | (moved ? 0 : attributes));
  errno = cause;
  return moved;
}

bool PutOpenFileInPlace(int& fd, const std::string& from, const std::string& onto) {
  ::_close(fd);
  const bool moved = PutInPlace(from, onto);
  const int cause = errno;
  fd = ::_open((moved ? onto : from).c_str(), _O_WRONLY | _O_APPEND | kEveryOpen);
  if (!moved) errno = cause;
  return moved && fd >= 0;
}

std::optional<std::string> ResolvedPath(const std::string& path) {
  const std::wstring wide = Wide(path);
  const DWORD size = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (size == 0) {
    errno = ErrnoOfLastError();
    return std::nullopt;
  }
  std::wstring full(size, L'\0');
  const DWORD length = GetFullPathNameW(wide.c_str(), size, full.data(), nullptr);
  if (length == 0 || length >= size) {
    errno = ErrnoOfLastError();
    return std::nullopt;
  }
  full.resize(length);
  if (!Exists(full)) {
    errno = ENOENT;
    return std::nullopt;
  }
  return Narrow(full);
}

// The volume's serial number and the file's index on it: st_ino is always 0.
std::optional<std::string> FileIdentity(const std::string& path) {
  const HANDLE file = CreateFileW(Wide(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  std::optional<std::string> identity;
  BY_HANDLE_FILE_INFORMATION info;
  if (GetFileType(file) != FILE_TYPE_DISK) {
    identity = std::string();
  } else if (GetFileInformationByHandle(file, &info)) {
    identity = std::to_string(info.dwVolumeSerialNumber) + ":" + std::to_string(info.nFileIndexHigh) + ":" +
               std::to_string(info.nFileIndexLow);
  }
  CloseHandle(file);
  return identity;
}

int MayWrite(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(Wide(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return ErrnoOfLastError();
  return (attributes & FILE_ATTRIBUTE_READONLY) != 0 ? EACCES : 0;
}

// A folder's read-only attribute says nothing of whether files may be made
// in it; only its access list does, which the creation itself will judge.
int MayCreateIn(const std::string& folder) {
  const DWORD attributes = GetFileAttributesW(Wide(folder).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return ErrnoOfLastError();
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? 0 : ENOTDIR;
}

}  // namespace os
