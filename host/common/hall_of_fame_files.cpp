#include "host/common/hall_of_fame_files.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <utility>

#include "host/common/output_file.h"

namespace {

namespace fs = std::filesystem;

// What the temporary of an entry being written has in its name: another run
// may be writing it right now, so it is neither read nor reported.
constexpr std::string_view kBeingWritten = ".paddle13-headless.";

constexpr const char* kNowhere = "no folder to keep games in: neither XDG_DATA_HOME nor HOME is set";

// Reads a regular file of at most kLargestKeptGame bytes; why says what
// kept it from being read, empty when it was.
void ReadEntry(const fs::path& path, std::string& text, std::string& why) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) {
    why = "not a file";
    return;
  }
  const uintmax_t size = fs::file_size(path, ec);
  if (ec) {
    why = "cannot read it: " + ec.message();
    return;
  }
  if (size > kLargestKeptGame) {
    why = "larger than any kept game";
    return;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    why = std::string("cannot read it: ") + std::strerror(errno);
    return;
  }
  text.resize(static_cast<size_t>(size));
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  // A file that shrank while it was read is taken as far as it went; its
  // digest then says whether it is whole.
  text.resize(static_cast<size_t>(in.gcount()));
  if (in.bad()) why = std::string("cannot read it: ") + std::strerror(errno);
}

}  // namespace

std::string HallOfFameFolder(const char* xdg_data_home, const char* home) {
  // A relative XDG_DATA_HOME is to be ignored, as the base directory rules say.
  if (xdg_data_home && xdg_data_home[0] == '/') return std::string(xdg_data_home) + "/paddle13";
  if (home && home[0] != '\0') {
    std::string folder = home;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    if (folder == "/") folder.clear();
    return folder + "/.local/share/paddle13";
  }
  return {};
}

std::optional<KeptGame> ReadKeptGameFile(const std::string& path) {
  std::string text, why;
  ReadEntry(path, text, why);
  KeptGame game;
  if (!why.empty() || ParseKeptGame(text, game, why) != KeptGameRead::kKept) return std::nullopt;
  return game;
}

bool FileHallOfFame::List(std::vector<StoredEntry>& entries, std::string& error) {
  entries.clear();
  if (folder_.empty()) return true;
  std::error_code ec;
  const fs::file_status status = fs::status(folder_, ec);
  if (status.type() == fs::file_type::not_found) return true;
  if (ec) {
    error = folder_ + ": cannot read it: " + ec.message();
    return false;
  }
  if (status.type() != fs::file_type::directory) {
    error = folder_ + ": not a folder";
    return false;
  }
  fs::directory_iterator it(folder_, ec), end;
  if (ec) {
    error = folder_ + ": cannot read it: " + ec.message();
    return false;
  }
  for (; it != end; it.increment(ec)) {
    if (ec) break;
    StoredEntry entry;
    entry.name = it->path().filename().string();
    if (entry.name.find(kBeingWritten) != std::string::npos) continue;
    // A folder is never a kept game, and the program keeps its own there
    // (the screenshots'): passed over without a word.
    if (std::error_code kind; it->is_directory(kind)) continue;
    ReadEntry(it->path(), entry.text, entry.unreadable);
    entries.push_back(std::move(entry));
  }
  if (ec) {
    // What was listed before the failure still counts.
    error = folder_ + ": cannot read it all: " + ec.message();
    return false;
  }
  return true;
}

bool FileHallOfFame::Write(const std::string& name, std::string_view text, std::string& error) {
  if (folder_.empty()) {
    error = kNowhere;
    return false;
  }
  std::error_code ec;
  fs::create_directories(folder_, ec);
  if (ec) {
    error = folder_ + ": cannot make it: " + ec.message();
    return false;
  }
  const std::string path = folder_ + "/" + name;
  if (fs::exists(fs::symlink_status(path, ec))) {
    error = path + ": already there";
    return false;
  }
  OutputFile file;
  if (!file.Open(path, error)) return false;
  file.Write(text.data(), text.size());
  return file.Commit(error);
}

bool FileHallOfFame::Remove(const std::string& name, std::string& error) {
  std::error_code ec;
  const std::string path = folder_ + "/" + name;
  if (fs::remove(path, ec) || !ec) return true;
  error = path + ": cannot remove it: " + ec.message();
  return false;
}
