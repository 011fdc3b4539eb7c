// An error of the X display, which Xlib's own handler (and SDL's, which
// hands on to it) answers by ending the process at once: said in one line,
// and the process goes on to end the game the orderly way. Run under an X
// server of its own.
// gtest before Xlib, whose macros (None, Bool) would break it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "host/sdl/window_events.h"

#include <SDL.h>
#include <SDL_syswm.h>

namespace {

TEST(DisplayErrors, AnErrorIsSaidInOneLineAndTheProcessGoesOn) {
  ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
  SDL_Window* window = SDL_CreateWindow("Paddle13", 0, 0, 320, 240, 0);
  ASSERT_NE(window, nullptr) << SDL_GetError();
  CatchDisplayErrors();
  // SDL puts handlers of its own in place for a while in some calls, and
  // back what it found.
  SDL_Window* second = SDL_CreateWindow("Paddle13", 0, 0, 320, 240, SDL_WINDOW_RESIZABLE);
  ASSERT_NE(second, nullptr) << SDL_GetError();
  SDL_DestroyWindow(second);
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  ASSERT_TRUE(SDL_GetWindowWMInfo(window, &info));
  ASSERT_EQ(info.subsystem, SDL_SYSWM_X11);
  Display* display = info.info.x11.display;
  EXPECT_FALSE(DisplayFailed());

  testing::internal::CaptureStderr();
  // Windows that do not exist, as a window already destroyed is.
  XMapWindow(display, 0x7FFFFFF0);
  XMoveWindow(display, 0x7FFFFFF1, 10, 10);
  XSync(display, False);
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(DisplayFailed());
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  EXPECT_EQ(said.rfind("paddle13: X error: BadWindow", 0), 0u) << said;
  EXPECT_NE(said.find("resource 0x7ffffff0); ending the game"), std::string::npos) << said;

  // The connection still serves.
  SDL_SetWindowTitle(window, "Paddle13");
  SDL_PumpEvents();
  SDL_DestroyWindow(window);
  SDL_Quit();
}

}  // namespace
