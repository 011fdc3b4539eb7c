#pragma once
// The machine on the page's clock: machine time follows the page's monotonic
// clock (performance.now), and a sleep gives the page back (Asyncify) until
// it is due or one of the page's event handlers has posted something. The
// handlers run on the machine's thread while it sleeps. A paused clock stands
// still, and the machine sleeps until it goes on.
#include <cstdint>
#include <functional>
#include <span>

#include "platform/clock.h"

class PageClock final : public MachineClock {
 public:
  void Start() override;
  MachineTime Now() override;
  MachineTime AdvanceTo(MachineTime) override { return Now(); }
  void SleepUntil(MachineTime t) override;
  // Ends a sleep: after a post, or when the host scheduled something the
  // sleep's deadline did not know of.
  void Wake() override;
  // Told the key bytes of each post as they leave, at their machine time;
  // none: nothing is told.
  void SetKeyRecorder(std::function<void(MachineTime, std::span<const uint8_t>)> recorder) {
    recorder_ = std::move(recorder);
  }
  MachineTime KeyPostTime(const KeyPost& post) override;
  // Machine time stops at once, and goes on from where it stopped.
  void Pause();
  void Resume();

 private:
  std::function<void(MachineTime, std::span<const uint8_t>)> recorder_;
  double start_ms_ = 0;
  MachineTime last_ = 0;
  bool paused_ = false;
  double paused_at_ms_ = 0;
};
