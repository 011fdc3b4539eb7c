#pragma once
// What hosts post to a running machine from outside its schedule: key bytes
// that leave the keyboard as soon as the machine takes them, and a request to
// end. Posts may come from any thread. The machine looks at every interrupt
// point, which costs one atomic load while nothing was posted.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <span>
#include <vector>

#include "platform/host_lock.h"
#include "platform/machine.h"

// Key bytes posted together, with the mark their clock gave the post.
struct KeyPost {
  MachineTime mark;
  std::vector<uint8_t> bytes;
};

// What hosts posted since the machine last looked.
struct PostedInput {
  std::vector<KeyPost> keys;  // oldest first
  bool end = false;           // end the program the orderly way
  int end_code = 0;
};

class Inbox {
 public:
  // Any thread: a post of key bytes (none: nothing is posted).
  void PostKeyBytes(std::span<const uint8_t> bytes, MachineTime mark);
  // Any thread: end the program the orderly way; the first code posted counts.
  void PostEnd(int exit_code);
  // Whether anything was posted and not yet taken.
  bool HasPosted() const { return posted_.load(std::memory_order_acquire); }
  // The mark of the oldest key post not yet taken, or kNoDeadline.
  MachineTime FirstKeyMark();
  // Adds what was posted to into and empties the inbox.
  void Take(PostedInput& into);
  // Drops whatever was posted (power-on).
  void Clear();

 private:
  HostLock mutex_;
  PostedInput inbox_;  // guarded by mutex_
  std::atomic<bool> posted_{false};
};
