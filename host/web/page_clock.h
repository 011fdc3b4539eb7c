#pragma once
// The machine on the page's clock: machine time moves as the virtual clock
// moves it, at the times the machine asks for, but no faster than the page's
// monotonic clock (performance.now), so a game plays in real time and yet
// depends on nothing but its key bytes' times, which replay it exactly. The
// machine runs from the page's animation frame: once it has reached the
// frame's time it draws and yields until the next one. The page's event
// handlers run between those frames and post key bytes, which leave the
// keyboard at a whole millisecond of machine time, as the window's do. A paused clock
// stands still, and the machine sleeps until it goes on.
#include <cstdint>
#include <functional>
#include <span>

#include "host/common/paced_posts.h"
#include "platform/clock.h"

class PageClock final : public MachineClock {
 public:
  // Told the key bytes of each post as they leave, at their machine time;
  // none: nothing is told.
  void SetKeyRecorder(std::function<void(MachineTime, std::span<const uint8_t>)> recorder) {
    recorder_ = std::move(recorder);
  }
  // Called each time the machine has run as far as the page's time goes and
  // is about to yield until the next animation frame: the frame to draw.
  void SetFrameReady(std::function<void()> ready) { frame_ready_ = std::move(ready); }

  // Machine time stops at once, and goes on from where it stopped.
  void Pause();
  void Resume();
  // The machine time the page's time has reached.
  MachineTime PacedNow() const;

  void Start() override;
  MachineTime Now() override { return now_; }
  MachineTime AdvanceTo(MachineTime t) override;
  void SleepUntil(MachineTime t) override;
  // Ends a sleep that waits for nothing but a post or the pause's end. A
  // sleep for a time ends at the frame that reaches it, which takes the
  // posts then as it would at once.
  void Wake() override;
  MachineTime MarkKeyPost() override { return PacedNow(); }
  MachineTime KeyPostTime(const KeyPost& post) override;

 private:
  // Moves machine time to t once the page's time is there, yielding frames
  // until then, or answers at once without moving when it may stop short.
  MachineTime Advance(MachineTime t, bool may_stop_short);
  // Whether the page's time has reached machine time t, looking at the
  // page's clock again only when the last look fell short.
  bool Reached(MachineTime t);
  void YieldFrame();

  std::function<void(MachineTime, std::span<const uint8_t>)> recorder_;
  std::function<void()> frame_ready_;
  PacedPosts posts_;
  MachineTime now_ = 0;
  MachineTime reach_ = 0;    // the machine time the page's time had reached at the last look
  double start_ms_ = 0;      // the page's time at power-on, moved on by each pause
  double paused_at_ms_ = 0;  // the page's time the pause under way began
  bool paused_ = false;
};
