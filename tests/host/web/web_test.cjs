// The page in headless Chromium, served from 127.0.0.1: each case on a fresh
// page, with the test's hooks (page_hooks.js) put in before the page's scripts.
// The test's own replay page (replay.html) runs the module alone. The cases
// of play as a stranger meets it are in play_cases.cjs, those of the page's
// words, its score line and its keyboard in words_cases.cjs.
//   node web_test.cjs SITE_DIR PADDLE13_HEADLESS DEMO_KEYS WORK_DIR
"use strict";
const puppeteer = require("puppeteer-core");
const {execFileSync} = require("child_process");
const fs = require("fs");
const http = require("http");
const os = require("os");
const path = require("path");

const [site, headless, demoKeys, work] = process.argv.slice(2);
const hooks = fs.readFileSync(path.join(__dirname, "page_hooks.js"), "utf8");
fs.mkdirSync(work, {recursive: true});

const TYPES = {".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm"};
function serve() {
  const server = http.createServer((req, res) => {
    const name = new URL(req.url, "http://localhost").pathname;
    const file = name === "/demo.keys" ? demoKeys : name === "/replay.html" ? path.join(__dirname, "replay.html") :
        name === "/bridge.js" ? path.join(__dirname, "../../../host/web/page/bridge.js") :
        path.join(site, name === "/" ? "index.html" : name);
    fs.readFile(file, (error, data) => {
      if (error) {
        res.writeHead(404);
        res.end();
        return;
      }
      res.writeHead(200, {"Content-Type": TYPES[path.extname(file)] || "application/octet-stream",
        "Content-Length": data.length});
      res.end(data);
    });
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(server)));
}

function chromiumArgs(userDataDir) {
  const args = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
    "--disable-component-update", "--disable-sync", `--user-data-dir=${userDataDir}`,
    "--autoplay-policy=user-gesture-required"];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  return args;
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const game = (page) => page.evaluate(() => paddle13.game());

function assert(condition, message) {
  if (!condition) throw new Error(message);
}

// A 320 x 200 picture at 8 bits: red on the left half, green on the right.
function makeBmp({compression = 0} = {}) {
  const w = 320, h = 200, colours = 16, offset = 54 + colours * 4, size = offset + w * h;
  const b = Buffer.alloc(size);
  b.write("BM", 0);
  b.writeUInt32LE(size, 2);
  b.writeUInt32LE(offset, 10);
  b.writeUInt32LE(40, 14);
  b.writeInt32LE(w, 18);
  b.writeInt32LE(h, 22);
  b.writeUInt16LE(1, 26);
  b.writeUInt16LE(8, 28);
  b.writeUInt32LE(compression, 30);
  b.writeUInt32LE(w * h, 34);
  // Colour table entries are blue, green, red, 0.
  b.writeUInt32LE(0x00ff0000, 54 + 4 * 1);
  b.writeUInt32LE(0x0000ff00, 54 + 4 * 2);
  for (let y = 0; y < h; ++y) {
    for (let x = 0; x < w; ++x) b[offset + y * w + x] = x < w / 2 ? 1 : 2;
  }
  return b;
}

// Pixels of a screenshot, decoded by the page itself: [r, g, b] at each point.
async function screenshotPixels(page, points) {
  const png = await page.screenshot({encoding: "base64"});
  return page.evaluate(async (data, pts) => {
    const img = new Image();
    img.src = "data:image/png;base64," + data;
    await img.decode();
    const c = new OffscreenCanvas(img.width, img.height), g = c.getContext("2d");
    g.drawImage(img, 0, 0);
    const all = g.getImageData(0, 0, img.width, img.height).data;
    return pts.map(([x, y]) => Array.from(all.slice((y * img.width + x) * 4, (y * img.width + x) * 4 + 3)));
  }, png, points);
}

async function wholeScreenshot(page) {
  const png = await page.screenshot({encoding: "base64"});
  return page.evaluate(async (data) => {
    const img = new Image();
    img.src = "data:image/png;base64," + data;
    await img.decode();
    const c = new OffscreenCanvas(img.width, img.height), g = c.getContext("2d");
    g.drawImage(img, 0, 0);
    return {width: img.width, height: img.height, data: Array.from(g.getImageData(0, 0, img.width, img.height).data)};
  }, png);
}

async function startPlay(page) {
  await page.keyboard.press("Space");
  await page.waitForFunction(() => paddle13.game().mode === "play", {timeout: 5000});
}

async function holdMoves(page, key, direction) {
  const before = (await game(page)).PaddleX;
  await page.keyboard.down(key);
  await sleep(400);
  const after = (await game(page)).PaddleX;
  await page.keyboard.up(key);
  assert(Math.sign(after - before) === direction, `${key} held: PaddleX went from ${before} to ${after}`);
}

const cases = {
  async "the picture at 4:3 with its white border; Space plays; arrows move the paddle; Esc ends; Play again"(page) {
    const shot = await wholeScreenshot(page);
    const white = (x, y) => {
      const i = (y * shot.width + x) * 4;
      return shot.data[i] > 240 && shot.data[i + 1] > 240 && shot.data[i + 2] > 240;
    };
    const midY = Math.floor(shot.height / 2), midX = Math.floor(shot.width / 2);
    // Outer edges of the border along the middle row and column, then the picture inside it.
    let left = 0, right = shot.width - 1, top = 0, bottom = shot.height - 1;
    while (left < midX && !white(left, midY)) ++left;
    while (right > midX && !white(right, midY)) --right;
    while (top < midY && !white(midX, top)) ++top;
    while (bottom > midY && !white(midX, bottom)) --bottom;
    let innerLeft = left, innerTop = top;
    while (innerLeft < midX && white(innerLeft, midY)) ++innerLeft;
    while (innerTop < midY && white(midX, innerTop)) ++innerTop;
    const outerW = right - left + 1, outerH = bottom - top + 1;
    const border = innerLeft - left, pictureW = outerW - 2 * border, pictureH = outerH - 2 * (innerTop - top);
    assert(left < midX && top < midY, "no white border found");
    assert(Math.abs(outerW / outerH - 328 / (208 * 1.2)) < 0.01, `screen with border ${outerW} x ${outerH}`);
    assert(Math.abs(pictureW / pictureH - 4 / 3) < 0.02, `picture ${pictureW} x ${pictureH}, not 4:3`);
    assert(Math.abs(border / outerW - 4 / 328) < 0.004, `border ${border} of ${outerW}`);

    assert((await game(page)).mode === "attract", "not in the credits at first");
    await startPlay(page);
    await holdMoves(page, "ArrowRight", 1);
    await holdMoves(page, "ArrowLeft", -1);

    // A key held while the page loses the focus comes up: the paddle stops.
    await page.keyboard.down("ArrowRight");
    await sleep(200);
    await page.evaluate(() => window.dispatchEvent(new Event("blur")));
    await sleep(100);
    const stopped = (await game(page)).PaddleX;
    await sleep(300);
    assert((await game(page)).PaddleX === stopped, "the paddle went on moving after the page lost the focus");
    await page.keyboard.up("ArrowRight");
    // That paused the game, and once the sign is drawn the page asks for no
    // more frames; with the focus back, a key goes on and the frames with it.
    const still = await page.evaluate(() => paddle13.frames);
    await sleep(400);
    assert(await page.evaluate(() => paddle13.frames) === still, "the paused page went on asking for frames");
    await page.evaluate(() => window.dispatchEvent(new Event("focus")));
    await page.keyboard.press("Space");
    await page.waitForFunction(() => !paddle13.game().paused, {timeout: 5000});
    await page.waitForFunction((n) => paddle13.frames > n + 10, {timeout: 5000}, still);

    // A finger's tap: the game looks at Esc only between frames, and a frame
    // with its tone can take longer than the shortest hold the host keeps.
    await page.keyboard.press("Escape", {delay: 60});
    await page.waitForSelector("#again", {visible: true, timeout: 5000});
    const exit = await page.evaluate(() => paddle13.exit);
    assert(exit.code === 0 && exit.video_mode === 3 && exit.ended_by === "program", JSON.stringify(exit));
    // The picture stays, the end screen over it.
    assert(await page.$eval("#screen", (c) => getComputedStyle(c).visibility === "visible"), "the picture went");
    assert((await game(page)).fame.screen === "end", "no end screen");

    // The end screen asks for no frames either, until Play again.
    const frames = await page.evaluate(() => paddle13.frames);
    await sleep(400);
    assert(await page.evaluate(() => paddle13.frames) === frames, "the end screen went on asking for frames");
    await page.click("#again");
    await page.waitForFunction((n) => paddle13.frames > n + 10 && paddle13.game().running, {timeout: 5000}, frames);
    assert((await game(page)).mode === "attract", "Play again did not start with the credits");
    assert(await page.$eval("#text", (t) => getComputedStyle(t).display === "none"), "text screen still up");
  },

  async "Ctrl+Alt+Del ends on the text screen with Keep cool !"(page) {
    await startPlay(page);
    await page.keyboard.down("ControlLeft");
    await page.keyboard.down("AltLeft");
    await page.keyboard.down("Delete");
    await page.waitForSelector("#again", {visible: true, timeout: 5000});
    await page.keyboard.up("Delete");
    await page.keyboard.up("AltLeft");
    await page.keyboard.up("ControlLeft");
    const text = await page.$eval("#lines", (e) => e.textContent);
    assert(text.includes("Keep cool !"), `text screen: ${JSON.stringify(text)}`);
  },

  // Each run ends by unwinding the machine's stack, and Play again runs the
  // next in the same module: nothing of a game may stay behind. Ended by
  // Ctrl+Alt+Del in the credits (the firmware's reset), the quickest end;
  // the top of the module's heap is where a large block then lands.
  async "two hundred games in one tab leave the module's heap as it was after the tenth"(page) {
    const heap = () => page.evaluate(() => {
      const block = Module._malloc(1 << 20);
      Module._free(block);
      return {memory: Module.HEAP8.length, top: block};
    });
    let tenth = null, last = null;
    for (let game = 1; game <= 200; ++game) {
      await page.keyboard.down("ControlLeft");
      await page.keyboard.down("AltLeft");
      await page.keyboard.down("Delete");
      await page.waitForSelector("#again", {visible: true, timeout: 5000});
      await page.keyboard.up("Delete");
      await page.keyboard.up("AltLeft");
      await page.keyboard.up("ControlLeft");
      // Looked at on every end screen, so that the look itself is alike in each.
      last = await heap();
      if (game === 10) tenth = last;
      await page.click("#again");
      await page.waitForFunction(() => paddle13.game().running && !document.body.classList.contains("ended"),
          {timeout: 5000});
    }
    assert(last.memory === tenth.memory && last.top === tenth.top,
        `after the tenth game ${JSON.stringify(tenth)}, after the last ${JSON.stringify(last)}`);
  },

  async "a touch starts play and a touch held on the right third moves the paddle right"(page) {
    const box = await (await page.$("#screen")).boundingBox();
    const y = box.y + box.height / 2;
    await page.touchscreen.touchStart(box.x + box.width / 2, y);
    await page.touchscreen.touchEnd();
    await page.waitForFunction(() => paddle13.game().mode === "play", {timeout: 5000});
    const before = (await game(page)).PaddleX;
    await page.touchscreen.touchStart(box.x + box.width * 5 / 6, y);
    await sleep(400);
    const after = (await game(page)).PaddleX;
    await page.touchscreen.touchEnd();
    assert(after > before, `touch held on the right: PaddleX from ${before} to ${after}`);
  },

  async "a BMP chosen with the button is shown; a compressed one is refused with its reason"(page) {
    const good = path.join(work, "halves.bmp"), packed = path.join(work, "compressed.bmp");
    fs.writeFileSync(good, makeBmp());
    fs.writeFileSync(packed, makeBmp({compression: 1}));

    const choose = async (file) => {
      const [chooser] = await Promise.all([page.waitForFileChooser(), page.click("#picture")]);
      await chooser.accept([file]);
    };
    const frames = await page.evaluate(() => paddle13.frames);
    await choose(packed);
    await page.waitForFunction(() => document.getElementById("note").textContent !== "", {timeout: 5000});
    const note = await page.$eval("#note", (e) => e.textContent);
    assert(note.includes("compressed.bmp") && note.includes("compressed; the game draws only uncompressed pixels"),
        `note: ${note}`);
    await page.waitForFunction((n) => paddle13.frames > n + 20, {timeout: 5000}, frames);
    assert((await page.evaluate(() => paddle13.exit)) === null, "the game did not go on");

    await choose(good);
    const box = await (await page.$("#screen")).boundingBox();
    const at = (fx, fy) => [Math.round(box.x + box.width * fx), Math.round(box.y + box.height * fy)];
    const points = [at(0.25, 0.45), at(0.75, 0.45)];
    let pixels = null;
    for (let i = 0; i < 50; ++i) {
      await sleep(100);
      pixels = await screenshotPixels(page, points);
      const [red, green] = pixels;
      if (red[0] > 150 && red[1] < 80 && red[2] < 80 && green[1] > 150 && green[0] < 80 && green[2] < 80) return;
    }
    throw new Error(`chosen picture not shown: ${JSON.stringify(pixels)}`);
  },

  async "the 100 Hz tone of the first frame of play reaches the WebAudio graph"(page) {
    await page.keyboard.press("Space");
    // A recording node behind the page's output, from the moment audio exists.
    await page.evaluate(() => {
      const node = paddle13.audioNode, ctx = node.context;
      const recorder = ctx.createScriptProcessor(4096, 1, 1);
      window.recorded = [];
      recorder.onaudioprocess = (e) => window.recorded.push(...e.inputBuffer.getChannelData(0));
      node.connect(recorder);
      recorder.connect(ctx.destination);
    });
    await page.waitForFunction(() => paddle13.game().mode === "play", {timeout: 5000});
    await sleep(800);
    const tone = await page.evaluate(() => {
      const s = window.recorded, rate = paddle13.audioNode.context.sampleRate;
      const first = s.findIndex((v) => Math.abs(v) > 0.05);
      if (first < 0) return null;
      let last = first;
      for (let i = first; i < Math.min(s.length, first + rate * 0.05); ++i) if (Math.abs(s[i]) > 0.05) last = i;
      // The square wave's half cycles: runs of one sign at its full level.
      const halves = [];
      let run = 0, sign = 0;
      for (let i = first; i <= last + 1; ++i) {
        const level = Math.abs(s[i]) > 0.2 ? Math.sign(s[i]) : 0;
        if (level === sign && level !== 0) { ++run; continue; }
        if (sign !== 0 && run > rate / 1000) halves.push(Math.round(run * 10000 / rate) / 10);
        sign = level;
        run = 1;
      }
      return {ms: (last - first) * 1000 / rate, halves};
    });
    assert(tone !== null, "no sound reached the graph");
    // 100 Hz: halves of 5 ms (200 Hz has 2.5 ms). The tone lasts 10 ms of machine
    // time, which a late wake-up of a loaded machine stretches on the page's clock.
    const [a, b] = tone.halves;
    assert(tone.ms > 8 && tone.ms < 20 && a > 4 && a < 6 && b > 4 && b < 6,
        `tone heard: ${JSON.stringify(tone)}`);
  },

  async "the virtual clock's trace of the demo script equals the headless player's byte for byte"(page, base) {
    const expected = path.join(work, "demo_headless.jsonl");
    execFileSync(headless, ["--keys", demoKeys, "--trace", expected]);
    await page.goto(`${base}/replay.html?keys=demo.keys`);
    await page.waitForFunction(() => replay.trace !== null || replay.error, {timeout: 60000});
    const trace = await page.evaluate(() => replay.trace || replay.error);
    fs.writeFileSync(path.join(work, "demo_web.jsonl"), trace);
    assert(trace === fs.readFileSync(expected, "utf8"), "traces differ: compare demo_web.jsonl with demo_headless.jsonl in " + work);
  },
};

// The frames, counted as they come: from the frame clock's worker where the
// page's canvas is handed over by itself, from the window's otherwise.
cases["play runs on a worker's animation frames, and on the window's where the canvas is drawn with the page"] =
  Object.assign(async (page, base) => {
    const counts = () => page.evaluate(() => ({worker: paddle13.workerFrames, window: paddle13.frames - paddle13.workerFrames}));
    for (const handedOver of [true, false]) {
      if (!handedOver) {
        await page.evaluateOnNewDocument(() => {
          CanvasRenderingContext2D.prototype.getContextAttributes = () => ({desynchronized: false});
        });
      }
      await page.goto(base + "/");
      await page.waitForFunction(() => paddle13.firstFrameMs !== null, {timeout: 10000});
      await startPlay(page);
      const before = await counts();
      await holdMoves(page, "ArrowRight", 1);
      const after = await counts();
      const [ours, theirs] = handedOver ? ["worker", "window"] : ["window", "worker"];
      assert(after[ours] - before[ours] > 10 && after[theirs] === before[theirs],
          `handed over ${handedOver}: frames from ${JSON.stringify(before)} to ${JSON.stringify(after)}`);
    }
  }, {ownLoad: true});

Object.assign(cases, require("./play_cases.cjs")({assert, sleep, game, startPlay, holdMoves, screenshotPixels, work}));
Object.assign(cases, require("./words_cases.cjs")({assert, sleep, game, startPlay}));

(async () => {
  const server = await serve();
  const base = `http://127.0.0.1:${server.address().port}`;
  const userDataDir = fs.mkdtempSync(path.join(os.tmpdir(), "paddle13-chromium-"));
  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
    headless: true,
    ignoreDefaultArgs: ["--headless=new"],
    args: chromiumArgs(userDataDir),
    userDataDir,
  });
  let failed = 0;
  try {
    for (const [name, run] of Object.entries(cases)) {
      // A part of a name picks the cases to run, for a quicker look.
      if (process.env.WEB_TEST_ONLY && !name.includes(process.env.WEB_TEST_ONLY)) continue;
      const context = await browser.createBrowserContext();
      const page = await context.newPage();
      if (run.device) await page.emulate({userAgent: await browser.userAgent(), ...run.device});
      else await page.setViewport({width: 800, height: 600, hasTouch: name.includes("touch")});
      await page.evaluateOnNewDocument(hooks);
      const errors = [];
      page.on("pageerror", (e) => errors.push(e.message));
      try {
        if (!name.includes("virtual") && !run.ownLoad) {
          await page.goto(base + "/");
          await page.waitForFunction(() => paddle13.firstFrameMs !== null, {timeout: 10000});
        }
        await run(page, base);
        assert(errors.length === 0, "page errors: " + errors.join("; "));
        console.log(`ok - ${name}`);
      } catch (e) {
        ++failed;
        console.log(`not ok - ${name}: ${e.message}`);
      }
      await context.close();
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
