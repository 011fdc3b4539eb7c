#include "platform/run_exit.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include <cstdint>
#include <cstdlib>

namespace {

ProgramExit g_exit{};
int g_runs = 0;

// The page's run leaves by a script exception that passes every frame of the
// program up to this one, which puts the C stack back as it found it: the
// C++ exception run-time and the C library's long jumps both cost more to
// download. The machine's sleeps unwind through it too (ASYNCIFY_IMPORTS).
EM_JS(void, PageRunToExit, (uintptr_t body, void* context), {
  const stack = stackSave();
  try {
    dynCall_vi(body, context);
  } catch (e) {
    if (e !== "paddle13 run left") throw e;
    stackRestore(stack);
  }
});

EM_JS(void, PageLeaveRun, (), { throw "paddle13 run left"; });

}  // namespace

ProgramExit RunToExit(void (*body)(void* context), void* context) {
  g_exit = {0, EndedBy::Program};
  ++g_runs;
  PageRunToExit(reinterpret_cast<uintptr_t>(body), context);
  --g_runs;
  return g_exit;
}

void LeaveRun(ProgramExit exit) {
  if (g_runs == 0) std::abort();
  g_exit = exit;
  PageLeaveRun();
  std::abort();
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
