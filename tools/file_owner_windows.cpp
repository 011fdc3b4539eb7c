#include "tools/file_owner.h"

#include "platform/os/files.h"

// Windows keeps no owner in a file's mode, and the system judges the folder's
// access list at the rename itself.
bool MayChange(const struct stat&, const std::string&, const std::string& folder) {
  return os::MayCreateIn(folder.empty() ? "." : folder) == 0;
}

bool IsReadOnly(const struct stat&, const std::string& target) { return os::MayWrite(target) != 0; }

// ReplaceFileW gives the replacement the replaced file's attributes and
// access list as it puts it in place.
bool TakeOwnerAndMode(int, const struct stat&) { return true; }
