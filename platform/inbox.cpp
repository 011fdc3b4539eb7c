/*
 * Posts fill the queue and raise posted_ under one lock, so Take and FirstKeyMark can return
 * without locking while the flag is down.
 */
#include "platform/inbox.h"

void Inbox::PostKeyBytes(std::span<const uint8_t> bytes, MachineTime mark) {
  if (bytes.empty()) return;
  std::lock_guard lock(mutex_);
  inbox_.keys.push_back({mark, {bytes.begin(), bytes.end()}});
  posted_.store(true, std::memory_order_release);
}

void Inbox::PostEnd(int exit_code) {
  std::lock_guard lock(mutex_);
  if (!inbox_.end) {
    inbox_.end = true;
    inbox_.end_code = exit_code;
  }
  posted_.store(true, std::memory_order_release);
}

MachineTime Inbox::FirstKeyMark() {
  if (!HasPosted()) return kNoDeadline;
  std::lock_guard lock(mutex_);
  // An end request alone also raises the flag, so the key list may be empty here.
  return inbox_.keys.empty() ? kNoDeadline : inbox_.keys.front().mark;
}

void Inbox::Take(PostedInput& into) {
  if (!HasPosted()) return;
  std::lock_guard lock(mutex_);
  for (KeyPost& post : inbox_.keys) into.keys.push_back(std::move(post));
  inbox_.keys.clear();
  // An end already held in into keeps its code; the one posted here is dropped.
  if (inbox_.end && !into.end) {
    into.end = true;
    into.end_code = inbox_.end_code;
  }
  inbox_.end = false;
  // Lowered under the lock, or a post arriving in between would lose its flag and wait unseen.
  posted_.store(false, std::memory_order_release);
}

void Inbox::Clear() {
  std::lock_guard lock(mutex_);
  inbox_ = PostedInput{};
  posted_.store(false, std::memory_order_release);
}
