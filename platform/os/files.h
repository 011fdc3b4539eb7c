#pragma once
// Files as the hosts and the run-time library open them on every system: in
// binary, not inherited by children, never taken as a controlling terminal.
// Descriptors are the C library's; paths are in its narrow encoding.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace os {

// What ends a folder's name in a path.
extern const char* const kFolderSeparators;

// Opens for reading without waiting, so that a FIFO with no writer is judged
// rather than waited on; -1 with errno.
int OpenForReading(const std::string& path);
// Lets reads of a descriptor from OpenForReading wait for data again; false with errno.
bool WaitOnReads(int fd);
// read() and write() with the count that each system's takes: part of the
// bytes, 0 at the end, or -1 with errno.
std::ptrdiff_t ReadSome(int fd, void* buffer, size_t size);
std::ptrdiff_t WriteSome(int fd, const void* data, size_t size);
// Opens a file that exists (a device, a pipe) for writing in place; -1 with errno.
int OpenForWriting(const std::string& path);
// Creates a file whose name must still be free, with the mode that fopen
// would give it; -1 with errno, EEXIST when the name is taken.
int CreateNewFile(const std::string& path);
// Creates a file of a fresh name from pattern's six trailing X's, readable
// and writable by its owner alone; -1 with errno.
int CreateTemporary(std::string& pattern);
// Writes all of data at offset; false with errno.
bool WriteAt(int fd, const void* data, size_t size, uint64_t offset);
// Cuts or extends a file to size; false with errno.
bool SetSize(int fd, uint64_t size);
// Waits until what was written is on the disk; false with errno.
bool SyncToDisk(int fd);
// Opens a file for writing, creating it when the name is free; -1 with errno.
int OpenOrCreate(const std::string& path);
// Whether the name is a symbolic link (a link to nothing too).
bool IsSymbolicLink(const std::string& path);
// Whether an open file is the one that a name points to now.
bool SameFile(int fd, const std::string& path);
// Whether a file may be put in place of one that is still open somewhere.
extern const bool kReplacesOpenFiles;
// Gives a file being made the permission bits of the one it will replace
// (where the system keeps them on the file rather than on the replacing);
// false with errno.
bool KeepPermissions(int fd, unsigned mode);
// Puts a closed file in the place of another, which it replaces whole (its
// attributes kept where the system has a call for that), or under a name
// still free; false with errno.
bool PutInPlace(const std::string& from, const std::string& onto);
// The same for a file still open for writing as fd, which goes on writing to
// it under its new name; fd may change, and is -1 when the file could not be
// opened again.
bool PutOpenFileInPlace(int& fd, const std::string& from, const std::string& onto);
// The absolute path with every link followed; nullopt with errno.
std::optional<std::string> ResolvedPath(const std::string& path);
// Which file a name points to, the same for every name of one file; empty
// for a device, which any number of names may share; nullopt when the name
// points to nothing that can be looked at.
std::optional<std::string> FileIdentity(const std::string& path);
// 0 when this process may write to the file, else why not (an errno value).
int MayWrite(const std::string& path);
// 0 when this process may create files in the folder, else why not (an errno value).
int MayCreateIn(const std::string& folder);

}  // namespace os
