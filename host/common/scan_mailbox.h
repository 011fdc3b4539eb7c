#pragma once
// The latest scan-out, handed from the machine's thread to the one thread
// that shows it. The machine never waits for the reader: each scan-out
// replaces the one before, taken or not.
#include <atomic>
#include <cstdint>
#include <mutex>

#include "host/common/screen_capture.h"
#include "platform/host.h"
#include "platform/host_lock.h"

class ScanOutMailbox : public MachineObserver {
 public:
  // From the machine's thread.
  void Put(MachineTime t, const ScanOut& scan);
  void OnScanOut(MachineTime t, const ScanOut& scan) override { Put(t, scan); }
  // From the reader: copies the latest scan-out into screen and its time into
  // t when it is one not yet taken; false, touching neither, when none is new.
  bool TakeIfNew(ShownScreen& screen, MachineTime& t);

 private:
  HostLock lock_;
  ShownScreen latest_;
  MachineTime time_ = 0;
  uint64_t serial_ = 0;
  // serial_ as the reader may peek at it without the lock.
  std::atomic<uint64_t> published_{0};
  uint64_t taken_ = 0;  // the reader's own
};
