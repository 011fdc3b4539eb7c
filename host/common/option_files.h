#pragma once
// The checks of a command line's files that look at the file system, shared
// by the hosts: made once the options are parsed, before anything is read or
// written, each failure one line naming the option and the file.
#include <string>
#include <vector>

// A file that an option names; an output is one the run writes.
struct OptionFile {
  std::string option;  // as the player gave it ("--trace"), or what it is
  std::string path;
  bool output = false;
};

// False with why in error unless path is a regular file (what --self names).
bool CheckRegularFile(const std::string& option, const std::string& path, std::string& error);
// False with why in error unless path is a directory (what --cwd names).
bool CheckDirectory(const std::string& option, const std::string& path, std::string& error);
// False with why in error when two of the files are one (by name, link or
// inode) and a run would write it, or when an output cannot be created.
// Devices such as /dev/null may be named by several options.
bool CheckOptionFiles(const std::vector<OptionFile>& files, std::string& error);
