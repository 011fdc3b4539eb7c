#include "host/web/page_yield.h"

#include <emscripten.h>

namespace {

// A frame's yield is ended by the page's own animation frame callback
// (page.js), after it has read the gamepads: the machine then runs up to the
// frame's time and draws before it yields again, in the same frame. The next
// task is reached through a message: chained timers are held to 4 ms each.
EM_ASYNC_JS(void, PageYieldUntil, (int when), {
  await new Promise((resolve) => {
    if (when === 0) {
      Module.paddle13Frame = resolve;
      if (Module.paddle13WantFrame) Module.paddle13WantFrame();
    } else if (when === 1) {
      if (!Module.paddle13Hop) {
        Module.paddle13Hop = new MessageChannel();
        Module.paddle13Hop.port1.onmessage = () => { const r = Module.paddle13Hopped; Module.paddle13Hopped = null; r(); };
      }
      Module.paddle13Hopped = resolve;
      Module.paddle13Hop.port2.postMessage(0);
    } else {
      Module.paddle13Woken = resolve;
    }
  });
});

EM_JS(void, PageWakeYield, (), {
  const r = Module.paddle13Woken;
  Module.paddle13Woken = null;
  if (r) r();
});

EM_JS(double, PageClockMs, (), { return performance.now(); });

}  // namespace

void PageYield(PageResume when) { PageYieldUntil(static_cast<int>(when)); }

void PageWakeUp() { PageWakeYield(); }

double PageNowMs() { return PageClockMs(); }
