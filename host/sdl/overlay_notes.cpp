/*
 * Puts texts at three places of the window's overlay: the pause sign in the centre, the hint at
 * the bottom, a note at the top. An empty text clears a place, and only the note ends by time.
 */
#include "host/sdl/overlay_notes.h"

namespace {

// Long enough to read a screenshot's whole path.
constexpr int64_t kNoteMicros = 3'000'000;

}  // namespace

void OverlayNotes::ShowPause(bool paused, bool by_player) {
  const char* sign = !paused ? "" : words_[by_player ? Word::PausedByPlayer : Word::PausedAway];
  window_.SetMessage(OverlayPlace::kCentre, ToCodePage437(sign));
}

void OverlayNotes::ShowHint() {
  hinted_ = true;
  window_.SetMessage(OverlayPlace::kBottom, ToCodePage437(words_[Word::WindowHintKeys]));
}

void OverlayNotes::EndHint() {
  if (!hinted_) return;
  hinted_ = false;
  window_.SetMessage(OverlayPlace::kBottom, "");
}

void OverlayNotes::Note(const std::string& text, int64_t now_us) {
  note_until_us_ = now_us + kNoteMicros;
  window_.SetMessage(OverlayPlace::kTop, ToCodePage437(text));
}

// A note set at 1'000'000 goes at the first call with now_us at 4'000'000 or later.
void OverlayNotes::Expire(int64_t now_us) {
  if (now_us >= note_until_us_) {
    note_until_us_ = Window::kNoLook;
    window_.SetMessage(OverlayPlace::kTop, "");
  }
}

int64_t OverlayNotes::NextDueUs() const { return note_until_us_; }
