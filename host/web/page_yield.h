#pragma once
// How the machine gives the page back while it waits (Asyncify): its run is
// put aside, the page's event loop goes on, and the run picks up where it was
// when the page's animation frame comes, when the page's next task comes or
// when the host wakes it. Only the machine's own thread of control yields.
enum class PageResume {
  kAnimationFrame,  // at the page's next animation frame, before the page is drawn
  kNextTask,        // once the page has answered what waits for it
  kWoken,           // when PageWakeUp is called
};

// Yields until the page resumes the run that way.
void PageYield(PageResume when);
// Ends a kWoken yield under way; nothing when there is none.
void PageWakeUp();
// The page's monotonic clock (performance.now), in milliseconds.
double PageNowMs();
