#include "host/common/console_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr uint8_t kText = 0x03;
constexpr uint8_t kGraphics = 0x13;

using Rows = std::vector<std::string>;

TEST(ConsoleScreen, ShowsWhatTextModeWroteSinceTheModeWasSetAsThe80By25ConsoleHasIt) {
  ConsoleScreen screen;
  // Before any mode the machine starts in text mode: a run-time error at the start shows.
  screen.OnConsoleLine(0, "Runtime error 203");
  EXPECT_EQ(screen.Rows(), Rows{"Runtime error 203"});
  // Graphics mode clears it and shows none of what it writes.
  screen.OnVideoMode(0, kGraphics);
  screen.OnConsoleLine(0, "under the picture");
  EXPECT_EQ(screen.Rows(), Rows{});
  // Back in text mode: only what came after, a long line going on in the next row.
  screen.OnVideoMode(0, kText);
  EXPECT_EQ(screen.Rows(), Rows{});
  screen.OnConsoleLine(0, std::string(80, 'a') + "bc");
  screen.OnConsoleLine(0, "");
  EXPECT_EQ(screen.Rows(), (Rows{std::string(80, 'a'), "bc", ""}));
  // The foot of the screen scrolls the top away.
  for (int i = 0; i < 30; ++i) screen.OnConsoleLine(0, std::to_string(i));
  const Rows rows = screen.Rows();
  ASSERT_EQ(rows.size(), 25u);
  EXPECT_EQ(rows.front(), "5");
  EXPECT_EQ(rows.back(), "29");
}

}  // namespace
