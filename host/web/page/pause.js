// Pausing: the pause button, P and Alt+Pause (the host's table, in the
// module), a hidden tab and a page that lost the keyboard all stop the
// machine and its clock; the module puts the sign over the picture and says
// when the run stands still or goes on. A page that was away stays paused
// until the player goes on.
function attachPause(button) {
  let paused = false, focused = true;
  const shown = (now) => {
    paused = now;
    button.classList.toggle("on", now);
    button.setAttribute("aria-pressed", String(now));
    // The button says what it does now: Resume while paused.
    button.dataset.wordTitle = now ? "ResumeTitle" : "PauseTitle";
    button.dataset.wordLabel = now ? "Resume" : "Pause";
    const label = button.querySelector(".label");
    label.dataset.word = button.dataset.wordLabel;
    button.title = words.say(button.dataset.wordTitle);
    button.setAttribute("aria-label", words.say(button.dataset.wordLabel));
    label.textContent = words.say(label.dataset.word);
  };
  const seen = () => bridge.pageSeen(!document.hidden, focused);
  document.addEventListener("visibilitychange", seen);
  addEventListener("blur", () => { focused = false; seen(); });
  addEventListener("focus", () => { focused = true; seen(); });

  const control = {
    get paused() { return paused; },
    shown,
    toggle() { if (paused) control.resume(); else bridge.hostInput("PauseButton"); },
    // A key, a tap or a button pressed here: the page has the player back.
    resume() {
      if (!focused) {
        focused = true;
        seen();
      }
      bridge.pause(false);
    },
  };
  button.addEventListener("click", () => control.toggle());
  return control;
}
