// The browser page's start-up and CPU figures in headless Chromium.
//   node web_page.cjs SITE_DIR SECONDS
"use strict";
const puppeteer = require("puppeteer-core");
const fs = require("fs");
const http = require("http");
const os = require("os");
const path = require("path");

const [site, seconds = "20"] = process.argv.slice(2);
// What the tests read of the page (its first picture, frames, the game's
// state) is theirs, not the player's page's: put in before the page's scripts.
const hooks = fs.readFileSync(path.join(__dirname, "..", "tests", "web", "page_hooks.js"), "utf8");
const TYPES = {".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm"};
// The floor: a bare page that moves one square on a canvas of the same size
// at the display's refresh, what any animation costs this browser.
const FLOOR = `<!doctype html><body style="margin:0;background:#000">
<canvas id="c" width="984" height="832" style="width:960px;height:720px"></canvas><script>
const g = document.getElementById("c").getContext("2d");
let x = 0;
(function step() {
  requestAnimationFrame(step);
  g.fillStyle = "#000"; g.fillRect(x, 400, 24, 24);
  x = (x + 3) % 960;
  g.fillStyle = "#fff"; g.fillRect(x, 400, 24, 24);
})();
</script>`;

// Every process below pid, and the CPU time (user + system, in clock ticks) of each.
function cpuTicks(root) {
  const children = new Map();
  for (const entry of fs.readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${entry}/stat`, "utf8");
      const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
      children.set(Number(entry), {ppid: Number(fields[1]), ticks: Number(fields[11]) + Number(fields[12])});
    } catch {}
  }
  const total = new Map();
  const visit = (pid) => {
    total.set(pid, children.get(pid)?.ticks || 0);
    for (const [child, info] of children) if (info.ppid === pid) visit(child);
  };
  visit(root);
  return total;
}

(async () => {
  const server = http.createServer((req, res) => {
    const name = new URL(req.url, "http://localhost").pathname;
    if (name === "/floor.html") {
      res.writeHead(200, {"Content-Type": "text/html"});
      res.end(FLOOR);
      return;
    }
    const file = path.join(site, name === "/" ? "index.html" : name);
    fs.readFile(file, (error, data) => {
      res.writeHead(error ? 404 : 200, {"Content-Type": TYPES[path.extname(file)] || "application/octet-stream"});
      res.end(error ? undefined : data);
    });
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  const base = `http://127.0.0.1:${server.address().port}/`;
  const userDataDir = fs.mkdtempSync(path.join(os.tmpdir(), "paddle13-chromium-"));
  const args = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
    "--disable-component-update", "--disable-sync", `--user-data-dir=${userDataDir}`];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  const browser = await puppeteer.launch({executablePath: process.env.CHROMIUM || "/usr/bin/chromium", headless: true,
    ignoreDefaultArgs: ["--headless=new"], args, userDataDir, defaultViewport: {width: 960, height: 720}});
  try {
    // Each load in a fresh context, so nothing comes from a cache.
    const firsts = [];
    for (let i = 0; i < 7; ++i) {
      const context = await browser.createBrowserContext();
      const page = await context.newPage();
      await page.evaluateOnNewDocument(hooks);
      await page.setViewport({width: 960, height: 720});
      await page.goto(base);
      await page.waitForFunction(() => paddle13.firstFrameMs !== null, {timeout: 10000});
      firsts.push(await page.evaluate(() => paddle13.firstFrameMs));
      await context.close();
    }
    firsts.sort((a, b) => a - b);
    console.log(`navigation to the first attract frame on the canvas: median ${firsts[3].toFixed(1)} ms ` +
        `(min ${firsts[0].toFixed(1)}, max ${firsts[6].toFixed(1)}, 7 loads); goal <= 150 ms`);

    const page = await browser.newPage();
    await page.evaluateOnNewDocument(hooks);
    await page.setViewport({width: 960, height: 720});
    await page.goto(base);
    await page.waitForFunction(() => paddle13.firstFrameMs !== null, {timeout: 10000});
    await page.keyboard.press("Space");
    await page.waitForFunction(() => paddle13.game().mode === "play", {timeout: 5000});
    const pid = browser.process().pid;
    const before = cpuTicks(pid), frames0 = await page.evaluate(() => paddle13.frames), t0 = Date.now();
    // The player moves the paddle now and then, as in play.
    const end = t0 + Number(seconds) * 1000;
    for (let i = 0; Date.now() < end; ++i) {
      const key = i % 2 ? "ArrowLeft" : "ArrowRight";
      await page.keyboard.down(key);
      await new Promise((r) => setTimeout(r, Math.min(400, Math.max(0, end - Date.now()))));
      await page.keyboard.up(key);
      await new Promise((r) => setTimeout(r, Math.min(600, Math.max(0, end - Date.now()))));
    }
    const after = cpuTicks(pid), frames1 = await page.evaluate(() => paddle13.frames), wall = (Date.now() - t0) / 1000;
    const hz = 100;  // USER_HZ on Linux
    let ticks = 0;
    for (const [p, t] of after) ticks += t - (before.get(p) || 0);
    console.log(`Chromium over ${wall.toFixed(1)} s of play at 960 x 720: ${(ticks / hz / wall * 100).toFixed(1)}% of a core ` +
        `(all ${after.size} processes); ${((frames1 - frames0) / wall).toFixed(1)} frames presented a second`);

    const floor = await browser.newPage();
    await floor.setViewport({width: 960, height: 720});
    await floor.goto(base + "floor.html");
    await page.close();
    const floor0 = cpuTicks(pid), f0 = Date.now();
    await new Promise((r) => setTimeout(r, Number(seconds) * 1000));
    const floor1 = cpuTicks(pid), floorWall = (Date.now() - f0) / 1000;
    let floorTicks = 0;
    for (const [p, t] of floor1) floorTicks += t - (floor0.get(p) || 0);
    console.log(`  the floor, a bare page moving one square at the refresh rate: ${(floorTicks / hz / floorWall * 100).toFixed(1)}% of a core`);
  } finally {
    await browser.close();
    server.close();
    fs.rmSync(userDataDir, {recursive: true, force: true});
  }
})().catch((e) => {
  console.error(e);
  process.exit(1);
});
