#pragma once
// Where machine time comes from and how the machine waits for it. The machine
// asks its clock to advance to a time; a clock that cannot be there at once is
// then asked to sleep until the time or until a host posts to the inbox.
// A host may bring a clock of its own; every call comes from the machine's
// thread except the posts and what they call, whose thread the clock defines.
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "platform/inbox.h"
#include "platform/machine.h"

class MachineClock {
 public:
  virtual ~MachineClock() = default;
  // Power-on: the clock reads 0 from now on.
  virtual void Start() = 0;
  // The time the clock reads.
  virtual MachineTime Now() = 0;
  // Machine time is to reach t: returns the time the clock reads then. A clock
  // that moves only when asked is at t (or later) at once; one that follows the
  // host's time answers its own time, earlier than t while t lies ahead.
  virtual MachineTime AdvanceTo(MachineTime t) = 0;
  // Sleeps until the clock reads t or the inbox has a post, whichever comes
  // first; kNoDeadline: until the inbox has a post.
  virtual void SleepUntil(MachineTime t) = 0;
  // On the posting thread, after a post: a sleep under way ends.
  virtual void Wake() = 0;

  // A clock that times key posts itself: the mark of a post made now (on the
  // posting thread), and the machine time its bytes leave at (on the
  // machine's thread, as the machine takes the posts in their order). By
  // default they leave at once.
  virtual MachineTime MarkKeyPost() { return 0; }
  virtual MachineTime KeyPostTime(const KeyPost&) { return Now(); }

  // Where hosts' posts wait for the machine.
  Inbox& inbox() { return inbox_; }

 private:
  Inbox inbox_;
};

// Time moves only when the machine asks, so a run is deterministic and as fast
// as the host can compute it.
class VirtualClock final : public MachineClock {
 public:
  void Start() override { now_ = 0; }
  MachineTime Now() override { return now_; }
  MachineTime AdvanceTo(MachineTime t) override;
  // Only the machine's own thread posts, and not while it sleeps: asking is a
  // program that waits for ever.
  void SleepUntil(MachineTime t) override { AdvanceTo(t); }
  void Wake() override {}

 private:
  MachineTime now_ = 0;
};

// Time follows the host's steady clock; the machine sleeps on a condition
// variable that posts from any thread wake.
class RealClock final : public MachineClock {
 public:
  void Start() override;
  MachineTime Now() override;
  MachineTime AdvanceTo(MachineTime) override { return Now(); }
  void SleepUntil(MachineTime t) override;
  void Wake() override;

 private:
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  std::mutex mutex_;
  std::condition_variable wakeup_;
};
