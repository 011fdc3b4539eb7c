#include "tools/file_owner.h"

#include <unistd.h>

bool MayChange(const struct stat& info, const std::string& target, const std::string& folder) {
  return info.st_nlink > 1 ? info.st_uid == ::geteuid() || ::access(target.c_str(), W_OK) == 0
                           : ::access(folder.c_str(), W_OK) == 0;
}

bool IsReadOnly(const struct stat& info, const std::string& target) {
  return (info.st_mode & S_IWUSR) == 0 || ::access(target.c_str(), W_OK) != 0;
}

bool TakeOwnerAndMode(int fd, const struct stat& old_info) {
  // Each may be refused to a user who is not root; what is refused stays this
  // process's own, and a set-ID bit goes with an owner not taken.
  if (::fchown(fd, old_info.st_uid, static_cast<gid_t>(-1)) != 0) {
  }
  if (::fchown(fd, static_cast<uid_t>(-1), old_info.st_gid) != 0) {
  }
  struct stat new_info;
  if (::fstat(fd, &new_info) != 0) return false;
  mode_t mode = old_info.st_mode & 07777;
  if (new_info.st_uid != old_info.st_uid) mode &= ~(S_ISUID | S_ISGID);
  if (new_info.st_gid != old_info.st_gid) mode &= ~S_ISGID;
  return ::fchmod(fd, mode) == 0;
}
