// Keyboard, touch and the Esc button: each names a control of the page to
// the module, whose one table (page_controls.cpp) gives the PC key it holds.
function attachInput(canvas, sound, fullscreen) {
  // Exports only, called straight: a ccall while the machine sleeps would wait for its end.
  const numbers = Module.facts.controls;
  const control = (name, down) => numbers.has(name) && Module._web_control(numbers.get(name), down ? 1 : 0) === 1;
  const tap = (name) => { control(name, true); control(name, false); };
  const releaseAll = () => Module._web_release_controls();

  // The game's keys keep the page's default actions from happening; F keys
  // keep theirs; F11 and Alt+Enter are the page's fullscreen.
  addEventListener("keydown", (e) => {
    if (e.code === "F11" || (e.code === "Enter" && e.altKey)) {
      e.preventDefault();
      if (!e.repeat) fullscreen();
      return;
    }
    if (!numbers.has(e.code)) return;
    if (!/^F\d+$/.test(e.code) && !e.metaKey) e.preventDefault();
    sound.start();
    // A held key repeats as the PC keyboard's does, not at the browser's rate.
    if (!e.repeat) control(e.code, true);
  });
  addEventListener("keyup", (e) => {
    if (control(e.code, false) && !/^F\d+$/.test(e.code)) e.preventDefault();
  });
  addEventListener("blur", releaseAll);
  document.addEventListener("visibilitychange", () => { if (document.hidden) releaseAll(); });

  // The left and right thirds of the picture hold Left and Right; a touch
  // while the credits are up starts play.
  const touches = new Map(), zonesDown = new Set();
  function zone(t) {
    const r = canvas.getBoundingClientRect(), x = (t.clientX - r.left) / r.width;
    return x < 1 / 3 ? "TouchLeft" : x > 2 / 3 ? "TouchRight" : null;
  }
  function retouch(e) {
    e.preventDefault();
    sound.start();
    if (e.type === "touchstart") tap("Tap");
    for (const t of e.changedTouches) {
      if (e.type === "touchend" || e.type === "touchcancel") touches.delete(t.identifier);
      else touches.set(t.identifier, zone(t));
    }
    const want = new Set(touches.values());
    for (const name of ["TouchLeft", "TouchRight"]) {
      if (want.has(name) === zonesDown.has(name)) continue;
      if (want.has(name)) zonesDown.add(name); else zonesDown.delete(name);
      control(name, want.has(name));
    }
  }
  for (const type of ["touchstart", "touchmove", "touchend", "touchcancel"]) {
    canvas.addEventListener(type, retouch, {passive: false});
  }
  document.getElementById("esc").addEventListener("click", () => { sound.start(); tap("EscButton"); });
}
