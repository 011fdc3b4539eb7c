/*
 * Copies share one heap block and its plain, unlocked holder count, so a write through one shows
 * in all.
 */
#include "host/web/shared_bytes.h"

#include <utility>

struct SharedBytes::Held {
  std::vector<uint8_t> bytes;
  size_t holders = 1;
};

SharedBytes SharedBytes::New() {
  SharedBytes made;
  made.held_ = new Held;
  return made;
}

SharedBytes::SharedBytes(const SharedBytes& other) : held_(other.held_) {
  if (held_) ++held_->holders;
}

SharedBytes::SharedBytes(SharedBytes&& other) noexcept : held_(std::exchange(other.held_, nullptr)) {}

SharedBytes& SharedBytes::operator=(SharedBytes other) noexcept {
  // The by-value parameter leaves with the old block and releases it; self-assignment counts 1, 2,
  // 1.
  std::swap(held_, other.held_);
  return *this;
}

SharedBytes::~SharedBytes() {
  // Null after a move, so nothing is released twice.
  if (held_ && --held_->holders == 0) delete held_;
}

std::vector<uint8_t>& SharedBytes::operator*() const { return held_->bytes; }
