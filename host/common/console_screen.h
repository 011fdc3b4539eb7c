#pragma once
// What the text screen shows: the lines the program wrote to the console
// since it last set a video mode, while it is in text mode, as the 80 x 25
// console has them (a long line goes on in the next row, the screen scrolls
// up at its foot).
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host.h"
#include "platform/host_lock.h"

class ConsoleScreen final : public MachineObserver {
 public:
  static constexpr int kColumns = 80;
  static constexpr int kRows = 25;

  void OnVideoMode(MachineTime, uint8_t mode) override;
  void OnConsoleLine(MachineTime, std::string_view text) override;
  // A new run: the screen in text mode with nothing written.
  void Clear();
  // Any thread: the rows the text screen shows, none unless the program is
  // in text mode and wrote something there.
  std::vector<std::string> Rows() const;

 private:
  mutable HostLock lock_;
  bool text_mode_ = true;
  std::vector<std::string> rows_;
};
