#include "platform/clock.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

void AddKeyBytes(PostedInput& into, std::span<const uint8_t> bytes) {
  into.key_bytes.insert(into.key_bytes.end(), bytes.begin(), bytes.end());
}

// The first end posted counts.
void AddEnd(PostedInput& into, int exit_code) {
  if (into.end) return;
  into.end = true;
  into.end_code = exit_code;
}

// Moves what from holds onto what into holds.
void Append(PostedInput& into, PostedInput& from) {
  AddKeyBytes(into, from.key_bytes);
  from.key_bytes.clear();
  if (from.end) AddEnd(into, from.end_code);
  from.end = false;
}

}  // namespace

void SameThreadInboxClock::PostKeyBytes(std::span<const uint8_t> bytes) {
  AddKeyBytes(inbox_, bytes);
  posted_ = true;
}

void SameThreadInboxClock::PostEnd(int exit_code) {
  AddEnd(inbox_, exit_code);
  posted_ = true;
}

void SameThreadInboxClock::TakePosted(PostedInput& into) {
  if (!posted_) return;
  posted_ = false;
  Append(into, inbox_);
}

void SameThreadInboxClock::ClearInbox() {
  inbox_ = PostedInput{};
  posted_ = false;
}

void VirtualClock::Start() {
  now_ = 0;
  ClearInbox();
}

MachineTime VirtualClock::AdvanceTo(MachineTime t) {
  if (t == kNoDeadline) {
    std::fputs("paddle13: the machine waits for an event that can never come\n", stderr);
    std::abort();
  }
  now_ = std::max(now_, t);
  return now_;
}

void VirtualClock::SleepUntil(MachineTime t) { AdvanceTo(t); }

void RealClock::Start() {
  std::lock_guard lock(mutex_);
  start_ = std::chrono::steady_clock::now();
  inbox_ = PostedInput{};
  posted_ = false;
}

MachineTime RealClock::Now() {
  auto elapsed = std::chrono::steady_clock::now() - start_;
  return std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count() * 1000;
}

void RealClock::SleepUntil(MachineTime t) {
  std::unique_lock lock(mutex_);
  if (t == kNoDeadline) {
    wakeup_.wait(lock, [this] { return posted_.load(); });
    return;
  }
  auto deadline = start_ + std::chrono::nanoseconds(t / 1000);
  wakeup_.wait_until(lock, deadline, [this] { return posted_.load(); });
}

void RealClock::PostKeyBytes(std::span<const uint8_t> bytes) {
  {
    std::lock_guard lock(mutex_);
    AddKeyBytes(inbox_, bytes);
    posted_ = true;
  }
  wakeup_.notify_all();
}

void RealClock::PostEnd(int exit_code) {
  {
    std::lock_guard lock(mutex_);
    AddEnd(inbox_, exit_code);
    posted_ = true;
  }
  wakeup_.notify_all();
}

void RealClock::TakePosted(PostedInput& into) {
  if (!posted_.exchange(false)) return;
  std::lock_guard lock(mutex_);
  Append(into, inbox_);
}
