/*
 * Answers the C library's file calls from memory, with no file system beneath. Every path is first
 * made absolute and plain, then looked up in one list of names, where a name holds shared bytes
 * or, for a folder, none. An open descriptor has its own flags and position but shares the bytes
 * with the name, so writes through one are seen by all. Output and errors bypass the list and go
 * to the page line by line. PageFilePut and PageFileBytes reach the same names directly from C++.
 */
#include "host/web/page_files.h"

#include <emscripten.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <wasi/api.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/web/bridge.h"
#include "host/web/shared_bytes.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The C library's own descriptors: input, output, errors.
constexpr int kStdout = 1;
constexpr int kStderr = 2;
// The first descriptor that open() gives.
constexpr int kFirstFile = 3;

// Two opens of one file share its bytes but not the position. A slot not in use is free for the
// next open.
struct OpenFile {
  bool in_use = false;
  int flags = 0;
  uint64_t position = 0;
  SharedBytes bytes;  // none for a folder; shared with the name, which may go first
};

// What a name holds: a file's bytes, or none for a folder.
using Node = SharedBytes;

struct Files {
  // A handful of names: a list is less to download than a map's tree.
  std::vector<std::pair<std::string, Node>> names{{"/", nullptr}};
  std::vector<OpenFile> open;        // by descriptor, from kFirstFile
  // Indexed by the descriptor itself, hence one place more than kStderr.
  std::string pending[kStderr + 1];  // output not yet a whole line
  // The pointer leads into the list: adding or removing a name may leave it dangling, so look the
  // name up again afterwards.
  Node* Find(const std::string& name) {
    const auto it = std::find_if(names.begin(), names.end(), [&](const auto& n) { return n.first == name; });
    return it == names.end() ? nullptr : &it->second;
  }
  // What name holds; a new name holds a folder until given bytes.
  Node& Named(const std::string& name) {
    Node* node = Find(name);
    return node ? *node : names.emplace_back(name, nullptr).second;
  }
  // False for a missing name as well, so false alone does not mean a file is there.
  bool Folder(const std::string& name) { return Find(name) && !*Find(name); }
};

// Made at the first call, which may come from another file's constructor.
Files& TheFiles() {
  static Files files;
  return files;
}

// The page has one working folder, the root: a relative path starts there.
std::string Normal(std::string_view path) {
  // Empty parts and "." are dropped and ".." takes back the part before it, stopping at the root:
  // "a//b/./../c" gives "/a/c", and both "" and "../.." give "/".
  std::vector<std::string_view> parts;
  while (!path.empty()) {
    const size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
  }
  std::string out;
  for (std::string_view part : parts) out.append("/").append(part);
  return out.empty() ? "/" : out;
}

std::string Normal(long address) { return Normal(reinterpret_cast<const char*>(address)); }

// Expects a path from Normal, which has a leading slash: "/a/b" gives "/a", while "/a" and "/"
// both give "/".
std::string Parent(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Null for the three standard descriptors, which have no slot, and for closed ones; callers tell
// the two apart by number. The pointer holds only until Keep makes the list longer.
OpenFile* Descriptor(long fd) {
  Files& f = TheFiles();
  const long slot = fd - kFirstFile;
  if (slot < 0 || slot >= static_cast<long>(f.open.size()) || !f.open[slot].in_use) return nullptr;
  return &f.open[slot];
}

// The lowest free descriptor, as open() gives it.
long Keep(OpenFile file) {
  std::vector<OpenFile>& open = TheFiles().open;
  file.in_use = true;
  auto slot = std::find_if(open.begin(), open.end(), [](const OpenFile& o) { return !o.in_use; });
  // Growing may move the list, so the slot is taken anew from insert. With 3, 4 and 5 open and 4
  // closed again, slot 1 is found and 4 is the answer.
  if (slot == open.end()) slot = open.insert(open.end(), OpenFile());
  *slot = std::move(file);
  return static_cast<long>(slot - open.begin()) + kFirstFile;
}

// The C library's stat buffer for a folder or a file of size bytes.
long Stat(bool folder, uint64_t size, long buffer) {
  struct stat* info = reinterpret_cast<struct stat*>(buffer);
  // The fields not set below read as zero.
  std::memset(info, 0, sizeof *info);
  info->st_mode = folder ? (S_IFDIR | 0755) : (S_IFREG | 0644);
  info->st_nlink = 1;
  info->st_size = static_cast<off_t>(size);
  info->st_blksize = 4096;
  return 0;
}

long StatPath(long path, long buffer) {
  const Node* node = TheFiles().Find(Normal(path));
  return !node ? -ENOENT : Stat(!*node, *node ? (*node)->size() : 0, buffer);
}

// Text after the last newline waits for a later write: "ab\ncd" prints "ab" and keeps "cd".
void Print(int fd, const __wasi_ciovec_t& piece) {
  std::string& pending = TheFiles().pending[fd];
  pending.append(reinterpret_cast<const char*>(piece.buf), piece.buf_len);
  for (size_t end; (end = pending.find('\n')) != std::string::npos;) {
    PagePrintLine(fd, pending.substr(0, end).c_str());
    pending.erase(0, end + 1);
  }
}

}  // namespace


// The count is set only when the name holds a file. The bytes stay the file's own, and the pointer
// lasts until they are next changed or let go.
const uint8_t* PageFileBytes(const char* path, uint32_t* count) {
  const Node* node = TheFiles().Find(Normal(path));
  if (!node || !*node) return nullptr;
  *count = static_cast<uint32_t>((*node)->size());
  return (*node)->data();
}

bool PageFilePut(const char* path, const uint8_t* bytes, uint32_t count) {
  Files& f = TheFiles();
  const std::string name = Normal(path);
  if (!f.Folder(Parent(name)) || f.Folder(name)) return false;
  // An existing file is refilled in place, so descriptors already open on it see the new bytes. A
  // new name starts as a folder and gets its bytes on the next line.
  Node& node = f.Named(name);
  if (!node) node = SharedBytes::New();
  node->assign(bytes, bytes + count);
  return true;
}

extern "C" {

// The calls of the C library that reach files, in emscripten's names and
// conventions: a negative errno from the __syscall_ ones, WASI's errno from
// the __wasi_ ones.

long __syscall_open(long path, long flags, ...) {
  // A missing file is made only with O_CREAT and inside an existing folder. A folder opens for
  // reading alone. O_TRUNC empties the shared bytes, and so the file as other descriptors see it.
  Files& f = TheFiles();
  const std::string name = Normal(path);
  const bool writes = (flags & O_ACCMODE) != O_RDONLY;
  Node* node = f.Find(name);
  if (!node) {
    if (!(flags & O_CREAT) || !f.Folder(Parent(name))) return -ENOENT;
    node = &(f.Named(name) = SharedBytes::New());
  } else if (!*node) {
    return writes ? -EISDIR : Keep({false, flags, 0, nullptr});
  } else if ((flags & O_CREAT) && (flags & O_EXCL)) {
    return -EEXIST;
  } else if (flags & O_DIRECTORY) {
    return -ENOTDIR;
  } else if ((flags & O_TRUNC) && writes) {
    (*node)->clear();
  }
  return Keep({false, flags, 0, *node});
}

long __syscall_fcntl64(long fd, long command, ...) {
  OpenFile* file = Descriptor(fd);
  if (!file) return -EBADF;
  if (command == F_GETFL) return file->flags;
  // Blocking or not, closed on exec or not: all one to a file in memory.
  return command == F_SETFL || command == F_GETFD || command == F_SETFD ? 0 : -EINVAL;
}

long __syscall_ioctl(long, long, ...) { return -ENOTTY; }

long __syscall_fstat64(long fd, long buffer) {
  const OpenFile* file = Descriptor(fd);
  // The standard descriptors are described as empty regular files.
  if (!file) return fd >= 0 && fd < kFirstFile ? Stat(false, 0, buffer) : -EBADF;
  return Stat(!file->bytes, file->bytes ? file->bytes->size() : 0, buffer);
}

long __syscall_stat64(long path, long buffer) { return StatPath(path, buffer); }
long __syscall_lstat64(long path, long buffer) { return StatPath(path, buffer); }
// The folder descriptor is not looked at: a relative path starts at the root whatever it is.
long __syscall_fstatat64(long, long path, long buffer, long) { return StatPath(path, buffer); }

long __syscall_ftruncate64(long fd, long low, long high) {
  OpenFile* file = Descriptor(fd);
  if (!file || !file->bytes || (file->flags & O_ACCMODE) == O_RDONLY) return -EBADF;
  // The length comes in two halves. The low one is made unsigned first, or its top bit would
  // spread into the high half: high 0 and low -2147483648 mean 2147483648. Bytes added by a longer
  // length are zero.
  file->bytes->resize(static_cast<size_t>((static_cast<uint64_t>(high) << 32) | static_cast<uint32_t>(low)));
  return 0;
}

long __syscall_rename(long from, long to) {
  Files& f = TheFiles();
  const std::string old_name = Normal(from), new_name = Normal(to);
  Node* node = f.Find(old_name);
  if (!node) return -ENOENT;
  // Folders cannot be renamed: the names inside them are whole paths and would not follow.
  if (!*node) return -EPERM;
  if (f.Folder(new_name)) return -EISDIR;
  if (!f.Folder(Parent(new_name))) return -ENOENT;
  // The bytes are taken out before the erase, which shifts the list and spoils node. This order
  // also lets a file be renamed to its own name. A file already at the new name loses the name,
  // but its open descriptors keep the old bytes.
  Node moved = std::move(*node);
  std::erase_if(f.names, [&](const auto& n) { return n.first == old_name; });
  f.Named(new_name) = std::move(moved);
  return 0;
}

long __syscall_unlink(long path) {
  Files& f = TheFiles();
  const std::string name = Normal(path);
  if (f.Folder(name)) return -EISDIR;
  // A name is in the list once at most, so the count erased is 0 or 1. Descriptors still open on
  // the file go on working with its bytes.
  return std::erase_if(f.names, [&](const auto& n) { return n.first == name; }) ? 0 : -ENOENT;
}

long __syscall_mkdir(long path, long) {
  Files& f = TheFiles();
  const std::string name = Normal(path);
  if (f.Find(name)) return -EEXIST;
  if (!f.Folder(Parent(name))) return -ENOENT;
  // Naming it is enough, as a new name holds a folder.
  f.Named(name);
  return 0;
}

// Modes are not stored; the answer only tells whether the name exists.
long __syscall_chmod(long path, long) { return TheFiles().Find(Normal(path)) ? 0 : -ENOENT; }

long __syscall_fchmod(long fd, long) { return Descriptor(fd) ? 0 : -EBADF; }

// No links here: every name is its own real path.
long __syscall_readlink(long, long, long) { return -EINVAL; }

long __syscall_getcwd(long buffer, long size) {
  // The answer needs two bytes, the slash and the closing zero.
  if (size < 2) return -ERANGE;
  std::memcpy(reinterpret_cast<char*>(buffer), "/", 2);
  return buffer;
}

__wasi_errno_t __wasi_fd_close(__wasi_fd_t fd) {
  OpenFile* file = Descriptor(static_cast<long>(fd));
  // Closing a standard descriptor does nothing. For others the slot is emptied, which lets go of
  // its share of the bytes, but stays in the list, since a descriptor's number is its place there.
  if (!file) return fd < kFirstFile ? 0 : EBADF;
  *file = OpenFile();
  return 0;
}

__wasi_errno_t __wasi_fd_read(__wasi_fd_t fd, const __wasi_iovec_t* pieces, size_t count, __wasi_size_t* done) {
  OpenFile* file = Descriptor(static_cast<long>(fd));
  *done = 0;
  // Reading a standard descriptor gives no bytes and no error, as at the end of a file.
  if (!file) return fd < kFirstFile ? 0 : EBADF;
  if (!file->bytes) return EISDIR;
  if ((file->flags & O_ACCMODE) == O_WRONLY) return EBADF;
  const Bytes& bytes = *file->bytes;
  // The check against the size also keeps the subtraction below from wrapping when the position is
  // past the end. From position 6 of 10 bytes, pieces of 3 and 8 receive 3 and 1, so done is 4.
  for (size_t i = 0; i < count && file->position < bytes.size(); ++i) {
    const size_t n = static_cast<size_t>(std::min<uint64_t>(pieces[i].buf_len, bytes.size() - file->position));
    std::memcpy(pieces[i].buf, bytes.data() + file->position, n);
    file->position += n;
    *done += static_cast<uint32_t>(n);
  }
  return 0;
}

__wasi_errno_t __wasi_fd_write(__wasi_fd_t fd, const __wasi_ciovec_t* pieces, size_t count, __wasi_size_t* done) {
  *done = 0;
  if (fd == kStdout || fd == kStderr) {
    for (size_t i = 0; i < count; ++i) {
      Print(static_cast<int>(fd), pieces[i]);
      *done += pieces[i].buf_len;
    }
    return 0;
  }
  OpenFile* file = Descriptor(static_cast<long>(fd));
  if (!file || !file->bytes || (file->flags & O_ACCMODE) == O_RDONLY) return EBADF;
  Bytes& bytes = *file->bytes;
  // Appending moves to the end at each call, wherever the descriptor was before.
  if (file->flags & O_APPEND) file->position = bytes.size();
  for (size_t i = 0; i < count; ++i) {
    const size_t end = static_cast<size_t>(file->position) + pieces[i].buf_len;
    // Must come before data(), as growing may move the bytes. A gap is filled with zeros: 2 bytes
    // written at position 6 of a 4-byte file make it 8 long, with bytes 4 and 5 zero.
    if (end > bytes.size()) bytes.resize(end);
    std::memcpy(bytes.data() + file->position, pieces[i].buf, pieces[i].buf_len);
    file->position = end;
    *done += pieces[i].buf_len;
  }
  return 0;
}

__wasi_errno_t __wasi_fd_seek(__wasi_fd_t fd, __wasi_filedelta_t offset, __wasi_whence_t whence,
                              __wasi_filesize_t* position) {
  OpenFile* file = Descriptor(static_cast<long>(fd));
  if (!file) return fd < kFirstFile ? ESPIPE : EBADF;
  const int64_t base = whence == SEEK_SET ? 0
                       : whence == SEEK_CUR ? static_cast<int64_t>(file->position)
                       : file->bytes ? static_cast<int64_t>(file->bytes->size()) : 0;
  // An unknown whence has fallen into the end case above and is refused here. A position past the
  // end is allowed, one before the start is not: -3 from the end of 10 bytes gives 7.
  if (whence > SEEK_END || base + offset < 0) return EINVAL;
  file->position = static_cast<uint64_t>(base + offset);
  *position = file->position;
  return 0;
}

__wasi_errno_t __wasi_fd_fdstat_get(__wasi_fd_t fd, __wasi_fdstat_t* stat) {
  const OpenFile* file = Descriptor(static_cast<long>(fd));
  if (!file && fd >= kFirstFile) return EBADF;
  // Rights and flags are left at zero; only the type is filled in.
  std::memset(stat, 0, sizeof *stat);
  stat->fs_filetype = !file         ? __WASI_FILETYPE_CHARACTER_DEVICE
                      : !file->bytes ? __WASI_FILETYPE_DIRECTORY
                                     : __WASI_FILETYPE_REGULAR_FILE;
  return 0;
}

}  // extern "C"
