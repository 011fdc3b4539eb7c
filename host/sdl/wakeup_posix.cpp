#include <poll.h>
#include <sys/eventfd.h>
#include <time.h>
#include <unistd.h>

#include <atomic>

#include "host/sdl/wake_counter.h"
#include "host/sdl/wakeup.h"
#include "platform/os/files.h"

namespace {

std::atomic<int> g_counter_fd{-1};

void DrainCounter() {
  uint64_t count;
  if (read(g_counter_fd.load(), &count, sizeof count) < 0) {
    // Already taken by an earlier read.
  }
}

}  // namespace

bool WakeCounterInit() {
  g_counter_fd.store(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC));
  return g_counter_fd.load() >= 0;
}

void WakeCounterPost() {
  const uint64_t one = 1;
  const int fd = g_counter_fd.load();
  if (fd >= 0 && write(fd, &one, sizeof one) < 0) {
    // A full counter still wakes the sleeper.
  }
}

bool SleepForWakeup(const std::vector<int>& descriptors, int64_t wait_us) {
  // Kept from sleep to sleep, so that a sleep allocates nothing.
  static std::vector<pollfd> fds;
  fds.assign(1, {g_counter_fd.load(), POLLIN, 0});
  for (int fd : descriptors) fds.push_back({fd, POLLIN, 0});
  timespec timeout{wait_us / 1'000'000, (wait_us % 1'000'000) * 1000};
  const int ready = ppoll(fds.data(), fds.size(), wait_us < 0 ? nullptr : &timeout, nullptr);
  if (fds[0].revents & POLLIN) DrainCounter();
  return ready != 0;
}

int OpenDeviceToWatch(const char* path) { return os::OpenForReading(path); }
