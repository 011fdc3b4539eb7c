/*
 * Turns the host's events into overlay text at four places: pause sign and score in the centre,
 * hint at the bottom, note at the top, frame rate in the corner. It has no timer: the host passes
 * in the time, calls Expire to clear what is over, and learns from NextDue when to call again.
 */
#include "host/common/overlay_notes.h"

#include <algorithm>

namespace {

constexpr HostTime kSecond = 1'000'000'000;
// Long enough to read a screenshot's whole path.
constexpr HostTime kNoteTime = 3 * kSecond;

}  // namespace

void OverlayNotes::ShowPause(bool paused, bool by_player) {
  // An empty sign_ stands for a game going on; SetScore relies on that to leave the centre alone
  // during play.
  sign_ = !paused ? "" : (*language_)[by_player ? words_.paused_by_player : words_.paused_elsewhere];
  const std::string score = sign_.empty() || score_line_.empty() ? "" : "\n\n" + score_line_;
  overlay_.SetMessage(OverlayPlace::kCentre, ToCodePage437(sign_ + score));
}

bool OverlayNotes::SetScore(bool playing, uint16_t score, uint16_t best) {
  std::string line = playing ? Fill((*language_)[Word::Score], {std::to_string(score), std::to_string(best)}) : "";
  // Nothing is redrawn for an unchanged line.
  if (line == score_line_) return false;
  score_line_ = std::move(line);
  if (!sign_.empty()) overlay_.SetMessage(OverlayPlace::kCentre, ToCodePage437(sign_ + "\n\n" + score_line_));
  return true;
}

void OverlayNotes::ShowHint() {
  hinted_ = true;
  overlay_.SetMessage(OverlayPlace::kBottom, ToCodePage437((*language_)[pad_ ? words_.pad_hint : words_.hint]));
}

void OverlayNotes::PadFound(HostTime now) {
  pad_ = true;
  Note((*language_)[Word::GamepadFound], now);
  // A hint already up is drawn again, now with the pad's words.
  if (hinted_) ShowHint();
}

void OverlayNotes::EndHint() {
  if (!hinted_) return;
  hinted_ = false;
  overlay_.SetMessage(OverlayPlace::kBottom, "");
}

void OverlayNotes::Note(const std::string& text, HostTime now) {
  note_until_ = now + kNoteTime;
  overlay_.SetMessage(OverlayPlace::kTop, ToCodePage437(text));
}

void OverlayNotes::ToggleFrameCounter(HostTime now) {
  counting_ = !counting_;
  frames_ = 0;
  // Counting starts afresh, so the time spent switched off never enters the rate.
  count_since_ = now;
  overlay_.SetMessage(OverlayPlace::kCorner, counting_ ? "-- fps" : "");
}

void OverlayNotes::FrameShown(HostTime now) {
  if (!counting_) return;
  ++frames_;
  if (now - count_since_ >= kSecond) ShowCount(now);
}

// Frames over the last whole second or more, rounded.
void OverlayNotes::ShowCount(HostTime now) {
  // At least 1, as it is divided by below.
  const HostTime span = std::max<HostTime>(now - count_since_, 1);
  // Adding half the span rounds to nearest: 60 frames in 1,008,000,000 ns are 59.5 a second and
  // show as 60, where plain division would give 59.
  const int64_t fps = (static_cast<int64_t>(frames_) * kSecond + span / 2) / span;
  overlay_.SetMessage(OverlayPlace::kCorner, std::to_string(fps) + " fps");
  frames_ = 0;
  count_since_ = now;
}

void OverlayNotes::Expire(HostTime now) {
  if (now >= note_until_) {
    // Without a note the time is kNever, so the top is cleared once and NextDue has nothing to
    // wait for there.
    note_until_ = kNever;
    overlay_.SetMessage(OverlayPlace::kTop, "");
  }
  // A host that shows no frames (paused, the machine waiting) still counts down.
  if (counting_ && now - count_since_ >= kSecond) ShowCount(now);
}

HostTime OverlayNotes::NextDue() const {
  HostTime due = note_until_;
  if (counting_) due = std::min(due, count_since_ + kSecond);
  return due;
}
