#pragma once
// The last text screen: what the program wrote to the console since it last
// set a video mode, kept while it is in text mode; and when it ends there
// with something written ("Keep cool !", a run-time error), a window that
// shows it as the 80 x 25 console in the 8x8 font until a key, a click or a
// few seconds, so a player who started the game from a menu reads it too.
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "host/sdl/window.h"
#include "platform/host.h"

class ConsoleScreen final : public MachineObserver {
 public:
  static constexpr int kColumns = 80;
  static constexpr int kRows = 25;

  void OnVideoMode(MachineTime, uint8_t mode) override;
  void OnConsoleLine(MachineTime, std::string_view text) override;
  // Any thread: the rows the text screen shows, none unless the program is
  // in text mode and wrote something there.
  std::vector<std::string> Rows() const;

 private:
  mutable std::mutex lock_;
  bool text_mode_ = true;
  std::vector<std::string> rows_;
};

// Shows the rows at the place until a key, a click, the window closed, an
// ending signal or kTextScreenSeconds; false (said on stderr) when no window opens.
inline constexpr int kTextScreenSeconds = 5;
bool ShowTextScreen(const std::vector<std::string>& rows, const WindowPlace& place);
