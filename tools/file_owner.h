#pragma once
// Who may change an executable, and what its replacement takes over from it:
// the owner model of the system.
#include <sys/stat.h>

#include <string>

// Whether this user may change the file at all: rename a new file into its
// folder (ending in a separator), or, for a file of several names, write it in place.
bool MayChange(const struct stat& info, const std::string& target, const std::string& folder);
// Whether the file is marked read-only for this user.
bool IsReadOnly(const struct stat& info, const std::string& target);
// Gives the file that will replace the old one the old one's owner, group
// and mode, as far as this process may; false with errno.
bool TakeOwnerAndMode(int fd, const struct stat& old_info);
