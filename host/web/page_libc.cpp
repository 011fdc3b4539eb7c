#include "host/web/page_libc.h"

#include <errno.h>

namespace {

struct ErrorText {
  int error;
  const char* text;
};

// The errors that page_files.cpp, the C library's file calls above it and the
// allocator set, with the library's own words for them.
constexpr ErrorText kErrorTexts[] = {
    {0, "No error information"},
    {EPERM, "Operation not permitted"},
    {ENOENT, "No such file or directory"},
    {EBADF, "Bad file descriptor"},
    {ENOMEM, "Out of memory"},
    {EEXIST, "File exists"},
    {ENOTDIR, "Not a directory"},
    {EISDIR, "Is a directory"},
    {EINVAL, "Invalid argument"},
    {EMFILE, "No file descriptors available"},
    {ENOTTY, "Not a tty"},
    {ENOSPC, "No space left on device"},
    {ESPIPE, "Invalid seek"},
    {ENAMETOOLONG, "Filename too long"},
    {ERANGE, "Result not representable"},
    {EOVERFLOW, "Value too large for data type"},
};

}  // namespace

extern "C" char* strerror(int error) {
  for (const ErrorText& e : kErrorTexts) {
    if (e.error == error) return const_cast<char*>(e.text);
  }
  return const_cast<char*>(kErrorTexts[0].text);
}

extern "C" int __rem_pio2_large(double*, double*, int, int, int) { __builtin_trap(); }

extern "C" int getentropy(void*, size_t) {
  errno = ENOSYS;
  return -1;
}
