#pragma once
// A lock on an open file that every other open of the same file sees, in
// this process or another. The system drops it when the open is closed or
// the process ends, however it ends, so a run that is killed holds nothing.

// What a try to lock found.
enum class FileLockResult { kTaken, kHeldElsewhere, kFailed };

// Locks fd's file for this open alone, without waiting; kFailed with errno
// set when the file takes no lock.
FileLockResult TryLockFile(int fd);
