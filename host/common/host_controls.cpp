/*
 * Carries out a host's actions on the session, the replay's clock, the notes and the host's
 * effects, and keeps the outcome in one HostState. Pauses run both ways: Perform and
 * SetPlayerPause ask the session for one, and the session reports its changes to OnPauseChange,
 * which lets the keys up and updates the overlay. Changes made to the state by an action end in
 * Changed, which hands the host the whole state.
 */
#include "host/common/host_controls.h"

#include <algorithm>
#include <optional>
#include <utility>

HostControls::HostControls(HostEffects& effects, OverlayNotes& notes, std::function<HostTime()> now, int volume)
    : effects_(effects), notes_(notes), now_(std::move(now)) {
  state_.volume = std::clamp(volume, 0, kMaxVolume);
}

// A null session detaches: pausing and ending then do nothing, and KeyDownPlays lets keys through.
// Sound and the frame counter carry over from run to run.
void HostControls::Attach(Session* session, std::function<void()> release_keys) {
  session_ = session;
  release_keys_ = std::move(release_keys);
  state_.paused = false;
  state_.player_paused = false;
  state_.replay_speed = 1;
  // The callback holds this object's address, so the controls must outlive any call the session
  // makes to it.
  if (session_) session_->OnPauseChange([this](bool paused) { OnPauseChange(paused); });
}

void HostControls::OnPauseChange(bool paused) {
  // The keys come up as the game stops.
  if (paused && release_keys_) release_keys_();
  state_.paused = paused;
  // Once the run goes on, no pause of the player's can be left, so a later pause for another
  // reason is not taken for one that a key ends.
  if (!paused) state_.player_paused = false;
  notes_.ShowPause(paused, state_.player_paused);
  Changed();
}

void HostControls::Changed() { effects_.StateChanged(state_); }

void HostControls::Perform(HostAction action) {
  switch (action) {
    case HostAction::Pause:
      if (!session_) return;
      // Set before the session is told, so that OnPauseChange, if called from within SetPaused,
      // shows the new value. The toggle goes by whether the run stands still at all, not by who
      // paused it.
      state_.player_paused = !session_->Paused();
      session_->SetPaused(PauseReason::kPlayer, state_.player_paused);
      notes_.ShowPause(session_->Paused(), state_.player_paused);
      Changed();
      break;
    case HostAction::Mute:
      state_.muted = !state_.muted;
      effects_.SetSound(state_.muted, state_.volume);
      notes_.Note(notes_.Words()[state_.muted ? Word::Muted : Word::Unmuted], now_());
      Changed();
      break;
    case HostAction::VolumeUp:
    case HostAction::VolumeDown:
      // Clamped after the step: 95 goes up to 100, not 105, and the next step down gives 90. A
      // muted speaker stays muted, and the note says so.
      state_.volume = std::clamp(state_.volume + (action == HostAction::VolumeUp ? kVolumeStep : -kVolumeStep), 0,
                                 kMaxVolume);
      effects_.SetSound(state_.muted, state_.volume);
      notes_.Note(Fill(notes_.Words()[state_.muted ? Word::VolumeMuted : Word::Volume], {std::to_string(state_.volume)}),
                  now_());
      Changed();
      break;
    case HostAction::Fullscreen: effects_.ToggleFullscreen(); break;
    case HostAction::Screenshot:
      if (std::string note = effects_.SaveScreenshot(); !note.empty()) notes_.Note(note, now_());
      break;
    case HostAction::End:
      if (session_) session_->RequestEnd(0);
      break;
    case HostAction::ShowScore:
      if (!notes_.ScoreLine().empty()) notes_.Note(notes_.ScoreLine(), now_());
      break;
    case HostAction::FrameCounter:
      notes_.ToggleFrameCounter(now_());
      state_.counting_frames = notes_.CountingFrames();
      Changed();
      break;
    case HostAction::ReplaySpeed1:
    case HostAction::ReplaySpeed2:
    case HostAction::ReplaySpeed4:
    case HostAction::ReplayToEnd:
      state_.replay_speed = action == HostAction::ReplaySpeed1   ? 1
                            : action == HostAction::ReplaySpeed2 ? 2
                            : action == HostAction::ReplaySpeed4 ? 4
                                                                 : 0;
      // The state writes "to the end" as 0, but the clock needs a real rate, so it gets
      // kReplayToTheEnd instead.
      if (clock_) clock_->SetSpeed(state_.replay_speed == 0 ? kReplayToTheEnd : state_.replay_speed);
      Changed();
      break;
    case HostAction::ScreensGo:
    case HostAction::ScreensList:
    case HostAction::ScreensReplay:
    case HostAction::ScreensShare:
    case HostAction::ScreensCopy:
    case HostAction::ScreensUp:
    case HostAction::ScreensDown:
    case HostAction::ScreensBack:
    case HostAction::None: break;
  }
}

void HostControls::SetPlayerPause(bool on) {
  if (!session_) return;
  state_.player_paused = on;
  session_->SetPaused(PauseReason::kPlayer, on);
  notes_.ShowPause(session_->Paused(), state_.player_paused);
  Changed();
}

void HostControls::SetSound(bool muted, int volume) {
  state_.muted = muted;
  state_.volume = std::clamp(volume, 0, kMaxVolume);
  effects_.SetSound(state_.muted, state_.volume);
  Changed();
}

bool HostControls::KeyDownPlays(KeyId key) {
  if (!session_ || !session_->Paused()) return true;
  static const std::optional<KeyId> kModifiers[] = {KeyIdByName("LCtrl"), KeyIdByName("RCtrl"), KeyIdByName("LAlt"),
                                                    KeyIdByName("RAlt"), KeyIdByName("LShift"), KeyIdByName("RShift")};
  // A name the key table lacks gives an empty optional, which equals no key.
  for (const std::optional<KeyId>& modifier : kModifiers) {
    if (modifier == key) return false;
  }
  // The key that ends the player's pause does only that; one while the
  // window is away does nothing.
  if (state_.player_paused) Perform(HostAction::Pause);
  return false;
}

// A fresh state at full volume reads "paused=0 muted=0 volume=100 frames=0".
std::string HostControls::StateLine() const {
  return std::string("paused=") + (state_.paused ? "1" : "0") + " muted=" + (state_.muted ? "1" : "0") +
         " volume=" + std::to_string(state_.volume) + " frames=" + (state_.counting_frames ? "1" : "0");
}
