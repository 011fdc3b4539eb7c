#pragma once
// The window's hall of fame store: one file a kept game in a folder of the
// player's data, each written whole under a temporary name and renamed into
// place, so that a run killed while it keeps a game leaves no half entry.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/common/hall_of_fame.h"

// The folder of the player's kept games: $XDG_DATA_HOME/paddle13 where that
// is set to an absolute path, else $HOME/.local/share/paddle13; empty when
// neither says where. The two arguments are those variables, or null.
std::string HallOfFameFolder(const char* xdg_data_home, const char* home);

// The largest file read as an entry: far beyond any game played by hand, so
// that a large foreign file in the folder costs no more than this to pass over.
inline constexpr uint64_t kLargestKeptGame = uint64_t{16} << 20;

// A file that is a whole kept game (a replay's script may be one); none for
// any other file, or one that cannot be read.
std::optional<KeptGame> ReadKeptGameFile(const std::string& path);

class FileHallOfFame : public HallOfFameStore {
 public:
  // The folder need not exist yet: it is made when the first game is kept.
  // An empty folder is nowhere: nothing is listed and nothing can be kept.
  explicit FileHallOfFame(std::string folder) : folder_(std::move(folder)) {}

  bool List(std::vector<StoredEntry>& entries, std::string& error) override;
  bool Write(const std::string& name, std::string_view text, std::string& error) override;
  bool Remove(const std::string& name, std::string& error) override;
  std::string Where() const override { return folder_; }

 private:
  std::string folder_;
};
