// What the tests read of the player's page, put in before the page's own
// scripts run: the animation frames it has drawn, when the program's first
// picture came, the game's state, the last run's end and the sound's output.
"use strict";
window.paddle13 = (() => {
  const hooks = {
    frames: 0,
    workerFrames: 0,
    audioNode: null,
    get firstFrameMs() {
      const mark = performance.getEntriesByName("paddle13-first-picture")[0];
      return mark ? mark.startTime : null;
    },
    get exit() {
      const text = window.Module && Module.bridge ? Module.bridge.exitLine() : "";
      return text ? JSON.parse(text) : null;
    },
    game: () => Module.bridge.gameState(),
  };
  const requestFrame = window.requestAnimationFrame;
  window.requestAnimationFrame = (callback) => requestFrame.call(window, (t) => {
    ++hooks.frames;
    callback(t);
  });
  // And those a worker's animation frames bring (frame_clock.js): each a 0.
  const PageWorker = window.Worker;
  window.Worker = class extends PageWorker {
    constructor(...args) {
      super(...args);
      this.addEventListener("message", (e) => {
        if (e.data !== 0) return;
        ++hooks.frames;
        ++hooks.workerFrames;
      });
    }
  };
  // The page's output is the first gain node it makes.
  const createGain = AudioContext.prototype.createGain;
  AudioContext.prototype.createGain = function () {
    const node = createGain.call(this);
    if (!hooks.audioNode) hooks.audioNode = node;
    return node;
  };
  return hooks;
})();
