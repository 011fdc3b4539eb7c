#pragma once
// Where F12's pictures go: the player's pictures folder as the desktop names
// it (xdg-user-dir PICTURES: XDG_PICTURES_DIR in $XDG_CONFIG_HOME/user-dirs.dirs),
// else a folder of the game's own under $XDG_DATA_HOME, made when first
// needed; never the current folder, which may be anywhere.
#include <cstddef>
#include <string>

struct ScreenshotFolder {
  std::string path;  // the folder, whether or not it could be made
  bool ready = false;  // it is there to write into
};

// get_env is getenv's shape, so tests bring their own environment.
ScreenshotFolder FindScreenshotFolder(const char* (*get_env)(const char*));

// The pictures folder that user-dirs.dirs' text names, its "$HOME/" read as
// home; empty when it names none, or only home itself (which the desktop
// writes for a folder it turned off).
std::string PicturesFolderIn(const std::string& user_dirs, const std::string& home);

// A path as overlay lines of at most `columns` characters, broken after a
// '/' in a line's second half where there is one, each line after a '\n';
// past `most_lines` only its end is kept, behind "...".
std::string PathLines(const std::string& path, size_t columns, size_t most_lines);
