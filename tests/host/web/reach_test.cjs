// The page's reach and what it takes from outside, in headless Chromium:
// offline play and installing, a game shared as a link and replayed, the
// slices of a long replay, and every refusal of outside input.
//   node reach_test.cjs SITE_DIR PADDLE13_HEADLESS WORK_DIR
"use strict";
const puppeteer = require("puppeteer-core");
const {execFileSync, spawnSync} = require("child_process");
const fs = require("fs");
const http = require("http");
const os = require("os");
const path = require("path");
const zlib = require("zlib");

const [site, headless, work] = process.argv.slice(2);
const demo = path.join(__dirname, "..", "..", "..", "demo");
const fixtures = path.join(work, "fixtures");
fs.mkdirSync(fixtures, {recursive: true});
const hooks = fs.readFileSync(path.join(__dirname, "page_hooks.js"), "utf8");

// A key script that goes wrong on its third line, as the headless player names it.
const badScript = "# credits, then a word no script knows\n100 tap Space\n200 frobnicate Left\n";
fs.writeFileSync(path.join(fixtures, "bad.keys"), badScript);

const TYPES = {".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm",
  ".webmanifest": "application/manifest+json", ".png": "image/png"};
const requests = [];
// Set, the server answers nothing, as when the network is gone: the browser's
// offline mode does not reach the service worker's own fetches.
let unreachable = false;
function serve() {
  const server = http.createServer((req, res) => {
    if (unreachable) {
      req.socket.destroy();
      return;
    }
    const name = new URL(req.url, "http://localhost").pathname;
    requests.push(name);
    // A response that never ends: its head and a line, then nothing.
    if (name.startsWith("/stall/")) {
      res.writeHead(200, {"Content-Type": "text/plain"});
      res.write("# a key script that never comes\n");
      return;
    }
    const file = name === "/replay.html" ? path.join(__dirname, "replay.html") :
        name === "/bridge.js" ? path.join(__dirname, "../../../host/web/page/bridge.js") :
        name.startsWith("/demo/") ? path.join(demo, path.basename(name)) :
        name.startsWith("/fixtures/") ? path.join(fixtures, path.basename(name)) :
        path.join(site, name === "/" ? "index.html" : name);
    fs.readFile(file, (error, data) => {
      res.writeHead(error ? 404 : 200, {"Content-Type": TYPES[path.extname(file)] || "application/octet-stream"});
      res.end(error ? undefined : data);
    });
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(server)));
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const game = (page) => page.evaluate(() => paddle13.game());
const note = (page) => page.$eval("#note", (e) => e.textContent);
function assert(condition, message) {
  if (!condition) throw new Error(message);
}

async function firstPicture(page) {
  await page.waitForFunction(() => paddle13.firstFrameMs !== null, {timeout: 15000});
}

// Plays: Space (or a tap on a phone) starts, the paddle moves.
async function plays(page, phone) {
  if (phone) {
    const box = await (await page.$("#screen")).boundingBox();
    await page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
  } else {
    await page.keyboard.press("Space");
  }
  await page.waitForFunction(() => paddle13.game().mode === "play", {timeout: 5000});
  const before = (await game(page)).PaddleX;
  await page.keyboard.down("ArrowRight");
  await sleep(400);
  await page.keyboard.up("ArrowRight");
  const after = (await game(page)).PaddleX;
  assert(after > before, `Right held: PaddleX from ${before} to ${after}`);
}

// The page as a tab in the background (hidden) or in sight.
const setHidden = (page, hidden) => page.evaluate((h) => {
  Object.defineProperty(document, "hidden", {configurable: true, get: () => h});
  Object.defineProperty(document, "visibilityState", {configurable: true, get: () => (h ? "hidden" : "visible")});
  document.dispatchEvent(new Event("visibilitychange"));
}, hidden);

const phone = {viewport: {width: 390, height: 844, isMobile: true, hasTouch: true, deviceScaleFactor: 3},
  userAgent: "Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) Mobile Safari/537.36"};

const cases = {
  async "after one visit the page plays with the network off, installable, under its own CSP"(page, base, device) {
    const visit = requests.length;
    await page.goto(base + "/");
    await firstPicture(page);
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null, {timeout: 10000});
    const client = await page.createCDPSession();
    const {installabilityErrors} = await client.send("Page.getInstallabilityErrors");
    assert(installabilityErrors.length === 0, "not installable: " + JSON.stringify(installabilityErrors));
    const policy = await page.$eval("meta[http-equiv='Content-Security-Policy']", (m) => m.content);
    for (const part of ["script-src 'self' 'wasm-unsafe-eval'", "connect-src 'self'", "default-src 'self'"]) {
      assert(policy.includes(part), `CSP lacks ${part}: ${policy}`);
    }

    await page.setOfflineMode(true);
    await page.reload();
    await firstPicture(page);
    await plays(page, device === "phone");
    assert(await page.evaluate(() => window.violations.length === 0), "CSP violations: " +
        JSON.stringify(await page.evaluate(() => window.violations)));
    // A player's visit leaves the replay build alone; the first replay fetches it, and then it replays offline too.
    const fetched = requests.slice(visit);
    assert(!fetched.some((name) => name.startsWith("/paddle13-replay")), "a player's visit fetched " + fetched.join(" "));
    await page.setOfflineMode(false);
    // Only the fragment differs from the page's address: a reload makes it a new visit.
    await page.goto(base + "/#keys=" + zlib.deflateRawSync("100 tap Space\n").toString("base64url"));
    await page.reload();
    await page.waitForFunction(() => document.getElementById("replay").textContent === "Replay", {timeout: 15000});
    await page.waitForFunction(async () => (await caches.match("paddle13-replay.wasm.deflate")) !== undefined, {timeout: 5000});
    await page.setOfflineMode(true);
    await page.reload();
    await page.waitForFunction(() => document.getElementById("replay").textContent === "Replay", {timeout: 15000});
    assert(await page.evaluate(() => Module.bridge.canReplay()), "offline, the link loaded no replay build");
    // Installing needs a profile of its own, not a fresh context: the next device starts unvisited.
    await page.setOfflineMode(false);
    await page.evaluate(async () => {
      for (const r of await navigator.serviceWorker.getRegistrations()) await r.unregister();
      for (const name of await caches.keys()) await caches.delete(name);
    });
  },

  async "a game played, paused, shared and replayed, paused too: each trace is the headless player's on the link's script"(page, base) {
    await page.evaluateOnNewDocument(() => { paddle13.trace = "/played-trace.jsonl"; });
    await page.goto(base + "/");
    await firstPicture(page);
    await plays(page, false);
    // A pause in the middle of play leaves no mark on the game.
    await page.keyboard.press("KeyP");
    await page.waitForFunction(() => paddle13.game().paused, {timeout: 5000});
    await sleep(300);
    await page.keyboard.press("Space");
    await page.waitForFunction(() => !paddle13.game().paused, {timeout: 5000});
    await page.keyboard.down("ArrowLeft");
    await sleep(250);
    await page.keyboard.up("ArrowLeft");
    await page.keyboard.press("Escape", {delay: 60});
    await page.waitForSelector("#share", {visible: true, timeout: 5000});
    await page.click("#share");
    await page.waitForSelector("#link", {timeout: 5000});
    const link = await page.$eval("#link", (e) => e.textContent);
    const colours = await page.evaluate(() => [document.querySelector("#note .said"), document.getElementById("hint")]
        .map((e) => e && getComputedStyle(e).color));
    assert(colours[0] === colours[1], `the link's words in ${colours[0]}, the page's in ${colours[1]}`);
    assert(link.startsWith(base + "/#keys="), "link: " + link);

    const script = path.join(work, "shared.keys"), expected = path.join(work, "shared_headless.jsonl");
    fs.writeFileSync(script, zlib.inflateRawSync(Buffer.from(link.split("#keys=")[1], "base64url")));
    assert(/tap Space|down Space/.test(fs.readFileSync(script, "utf8")), "the link's script has no Space");
    execFileSync(headless, ["--keys", script, "--trace", expected]);
    const headlessTrace = fs.readFileSync(expected, "utf8");
    const played = await page.evaluate(() => Module.bridge.readFile("/played-trace.jsonl", {encoding: "utf8"}));
    fs.writeFileSync(path.join(work, "played_web.jsonl"), played);
    assert(played === headlessTrace, "the game played and its replay differ: compare played_web.jsonl with " +
        "shared_headless.jsonl in " + work);

    const viewer = await page.browserContext().newPage();
    await viewer.evaluateOnNewDocument(hooks);
    await viewer.evaluateOnNewDocument(() => { paddle13.trace = "/link-trace.jsonl"; });
    await viewer.goto(link);
    await viewer.waitForFunction(() => document.getElementById("replay").textContent === "Replay", {timeout: 15000});
    // The sign comes before the run, which first fetches the picture.
    await viewer.waitForFunction(() => paddle13.game().running, {timeout: 5000})
        .catch(() => { throw new Error("the link did not start a replay"); });
    // The replay stands still while paused, by P and by a hidden tab, and goes on where it stopped.
    const standsStill = async () => {
      await viewer.waitForFunction(() => paddle13.game().paused, {timeout: 5000});
      await sleep(100);
      const a = await viewer.evaluate(() => paddle13.game());
      await sleep(400);
      const b = await viewer.evaluate(() => paddle13.game());
      assert(a.time_ms === b.time_ms && a.BallX === b.BallX && a.BallY === b.BallY, "the replay went on while paused");
    };
    await viewer.keyboard.press("KeyP");
    await standsStill();
    await viewer.keyboard.press("KeyP");
    await viewer.waitForFunction(() => !paddle13.game().paused, {timeout: 5000});
    await setHidden(viewer, true);
    await standsStill();
    await setHidden(viewer, false);
    await viewer.click("#pause");
    await viewer.waitForFunction(() => !paddle13.game().paused, {timeout: 5000});
    await viewer.waitForSelector("#again", {visible: true, timeout: 60000});
    const trace = await viewer.evaluate(() => Module.bridge.readFile("/link-trace.jsonl", {encoding: "utf8"}));
    fs.writeFileSync(path.join(work, "shared_web.jsonl"), trace);
    assert(trace === headlessTrace, "traces differ: compare shared_web.jsonl with shared_headless.jsonl in " + work);
    const sign = await viewer.$eval("#replay", (e) => e.textContent);
    // The sign gives the game's best, not the score after its last miss.
    const finalBest = (await viewer.evaluate(() => paddle13.game())).Best;
    assert(sign === `Replay - best score ${finalBest}`, `sign: ${sign}`);
    assert(await viewer.$eval("#again", (e) => e.textContent) === "Play yourself", "no Play yourself");
    await viewer.click("#again");
    await viewer.waitForFunction(() => paddle13.game().running && paddle13.game().mode === "attract", {timeout: 5000});
    assert(await viewer.evaluate(() => location.hash === "" && document.getElementById("replay").hidden),
        "Play yourself kept the replay's link or sign");
    await plays(viewer, false);
  },

  async "a ten-minute script replays in slices that leave the tab answering, the same trace"(page, base) {
    const expected = path.join(work, "ten_headless.jsonl");
    execFileSync(headless, ["--keys", path.join(demo, "ten_minutes.keys"), "--trace", expected]);
    // A timer chain that runs as long as the replay: each gap is a task the page could not answer within.
    await page.evaluateOnNewDocument(() => {
      window.gaps = {count: 0, longest: 0, began: performance.now()};
      let last = performance.now();
      const next = () => {
        const now = performance.now();
        gaps.longest = Math.max(gaps.longest, now - last);
        ++gaps.count;
        last = now;
        if (!window.replay || window.replay.trace === null) setTimeout(next, 0);
        else gaps.ended = now;
      };
      setTimeout(next, 0);
    });
    await page.goto(`${base}/replay.html?keys=demo/ten_minutes.keys`);
    await page.waitForFunction(() => replay.trace !== null || replay.error, {timeout: 120000});
    const {trace, gaps} = await page.evaluate(() => ({trace: replay.trace || replay.error, gaps: window.gaps}));
    fs.writeFileSync(path.join(work, "ten_web.jsonl"), trace);
    assert(trace === fs.readFileSync(expected, "utf8"), "traces differ: ten_web.jsonl, ten_headless.jsonl in " + work);
    assert(gaps.count > 100, `the page's timers ran ${gaps.count} times during the replay`);
    console.log(`# ten-minute replay: ${((gaps.ended - gaps.began) / 1000).toFixed(1)} s, ${gaps.count} timer turns, ` +
        `longest gap ${gaps.longest.toFixed(1)} ms`);
  },

  async "a game longer than ten minutes replays to its own end, the headless player's trace"(page, base) {
    fs.writeFileSync(path.join(fixtures, "long.keys"), "300 tap Space\n700000 down Right\n700400 up Right\n" +
        "705000 tap Esc\n");
    const expected = path.join(work, "long_headless.jsonl");
    execFileSync(headless, ["--keys", path.join(fixtures, "long.keys"), "--trace", expected]);
    await page.goto(`${base}/replay.html?keys=fixtures/long.keys`);
    await page.waitForFunction(() => replay.trace !== null || replay.error, {timeout: 120000});
    const trace = await page.evaluate(() => replay.trace || replay.error);
    fs.writeFileSync(path.join(work, "long_web.jsonl"), trace);
    const exit = JSON.parse(trace.trim().split("\n").pop());
    assert(exit.ev === "exit" && exit.ended_by === "program" && exit.t > 705000, "the replay ended " + JSON.stringify(exit));
    assert(trace === fs.readFileSync(expected, "utf8"), "traces differ: long_web.jsonl, long_headless.jsonl in " + work);
  },

  async "outside input is refused with its reason in the note, and the page plays on"(page, base, device, server) {
    const expectedError = spawnSync(path.resolve(headless), ["--keys", "bad.keys", "--trace", "/dev/null"], {cwd: fixtures})
        .stderr.toString().trim();
    assert(/^bad\.keys:3: /.test(expectedError), "headless: " + expectedError);
    const other = `http://localhost:${server.address().port}`;
    // A day of play's worth of lines and more: a key script larger than the page takes.
    const line = "# " + "x".repeat(61) + "\n";
    fs.writeFileSync(path.join(fixtures, "huge.keys"), line.repeat((5 << 20) / line.length));
    const link = (text) => "/#keys=" + zlib.deflateRawSync(text).toString("base64url");
    const table = [
      {url: `/?keys=${encodeURIComponent(other + "/demo/demo.keys")}`, says: "?keys= takes only a key script of this site"},
      {url: "/?keys=fixtures/bad.keys", says: expectedError},
      {url: "/?keys=fixtures/none.keys", says: "fixtures/none.keys: 404"},
      {url: "/?keys=fixtures/huge.keys", says: "fixtures/huge.keys: larger than any game's key script (more than 4 MiB)"},
      {url: "/?keys=stall/forever.keys", says: "stall/forever.keys: no answer for 10 s"},
      {url: "/#keys=notdeflate", says: "this link's game cannot be read: its key script has a block of an unknown kind"},
      {url: "/#keys=AB$D", says: "this link's game cannot be read: character 3 is not base64url"},
      {url: link("100 tap Spacebar\n"), says: "this link's game cannot be read: line 1: unknown key 'Spacebar'"},
      // 256 MiB of zeros in a link of 350 KB: read as far as the cap, no further.
      {url: link(Buffer.alloc(256 << 20, 0x30)), says: "this link's game cannot be read: its key script inflates to more than 4 MiB",
       small: true},
    ];
    let plain = 0;
    for (const {url, says, small} of table) {
      requests.length = 0;
      await page.goto(base + url);
      await firstPicture(page);
      await page.waitForFunction(() => document.getElementById("note").textContent !== "", {timeout: 20000});
      const text = await note(page);
      assert(text.includes(says), `${url.slice(0, 80)}: note ${JSON.stringify(text)}, not ${JSON.stringify(says)}`);
      // The module's memory stays near what a plain visit takes.
      const memory = await page.evaluate(() => Module.HEAP8.length);
      if (!plain) plain = memory;
      assert(!small || memory <= plain + (24 << 20), `${url.slice(0, 40)}: the module's memory ${memory}, ${plain} at first`);
      assert(!(await page.evaluate(() => document.getElementById("replay").hidden === false)), `${url}: Replay shown`);
      assert(!requests.includes("/demo/demo.keys"), `${url}: fetched ${requests.join(", ")}`);
      await page.waitForFunction(() => paddle13.game().running, {timeout: 5000});
    }
    await plays(page, device === "phone");

    // A picture one byte larger than any the game draws, refused before it is read.
    const large = path.join(fixtures, "large.bmp");
    fs.writeFileSync(large, Buffer.alloc(66614, 0x42));
    await page.evaluate(() => {
      window.allocations = 0;
      const malloc = Module._malloc;
      Module._malloc = (n) => { ++allocations; return malloc(n); };
    });
    const [chooser] = await Promise.all([page.waitForFileChooser(), page.click("#picture")]);
    await chooser.accept([large]);
    await page.waitForFunction(() => document.getElementById("note").textContent.includes("large.bmp"), {timeout: 5000});
    const refusal = await note(page);
    assert(refusal.includes("66,614 bytes") && refusal.includes("66,613 bytes"), "note: " + refusal);
    assert(await page.evaluate(() => allocations === 0), "the large picture was given memory");
    assert((await page.evaluate(() => paddle13.exit)) === null, "the game did not go on");
  },

  // Served as python3 -m http.server serves it: a Last-Modified and no word on
  // caching, so the browser may take the files as fresh for weeks. A second
  // build put over the first must be what the new build's cache keeps.
  async "a build deployed over another is what the page keeps, every file of it"(page) {
    const folder = fs.mkdtempSync(path.join(work, "deployed-"));
    fs.cpSync(site, folder, {recursive: true});
    const old = new Date(Date.now() - 365 * 24 * 3600 * 1000).toUTCString();
    const server = http.createServer((req, res) => {
      const name = new URL(req.url, "http://localhost").pathname;
      const file = path.join(folder, name === "/" ? "index.html" : name);
      fs.readFile(file, (error, data) => {
        res.writeHead(error ? 404 : 200, {"Content-Type": TYPES[path.extname(file)] || "application/octet-stream",
          "Last-Modified": old});
        res.end(error ? undefined : data);
      });
    });
    await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
    const base = `http://127.0.0.1:${server.address().port}`;
    try {
      const cacheNames = () => page.evaluate(() => caches.keys());
      await page.goto(base + "/");
      await firstPicture(page);
      await page.waitForFunction(() => navigator.serviceWorker.controller !== null, {timeout: 10000});
      const [first] = await cacheNames();
      // The second build: every file changed, the module by a custom section
      // at its end (id 0, its size, a name), which leaves it a module.
      const section = Buffer.concat([Buffer.from([0, 9, 8]), Buffer.from("build2..")]);
      for (const name of fs.readdirSync(folder)) {
        const file = path.join(folder, name);
        if (!fs.statSync(file).isFile()) continue;
        if (name.endsWith(".wasm")) fs.appendFileSync(file, section);
        else if (name.endsWith(".js")) fs.appendFileSync(file, "\n// the second build\n");
        else if (name.endsWith(".html")) fs.appendFileSync(file, "<!-- the second build -->\n");
      }
      const worker = path.join(folder, "sw.js");
      fs.writeFileSync(worker, fs.readFileSync(worker, "utf8").replace(/paddle13-[0-9a-f]+/, "paddle13-second"));
      await page.reload();
      await page.waitForFunction(async () => {
        const names = await caches.keys();
        return names.length === 1 && names[0] === "paddle13-second";
      }, {timeout: 15000}).catch(async () => { throw new Error(`caches ${await cacheNames()}, first ${first}`); });
      const kept = await page.evaluate(async () => {
        const cache = await caches.open("paddle13-second");
        const out = {};
        for (const request of await cache.keys()) {
          const bytes = await (await cache.match(request)).arrayBuffer();
          out[new URL(request.url).pathname] = [...new Uint8Array(await crypto.subtle.digest("SHA-256", bytes))]
              .map((b) => b.toString(16).padStart(2, "0")).join("");
        }
        return out;
      });
      const digest = (file) => require("crypto").createHash("sha256").update(fs.readFileSync(file)).digest("hex");
      const names = Object.keys(kept);
      assert(names.length >= 6, "kept: " + names.join(" "));
      const stale = names.filter((name) => kept[name] !== digest(path.join(folder, name === "/" ? "index.html" : name)));
      assert(stale.length === 0, "the new build's cache holds the old " + stale.join(", "));
    } finally {
      await page.evaluate(async () => {
        for (const r of await navigator.serviceWorker.getRegistrations()) await r.unregister();
        for (const name of await caches.keys()) await caches.delete(name);
      }).catch(() => {});
      server.close();
    }
  },

  // Served as a static server serves it (a Last-Modified, and not modified
  // for a request that names it): the worker's install must find the visit's
  // own files rather than download them again, whichever name the page came by.
  async "a first visit by either of the page's names fetches each file once, and both names play offline"(page) {
    const modified = new Date(Date.now() - 3600 * 1000);
    modified.setMilliseconds(0);
    let fetched = [];
    const server = http.createServer((req, res) => {
      const name = new URL(req.url, "http://localhost").pathname;
      const file = path.join(site, name === "/" ? "index.html" : name);
      const headers = {"Content-Type": TYPES[path.extname(file)] || "application/octet-stream",
        "Last-Modified": modified.toUTCString()};
      if (Date.parse(req.headers["if-modified-since"] || "") >= modified.getTime()) {
        res.writeHead(304, headers);
        res.end();
        return;
      }
      fs.readFile(file, (error, data) => {
        if (!error) fetched.push(name);
        res.writeHead(error ? 404 : 200, headers);
        res.end(error ? undefined : data);
      });
    });
    await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
    const base = `http://127.0.0.1:${server.address().port}`;
    const forget = () => page.evaluate(async () => {
      for (const r of await navigator.serviceWorker.getRegistrations()) await r.unregister();
      for (const name of await caches.keys()) await caches.delete(name);
    }).catch(() => {});
    try {
      for (const [came, other] of [["/", "/index.html"], ["/index.html", "/"]]) {
        fetched = [];
        await page.goto(base + came);
        await firstPicture(page);
        await page.waitForFunction(() => navigator.serviceWorker.controller !== null, {timeout: 10000});
        await page.waitForFunction(async () => (await caches.keys()).length === 1, {timeout: 10000});
        const twice = fetched.filter((name, i) => fetched.indexOf(name) !== i);
        assert(twice.length === 0, `a first visit to ${came} fetched ${twice.join(" ")} again: ${fetched.join(" ")}`);
        assert(!fetched.includes(other), `a first visit to ${came} also fetched ${other}`);
        for (const name of ["/paddle13.wasm", "/QUAV.BMP"]) {
          assert(fetched.includes(name + ".deflate") && !fetched.includes(name), `not ${name} deflated: ${fetched.join(" ")}`);
        }
        await page.setOfflineMode(true);
        for (const name of [came, other]) {
          await page.goto(base + name);
          await firstPicture(page);
        }
        await page.setOfflineMode(false);
        await forget();
        // The next visit is a first one too: nothing of this one in the browser's cache.
        const client = await page.createCDPSession();
        await client.send("Network.clearBrowserCache");
        await client.detach();
      }
    } finally {
      await page.setOfflineMode(false).catch(() => {});
      await forget();
      server.close();
    }
  },

  async "a browser that cannot inflate plays from the plain files"(page, base) {
    const visit = requests.length;
    await page.evaluateOnNewDocument(() => { delete window.DecompressionStream; });
    await page.goto(base + "/");
    await firstPicture(page);
    await plays(page, false);
    const fetched = requests.slice(visit);
    for (const name of ["/paddle13.wasm", "/QUAV.BMP"]) {
      assert(fetched.includes(name), `no ${name}: ${fetched.join(" ")}`);
    }
  },

  async "a second game's link opened in the same tab replays that game"(page, base) {
    const link = (text) => base + "/#keys=" + zlib.deflateRawSync(text).toString("base64url");
    await page.goto(link("100 tap Space\n"));
    await page.waitForFunction(() => document.getElementById("replay").textContent === "Replay", {timeout: 15000});
    await page.waitForFunction(() => paddle13.game().mode === "play", {timeout: 10000});
    // Ended by its Esc once play has begun: the sign then gives its score.
    await Promise.all([page.waitForNavigation({timeout: 15000}),
      page.evaluate((to) => { location.href = to; }, link("100 tap Space\n6000 tap Esc\n"))]);
    // The new link reloads the page, which may end a wait begun on the old document.
    const replayed = () => page.waitForFunction(
        () => document.getElementById("replay").textContent.startsWith("Replay - best score"), {timeout: 15000, polling: 100});
    for (let tries = 0; ; ++tries) {
      try {
        await replayed();
        break;
      } catch (e) {
        if (tries < 20 && /context was destroyed|detached|Cannot find context/.test(e.message)) continue;
        throw new Error(`the second link was not replayed (${e.message}): sign ${await page.$eval("#replay", (x) => x.textContent)}`);
      }
    }
  },

  async "a first shared link opened without the network says that it needs it once"(page, base) {
    await page.goto(base + "/");
    await firstPicture(page);
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null, {timeout: 10000});
    unreachable = true;
    try {
      await page.goto(base + "/#keys=" + zlib.deflateRawSync("100 tap Space\n").toString("base64url"));
      await page.reload();
      await page.waitForFunction(() => document.getElementById("hint").textContent.includes("needs the network once"),
          {timeout: 10000}).catch(async () => {
        throw new Error(`the page says ${JSON.stringify(await page.$eval("#hint", (e) => e.textContent))}`);
      });
    } finally {
      unreachable = false;
      await page.evaluate(async () => {
        for (const r of await navigator.serviceWorker.getRegistrations()) await r.unregister();
        for (const name of await caches.keys()) await caches.delete(name);
      }).catch(() => {});
    }
  },

  async "opened from a file, the page plays and says only what it cannot do from there, in its own colour"(page) {
    await page.goto("file://" + path.resolve(site, "index.html"));
    await page.waitForFunction(() => paddle13.firstFrameMs !== null, {timeout: 10000});
    await page.waitForFunction(() => document.getElementById("note").textContent !== "", {timeout: 5000});
    const text = await note(page);
    assert(/offline/.test(text) && /install/.test(text) && /share/.test(text) && !/http/.test(text), "note: " + text);
    const colours = await page.evaluate(() => [getComputedStyle(document.querySelector("#note .said")).color,
      getComputedStyle(document.getElementById("hint")).color]);
    assert(colours[0] === colours[1], `the note in ${colours[0]}, the page's words in ${colours[1]}`);
  },
};

// Where it matters, each case on a desktop and on a phone.
const devices = {
  "after one visit": ["desktop", "phone"],
  "outside input": ["desktop", "phone"],
};

(async () => {
  const server = await serve();
  const base = `http://127.0.0.1:${server.address().port}`;
  const userDataDir = fs.mkdtempSync(path.join(os.tmpdir(), "paddle13-chromium-"));
  const args = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
    "--disable-component-update", "--disable-sync", `--user-data-dir=${userDataDir}`,
    "--autoplay-policy=user-gesture-required", "--allow-file-access-from-files"];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  const browser = await puppeteer.launch({executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
    headless: true, ignoreDefaultArgs: ["--headless=new"], args, userDataDir});
  let failed = 0;
  try {
    for (const [name, run] of Object.entries(cases)) {
      // A part of a name picks the cases to run, for a quicker look.
      if (process.env.WEB_TEST_ONLY && !name.includes(process.env.WEB_TEST_ONLY)) continue;
      const key = Object.keys(devices).find((k) => name.startsWith(k));
      for (const device of key ? devices[key] : ["desktop"]) {
        const installs = name.includes("installable");
        const context = installs ? browser.defaultBrowserContext() : await browser.createBrowserContext();
        const page = await context.newPage();
        if (device === "phone") {
          await page.setUserAgent(phone.userAgent);
          await page.setViewport(phone.viewport);
        } else {
          await page.setViewport({width: 800, height: 600});
        }
        await page.evaluateOnNewDocument(hooks);
        await page.evaluateOnNewDocument(() => {
          window.violations = [];
          document.addEventListener("securitypolicyviolation", (e) => violations.push(e.violatedDirective + " " + e.blockedURI));
        });
        const errors = [];
        page.on("pageerror", (e) => errors.push(e.message));
        const label = `${name} (${device})`;
        try {
          await run(page, base, device, server);
          assert(name.includes("from a file") || errors.length === 0, "page errors: " + errors.join("; "));
          console.log(`ok - ${label}`);
        } catch (e) {
          ++failed;
          console.log(`not ok - ${label}: ${e.message}`);
        }
        await (installs ? page.close() : context.close());
      }
    }
  } finally {
    await browser.close();
    server.close();
    fs.rmSync(userDataDir, {recursive: true, force: true});
  }
  process.exit(failed ? 1 : 0);
})().catch((e) => {
  console.error(e);
  process.exit(1);
});
