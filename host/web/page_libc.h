#pragma once
// Parts of the C library that the page answers itself, each for less to
// download than the library's own, by defining the symbol before the
// library's archive is searched for it.
#include <cstddef>

extern "C" {
// The text of each error that the page's files and memory can give (the
// library's own table names every error of a networked Unix: 1.8 KB).
char* strerror(int error);
// Never called: the page takes sines only of small angles (the speaker's step
// table), and only angles past 2^20 pi / 2 need this full reduction, whose
// table of the digits of 2 / pi is 2.7 KB. Stops the module if ever reached.
int __rem_pio2_large(double* x, double* y, int e0, int nx, int prec);
// No entropy (ENOSYS, which the callers take): the page's one use is a
// temporary file's name, which need only be free among the page's own files,
// as O_EXCL sees to; the library's version brings the browser's random
// source into the module's script.
int getentropy(void* buffer, size_t length);
}
