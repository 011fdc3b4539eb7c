// The page's one boundary with the module: every export the page calls is
// wrapped here, and everything the module calls on the page (bridge.cpp's
// EM_JS) reaches it through this object, as Module.bridge. No other script
// of the page reads or sets a property of the module.
const bridge = {
  // -- Set by the module (bridge.cpp), read by the page --
  facts: null,         // the machine's sizes and rates, before the page lays itself out
  controls: new Map(), // control name: its number in the module's table
  learnFacts(facts) { bridge.facts = facts; },
  learnControl(name, number) { bridge.controls.set(name, number); },
  // -- Set by the page, called by the module --
  screen: null,        // putRows(heap, at, y0, y1, x0, x1): changed rows of the picture
  sound: null,         // queue(samples, first): the speaker's samples on its axis
  tellState() {},      // ({paused, muted, volume, countingFrames}): the host's own state changed
  toggleFullscreen() {},
  fetchFile: null,     // (url) => bytes or null: the files beside the page, through its loader
  wantFrame() {},      // the machine waits for an animation frame: the page's loop must run
  keepGame() {},       // (name, text or null): a kept game's entry written, or removed
  fameDo() {},         // (what, keys): the end screen asks "again", "replay" or "share" of a game
  // The machine's yields (Asyncify): 0 until the page's animation frame, 1
  // the page's next task, 2 until woken.
  frame: null,
  machineYield(when) {
    return new Promise((resolve) => {
      if (when === 0) {
        bridge.frame = resolve;
        bridge.wantFrame();
      } else if (when === 1) {
        if (!hop) {
          hop = new MessageChannel();
          hop.port1.onmessage = () => { const r = hopped; hopped = null; r(); };
        }
        hopped = resolve;
        hop.port2.postMessage(0);
      } else {
        woken = resolve;
      }
    });
  },
  machineWake() {
    const r = woken;
    woken = null;
    if (r) r();
  },

  // -- The module's exports, for the page --
  // Loads the module's build and calls ready once it has started, or failed
  // when its script does not come.
  load(build, ready, instantiateWasm, fetchFile, failed) {
    bridge.fetchFile = fetchFile || ((name) => fetch(name).then((r) => (r.ok ? r.arrayBuffer() : null)));
    window.Module = {postRun: [ready], instantiateWasm, bridge};
    document.body.append(Object.assign(document.createElement("script"), {src: build + ".js", onerror: failed}));
  },
  // Exports only, called straight: a ccall while the machine sleeps would wait for its end.
  play: (trace) => Module.ccall("web_play", "number", ["string"], [trace], {async: true}),
  replay: (name, trace, paced) =>
    Module.ccall("web_replay", "number", ["string", "string", "number"], [name, trace, paced ? 1 : 0], {async: true}),
  replayLink: (name, trace, paced) =>
    Module.ccall("web_replay_link", "number", ["string", "string", "number"], [name, trace, paced ? 1 : 0], {async: true}),
  canReplay: () => typeof Module._web_replay === "function",
  problem: () => Module.UTF8ToString(Module._web_problem()),
  key: (code, down, alt, plain) =>
    bridge.controls.has(code) && Module._web_key(bridge.controls.get(code), down ? 1 : 0, alt ? 1 : 0, plain ? 1 : 0) === 1,
  control: (name, down) => bridge.controls.has(name) && Module._web_control(bridge.controls.get(name), down ? 1 : 0) === 1,
  hostInput: (name, pad) => withText(name, (at) => Module._web_host_input(pad ? 1 : 0, at)) === 1,
  setSound: (muted, volume) => Module._web_set_sound(muted ? 1 : 0, volume),
  releaseControls: () => Module._web_release_controls(),
  animationFrame: () => Module._web_animation_frame(),
  pause: (on) => Module._web_pause(on ? 1 : 0),
  pageSeen: (visible, focused) => Module._web_page_seen(visible ? 1 : 0, focused ? 1 : 0),
  requestEnd: () => Module._web_request_end(),
  textScreen: () => Module.UTF8ToString(Module._web_text_screen()),
  exitLine: () => (window.Module && Module.calledRun ? Module.UTF8ToString(Module._web_exit()) : ""),
  gameState: () => JSON.parse(Module.UTF8ToString(Module._web_game_state())),
  // {tag, texts, languages} of the language of tag, which the module takes for its own words too.
  words: (tag) => JSON.parse(withText(tag, (at) => Module.UTF8ToString(Module._web_words(at)))),
  // The page's kept games, handed in once before the first game.
  fameAdd: (name, text) => withText(name, (n) => withText(text, (t) => Module._web_fame_add(n, t))),
  fameLoaded: () => Module._web_fame_loaded(),
  // A picture the player chose: why the game would not draw it, or "".
  usePicture(bytes) {
    const at = Module._malloc(Math.max(1, bytes.length));
    if (!at) throw new Error("no memory for it");
    try {
      Module.HEAPU8.set(bytes, at);
      return Module.UTF8ToString(Module._web_use_picture(at, bytes.length));
    } finally {
      Module._free(at);
    }
  },
  // The module's files, as emscripten's file system had them.
  readFile(path, options) {
    const count = Module._malloc(4), at = withText(path, (p) => Module._web_file_bytes(p, count));
    const bytes = at ? Module.HEAPU8.slice(at, at + Module.HEAPU32[count >> 2]) : null;
    Module._free(count);
    if (!bytes) throw new Error(path + ": no such file");
    return options && options.encoding === "utf8" ? new TextDecoder().decode(bytes) : bytes;
  },
  writeFile(path, data) {
    const bytes = typeof data === "string" ? new TextEncoder().encode(data) : data, at = Module._malloc(bytes.length || 1);
    if (!at) throw new Error(path + ": no memory for " + bytes.length + " bytes");
    Module.HEAPU8.set(bytes, at);
    const kept = withText(path, (p) => Module._web_file_put(p, at, bytes.length));
    Module._free(at);
    if (!kept) throw new Error(path + ": cannot be written");
  },
};
let hop = null, hopped = null, woken = null;

// Calls use with a C string of text in the module's memory.
function withText(text, use) {
  const bytes = new TextEncoder().encode(text), at = Module._malloc(bytes.length + 1);
  Module.HEAPU8.set(bytes, at);
  Module.HEAPU8[at + bytes.length] = 0;
  try {
    return use(at);
  } finally {
    Module._free(at);
  }
}
