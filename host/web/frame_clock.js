// The page's frame clock: a worker whose animation frames are the page's. At
// each message from the page it waits for the next animation frame and says
// so (0). It tells the page it is there with a 1; where a worker has no
// animation frames it says nothing, and the page keeps the window's.
if (self.requestAnimationFrame) {
  onmessage = () => requestAnimationFrame(() => postMessage(0));
  postMessage(1);
}
