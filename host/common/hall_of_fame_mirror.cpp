/*
 * Answers the hall of fame from a map in memory, listed in name order, and tells the keeper, if
 * one is set, of a write or removal once the map has changed.
 */
#include "host/common/hall_of_fame_mirror.h"

#include <utility>

void MirroredHallOfFame::Add(std::string name, std::string text, std::string unreadable) {
  // The entry copies the name before the map's key takes it.
  StoredEntry entry{name, std::move(text), std::move(unreadable)};
  entries_[std::move(name)] = std::move(entry);
}

bool MirroredHallOfFame::List(std::vector<StoredEntry>& entries, std::string&) {
  entries.clear();
  for (const auto& [name, entry] : entries_) entries.push_back(entry);
  return true;
}

bool MirroredHallOfFame::Write(const std::string& name, std::string_view text, std::string& error) {
  if (!unwritable_.empty()) {
    error = unwritable_;
    return false;
  }
  if (entries_.count(name)) {
    error = where_ + "/" + name + ": already there";
    return false;
  }
  entries_[name] = StoredEntry{name, std::string(text), {}};
  if (keeper_) keeper_(name, text, false);
  return true;
}

bool MirroredHallOfFame::Remove(const std::string& name, std::string&) {
  // A name not held counts as removed, and the keeper hears nothing.
  if (entries_.erase(name) == 0) return true;
  if (keeper_) keeper_(name, {}, true);
  return true;
}
