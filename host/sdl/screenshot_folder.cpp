/*
 * Chooses the folder for a picture and breaks a path into lines. FindScreenshotFolder reads the
 * environment through get_env alone, hands the text of user-dirs.dirs to PicturesFolderIn and
 * takes its answer only if that folder exists; otherwise it makes the game's own. PathLines works
 * on its string alone.
 */
#include "host/sdl/screenshot_folder.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace {

std::string Env(const char* (*get_env)(const char*), const char* name) {
  const char* value = get_env(name);
  return value ? value : "";
}

// An XDG base folder: the variable when it holds an absolute path, as the
// base directory rules say, else its default under home.
std::string BaseFolder(const char* (*get_env)(const char*), const char* name, const std::string& home,
                       const char* fallback) {
  const std::string set = Env(get_env, name);
  if (!set.empty() && set[0] == '/') return set;
  return home.empty() ? "" : home + fallback;
}

std::string WithoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// In UTF-8 the bytes 10xxxxxx continue a character, so a cut before one would split it.
bool StartsCharacter(char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }

}  // namespace

std::string PicturesFolderIn(const std::string& user_dirs, const std::string& home) {
  // Lines of the shell's form XDG_PICTURES_DIR="$HOME/Pictures" or "/path";
  // the last one counts, as the shell that xdg-user-dir runs would have it.
  std::string found;
  std::istringstream lines(user_dirs);
  for (std::string line; std::getline(lines, line);) {
    const size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line[start] == '#') continue;
    constexpr std::string_view kKey = "XDG_PICTURES_DIR=\"";
    if (line.compare(start, kKey.size(), kKey) != 0) continue;
    std::string value;
    bool closed = false;
    for (size_t i = start + kKey.size(); i < line.size(); ++i) {
      if (line[i] == '"') {
        closed = true;
        break;
      }
      // A backslash takes the next character as it is, so \" does not close the value.
      if (line[i] == '\\' && i + 1 < line.size()) ++i;
      value += line[i];
    }
    if (!closed) continue;
    if (value == "$HOME" || value.starts_with("$HOME/")) {
      if (home.empty()) continue;
      // Drops the five characters of "$HOME" and keeps the slash: with home /home/p,
      // "$HOME/Pictures" becomes /home/p/Pictures.
      value = home + value.substr(5);
    }
    if (value.empty() || value[0] != '/') continue;
    found = WithoutTrailingSlashes(value);
  }
  // Both sides are trimmed, so "$HOME/" counts as home too.
  return found == WithoutTrailingSlashes(home) ? "" : found;
}

ScreenshotFolder FindScreenshotFolder(const char* (*get_env)(const char*)) {
  const std::string home = WithoutTrailingSlashes(Env(get_env, "HOME"));
  std::error_code error;
  const std::string config = BaseFolder(get_env, "XDG_CONFIG_HOME", home, "/.config");
  if (!config.empty()) {
    std::ifstream file(config + "/user-dirs.dirs");
    std::stringstream text;
    text << file.rdbuf();
    const std::string pictures = PicturesFolderIn(text.str(), home);
    // A file that did not open leaves the text empty, and so no folder here.
    if (!pictures.empty() && std::filesystem::is_directory(pictures, error)) return {pictures, true};
  }
  const std::string data = BaseFolder(get_env, "XDG_DATA_HOME", home, "/.local/share");
  if (data.empty()) return {"$XDG_DATA_HOME/paddle13/screenshots", false};
  const std::string own = data + "/paddle13/screenshots";
  std::filesystem::create_directories(own, error);
  // Asked anew, since create_directories also returns false for a folder that was already there.
  return {own, std::filesystem::is_directory(own, error)};
}

std::string PathLines(const std::string& path, size_t columns, size_t most_lines) {
  std::string rest = path;
  if (rest.size() > columns * most_lines) {
    // Sizes are in bytes, and columns * most_lines must be at least 3 or this wraps. With 10
    // columns and 2 lines, a path of 30 starts at 13: 17 bytes behind the dots make 20.
    size_t from = rest.size() - (columns * most_lines - 3);
    while (from < rest.size() && !StartsCharacter(rest[from])) ++from;
    rest = "..." + rest.substr(from);
  }
  std::string lines;
  while (!rest.empty()) {
    size_t take = std::min(columns, rest.size());
    if (take < rest.size()) {
      // After the last '/' in the line's second half, else where the line is full.
      const size_t slash = rest.rfind('/', take - 1);
      // With take 10, a slash at index 5 ends the line after 6 bytes; one at index 4 leaves it
      // full.
      if (slash != std::string::npos && slash + 1 > take / 2) take = slash + 1;
      while (take > 1 && !StartsCharacter(rest[take])) --take;
    }
    lines += "\n" + rest.substr(0, take);
    rest.erase(0, take);
  }
  return lines;
}
