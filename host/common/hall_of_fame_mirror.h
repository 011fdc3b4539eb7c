#pragma once
// A hall of fame store held in memory as the mirror of one kept elsewhere,
// where writes go on by themselves (a browser's IndexedDB, written while the
// page goes on): the entries are handed in once at the start, and every
// write or removal is told to the keeper at once, which says later, once,
// if it failed.
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "host/common/hall_of_fame.h"

class MirroredHallOfFame : public HallOfFameStore {
 public:
  // Told each entry written (name, text) or removed (name, empty text).
  using Keeper = std::function<void(const std::string& name, std::string_view text, bool removed)>;

  MirroredHallOfFame(std::string where, Keeper keeper) : where_(std::move(where)), keeper_(std::move(keeper)) {}

  // Before the hall of fame loads: an entry the keeper holds, or one it
  // could not read (why).
  void Add(std::string name, std::string text, std::string unreadable = {});
  // The keeper cannot hold entries at all (no database): every write fails
  // with this line.
  void SetUnwritable(std::string why) { unwritable_ = std::move(why); }

  bool List(std::vector<StoredEntry>& entries, std::string& error) override;
  bool Write(const std::string& name, std::string_view text, std::string& error) override;
  bool Remove(const std::string& name, std::string& error) override;
  std::string Where() const override { return where_; }

 private:
  std::string where_;
  Keeper keeper_;
  std::map<std::string, StoredEntry> entries_;
  std::string unwritable_;
};
