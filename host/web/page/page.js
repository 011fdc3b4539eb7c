// The player's page: once the module has started and told its facts, the
// page lays itself out, draws and plays at every animation frame, and runs
// the program again and again, with the text screen it leaves between runs.
const $ = (id) => document.getElementById(id);

function fullscreen() {
  if (document.fullscreenElement) document.exitFullscreen();
  else if (document.documentElement.requestFullscreen) document.documentElement.requestFullscreen().catch(() => {});
}

function start() {
  const facts = Module.facts, note = $("note");
  const screen = Module.screen = makeScreen(facts, $("screen"), $("text"), $("lines"));
  const sound = Module.sound = makeSound(facts.sampleRate);
  attachInput($("screen"), sound, fullscreen);
  $("full").addEventListener("click", fullscreen);
  const share = makeShare(note, $("again"));

  // A new picture ends the run, or the text screen's wait, and plays on it.
  let restart = false, playAgain = null;
  attachPictures($("picture"), $("file"), note, () => {
    restart = true;
    if (playAgain) playAgain();
    else Module._web_request_end();
  });

  const tick = () => {
    requestAnimationFrame(tick);
    Module._web_animation_frame();
  };
  requestAnimationFrame(tick);

  (async () => {
    for (;;) {
      screen.showText(null);
      await share.run();
      Module._web_release_controls();
      if (restart) { restart = false; continue; }
      screen.showText(Module.UTF8ToString(Module._web_text_screen()));
      share.ended();
      $("again").focus();
      await new Promise((resolve) => { playAgain = resolve; $("again").onclick = resolve; });
      playAgain = null;
      restart = false;
      share.next();
    }
  })().catch((e) => { note.textContent = String(e); });
}

window.Module = {postRun: [start]};
keepForOffline($("note"));
