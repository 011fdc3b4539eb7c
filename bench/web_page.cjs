// The browser page's first visit, start-up and CPU figures in headless Chromium.
//   node web_page.cjs SITE_DIR SECONDS [visit|side]
// visit: the first visit's bytes only; side: the page beside the bare page
// only, for a further round of them (scripts/bench.sh interleaves three).
"use strict";
const puppeteer = require("puppeteer-core");
const {execFileSync} = require("child_process");
const fs = require("fs");
const http = require("http");
const os = require("os");
const path = require("path");
const zlib = require("zlib");

const [site, seconds = "20", only] = process.argv.slice(2);
// What the tests read of the page (its first picture, frames, the game's
// state) is theirs, not the player's page's: put in before the page's scripts.
const hooks = fs.readFileSync(path.join(__dirname, "..", "tests", "host", "web", "page_hooks.js"), "utf8");
const TYPES = {".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm"};
// The floor: a bare page that moves one square on a canvas of the page's
// size, shown at the page's size (floor.html?w=&h=&cw=&ch=), at the display's
// refresh: what any animation costs this browser.
const FLOOR = `<!doctype html><body style="margin:0;background:#000"><canvas id="c"></canvas><script>
const q = new URLSearchParams(location.search), c = document.getElementById("c"), g = c.getContext("2d");
c.width = q.get("w"); c.height = q.get("h");
c.style.width = q.get("cw") + "px"; c.style.height = q.get("ch") + "px";
let x = 0;
(function step() {
  requestAnimationFrame(step);
  g.fillStyle = "#000"; g.fillRect(x, c.height / 2, 24, 24);
  x = (x + 3) % (c.width - 24);
  g.fillStyle = "#fff"; g.fillRect(x, c.height / 2, 24, 24);
})();
</script>`;

// CPU seconds so far of each root's whole tree of processes, by the kind of
// process (renderer, gpu-process, browser, utility/audio...), from their
// CPU-time clocks, which keep what ended threads used (the audio service's
// stream threads come and go with the sound).
function cpuSeconds(roots) {
  const out = execFileSync("python3", [path.join(__dirname, "cpu_windows.py"), "tree", ...Object.values(roots).map(String)]);
  const byPid = JSON.parse(out);
  return Object.fromEntries(Object.entries(roots).map(([name, pid]) => [name, byPid[pid]]));
}

const sum = (kinds) => Object.values(kinds).reduce((a, b) => a + b, 0);

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
}

// A line of scripts/bench.sh's summary, when it asked for one.
function result(what, value, op, goal, unit, detail) {
  const file = process.env.PADDLE13_BENCH_RESULTS;
  if (file) fs.appendFileSync(file, [what, value, op, goal, unit, detail].join("\t") + "\n");
}

(async () => {
  // The paths served, for the list of what a first visit fetches.
  let served = null;
  const server = http.createServer((req, res) => {
    const name = new URL(req.url, "http://localhost").pathname;
    if (name === "/floor.html") {
      res.writeHead(200, {"Content-Type": "text/html"});
      res.end(FLOOR);
      return;
    }
    const file = path.join(site, name === "/" ? "index.html" : name);
    fs.readFile(file, (error, data) => {
      // As every static server does, so that the worker's install finds the
      // files of the visit in the browser's cache rather than fetching them
      // again, and a file built a moment ago, which the cache must look at
      // again, comes back as not modified rather than fetched twice.
      const headers = {"Content-Type": TYPES[path.extname(file)] || "application/octet-stream"};
      if (!error) {
        const modified = fs.statSync(file).mtime;
        headers["Last-Modified"] = modified.toUTCString();
        const since = Date.parse(req.headers["if-modified-since"] || "");
        if (Math.floor(modified.getTime() / 1000) * 1000 <= since) {
          res.writeHead(304, headers);
          res.end();
          return;
        }
      }
      if (served && !error) served.push(name);
      res.writeHead(error ? 404 : 200, headers);
      res.end(error ? undefined : data);
    });
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  const base = `http://127.0.0.1:${server.address().port}/`;
  // Two browsers: the page and the floor play side by side, each counted as
  // the whole tree of its own processes.
  const userDataDirs = [];
  const launch = () => {
    const userDataDir = fs.mkdtempSync(path.join(os.tmpdir(), "paddle13-chromium-"));
    userDataDirs.push(userDataDir);
    const args = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
      "--disable-component-update", "--disable-sync", `--user-data-dir=${userDataDir}`];
    if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
    return puppeteer.launch({executablePath: process.env.CHROMIUM || "/usr/bin/chromium", headless: true,
      ignoreDefaultArgs: ["--headless=new"], args, userDataDir, defaultViewport: {width: 960, height: 720}});
  };
  // What a first visit fetches, by each address a visitor may arrive at, in
  // a browser of a fresh profile each: every response with a body (the
  // service worker's own fetches included, each counted again as the
  // visitor's link pays for it again), each body's size as gzip -9 makes it.
  // A separate context is one where the browser never looks at whether the
  // page installs, and so never fetches the icon that a visit does.
  const gzipped = (bytes) => execFileSync("gzip", ["-9", "-n", "-c"], {input: bytes}).length;
  const visits = [];
  for (const address of only === "side" ? [] : ["", "index.html"]) {
    const visitor = await launch();
    try {
      served = [];
      const page = await visitor.newPage();
      await page.setViewport({width: 960, height: 720});
      await page.goto(base + address);
      // The worker installs and the browser looks at the manifest after the
      // first frame; the icon it names comes some seconds later.
      await page.waitForFunction(() => navigator.serviceWorker.controller !== null, {timeout: 10000}).catch(() => {});
      const icon = Date.now() + 8000;
      while (!served.some((name) => name.startsWith("/icons/")) && Date.now() < icon) {
        await new Promise((r) => setTimeout(r, 100));
      }
      // What the worker's install may still fetch after its controller came.
      await new Promise((r) => setTimeout(r, 500));
      let bytes = 0;
      for (const name of served) {
        const file = path.join(site, name === "/" ? "index.html" : name);
        if (fs.existsSync(file)) bytes += gzipped(fs.readFileSync(file));
      }
      const counts = {};
      for (const name of served) counts[name] = (counts[name] || 0) + 1;
      const twice = Object.entries(counts).filter(([, n]) => n > 1).map(([name, n]) => `${name} ${n} times`);
      console.log(`a first visit to /${address} fetched ${served.length} responses, ${bytes} bytes with gzip -9 ` +
          `(${(bytes / 1000).toFixed(1)} kB): ${served.join(" ")}${twice.length ? "; more than once: " + twice.join(", ") : ""}`);
      visits.push({address: "/" + address, bytes, count: served.length});
      served = null;
    } finally {
      await visitor.close();
    }
  }
  // The goal holds for the dearer of the two addresses.
  const dearest = visits.reduce((a, b) => (b.bytes > a.bytes ? b : a), {bytes: 0});
  if (visits.length) result("page: first visit, gzip -9", dearest.bytes, "<=", "100000", "bytes",
      visits.map((v) => `${v.bytes} by ${v.address}, ${v.count} responses`).join("; "));
  if (only === "visit") {
    server.close();
    for (const dir of userDataDirs) fs.rmSync(dir, {recursive: true, force: true});
    return;
  }

  const browser = await launch();
  let floorBrowser = null;
  try {
    // Each load in a fresh context, so nothing comes from a cache. The
    // loading words' #info, looked at every few milliseconds: whether it was
    // ever laid out before the first picture.
    const watchWords = () => {
      window.wordsShown = false;
      const look = () => {
        const info = document.getElementById("info");
        if (info && document.body.classList.contains("loading") && getComputedStyle(info).contentVisibility === "visible") {
          window.wordsShown = true;
        }
        if (!performance.getEntriesByName("paddle13-first-picture").length) setTimeout(look, 4);
      };
      look();
    };
    const coldLoad = async (network) => {
      const context = await browser.createBrowserContext();
      const page = await context.newPage();
      await page.evaluateOnNewDocument(hooks);
      await page.evaluateOnNewDocument(watchWords);
      // Before the service worker keeps anything: its own fetches would fill the cache unthrottled.
      await page.evaluateOnNewDocument(() => { if (navigator.serviceWorker) navigator.serviceWorker.register = () => new Promise(() => {}); });
      await page.setViewport({width: 960, height: 720});
      if (network) await page.emulateNetworkConditions(network);
      await page.goto(base);
      await page.waitForFunction(() => paddle13.firstFrameMs !== null, {timeout: 60000});
      const seen = await page.evaluate(() => ({first: paddle13.firstFrameMs, words: wordsShown,
        paint: (performance.getEntriesByName("first-contentful-paint")[0] || {startTime: null}).startTime}));
      await context.close();
      return seen;
    };
    if (only !== "side") {
      const fast = [];
      for (let i = 0; i < 7; ++i) fast.push(await coldLoad(null));
      const firsts = fast.map((f) => f.first).sort((a, b) => a - b);
      console.log(`navigation to the first attract frame on the canvas: median ${firsts[3].toFixed(1)} ms ` +
          `(min ${firsts[0].toFixed(1)}, max ${firsts[6].toFixed(1)}, 7 loads); goal <= 100 ms`);
      result("page: navigation to the first frame", firsts[3].toFixed(1), "<=", "100", "ms", "median of 7 cold loads");
      const wordy = fast.filter((f) => f.words).length;
      console.log(`the loading words laid out on ${wordy} of those 7 loads; goal 0`);
      result("page: loading words on a fast load", wordy, "<=", "0", "loads", "of the 7 cold loads");
      // A slow link (160 KB/s): the loading words are the page's first paint.
      const slow = [];
      for (let i = 0; i < 5; ++i) slow.push(await coldLoad({offline: false, download: 160 * 1024, upload: 160 * 1024, latency: 10}));
      const paints = slow.map((f) => (f.words ? f.paint : Infinity)).sort((a, b) => a - b);
      console.log(`the loading words painted on a slow link: median ${paints[2].toFixed(1)} ms after navigation ` +
          `(min ${paints[0].toFixed(1)}, max ${paints[4].toFixed(1)}, 5 loads at 160 KB/s); goal <= 200 ms`);
      result("page: loading words on a slow link", paints[2].toFixed(1), "<=", "200", "ms",
          "median first paint of 5 cold loads at 160 KB/s");
    }

    const page = await browser.newPage();
    await page.evaluateOnNewDocument(hooks);
    await page.setViewport({width: 960, height: 720});
    await page.goto(base);
    await page.waitForFunction(() => paddle13.firstFrameMs !== null, {timeout: 10000});
    await page.keyboard.press("Space");
    await page.waitForFunction(() => paddle13.game().mode === "play", {timeout: 5000});
    floorBrowser = await launch();
    const floor = await floorBrowser.newPage();
    await floor.setViewport({width: 960, height: 720});
    const size = await page.evaluate(() => {
      const c = document.getElementById("screen"), r = c.getBoundingClientRect();
      return {w: c.width, h: c.height, cw: Math.round(r.width), ch: Math.round(r.height)};
    });
    await floor.goto(`${base}floor.html?${new URLSearchParams(size)}`);
    await new Promise((r) => setTimeout(r, 2000));  // past the floor's own start
    const windows = 6, windowMs = Number(seconds) * 1000 / windows;
    const roots = {page: browser.process().pid, floor: floorBrowser.process().pid};
    const shares = {page: [], floor: []};
    // Each kind of process's share in each window, to see where a difference lies.
    const parts = {page: {}, floor: {}};
    // The player moves the paddle now and then, as in play; the floor gets the
    // same key presses, so that both browsers handle the same input.
    let playing = true;
    const keys = (async () => {
      for (let i = 0; playing; ++i) {
        const key = i % 2 ? "ArrowLeft" : "ArrowRight";
        await Promise.all([page.keyboard.down(key), floor.keyboard.down(key)]);
        await new Promise((r) => setTimeout(r, 400));
        await Promise.all([page.keyboard.up(key), floor.keyboard.up(key)]);
        await new Promise((r) => setTimeout(r, 600));
      }
    })();
    const frames0 = await page.evaluate(() => paddle13.frames), t0 = Date.now();
    let before = cpuSeconds(roots), start = process.hrtime.bigint();
    for (let n = 1; n <= windows; ++n) {
      await new Promise((r) => setTimeout(r, Math.max(0, t0 + n * windowMs - Date.now())));
      const after = cpuSeconds(roots), now = process.hrtime.bigint();
      const wall = Number(now - start) / 1e9;
      for (const name of ["page", "floor"]) {
        shares[name].push((sum(after[name]) - sum(before[name])) / wall * 100);
        for (const [kind, seconds] of Object.entries(after[name])) {
          (parts[name][kind] = parts[name][kind] || []).push((seconds - (before[name][kind] || 0)) / wall * 100);
        }
      }
      before = after;
      start = now;
    }
    const frames1 = await page.evaluate(() => paddle13.frames), wall = (Date.now() - t0) / 1000;
    playing = false;
    await keys;
    const ratios = shares.page.map((p, i) => p / shares.floor[i]);
    const spread = (v) => `${Math.min(...v).toFixed(2)} to ${Math.max(...v).toFixed(2)}`;
    console.log(`Chromium playing in a 960 x 720 view beside a bare page in a Chromium of its own, both canvases ` +
        `${size.w} x ${size.h} shown at ${size.cw} x ${size.ch}, ${windows} windows of ` +
        `${(windowMs / 1000).toFixed(1)} s; medians, all processes of each:`);
    console.log(`  the page ${median(shares.page).toFixed(1)}% of a core, ` +
        `${((frames1 - frames0) / wall).toFixed(1)} frames presented a second`);
    console.log(`  the floor, a bare page moving one square at the refresh rate: ${median(shares.floor).toFixed(1)}% of a core`);
    const kinds = [...new Set([...Object.keys(parts.page), ...Object.keys(parts.floor)])]
        .map((kind) => [kind, ...["page", "floor"].map((name) => (parts[name][kind] ? median(parts[name][kind]) : 0))])
        .filter(([, page, floor]) => page >= 0.05 || floor >= 0.05)
        .sort((a, b) => b[1] - a[1]);
    console.log(`  by kind of process, % of a core, the page / the floor: ` +
        kinds.map(([kind, page, floor]) => `${kind} ${page.toFixed(2)} / ${floor.toFixed(2)}`).join(", "));
    console.log(`  the page over the floor: ${median(ratios).toFixed(2)} (windows ${spread(ratios)}); goal <= 1.0`);
    result("page over a bare requestAnimationFrame page", median(ratios).toFixed(2), "<=", "1.0", "x",
        `Chromium ${median(shares.page).toFixed(1)}% of a core, the bare page's ${median(shares.floor).toFixed(1)}%; ` +
        `median of ${windows} windows`);
  } finally {
    await browser.close();
    if (floorBrowser) await floorBrowser.close();
    server.close();
    for (const dir of userDataDirs) fs.rmSync(dir, {recursive: true, force: true});
  }
})().catch((e) => {
  console.error(e);
  process.exit(1);
});
