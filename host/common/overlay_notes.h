#pragma once
// What a host says over the picture, through the presenter's overlay, in the
// player's language: the pause sign while the game stands still, the keys
// that play over the credits until the first key, a short note at the top
// (the volume, where a screenshot went) and the frames shown a second in a
// corner. A note goes when its time is up; nothing moves in between, so a
// paused host draws once and then sleeps.
#include <cstdint>
#include <string>
#include <string_view>

#include "host/common/paced_clock.h"
#include "host/common/presenter.h"
#include "host/common/words.h"

// Where a host's overlay is drawn: its presenter, shown at once.
class Overlay {
 public:
  virtual ~Overlay() = default;
  virtual void SetMessage(OverlayPlace place, std::string_view text) = 0;
};

// Which of the words the pause sign and the hint are on this host.
struct OverlayWords {
  Word paused_by_player = Word::PausedByPlayer;
  Word paused_elsewhere = Word::PausedAway;
  Word hint = Word::WindowHintKeys;
  Word pad_hint = Word::WindowHintPad;  // once a gamepad is found
};

class OverlayNotes {
 public:
  OverlayNotes(Overlay& overlay, const Language& language, OverlayWords words = {})
      : overlay_(overlay), language_(&language), words_(words) {}
  // The words from now on.
  void SetLanguage(const Language& language) { language_ = &language; }
  const Language& Words() const { return *language_; }

  // The game stands still (or goes on); by_player: the player's pause, which
  // a key ends, rather than the keyboard gone to another window. In play the
  // sign says the score too.
  void ShowPause(bool paused, bool by_player);
  // The game's score and best as play goes on; none in the credits. True
  // when the line it makes changed.
  bool SetScore(bool playing, uint16_t score, uint16_t best);
  // "Score N · Best M" in the player's words, or empty in the credits.
  const std::string& ScoreLine() const { return score_line_; }
  // The credits came up: the keys that play (a pad's, once one is found),
  // until EndHint.
  void ShowHint();
  // A gamepad was plugged in, or found at the start: said, and the hint
  // names its buttons.
  void PadFound(HostTime now);
  void EndHint();
  // A note at the top for a few seconds, replacing the one there; UTF-8.
  void Note(const std::string& text, HostTime now);
  // The frames-a-second gauge, on or off.
  void ToggleFrameCounter(HostTime now);
  bool CountingFrames() const { return counting_; }
  // The host put a frame on the display.
  void FrameShown(HostTime now);
  // Takes away what is over by now.
  void Expire(HostTime now);
  // When something next changes, or kNever.
  HostTime NextDue() const;

 private:
  void ShowCount(HostTime now);

  Overlay& overlay_;
  const Language* language_;
  OverlayWords words_;
  bool hinted_ = false;
  std::string score_line_;
  std::string sign_;  // the pause sign's words, empty while the game goes on
  bool pad_ = false;
  HostTime note_until_ = kNever;
  bool counting_ = false;
  HostTime count_since_ = 0;
  int frames_ = 0;
};
