// The player's page: the loading state until the module has started and
// drawn, then the game's name and what to do beside or below the picture.
// At every animation frame the page reads the gamepads, runs the machine up
// to the frame's time and draws what it made, and it runs the program again
// and again, with the text screen it leaves between runs.
const $ = (id) => document.getElementById(id);
const words = makeWords();

function fullscreen() {
  if (document.fullscreenElement) document.exitFullscreen();
  else if (document.documentElement.requestFullscreen) document.documentElement.requestFullscreen().catch(() => {});
}

// The page has something to show: the picture at once, and a frame later the
// words and the buttons in place of the loading state, so that their first
// layout does not hold the first picture back.
function ready() {
  const body = document.body.classList;
  if (!body.contains("loading") || body.contains("pictured")) return;
  body.add("pictured");
  requestAnimationFrame(() => requestAnimationFrame(() => {
    body.remove("loading", "pictured");
    hint.show();
    registerWorker($("note"));
  }));
}

// What to do, for the device in hand: the one last used, a touch screen's
// touches from the start, a pad's buttons once one is found.
const hint = {
  device: "Keyboard",
  show() { if (!document.body.classList.contains("loading")) $("hint").textContent = words.say("Hint" + hint.device); },
  used(device) {
    if (device === hint.device) return;
    hint.device = device;
    hint.show();
  },
};

// The score beside the picture, as page text that can be read: the game's
// own digits are small and dark. Looked at every frame, said when it changes.
function makeScoreLine(line) {
  let said = "";
  return () => {
    const game = bridge.gameState();
    const text = game.running ? words.say("Score", game.Score, game.Best) : said;
    if (text === said) return;
    said = text;
    line.textContent = text;
    line.hidden = false;
  };
}

// The languages the module has words for, to choose from; the choice is kept.
function attachLanguages(select) {
  const fill = () => {
    select.replaceChildren(...words.languages.map(({tag, name}) =>
      Object.assign(document.createElement("option"), {value: tag, textContent: name, selected: tag === words.tag})));
    select.hidden = words.languages.length < 2;
  };
  select.addEventListener("change", () => words.choose(select.value));
  words.onChange(fill);
  fill();
}

function start() {
  const facts = bridge.facts, note = $("note");
  words.learn(bridge.words);
  words.onChange(() => hint.show());
  attachLanguages($("language"));
  sayFromFile(note);
  if (navigator.maxTouchPoints > 0 || matchMedia("(pointer: coarse)").matches) {
    document.body.classList.add("touch");
    hint.device = "Touch";
  }
  const score = makeScoreLine($("score"));
  const screen = bridge.screen = makeScreen(facts, $("screen"), $("text"), $("lines"));
  // The first picture ends the loading state.
  const putRows = screen.putRows;
  screen.putRows = (...rows) => {
    screen.putRows = putRows;
    ready();
    putRows(...rows);
  };
  const sound = bridge.sound = makeSound(facts.sampleRate);
  const soundButtons = attachSoundButtons($("mute"), $("volume"), sound);
  const share = makeShare(note, $("again"));

  // A new picture ends the run, or the text screen's wait, and plays on it.
  let restart = false, playAgain = null;
  const actions = {
    fullscreen,
    pause: attachPause($("pause")),
    ended: () => playAgain !== null,
    again: () => { if (playAgain) playAgain(); },
    // The keyboard or a touch plays (set once the gamepads are attached).
    played: () => {},
    // Something may need frames again (set once the frame loop is made).
    awake: () => {},
    // The touch controls come with the first touch on a screen that hid them.
    touched() {
      hint.used("Touch");
      if (document.body.classList.contains("touch")) return;
      document.body.classList.add("touch");
      screen.layout();
    },
    // The device last played with, for the words.
    used: hint.used,
    padFound() {
      hint.used("Pad");
      note.textContent = words.say("GamepadFound");
    },
  };
  const control = attachInput($("screen"), sound, actions);
  const pads = attachGamepads(control, sound, actions);
  actions.played = pads.playedWithout;
  bridge.toggleFullscreen = fullscreen;
  bridge.tellState = (state) => {
    actions.pause.shown(state.paused);
    soundButtons.shown(state);
  };
  soundButtons.restore();
  // Held as a finger holds a key: the game looks at Esc only between frames,
  // and a frame with a tone outlasts the shortest tap.
  // The program ends from any screen, the credits too, where Esc would
  // start a game: the host's own End, not the game's key.
  const calmEnd = attachEndButton($("esc"), () => {
    sound.start();
    bridge.hostInput("EndButton");
  });
  $("full").addEventListener("click", () => bridge.hostInput("FullscreenButton"));
  attachPictures($("picture"), $("file"), note, () => {
    restart = true;
    if (playAgain) playAgain();
    else bridge.requestEnd();
  });

  // A machine waiting for the frame runs up to it and draws it itself; the
  // gamepads are read first, so that what they press is in that frame.
  // While the run stands still, or the end screen waits, and no gamepad
  // could answer, the page asks for no frames once the last is drawn: a frame
  // loop that draws nothing still costs the browser a tenth of a core. The
  // machine's next wait for a frame, or a pad plugged in, starts it again.
  // Where the canvas is handed over by itself (screen.js), the frames are a
  // worker's animation frames (frame_clock.js) once it is there: each of the
  // window's own runs the whole document's frame, style to commit, which
  // costs Chromium about a tenth of what the page does. Elsewhere a canvas
  // drawn from a message could be shown a frame late, so the frames are the
  // window's there, as they are until the worker is there. The worker's
  // frames come from the loop's start until it stops (clocked), not a frame
  // for each asking: a message each way a frame cost the page a twentieth of
  // its share. A frame that comes after the stop is left unanswered.
  let looping = false, stillFrames = 0, clock = null, clocked = false;
  const next = () => (clock ? clocked || clock.postMessage(clocked = true) : requestAnimationFrame(tick));
  const tick = () => {
    pads.poll();
    const machine = bridge.frame;
    bridge.frame = null;
    if (machine) machine();
    else bridge.animationFrame();
    score();
    stillFrames = (actions.pause.paused || actions.ended()) && !pads.plugged ? stillFrames + 1 : 0;
    if (stillFrames > 1) {
      looping = false;
      if (clocked) clock.postMessage(clocked = false);
      return;
    }
    next();
  };
  const loop = actions.awake = bridge.wantFrame = () => {
    stillFrames = 0;
    if (looping) return;
    looping = true;
    next();
  };
  if (screen.desynchronized) {
    const worker = new Worker("frame_clock.js");
    // There (1): the next frame asked for is the worker's; each comes as a 0.
    worker.onmessage = (e) => (e.data ? (clock = worker) : looping && tick());
  }
  loop();

  bridge.keepGame = (name, text) => (text === null ? fame.drop(name) : fame.keep(name, text));
  bridge.fameDo = (what, keys) => {
    if (what === "again") actions.again();
    else if (what === "share") share.shareKeys(keys);
    else if (what === "replay") share.replayKeys(keys);
  };
  (async () => {
    for (const entry of (await kept) || []) bridge.fameAdd(entry.name, entry.text);
    bridge.fameLoaded();
    for (;;) {
      screen.showText(null);
      document.body.classList.remove("ended");
      await share.run();
      bridge.releaseControls();
      calmEnd();
      if (restart) { restart = false; continue; }
      ready();
      document.body.classList.add("ended");
      pads.listen();
      screen.showText(bridge.textScreen());
      share.ended();
      $("again").focus();
      await new Promise((resolve) => { playAgain = resolve; $("again").onclick = resolve; });
      playAgain = null;
      restart = false;
      share.next();
    }
  })().catch((e) => { note.textContent = String(e); });
}

// A player's visit loads the player's build of the module; a replay, or a
// test that asks for a trace, the build that also reads key scripts and
// writes traces.
const build = location.hash.startsWith("#keys=") || new URLSearchParams(location.search).has("keys") ||
    (window.paddle13 && window.paddle13.trace) ? "paddle13-replay" : "paddle13";
// The replay build is kept for play without the network only once a replay
// has fetched it.
const loader = makeLoader($("hint"), $("progress"), build + ".wasm", build === "paddle13-replay"
  ? words.say("NeedsNetworkOnce") : null);
// The kept games are read while the module loads.
const fame = makeFameStore($("note")), kept = fame.load();
bridge.load(build, start, loader.instantiateWasm, loader.fetchFile, () => loader.failed());
keepForOffline($("note"));
