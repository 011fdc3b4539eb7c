// Keyboard and touch: each names a control of the page to the module, whose
// one table (page_controls.cpp) gives the PC key it holds, and whose table of
// the host's own keys (host_actions.cpp) takes the pause, the sound,
// fullscreen and the frames gauge first, as in the window. Only the end
// screen's Enter and Space for "Play again" are the page's own; its other
// keys reach the module's end screen and hall of fame.
function attachInput(canvas, sound, actions) {
  const control = bridge.control;
  const tap = (name) => { control(name, true); control(name, false); };

  // A control of the page's with the focus (reached by Tab) is pressed by
  // Enter and Space as the browser presses it, never the game's keys; Tab
  // moves between them while the game stands still or has ended.
  const pressing = (e) => (e.code === "Enter" || e.code === "NumpadEnter" || e.code === "Space") && !e.altKey &&
      e.target !== document.body && e.target.closest && e.target.closest("button, select, input, a") &&
      e.target.getClientRects().length > 0;
  addEventListener("keydown", (e) => {
    actions.used("Keyboard");
    if (pressing(e)) return;
    if (e.code === "Tab" && (actions.ended() || actions.pause.paused)) return;
    if (actions.ended()) {
      if (e.code !== "Enter" && e.code !== "NumpadEnter" && e.code !== "Space") {
        // The hall of fame's keys, which the module's screens take.
        if (!e.repeat && bridge.key(e.code, true, e.altKey, !e.altKey && !e.ctrlKey && !e.metaKey)) e.preventDefault();
        return;
      }
      e.preventDefault();
      if (!e.repeat) actions.again();
      return;
    }
    if (!bridge.controls.has(e.code)) return;
    if (!/^F\d+$/.test(e.code) && !e.metaKey) e.preventDefault();
    sound.start();
    // A held key repeats as the PC keyboard's does, not at the browser's rate.
    if (e.repeat) return;
    if (bridge.key(e.code, true, e.altKey, !e.altKey && !e.ctrlKey && !e.metaKey)) {
      e.preventDefault();
      actions.played();
    }
  });
  addEventListener("keyup", (e) => {
    if (pressing(e)) return;
    if (bridge.key(e.code, false, e.altKey, !e.altKey && !e.ctrlKey && !e.metaKey) && !/^F\d+$/.test(e.code)) {
      e.preventDefault();
    }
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
  // The mouse on the picture, as a touch is: a click goes on from a pause,
  // plays again at the end, starts play from the credits; held on the left
  // or right third it holds Left or Right.
  let mouseZone = null;
  canvas.addEventListener("mousedown", (e) => {
    if (e.button !== 0) return;
    actions.used("Mouse");
    sound.start();
    if (actions.pause.paused) return actions.pause.resume();
    if (actions.ended()) return actions.again();
    const r = canvas.getBoundingClientRect(), x = (e.clientX - r.left) / r.width;
    mouseZone = x < 1 / 3 ? "TouchLeft" : x > 2 / 3 ? "TouchRight" : null;
    if (mouseZone) control(mouseZone, true);
    else tap("Tap");
    actions.played();
  });
  const letGo = () => {
    if (mouseZone) control(mouseZone, false);
    mouseZone = null;
  };
  addEventListener("mouseup", letGo);
  canvas.addEventListener("mouseleave", letGo);
  return control;
}
