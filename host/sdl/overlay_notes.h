#pragma once
// What the window says over the picture, through the presenter's overlay: the
// pause sign while the game stands still, the keys that play over the credits
// until the first key or a few seconds, and a short note at the top (the
// volume, where a screenshot went). Each goes when its time is up; nothing
// moves in between, so a paused window is drawn once and then sleeps.
#include <cstdint>
#include <string>

#include "host/sdl/window.h"

class OverlayNotes {
 public:
  explicit OverlayNotes(Window& window) : window_(window) {}

  // The game stands still (or goes on); by_player: Alt+Pause or Start, which
  // also make it go on, rather than the keyboard gone to another window.
  void ShowPause(bool paused, bool by_player);
  // The credits came up: the keys that play, until EndHint or a few seconds on.
  void ShowHint(int64_t now_us);
  void EndHint();
  // A note at the top for two seconds, replacing the one there.
  void Note(const std::string& text, int64_t now_us);
  // Takes away what is over by now.
  void Expire(int64_t now_us);
  // When something next goes away (microseconds since main()), or Window::kNoLook.
  int64_t NextDueUs() const;

 private:
  Window& window_;
  int64_t hint_until_us_ = Window::kNoLook;
  int64_t note_until_us_ = Window::kNoLook;
};
