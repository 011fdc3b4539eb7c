// The compiled part of Boost.Context that the machine's fiber needs on
// Windows, where Windows Fibers switch the stacks and no Boost library is
// built: each thread's record of the fiber it runs, and the stack sizes
// that its stack allocators ask for.
#include <windows.h>

#include <boost/context/fiber.hpp>
#include <boost/context/stack_traits.hpp>

namespace boost::context {

namespace detail {

namespace {
// Zero before any fiber is made on a thread; the first use makes the
// thread's own record, which the last initializer's end deletes.
thread_local fiber_activation_record* g_current_record;
thread_local std::size_t g_initializers;
}  // namespace

fiber_activation_record_initializer::fiber_activation_record_initializer() noexcept {
  if (g_initializers++ == 0) g_current_record = new fiber_activation_record();
}

fiber_activation_record_initializer::~fiber_activation_record_initializer() {
  if (--g_initializers == 0) delete g_current_record;
}

fiber_activation_record*& fiber_activation_record::current() noexcept {
  thread_local static fiber_activation_record_initializer initializer;
  return g_current_record;
}

}  // namespace detail

bool stack_traits::is_unbounded() noexcept { return true; }

std::size_t stack_traits::page_size() noexcept {
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  return info.dwPageSize;
}

std::size_t stack_traits::default_size() noexcept { return 128 * 1024; }

std::size_t stack_traits::minimum_size() noexcept { return 8 * 1024; }

// Unbounded: the largest a stack may ask for is whatever memory allows.
std::size_t stack_traits::maximum_size() noexcept { return 1024 * 1024 * 1024; }

}  // namespace boost::context
