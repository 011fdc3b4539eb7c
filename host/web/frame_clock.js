// The page's frame clock: a worker whose animation frames are the page's.
// From a true from the page until a false, it says so (0) at each animation
// frame, asking for the next as each one comes. It tells the page it is
// there with a 1; where a worker has no animation frames it says nothing, and
// the page keeps the window's.
(() => {
  let asked = 0;
  const frame = () => {
    postMessage(0);
    asked = requestAnimationFrame(frame);
  };
  onmessage = (e) => {
    asked = e.data ? asked || requestAnimationFrame(frame) : cancelAnimationFrame(asked);
  };
  if (self.requestAnimationFrame) postMessage(1);
})();
