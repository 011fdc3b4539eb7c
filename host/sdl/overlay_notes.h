#pragma once
// What the window says over the picture, through the presenter's overlay, in
// the player's language: the pause sign while the game stands still, the keys
// that play over the credits until the first key, and a short note at the
// top (the volume, where a screenshot went). A note goes when its time is up;
// nothing moves in between, so a paused window is drawn once and then sleeps.
#include <cstdint>
#include <string>

#include "host/common/words.h"
#include "host/sdl/window.h"

class OverlayNotes {
 public:
  OverlayNotes(Window& window, const Language& words) : window_(window), words_(words) {}

  // The game stands still (or goes on); by_player: Alt+Pause or Start, which
  // also make it go on, rather than the keyboard gone to another window.
  void ShowPause(bool paused, bool by_player);
  // The credits came up: the keys that play, until EndHint.
  void ShowHint();
  void EndHint();
  // A note at the top for a few seconds, replacing the one there; UTF-8.
  void Note(const std::string& text, int64_t now_us);
  // Takes away what is over by now.
  void Expire(int64_t now_us);
  // When something next goes away (microseconds since main()), or Window::kNoLook.
  int64_t NextDueUs() const;

 private:
  Window& window_;
  const Language& words_;
  bool hinted_ = false;
  int64_t note_until_us_ = Window::kNoLook;
};
