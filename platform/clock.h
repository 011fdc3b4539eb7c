#pragma once
// Where machine time comes from and how the machine waits for it. The machine
// asks its clock to advance to a time; a clock that cannot be there at once is
// then asked to sleep until the time or until a host posts to its inbox.
// A host may bring a clock of its own; every call comes from the machine's
// thread except the posts, whose thread the clock defines.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <span>
#include <vector>

#include "platform/machine.h"

// What hosts posted since the machine last looked.
struct PostedInput {
  std::vector<uint8_t> key_bytes;  // leave the keyboard as soon as they are taken
  bool end = false;                // end the program the orderly way
  int end_code = 0;
};

class MachineClock {
 public:
  virtual ~MachineClock() = default;
  // Power-on: the clock reads 0 from now on and the inbox is empty.
  virtual void Start() = 0;
  // The time the clock reads.
  virtual MachineTime Now() = 0;
  // Machine time is to reach t: returns the time the clock reads then. A clock
  // that moves only when asked is at t (or later) at once; one that follows the
  // host's time answers its own time, earlier than t while t lies ahead.
  virtual MachineTime AdvanceTo(MachineTime t) = 0;
  // Sleeps until the clock reads t or something is posted, whichever comes
  // first; kNoDeadline: until something is posted.
  virtual void SleepUntil(MachineTime t) = 0;
  // Hosts: bytes leave the keyboard now; wakes a sleep.
  virtual void PostKeyBytes(std::span<const uint8_t> bytes) = 0;
  // Hosts: end the program the orderly way (the first code posted counts); wakes a sleep.
  virtual void PostEnd(int exit_code) = 0;
  // Whether anything was posted and not yet taken; asked at every interrupt point.
  virtual bool HasPosted() = 0;
  // Hands over what was posted and empties the inbox.
  virtual void TakePosted(PostedInput& into) = 0;
};

// An inbox whose posts come from the machine's own thread: host calls, or
// callbacks that run while the clock sleeps (a page's event loop).
class SameThreadInboxClock : public MachineClock {
 public:
  void PostKeyBytes(std::span<const uint8_t> bytes) override;
  void PostEnd(int exit_code) override;
  bool HasPosted() override { return posted_; }
  void TakePosted(PostedInput& into) override;

 protected:
  void ClearInbox();

 private:
  PostedInput inbox_;
  bool posted_ = false;
};

// Time moves only when the machine asks, so a run is deterministic and as fast
// as the host can compute it.
class VirtualClock final : public SameThreadInboxClock {
 public:
  void Start() override;
  MachineTime Now() override { return now_; }
  MachineTime AdvanceTo(MachineTime t) override;
  // Nothing can post while the machine sleeps: asking is a program that waits for ever.
  void SleepUntil(MachineTime t) override;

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
  void PostKeyBytes(std::span<const uint8_t> bytes) override;
  void PostEnd(int exit_code) override;
  bool HasPosted() override { return posted_.load(); }
  void TakePosted(PostedInput& into) override;

 private:
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  std::mutex mutex_;
  std::condition_variable wakeup_;
  PostedInput inbox_;              // guarded by mutex_
  std::atomic<bool> posted_{false};
};
