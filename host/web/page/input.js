// Keyboard and touch: each names a control of the page to the module, whose
// one table (page_controls.cpp) gives the PC key it holds. The page's own
// keys come first: fullscreen, the pause, and on the end screen Enter and
// Space for "Play again".
function attachInput(canvas, sound, actions) {
  // Exports only, called straight: a ccall while the machine sleeps would wait for its end.
  const numbers = Module.facts.controls;
  const control = (name, down) => numbers.has(name) && Module._web_control(numbers.get(name), down ? 1 : 0) === 1;
  const tap = (name) => { control(name, true); control(name, false); };
  const MODIFIERS = /^(Alt|Control|Shift|Meta)(Left|Right)$/;

  addEventListener("keydown", (e) => {
    // A field to copy from (the shared link) keeps its keys.
    if (e.target.type === "text") return;
    if (e.code === "F11" || (e.code === "Enter" && e.altKey)) {
      e.preventDefault();
      if (!e.repeat) actions.fullscreen();
      return;
    }
    if (actions.ended()) {
      if (e.code !== "Enter" && e.code !== "NumpadEnter" && e.code !== "Space") return;
      e.preventDefault();
      if (!e.repeat) actions.again();
      return;
    }
    const plain = !e.altKey && !e.ctrlKey && !e.metaKey;
    if ((e.code === "Pause" && e.altKey) || (e.code === "KeyP" && plain)) {
      e.preventDefault();
      if (!e.repeat) actions.pause.toggle();
      return;
    }
    if (!numbers.has(e.code)) return;
    if (!/^F\d+$/.test(e.code) && !e.metaKey) e.preventDefault();
    sound.start();
    // The key that ends a pause does only that.
    if (actions.pause.paused) {
      if (!e.repeat && !MODIFIERS.test(e.code)) actions.pause.resume();
      return;
    }
    // A held key repeats as the PC keyboard's does, not at the browser's rate.
    if (!e.repeat && control(e.code, true)) actions.played();
  });
  addEventListener("keyup", (e) => {
    if (control(e.code, false) && !/^F\d+$/.test(e.code)) e.preventDefault();
  });

  // Touches anywhere but on a button: the large controls and the picture's
  // left and right thirds hold Left and Right, a touch while the credits are
  // up starts play, one on the end screen plays again, one while paused goes
  // on (and does nothing more until it lifts). The page under them neither
  // scrolls nor zooms.
  const left = document.getElementById("left"), right = document.getElementById("right");
  const touches = new Map(), spent = new Set(), zonesDown = new Set();
  function zone(t) {
    const under = document.elementFromPoint(t.clientX, t.clientY);
    if (left.contains(under)) return "TouchLeft";
    if (right.contains(under)) return "TouchRight";
    if (under !== canvas) return null;
    const r = canvas.getBoundingClientRect(), x = (t.clientX - r.left) / r.width;
    return x < 1 / 3 ? "TouchLeft" : x > 2 / 3 ? "TouchRight" : null;
  }
  function hold() {
    const want = new Set(touches.values());
    for (const [name, pad] of [["TouchLeft", left], ["TouchRight", right]]) {
      pad.classList.toggle("held", want.has(name));
      if (want.has(name) === zonesDown.has(name)) continue;
      if (want.has(name)) zonesDown.add(name); else zonesDown.delete(name);
      control(name, want.has(name));
    }
  }
  function retouch(e) {
    if (e.target.closest && e.target.closest("button, input, label")) return;
    e.preventDefault();
    sound.start();
    actions.touched();
    const lifted = e.type === "touchend" || e.type === "touchcancel";
    if (e.type === "touchstart") {
      if (actions.ended()) return actions.again();
      if (actions.pause.paused) {
        for (const t of e.changedTouches) spent.add(t.identifier);
        return actions.pause.resume();
      }
      tap("Tap");
      actions.played();
    }
    for (const t of e.changedTouches) {
      if (lifted) {
        touches.delete(t.identifier);
        spent.delete(t.identifier);
      } else if (!spent.has(t.identifier)) {
        touches.set(t.identifier, zone(t));
      }
    }
    hold();
  }
  for (const type of ["touchstart", "touchmove", "touchend", "touchcancel"]) {
    document.addEventListener(type, retouch, {passive: false});
  }
  // A pinch on Safari, and Ctrl with the wheel, would zoom the page.
  document.addEventListener("gesturestart", (e) => e.preventDefault());
  addEventListener("wheel", (e) => { if (e.ctrlKey) e.preventDefault(); }, {passive: false});
  // A click of the mouse on the picture goes on from a pause.
  canvas.addEventListener("mousedown", () => { if (actions.pause.paused) actions.pause.resume(); });
  return control;
}
