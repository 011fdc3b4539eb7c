// A game as a link: the keys played, as a key script deflated and in
// base64url in the link's fragment, which never reaches a server. The page
// opened with such a link, or with ?keys= and a key script of this site,
// replays that game at the speed it was played on the machine's own clock,
// so it is that game to the byte, and then offers play.
function makeShare(note, again) {
  const origin = location.origin;
  const sign = document.createElement("div");
  sign.id = "replay";
  sign.hidden = true;
  document.querySelector("#info h1").after(sign);
  const button = document.createElement("button");
  button.id = "share";
  button.textContent = "Share this game";
  button.hidden = true;
  again.after(button);
  let first = true, replayed = false;

  const squeeze = (bytes, Stream) =>
    new Response(new Blob([bytes]).stream().pipeThrough(new Stream("deflate-raw"))).arrayBuffer();
  const toBase64Url = (bytes) => {
    let text = "";
    for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
    return btoa(text).replace(/\+/g, "-").replace(/\//g, "_").replace(/=+$/, "");
  };
  const fromBase64Url = (text) =>
    Uint8Array.from(atob(text.replace(/-/g, "+").replace(/_/g, "/")), (c) => c.charCodeAt(0));

  // The script the page was opened with, named as its errors name it, or null.
  async function openedWith() {
    if (location.hash.startsWith("#keys=")) {
      const bytes = fromBase64Url(location.hash.slice("#keys=".length));
      return {name: "shared.keys", bytes: new Uint8Array(await squeeze(bytes, DecompressionStream))};
    }
    const keys = new URLSearchParams(location.search).get("keys");
    if (keys === null) return null;
    const url = new URL(keys, location.href);
    if (url.origin !== origin) throw new Error(`?keys= takes only a key script of this site, not ${url.origin}`);
    const response = await fetch(url);
    if (!response.ok) throw new Error(`${keys}: ${response.status} ${response.statusText}`);
    const name = decodeURIComponent(url.pathname.split("/").pop()) || "keys";
    return {name: name.replace(/[^\w.-]/g, "_"), bytes: new Uint8Array(await response.arrayBuffer())};
  }

  async function share() {
    const link = `${origin}${location.pathname}#keys=` +
        toBase64Url(new Uint8Array(await squeeze(Module.FS.readFile(Module.facts.recording), CompressionStream)));
    const field = document.createElement("input");
    field.id = "link";
    field.readOnly = true;
    field.value = link;
    let copied = false;
    try {
      await navigator.clipboard.writeText(link);
      copied = true;
    } catch (e) {}
    // Said as the page's words are, not as a fault is.
    const said = document.createElement("span");
    said.className = "said";
    said.textContent = copied ? "Link copied: " : "Copy this link: ";
    note.replaceChildren(said, field);
    field.select();
  }
  button.addEventListener("click", () => share().catch((e) => { note.textContent = "No link: " + (e.message || e); }));

  return {
    // One run: the script the page was opened with, the first time, else play.
    async run() {
      replayed = false;
      let script = null;
      if (first) {
        first = false;
        script = await openedWith().catch((e) => { note.textContent = e.message || String(e); return null; });
      }
      // What the tests' hooks ask to be traced.
      const trace = (window.paddle13 && window.paddle13.trace) || "";
      if (script) {
        Module.FS.writeFile(script.name, script.bytes);
        sign.textContent = "Replay";
        sign.hidden = false;
        await Module.ccall("web_replay", "number", ["string", "string", "number"], [script.name, trace, 1], {async: true});
        const problem = Module.UTF8ToString(Module._web_problem());
        if (!problem) {
          replayed = true;
          return;
        }
        note.textContent = problem;
        sign.hidden = true;
      }
      await Module.ccall("web_play", "number", ["string"], [trace], {async: true});
    },
    // The run ended: a replay's score and Play yourself, or a game to share.
    ended() {
      if (replayed) {
        const score = JSON.parse(Module.UTF8ToString(Module._web_game_state())).Score;
        sign.textContent = `Replay - final score ${score}`;
        again.textContent = "Play yourself";
        history.replaceState(null, "", location.pathname);
      } else {
        button.hidden = false;
      }
    },
    // Play again (or yourself) was pressed.
    next() {
      replayed = false;
      sign.hidden = true;
      button.hidden = true;
      again.textContent = "Play again";
    },
  };
}
