#pragma once
// The lock for what a host's threads share with the machine's. The page runs
// on one thread only, where std::mutex would bring the C++ library's
// system_error and the C library's formatted printing into the download for
// failures that cannot happen.
#include <mutex>

#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
// Nothing to exclude: one thread.
struct HostLock {
  void lock() {}
  void unlock() {}
  bool try_lock() { return true; }
};
#else
// A mutex, as the desktop hosts' threads need.
using HostLock = std::mutex;
#endif
