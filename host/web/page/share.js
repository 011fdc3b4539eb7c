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
  button.dataset.word = "Share";
  button.textContent = words.say("Share");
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
  // A response that brings nothing for this long is given up.
  const STALL_MS = 10000;

  // A key script of this site, read as it comes and held to the largest a
  // game makes, so that no file can fill the page's memory.
  async function fetchScript(keys, url) {
    const largest = bridge.facts.largestScript;
    const controller = new AbortController();
    let timer = 0;
    const waiting = () => {
      clearTimeout(timer);
      timer = setTimeout(() => controller.abort(), STALL_MS);
    };
    waiting();
    try {
      const response = await fetch(url, {signal: controller.signal});
      if (!response.ok) throw new Error(`${keys}: ${response.status} ${response.statusText}`);
      const reader = response.body.getReader();
      const chunks = [];
      let size = 0;
      for (;;) {
        waiting();
        const {done, value} = await reader.read();
        if (done) break;
        size += value.length;
        if (size > largest) {
          reader.cancel().catch(() => {});
          throw new Error(`${keys}: larger than any game's key script (more than ${largest / 1048576} MiB)`);
        }
        chunks.push(value);
      }
      const bytes = new Uint8Array(size);
      let at = 0;
      for (const chunk of chunks) {
        bytes.set(chunk, at);
        at += chunk.length;
      }
      return bytes;
    } catch (e) {
      if (controller.signal.aborted) throw new Error(`${keys}: no answer for ${STALL_MS / 1000} s; reload to try again`);
      if (e instanceof TypeError) throw new Error(`${keys}: cannot be fetched: the network or the server did not answer`);
      throw e;
    } finally {
      clearTimeout(timer);
    }
  }

  // The script the page was opened with, named as its errors name it, or
  // null. A link's is read by the module, which holds what it inflates to.
  async function openedWith() {
    if (location.hash.startsWith("#keys=")) {
      return {name: "shared.link", link: true, bytes: location.hash.slice("#keys=".length)};
    }
    const keys = new URLSearchParams(location.search).get("keys");
    if (keys === null) return null;
    const url = new URL(keys, location.href);
    if (url.origin !== origin) throw new Error(words.say("KeysElsewhere", url.origin));
    const name = decodeURIComponent(url.pathname.split("/").pop()) || "keys";
    return {name: name.replace(/[^\w.-]/g, "_"), link: false, bytes: await fetchScript(keys, url)};
  }

  // Another game's link opened in this tab is a visit of its own.
  addEventListener("hashchange", () => { if (location.hash.startsWith("#keys=")) location.reload(); });

  const linkOf = async (bytes) =>
    `${origin}${location.pathname}#keys=` + toBase64Url(new Uint8Array(await squeeze(bytes, CompressionStream)));
  async function share(keys) {
    const link = await linkOf(keys ? new TextEncoder().encode(keys) : bridge.readFile(bridge.facts.recording));
    // Shown whole, wrapping, to select or to copy; the keys stay the page's.
    const field = document.createElement("span");
    field.id = "link";
    field.textContent = link;
    let copied = false;
    try {
      await navigator.clipboard.writeText(link);
      copied = true;
    } catch (e) {}
    // Said as the page's words are, not as a fault is.
    const said = document.createElement("span");
    said.className = "said";
    said.textContent = words.say(copied ? "LinkCopied" : "CopyLink") + " ";
    note.replaceChildren(said, field);
    getSelection().selectAllChildren(field);
    // Enter and Space play again, as before the link.
    again.focus();
  }
  const shareSaid = (keys) => share(keys).catch((e) => { note.textContent = words.say("NoLink", e.message || e); });
  button.addEventListener("click", () => shareSaid());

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
        bridge.writeFile(script.name, script.bytes);
        script.bytes = null;
        sign.textContent = words.say("Replay");
        sign.hidden = false;
        await (script.link ? bridge.replayLink(script.name, trace, true) : bridge.replay(script.name, trace, true));
        // Its bytes go: the page's FS keeps what it holds for the life of the tab.
        bridge.writeFile(script.name, "");
        const problem = bridge.problem();
        if (!problem) {
          replayed = true;
          return;
        }
        note.textContent = problem;
        sign.hidden = true;
      }
      await bridge.play(trace);
    },
    // The run ended: a replay's best score and Play yourself, or a game to share.
    ended() {
      if (replayed) {
        const end = JSON.parse(bridge.exitLine() || "{}");
        // A script that did not end its game is stopped a while after its last key.
        const s = Math.floor((end.t || 0) / 1000);
        const best = bridge.gameState().Best;
        sign.textContent = end.ended_by === "host"
          ? words.say("ReplayStopped", `${Math.floor(s / 60)}:${String(s % 60).padStart(2, "0")}`, best)
          : words.say("ReplayScore", best);
        again.dataset.word = "PlayYourself";
        again.textContent = words.say("PlayYourself");
        history.replaceState(null, "", location.pathname);
      } else {
        button.hidden = false;
      }
    },
    // A kept game's link given away, or opened here as a shared link plays.
    shareKeys: (keys) => shareSaid(keys),
    async replayKeys(keys) {
      location.hash = new URL(await linkOf(new TextEncoder().encode(keys))).hash;
    },
    // Play again (or yourself) was pressed.
    next() {
      replayed = false;
      sign.hidden = true;
      button.hidden = true;
      again.dataset.word = "PlayAgain";
      again.textContent = words.say("PlayAgain");
      // A note of the game that ended (its link) goes with it.
      note.replaceChildren();
    },
  };
}
