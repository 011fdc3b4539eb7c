#include "host/sdl/machine_fiber.h"

#include <boost/context/protected_fixedsize_stack.hpp>

#include <memory>
#include <utility>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#endif

namespace {

namespace context = boost::context;

// The program's deepest calls are a handler inside a firmware service inside
// the game loop: far less than this, which a guard page ends.
constexpr size_t kMachineStackBytes = 1 << 20;

// Keeps the stack it hands out in view: AddressSanitizer must be told of
// every switch onto it.
struct KeptStack {
  context::protected_fixedsize_stack inner;
  context::stack_context* kept;
  context::stack_context allocate() { return *kept = inner.allocate(); }
  void deallocate(context::stack_context& stack) noexcept { inner.deallocate(stack); }
};

// The sanitizer's two halves of a switch; nothing without it.
void StartSwitch([[maybe_unused]] void** fake_stack, [[maybe_unused]] const void* bottom,
                 [[maybe_unused]] size_t size) {
#if defined(__SANITIZE_ADDRESS__)
  __sanitizer_start_switch_fiber(fake_stack, bottom, size);
#endif
}

void FinishSwitch([[maybe_unused]] void* fake_stack, [[maybe_unused]] const void** bottom_old,
                  [[maybe_unused]] size_t* size_old) {
#if defined(__SANITIZE_ADDRESS__)
  __sanitizer_finish_switch_fiber(fake_stack, bottom_old, size_old);
#endif
}

}  // namespace

MachineFiber::MachineFiber(std::function<void()> run)
    : run_(std::move(run)),
      fiber_(std::allocator_arg, KeptStack{context::protected_fixedsize_stack(kMachineStackBytes), &stack_},
             [this](context::fiber&& window) {
               FinishSwitch(nullptr, &window_stack_bottom_, &window_stack_size_);
               window_ = std::move(window);
               run_();
               ended_ = true;
               // The machine's stack goes with this switch.
               StartSwitch(nullptr, window_stack_bottom_, window_stack_size_);
               return std::move(window_);
             }) {}

bool MachineFiber::Resume() {
  if (ended_) return false;
  StartSwitch(&window_fake_stack_, static_cast<char*>(stack_.sp) - stack_.size, stack_.size);
  fiber_ = std::move(fiber_).resume();
  FinishSwitch(window_fake_stack_, nullptr, nullptr);
  return !ended_;
}

void MachineFiber::HandBack(HostTime until) {
  waits_until_ = until;
  StartSwitch(&machine_fake_stack_, window_stack_bottom_, window_stack_size_);
  window_ = std::move(window_).resume();
  FinishSwitch(machine_fake_stack_, &window_stack_bottom_, &window_stack_size_);
  waits_until_ = 0;
}
