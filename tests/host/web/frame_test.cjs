// The HTML5 zip as a game site embeds it, in headless Chromium: the zip's
// files served by one origin, shown in an iframe of a page from another;
// the game plays there from the keyboard, a game shared from inside the
// frame gives a link to where the game itself is served, and that link
// opened as a page of its own replays the game.
//   node frame_test.cjs ZIP_DIR WORK_DIR
"use strict";
const puppeteer = require("puppeteer-core");
const fs = require("fs");
const http = require("http");
const os = require("os");
const path = require("path");

const [site, work] = process.argv.slice(2);
fs.mkdirSync(work, {recursive: true});

const TYPES = {".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm",
  ".webmanifest": "application/manifest+json", ".png": "image/png"};
// A static host: the files as they are, nothing of the test's.
function serve(host, respond) {
  const server = http.createServer(respond);
  return new Promise((resolve) => server.listen(0, host, () => resolve(server)));
}
const staticFiles = (req, res) => {
  const name = new URL(req.url, "http://localhost").pathname;
  const file = path.join(site, name === "/" ? "index.html" : path.normalize(name));
  fs.readFile(file, (error, data) => {
    res.writeHead(error ? 404 : 200, {"Content-Type": TYPES[path.extname(file)] || "application/octet-stream"});
    res.end(error ? undefined : data);
  });
};

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const game = (frame) => frame.evaluate(() => Module.bridge.gameState());
function assert(condition, message) {
  if (!condition) throw new Error(message);
}

(async () => {
  for (const name of ["index.html", "paddle13.js", "paddle13.wasm", "sw.js"]) {
    assert(fs.existsSync(path.join(site, name)), `the zip has no ${name} at its root`);
  }
  // Two origins: 127.0.0.1 serves the game, localhost the page around it.
  const gameServer = await serve("127.0.0.1", staticFiles);
  const gameBase = `http://127.0.0.1:${gameServer.address().port}`;
  const embedding = `<!doctype html><title>A game site</title><h1>Games</h1>
<iframe id="game" src="${gameBase}/" width="960" height="720" allow="autoplay; fullscreen; gamepad"></iframe>`;
  const siteServer = await serve("127.0.0.1", (req, res) => {
    res.writeHead(200, {"Content-Type": "text/html"});
    res.end(embedding);
  });
  const siteBase = `http://localhost:${siteServer.address().port}`;

  const userDataDir = fs.mkdtempSync(path.join(os.tmpdir(), "paddle13-chromium-"));
  const args = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
    "--disable-component-update", "--disable-sync", `--user-data-dir=${userDataDir}`,
    "--autoplay-policy=user-gesture-required"];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  const browser = await puppeteer.launch({executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
    headless: true, ignoreDefaultArgs: ["--headless=new"], args, userDataDir});
  let failed = false;
  try {
    const page = await browser.newPage();
    await page.setViewport({width: 1100, height: 900});
    await page.goto(siteBase + "/");
    let frame = null;
    for (let i = 0; i < 100 && !frame; ++i) {
      frame = page.frames().find((f) => f.url().startsWith(gameBase));
      if (!frame) await sleep(100);
    }
    assert(frame, "no frame of the game's origin in the page");
    await frame.waitForFunction(() => window.Module && Module.calledRun && Module.bridge, {timeout: 20000});
    await frame.waitForFunction(() => Module.bridge.gameState().running,
        {timeout: 15000});
    const seen = await frame.evaluate(() => document.querySelector("#note") && document.querySelector("#note").textContent);
    assert(!seen, `the page inside the frame says: ${seen}`);

    // A click into the frame gives it the keyboard, as a player's would.
    const box = await (await page.$("#game")).boundingBox();
    await page.mouse.click(box.x + box.width / 2, box.y + box.height / 3);
    await page.keyboard.press("Space");
    await frame.waitForFunction(() => Module.bridge.gameState().mode === "play",
        {timeout: 5000});
    const before = (await game(frame)).PaddleX;
    await page.keyboard.down("ArrowRight");
    await sleep(400);
    await page.keyboard.up("ArrowRight");
    const after = (await game(frame)).PaddleX;
    assert(after > before, `Right held inside the frame: PaddleX from ${before} to ${after}`);
    console.log(`ok play in a frame of another origin: Space starts, Right moves the paddle (${before} to ${after})`);

    await page.keyboard.press("Escape", {delay: 60});
    await frame.waitForSelector("#share", {visible: true, timeout: 5000});
    await frame.click("#share");
    await frame.waitForSelector("#link", {timeout: 5000});
    const link = await frame.$eval("#link", (e) => e.textContent);
    assert(link.startsWith(gameBase + "/#keys="), `the link made inside the frame: ${link}`);
    console.log(`ok share inside a frame: the link opens the game's own origin (${gameBase})`);

    const opened = await browser.newPage();
    await opened.goto(link);
    await opened.waitForFunction(() => {
      const sign = document.querySelector("#replay");
      return sign && !sign.hidden && /Replay/.test(sign.textContent);
    }, {timeout: 20000});
    console.log("ok the shared link, opened as a page of its own, replays the game");
  } catch (e) {
    console.log(`FAIL ${e.message}`);
    failed = true;
  } finally {
    await browser.close();
    gameServer.close();
    siteServer.close();
    fs.rmSync(userDataDir, {recursive: true, force: true});
  }
  process.exit(failed ? 1 : 0);
})();
