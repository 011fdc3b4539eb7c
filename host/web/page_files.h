#pragma once
// The page's files: kept in the module's memory and reached through the C
// library's own calls (open, read, write, seek, stat, rename, unlink, mkdir),
// which page_files.cpp answers in place of emscripten's file system, whose
// script costs more to download than the game. Standard output goes to the
// console, a line at a time.

#include <cstdint>

// The bytes of the file at path and their count, or null when there is none;
// they stay where they are until the file next changes.
const uint8_t* PageFileBytes(const char* path, uint32_t* count);
// Puts count bytes at path, a new file or one written over; false when its
// folder is not there.
bool PageFilePut(const char* path, const uint8_t* bytes, uint32_t count);
