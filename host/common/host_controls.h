#pragma once
// What a host's own keys and buttons do, once for every host: the player's
// pause through the session, the keys let up as the game stops, mute and
// volume, the frames-a-second gauge and the overlay's notes. What only one
// host can do (go fullscreen, write a screenshot, hear the mute) is its
// HostEffects.
#include <functional>
#include <string>

#include "host/common/host_actions.h"
#include "host/common/overlay_notes.h"
#include "host/common/paced_clock.h"
#include "host/common/session.h"


// "To the end": a replay's machine seconds a second, as many as the machine runs.
inline constexpr double kReplayToTheEnd = 1000;

// The state the host's own keys set.
struct HostState {
  bool paused = false;         // the run stands still, for whatever reason
  bool player_paused = false;  // by the player's own pause, which a key ends
  bool muted = false;
  int volume = kMaxVolume;
  bool counting_frames = false;
  int replay_speed = 1;        // a key script's pace: 1, 2 or 4 times, or 0 as fast as the machine goes
};

// What only a host can do; each does nothing unless the host has it.
class HostEffects {
 public:
  virtual ~HostEffects() = default;
  virtual void ToggleFullscreen() {}
  // The speaker heard at this volume, or not at all.
  virtual void SetSound(bool /*muted*/, int /*volume*/) {}
  // Writes the picture as shown; the note that says where, or why not.
  virtual std::string SaveScreenshot() { return {}; }
  // The state changed (a title bar, a button's label, the audio paused).
  virtual void StateChanged(const HostState& /*state*/) {}
};

class HostControls {
 public:
  // now: the host's time, for the notes.
  HostControls(HostEffects& effects, OverlayNotes& notes, std::function<HostTime()> now, int volume);

  // A run starts (or none, once it is over): its pauses and ends go through
  // its session, and release_keys lets every held key up as it stops.
  void Attach(Session* session, std::function<void()> release_keys);
  // The clock a replay's speed is set on.
  void SetClock(PacedClock* clock) { clock_ = clock; }
  void Perform(HostAction action);
  // The player's pause set or cleared from elsewhere (a page gone out of
  // sight stays paused for its player).
  void SetPlayerPause(bool on);
  // The sound set from elsewhere (a slider, what a page kept from a visit).
  void SetSound(bool muted, int volume);
  // A PC key went down for the game: false while the run stands still, when
  // it only ends the player's pause (a modifier not even that: it may begin
  // the chord that pauses).
  bool KeyDownPlays(KeyId key);
  const HostState& State() const { return state_; }
  // The state as one line, for tests and logs.
  std::string StateLine() const;

 private:
  void OnPauseChange(bool paused);
  void Changed();

  HostEffects& effects_;
  OverlayNotes& notes_;
  std::function<HostTime()> now_;
  Session* session_ = nullptr;
  PacedClock* clock_ = nullptr;
  std::function<void()> release_keys_;
  HostState state_;
};
