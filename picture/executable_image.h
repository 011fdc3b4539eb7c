#pragma once
// Where an executable file's own image ends, so that what was appended behind
// it can be found: DOS MZ, PE and ELF files. Pure functions over a reader, so
// the loader, the picture tool and the fuzzer share them.
#include <cstdint>

// Reads count bytes at a file offset into buffer; false unless all of them arrive.
using ImageReader = bool (*)(void* source, uint64_t offset, void* buffer, uint32_t count);

// The end of the load image that a DOS MZ header declares (pages, last page's bytes).
bool MzImageEnd(ImageReader read, void* source, uint64_t* end);
// The end of a PE file: its headers, its sections' raw data and its COFF symbols.
bool PeImageEnd(ImageReader read, void* source, uint64_t* end);
// The end of an ELF file: its header tables and every file range they give.
bool ElfImageEnd(ImageReader read, void* source, uint64_t* end);
// The image end by whichever of the three formats the file is; false for any other.
bool ExecutableImageEnd(ImageReader read, void* source, uint64_t* end);
