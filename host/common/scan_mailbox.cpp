#include "host/common/scan_mailbox.h"

void ScanOutMailbox::Put(MachineTime t, const ScanOut& scan) {
  uint64_t serial;
  {
    std::lock_guard guard(lock_);
    CopyScanOut(scan, latest_);
    time_ = t;
    serial = ++serial_;
  }
  published_.store(serial, std::memory_order_release);
}

bool ScanOutMailbox::TakeIfNew(ShownScreen& screen, MachineTime& t) {
  // Most looks find nothing new; those need no lock.
  if (published_.load(std::memory_order_acquire) == taken_) return false;
  std::lock_guard guard(lock_);
  // The scan-out published last may be one already taken before its serial was.
  if (serial_ == taken_) return false;
  screen = latest_;
  t = time_;
  taken_ = serial_;
  return true;
}
