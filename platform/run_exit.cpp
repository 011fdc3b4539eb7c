#include "platform/run_exit.h"

#ifdef __EMSCRIPTEN__
#include <csetjmp>
#include <cstdlib>

namespace {
std::jmp_buf* g_run = nullptr;
ProgramExit g_exit{};
}  // namespace

ProgramExit RunToExit(void (*body)(void* context), void* context) {
  std::jmp_buf run;
  std::jmp_buf* const outer = g_run;
  g_run = &run;
  g_exit = {0, EndedBy::Program};
  if (setjmp(run) == 0) body(context);
  g_run = outer;
  return g_exit;
}

void LeaveRun(ProgramExit exit) {
  if (!g_run) std::abort();
  g_exit = exit;
  std::longjmp(*g_run, 1);
}

#else

ProgramExit RunToExit(void (*body)(void* context), void* context) {
  try {
    body(context);
  } catch (const ProgramExit& exit) {
    return exit;
  }
  return {0, EndedBy::Program};
}

void LeaveRun(ProgramExit exit) { throw exit; }

#endif
