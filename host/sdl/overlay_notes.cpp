/*
 * Puts texts at three places of the window's overlay and keeps a deadline for the hint and the
 * note, with kNoLook for none; the pause sign has no deadline and stays until ShowPause clears it.
 */
#include "host/sdl/overlay_notes.h"

#include <algorithm>

namespace {

constexpr int64_t kHintMicros = 8'000'000;
constexpr int64_t kNoteMicros = 2'000'000;

constexpr const char* kPausedByPlayer = "Paused\nAlt+Pause resumes";
constexpr const char* kPausedElsewhere = "Paused\nClick the window to resume";
constexpr const char* kHint = "Any key starts a game\nLeft, Right move   Esc ends";

}  // namespace

void OverlayNotes::ShowPause(bool paused, bool by_player) {
  window_.SetMessage(OverlayPlace::kCentre, !paused ? "" : by_player ? kPausedByPlayer : kPausedElsewhere);
}

void OverlayNotes::ShowHint(int64_t now_us) {
  hint_until_us_ = now_us + kHintMicros;
  window_.SetMessage(OverlayPlace::kBottom, kHint);
}

void OverlayNotes::EndHint() {
  // With no hint up, the window is left alone.
  if (hint_until_us_ == Window::kNoLook) return;
  hint_until_us_ = Window::kNoLook;
  window_.SetMessage(OverlayPlace::kBottom, "");
}

void OverlayNotes::Note(const std::string& text, int64_t now_us) {
  // A new note restarts the time: one at 5,000,000 lasts until 7,000,000.
  note_until_us_ = now_us + kNoteMicros;
  window_.SetMessage(OverlayPlace::kTop, text);
}

void OverlayNotes::Expire(int64_t now_us) {
  if (now_us >= hint_until_us_) EndHint();
  if (now_us >= note_until_us_) {
    note_until_us_ = Window::kNoLook;
    window_.SetMessage(OverlayPlace::kTop, "");
  }
}

// Relies, like Expire, on kNoLook being later than any real time.
int64_t OverlayNotes::NextDueUs() const { return std::min(hint_until_us_, note_until_us_); }
