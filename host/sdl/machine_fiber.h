#pragma once
// The machine's run as a stackful fiber on the window's thread: the machine
// runs only inside Resume, and each of its waits hands the thread back until
// the window resumes it. No thread switch lies between the machine and the
// window, and the window decides when the machine has to catch up.
#include <boost/context/fiber.hpp>
#include <boost/context/stack_context.hpp>
// On Windows the fibers bring windows.h, whose Yield() macro would take the
// name of the clocks' Yield; nothing here calls Windows' own.
#undef Yield

#include <functional>

#include "host/common/paced_clock.h"

class MachineFiber {
 public:
  // The run does not start before the first Resume.
  explicit MachineFiber(std::function<void()> run);
  MachineFiber(const MachineFiber&) = delete;
  MachineFiber& operator=(const MachineFiber&) = delete;

  // The window's thread: runs the machine until it waits or its run is over;
  // false once it is over.
  bool Resume();
  // Between resumes: the host time the machine waits for; kNever when only
  // a post or a pause's end can move it on.
  HostTime WaitsUntil() const { return waits_until_; }
  // Inside the run: hands the thread back until the next Resume, the machine
  // waiting until `until`.
  void HandBack(HostTime until);

 private:
  std::function<void()> run_;
  boost::context::stack_context stack_{};  // the fiber's, for the sanitizer's stack switches
  boost::context::fiber fiber_;
  boost::context::fiber window_;  // the window's side, while the machine runs
  HostTime waits_until_ = 0;
  bool ended_ = false;
  // The sanitizer's view of the other side's stack while switching.
  const void* window_stack_bottom_ = nullptr;
  size_t window_stack_size_ = 0;
  void* window_fake_stack_ = nullptr;
  void* machine_fake_stack_ = nullptr;
};
