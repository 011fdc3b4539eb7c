#pragma once
// Where an executable file's own image ends, so that what was appended behind
// it can be found: DOS MZ, PE and ELF files. Pure functions over a reader, so
// the loader, the picture tool and the fuzzer share them.
#include <cstdint>

// Reads count bytes at a file offset into buffer; false unless all of them arrive.
using ImageReader = bool (*)(void* source, uint64_t offset, void* buffer, uint32_t count);

// The largest header table (PE sections, ELF program or section headers) read:
// 65,535 entries of ELF64's 64 bytes four times over. Every table is also
// bounded by the file's size before it is read, and read in one block, so
// that no header, however it lies, costs more than one read of that size.
inline constexpr uint64_t kLargestImageTable = uint64_t{16} << 20;

// Each takes the file's size in bytes beside its reader.
// The end of the load image that a DOS MZ header declares (pages, last page's bytes).
bool MzImageEnd(ImageReader read, void* source, uint64_t size, uint64_t* end);
// The end of a PE file: its headers, its sections' raw data and its COFF symbols.
bool PeImageEnd(ImageReader read, void* source, uint64_t size, uint64_t* end);
// The end of an ELF file: its header tables and every file range they give.
bool ElfImageEnd(ImageReader read, void* source, uint64_t size, uint64_t* end);
// The image end by whichever of the three formats the file is; false for any other.
bool ExecutableImageEnd(ImageReader read, void* source, uint64_t size, uint64_t* end);
