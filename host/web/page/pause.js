// Pausing: the pause button, P and Alt+Pause, a hidden tab and a page that
// lost the keyboard all stop the machine and its clock; the module puts the
// sign over the picture and says when the run stands still or goes on. A
// page that was away stays paused until the player goes on.
function attachPause(button) {
  let paused = false, focused = true;
  Module.onPause = (now) => {
    paused = now;
    button.classList.toggle("on", now);
    button.setAttribute("aria-pressed", String(now));
    button.title = now ? "Go on (P)" : "Pause (P)";
  };
  const seen = () => Module._web_page_seen(document.hidden ? 0 : 1, focused ? 1 : 0);
  document.addEventListener("visibilitychange", seen);
  addEventListener("blur", () => { focused = false; seen(); });
  addEventListener("focus", () => { focused = true; seen(); });

  const control = {
    get paused() { return paused; },
    toggle() { if (paused) control.resume(); else Module._web_pause(1); },
    // A key, a tap or a button pressed here: the page has the player back.
    resume() {
      if (!focused) {
        focused = true;
        seen();
      }
      Module._web_pause(0);
    },
  };
  button.addEventListener("click", () => control.toggle());
  return control;
}
