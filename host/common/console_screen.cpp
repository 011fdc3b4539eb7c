/*
 * Keeps the last rows of console text under a lock, so that one thread can copy them while another
 * writes.
 */
#include "host/common/console_screen.h"

#include <algorithm>

#include "platform/host.h"

void ConsoleScreen::Clear() {
  std::lock_guard guard(lock_);
  text_mode_ = true;
  rows_.clear();
}

void ConsoleScreen::OnVideoMode(MachineTime, uint8_t mode) {
  std::lock_guard guard(lock_);
  text_mode_ = mode == kTextMode;
  rows_.clear();
}

void ConsoleScreen::OnConsoleLine(MachineTime, std::string_view text) {
  std::lock_guard guard(lock_);
  // The body runs once even for empty text, so a blank line takes a row; 170 characters take 80,
  // 80 and 10.
  do {
    rows_.emplace_back(text.substr(0, kColumns));
    text.remove_prefix(std::min<size_t>(text.size(), kColumns));
  } while (!text.empty());
  if (rows_.size() > kRows) rows_.erase(rows_.begin(), rows_.end() - kRows);
}

std::vector<std::string> ConsoleScreen::Rows() const {
  std::lock_guard guard(lock_);
  return text_mode_ ? rows_ : std::vector<std::string>{};
}
