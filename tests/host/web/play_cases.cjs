// The page as a stranger meets it: the loading state and the words, the
// layout on a desktop and a phone, play by the on-screen controls, a gamepad
// and the keyboard, the pause, the end screen, the End button and the sound.
// A case with a device runs under that device's emulation; one that loads
// its own page says so (ownLoad).
"use strict";
const {KnownDevices} = require("puppeteer-core");
const path = require("path");

const DESKTOP = {name: "desktop", viewport: {width: 1280, height: 800}};
const SMALL_DESKTOP = {name: "small desktop", viewport: {width: 800, height: 600}};
const PORTRAIT = {...KnownDevices["iPhone 13"], name: "phone portrait"};
const LANDSCAPE = {...KnownDevices["iPhone 13 landscape"], name: "phone landscape"};

module.exports = ({assert, sleep, game, startPlay, holdMoves, screenshotPixels, work}) => {
  const box = async (page, selector) => {
    const handle = await page.$(selector);
    return handle && handle.boundingBox();
  };
  const apart = (a, b) => a.x + a.width <= b.x || b.x + b.width <= a.x || a.y + a.height <= b.y || b.y + b.height <= a.y;
  const gap = (a, b) => Math.max(b.x - (a.x + a.width), a.x - (b.x + b.width), b.y - (a.y + a.height), a.y - (b.y + b.height));
  const waitFor = (page, fn, arg) => page.waitForFunction(fn, {timeout: 5000}, arg);
  const endByEsc = async (page) => {
    await page.keyboard.press("Escape", {delay: 60});
    await page.waitForSelector("#again", {visible: true, timeout: 5000});
  };
  const playsAgain = async (page) => {
    await waitFor(page, () => paddle13.game().running && paddle13.game().mode === "attract" &&
        getComputedStyle(document.getElementById("text")).display === "none");
  };
  // Holds a touch on the middle of an element for a while; returns PaddleX before and after.
  const holdTouch = async (page, selector) => {
    const b = await box(page, selector);
    const before = (await game(page)).PaddleX;
    await page.touchscreen.touchStart(b.x + b.width / 2, b.y + b.height / 2);
    await sleep(400);
    const after = (await game(page)).PaddleX;
    await page.touchscreen.touchEnd();
    await sleep(100);
    return [before, after];
  };

  // The sign over the middle of the picture: the picture shows through its
  // box at a quarter of its light, with white letters on it.
  const signShown = async (page) => {
    const s = await box(page, "#screen");
    const points = [];
    for (let i = 0; i < 60; ++i) {
      for (const dy of [-0.02, 0, 0.02]) points.push([Math.round(s.x + s.width * (0.25 + i / 120)), Math.round(s.y + s.height * (0.5 + dy))]);
    }
    const pixels = await screenshotPixels(page, points);
    const white = pixels.filter((p) => Math.min(...p) > 200).length, dark = pixels.filter((p) => Math.max(...p) < 72).length;
    return white > pixels.length * 0.05 && white + dark > pixels.length * 0.9;
  };
  // Machine time and the ball stand still while paused, for a while of page time.
  const standsStill = async (page) => {
    // Time stopped at the moment of the pause; what was due by then may still come.
    await sleep(100);
    const a = await game(page);
    await sleep(600);
    const b = await game(page);
    return a.paused && b.paused && a.time_ms === b.time_ms && a.BallX === b.BallX && a.BallY === b.BallY;
  };
  // Paused by pause(), then gone on by resume(): the sign stays until then,
  // and the clock went on from where it stopped.
  const pauseCase = (pause, resume) => async (page) => {
    await startPlay(page);
    await sleep(200);
    await pause(page);
    await waitFor(page, () => paddle13.game().paused);
    const stopped = (await game(page)).time_ms;
    assert(await standsStill(page), "the game went on while paused");
    assert(await signShown(page), "no Paused sign over the picture");
    await resume(page);
    await waitFor(page, () => !paddle13.game().paused);
    await sleep(300);
    const after = await game(page);
    assert(after.time_ms > stopped && after.time_ms - stopped < 500,
        `machine time from ${stopped} ms to ${after.time_ms} ms across a pause of over 600 ms`);
    assert(!(await signShown(page)), "the Paused sign stayed");
    assert(after.mode === "play", "the key that went on did more");
  };
  const setHidden = (page, hidden) => page.evaluate((h) => {
    Object.defineProperty(document, "hidden", {configurable: true, get: () => h});
    Object.defineProperty(document, "visibilityState", {configurable: true, get: () => (h ? "hidden" : "visible")});
    document.dispatchEvent(new Event("visibilitychange"));
  }, hidden);
  const altPause = async (page) => {
    await page.keyboard.down("AltLeft");
    await page.keyboard.press("Pause");
    await page.keyboard.up("AltLeft");
  };

  // A gamepad in the standard layout, as navigator.getGamepads gives it, and
  // how often the page asked for it.
  const plugPad = (page) => page.evaluate(() => {
    window.pad = {index: 0, id: "test pad", connected: true, mapping: "standard", timestamp: 0, axes: [0, 0, 0, 0],
      buttons: Array.from({length: 17}, () => ({pressed: false, touched: false, value: 0}))};
    window.padReads = 0;
    navigator.getGamepads = () => {
      ++window.padReads;
      return [window.pad.connected ? window.pad : null, null, null, null];
    };
  });
  const padButton = (page, n, down) => page.evaluate((i, d) => {
    pad.buttons[i].pressed = d;
    pad.buttons[i].value = d ? 1 : 0;
  }, n, down);
  const padPress = async (page, n) => {
    await padButton(page, n, true);
    await sleep(120);
    await padButton(page, n, false);
    await sleep(60);
  };
  const padEvent = (page, type) => page.evaluate((t) => window.dispatchEvent(new Event(t)), type);

  const cases = {};

  cases["the loading state counts the files in, then the name and what to do stand beside the picture"] = Object.assign(
      async (page, base) => {
        await page.evaluateOnNewDocument(() => {
          // The first visit on a slow link, before the service worker keeps
          // anything: its own fetches would fill the cache unthrottled.
          if (navigator.serviceWorker) navigator.serviceWorker.register = () => new Promise(() => {});
          window.loadingSeen = [];
          const look = () => {
            const hint = document.getElementById("hint"), bar = document.getElementById("progress");
            if (hint) {
              loadingSeen.push({text: hint.textContent, value: bar.hasAttribute("value") ? bar.value : null,
                loading: document.body.classList.contains("loading"),
                buttons: getComputedStyle(document.getElementById("bar")).visibility});
            }
            if (!performance.getEntriesByName("paddle13-first-picture").length) setTimeout(look, 20);
          };
          look();
        });
        await page.emulateNetworkConditions({offline: false, download: 160 * 1024, upload: 160 * 1024, latency: 10});
        await page.goto(base + "/");
        await page.waitForFunction(() => paddle13.firstFrameMs !== null, {timeout: 30000});
        await page.emulateNetworkConditions(null);
        const seen = await page.evaluate(() => loadingSeen);
        const counting = seen.filter((s) => s.loading && /^Loading the game\u2026 \d+ %$/.test(s.text) && s.value > 0 && s.value < 1);
        assert(counting.length >= 3, `the loading state did not count: ${JSON.stringify([...new Set(seen.map((s) => s.text + " " + s.value))])}`);
        assert(seen.filter((s) => s.loading).every((s) => s.buttons === "hidden"), "buttons shown while loading");
        // The head's own timer showed them (the page's policy lets its script run).
        assert(await page.evaluate(() => document.documentElement.classList.contains("slow")), "the loading words' timer did not run");
        await waitFor(page, () => !document.body.classList.contains("loading"));
        const hint = await page.$eval("#hint", (e) => e.textContent);
        assert(await page.$eval("h1", (e) => e.textContent) === "Paddle13", "no name");
        // A desktop's keyboard, until another device is used.
        assert(hint === "Press a key to start. Move with the arrows. Esc ends.", `what to do: ${hint}`);
        const picture = await box(page, "#screen"), words = await box(page, "#info");
        assert(words.x + words.width <= picture.x, "the words are not beside the picture");
      }, {ownLoad: true, device: DESKTOP});

  for (const device of [DESKTOP, SMALL_DESKTOP, PORTRAIT, LANDSCAPE]) {
    const touch = device.viewport.hasTouch === true;
    cases[`${device.name}: the words and every control stand clear of the picture and in sight; nothing scrolls`] = Object.assign(
        async (page) => {
          await page.screenshot({path: path.join(work, `layout-${device.name.replace(" ", "-")}.png`)});
          const picture = await box(page, "#stage"), {width: W, height: H} = device.viewport;
          const inSight = (b) => b.x >= 0 && b.y >= 0 && b.x + b.width <= W + 0.5 && b.y + b.height <= H + 0.5;
          const controls = ["#esc", "#pause", "#mute", "#volume", "#full", "#picture", "#info"];
          if (touch) controls.push("#left", "#right");
          const boxes = {};
          for (const c of controls) {
            const b = boxes[c] = await box(page, c);
            assert(b && b.width > 0, `${c} not shown`);
            assert(apart(b, picture), `${c} over the picture: ${JSON.stringify(b)} and ${JSON.stringify(picture)}`);
            assert(inSight(b), `${c} out of sight: ${JSON.stringify(b)}`);
            if (c.startsWith("#") && c !== "#info") assert(b.width >= 44 && b.height >= 44, `${c} ${b.width} x ${b.height}`);
          }
          assert(touch === (await page.$eval("#left", (e) => getComputedStyle(e).display !== "none")),
              touch ? "no touch controls" : "touch controls without a touch screen");
          if (touch) {
            const [l, r] = [boxes["#left"], boxes["#right"]];
            assert(l.width >= 48 && l.height >= 48 && r.width >= 48 && r.height >= 48, "touch controls under 48 px");
            const below = l.y >= picture.y + picture.height && r.y >= picture.y + picture.height;
            const sides = l.x + l.width <= picture.x && r.x >= picture.x + picture.width;
            assert(W < H ? below : sides, `touch controls at ${JSON.stringify([l, r])}, picture ${JSON.stringify(picture)}`);
          }
          for (const c of ["#pause", "#mute", "#full", "#picture"]) {
            assert(gap(boxes["#esc"], boxes[c]) >= 24, `End beside ${c}`);
          }
          const fits = await page.evaluate(() => document.documentElement.scrollWidth <= innerWidth &&
              document.documentElement.scrollHeight <= innerHeight);
          assert(fits, "the page is larger than the window");
          // The compositor copies the canvas, never scales it.
          const canvas = await page.$eval("#screen", (c) => [c.width, c.height, devicePixelRatio]);
          assert(canvas[0] === Math.round(picture.width * canvas[2]) && canvas[1] === Math.round(picture.height * canvas[2]),
              `a canvas of ${canvas[0]} x ${canvas[1]} shows ${picture.width} x ${picture.height} at ${canvas[2]} a pixel`);
        }, {device});
  }

  for (const device of [PORTRAIT, LANDSCAPE]) {
    cases[`${device.name}: a touch on a control starts play, the controls hold Left and Right, a swipe neither scrolls nor zooms`] = Object.assign(
        async (page) => {
          const b = await box(page, "#right");
          await page.touchscreen.tap(b.x + b.width / 2, b.y + b.height / 2);
          await waitFor(page, () => paddle13.game().mode === "play");
          const [r0, r1] = await holdTouch(page, "#right");
          assert(r1 > r0, `right held: PaddleX from ${r0} to ${r1}`);
          const [l0, l1] = await holdTouch(page, "#left");
          assert(l1 < l0, `left held: PaddleX from ${l0} to ${l1}`);
          const s = await box(page, "#stage");
          await page.touchscreen.touchStart(s.x + s.width / 2, s.y + s.height / 2);
          for (let i = 1; i <= 10; ++i) await page.touchscreen.touchMove(s.x + s.width / 2, s.y + s.height / 2 - 30 * i);
          await page.touchscreen.touchEnd();
          const view = await page.evaluate(() => ({x: scrollX, y: scrollY, scale: visualViewport.scale}));
          assert(view.x === 0 && view.y === 0 && view.scale === 1, `the page moved: ${JSON.stringify(view)}`);
        }, {device});
  }

  cases["a gamepad plays: A starts, the d-pad and the stick move, Start pauses, Back ends, A plays again; unplugged it lets go"] =
      async (page) => {
        await plugPad(page);
        await sleep(300);
        assert(await page.evaluate(() => padReads) === 0, "the page read gamepads before one was plugged in");
        await padEvent(page, "gamepadconnected");
        await padPress(page, 0);
        await waitFor(page, () => paddle13.game().mode === "play");
        const moves = async (hold, release, direction, what) => {
          const before = (await game(page)).PaddleX;
          await hold();
          await sleep(400);
          const after = (await game(page)).PaddleX;
          await release();
          assert(Math.sign(after - before) === direction, `${what}: PaddleX from ${before} to ${after}`);
        };
        await moves(() => padButton(page, 15, true), () => padButton(page, 15, false), 1, "d-pad right");
        await moves(() => padButton(page, 14, true), () => padButton(page, 14, false), -1, "d-pad left");
        const tilt = (x) => page.evaluate((v) => { pad.axes[0] = v; }, x);
        await moves(() => tilt(0.9), () => tilt(0), 1, "stick right");
        await moves(() => tilt(-0.9), () => tilt(0), -1, "stick left");
        await padPress(page, 9);
        await waitFor(page, () => paddle13.game().paused);
        await padPress(page, 9);
        await waitFor(page, () => !paddle13.game().paused);

        // Pulled out with the d-pad held: the paddle stops, and the page stops reading.
        await padButton(page, 15, true);
        await sleep(200);
        await page.evaluate(() => { pad.connected = false; });
        await padEvent(page, "gamepaddisconnected");
        await sleep(150);
        const stopped = (await game(page)).PaddleX, reads = await page.evaluate(() => padReads);
        await sleep(300);
        assert((await game(page)).PaddleX === stopped, "the paddle went on after the pad was pulled out");
        assert(await page.evaluate(() => padReads) === reads, "the page went on reading without a pad");
        await padButton(page, 15, false);

        await page.evaluate(() => { pad.connected = true; });
        await padEvent(page, "gamepadconnected");
        await padButton(page, 8, true);
        await page.waitForSelector("#again", {visible: true, timeout: 5000});
        await padButton(page, 8, false);
        await sleep(100);
        await padPress(page, 0);
        await playsAgain(page);
      };

  cases["the keyboard plays: an arrow starts, the arrows move, Esc ends; no gamepad is looked for until the end screen"] =
      async (page) => {
        await page.keyboard.press("ArrowLeft");
        await waitFor(page, () => paddle13.game().mode === "play");
        await holdMoves(page, "ArrowRight", 1);
        await holdMoves(page, "ArrowLeft", -1);
        // The browser polls for pads only while the page listens for them.
        await plugPad(page);
        await padEvent(page, "gamepadconnected");
        await padButton(page, 15, true);
        await sleep(300);
        assert(await page.evaluate(() => padReads) === 0, "the page looked for gamepads during keyboard play");
        await padButton(page, 15, false);
        await endByEsc(page);
        await padEvent(page, "gamepadconnected");
        await padPress(page, 0);
        await playsAgain(page);
      };

  // The table of the host's own keys that the window's test plays too, row
  // by row in a game: the keys as xdotool names them, the state after.
  const hostKeyRows = require("fs").readFileSync(path.join(__dirname, "..", "host_keys_cases.tsv"), "utf8")
      .split("\n").filter((line) => line && !line.startsWith("#")).map((line) => line.split("\t"));
  const KEY_CODES = {p: "KeyP", m: "KeyM", Pause: "Pause", Up: "ArrowUp", Down: "ArrowDown", F10: "F10", F11: "F11"};
  const pressChord = async (page, chord) => {
    const parts = chord.split("+"), key = KEY_CODES[parts.pop()];
    for (const m of parts) await page.keyboard.down(m === "alt" ? "AltLeft" : "ControlLeft");
    await page.keyboard.press(key);
    for (const m of parts.reverse()) await page.keyboard.up(m === "alt" ? "AltLeft" : "ControlLeft");
  };
  const hostState = (page) => page.evaluate(() => {
    const g = paddle13.game();
    return {paused: g.paused ? 1 : 0, muted: g.host.muted ? 1 : 0, volume: g.host.volume, frames: g.host.frames ? 1 : 0};
  });
  // White text of the overlay in the picture's top left corner.
  const cornerInk = async (page) => {
    const s = await box(page, "#screen"), points = [];
    for (let i = 0; i < 40; ++i) {
      for (let j = 0; j < 4; ++j) points.push([Math.round(s.x + s.width * (0.03 + i * 0.004)), Math.round(s.y + s.height * (0.06 + j * 0.008))]);
    }
    const pixels = await screenshotPixels(page, points);
    return pixels.filter((p) => Math.min(...p) > 200).length > 0;
  };
  cases["the host's own keys as the window's table gives them, and F10's frames a second in the corner"] = async (page) => {
    await startPlay(page);
    for (const [chord, want] of hostKeyRows) {
      await pressChord(page, chord);
      const fields = Object.fromEntries(want.split(" ").map((f) => f.split("=")).map(([k, v]) => [k, Number(v)]));
      let state = null;
      for (let tries = 0; tries < 40; ++tries) {
        state = await hostState(page);
        if (Object.entries(fields).every(([k, v]) => state[k] === v)) break;
        await sleep(50);
      }
      assert(Object.entries(fields).every(([k, v]) => state[k] === v), `after ${chord}: ${JSON.stringify(state)}, not ${want}`);
      if (chord === "F10" && fields.frames === 1) {
        let inked = false;
        for (let tries = 0; tries < 30 && !inked; ++tries) {
          await sleep(100);
          inked = await cornerInk(page);
        }
        assert(inked, "F10: no frames a second in the picture's corner");
      }
    }
  };
  cases["pause by P; a key goes on"] = pauseCase((p) => p.keyboard.press("KeyP"), (p) => p.keyboard.press("Space"));
  cases["pause by Alt+Pause; Alt+Pause goes on"] = pauseCase(altPause, altPause);
  cases["pause by the button; the button goes on"] = pauseCase((p) => p.click("#pause"), (p) => p.click("#pause"));
  cases["pause by a hidden tab, which stays paused in sight until a touch goes on"] = pauseCase(
      (p) => setHidden(p, true),
      async (p) => {
        await setHidden(p, false);
        assert(await standsStill(p), "the game went on once the tab was back");
        const s = await box(p, "#stage");
        await p.touchscreen.tap(s.x + s.width / 2, s.y + s.height / 2);
      });
  cases["pause by a lost focus, which stays paused until a click on the picture goes on"] = pauseCase(
      (p) => p.evaluate(() => window.dispatchEvent(new Event("blur"))),
      async (p) => {
        await p.evaluate(() => window.dispatchEvent(new Event("focus")));
        assert(await standsStill(p), "the game went on once the page had the focus back");
        await p.click("#screen");
      });

  cases["a page opened in a background tab starts paused, and stays paused in sight until a key goes on"] = Object.assign(
      async (page, base) => {
        await page.evaluateOnNewDocument(() => {
          Object.defineProperty(document, "hidden", {configurable: true, get: () => true});
          Object.defineProperty(document, "visibilityState", {configurable: true, get: () => "hidden"});
        });
        await page.goto(base + "/");
        await page.waitForFunction(() => window.Module && Module.calledRun && paddle13.game().running, {timeout: 10000});
        assert(await standsStill(page), "the game ran in the background");
        await setHidden(page, false);
        assert(await standsStill(page), "the game went on once in sight");
        assert(await signShown(page), "no Paused sign over the picture");
        await page.keyboard.press("Space");
        await waitFor(page, () => !paddle13.game().paused);
        await page.waitForFunction(() => paddle13.firstFrameMs !== null, {timeout: 10000});
        assert((await game(page)).mode === "attract", "the key that went on did more");
      }, {ownLoad: true});

  // A frame draws only where the picture changed, smoothed to the canvas's
  // pixels: what many small changes leave there is the picture drawn whole,
  // pixel for pixel. The game is paused, and the changes are the test's own.
  cases["what is drawn on the canvas piece by piece is the picture drawn whole"] = async (page) => {
    await startPlay(page);
    await page.keyboard.press("KeyP");
    await waitFor(page, () => paddle13.game().paused);
    assert(await standsStill(page), "the game went on while paused");
    const canvas = () => page.evaluate(() => {
      const c = document.getElementById("screen");
      return Array.from(new Uint32Array(c.getContext("2d").getImageData(0, 0, c.width, c.height).data.buffer));
    });
    await page.evaluate(() => {
      const {width: W, height: H} = Module.bridge.facts, frame = new Uint32Array(W * H);
      let seed = 1;
      const next = (n) => (seed = (Math.imul(seed, 1103515245) + 12345) >>> 0) % n;
      const paint = (y0, y1, x0, x1) => {
        for (let y = y0; y < y1; ++y) for (let x = x0; x < x1; ++x) frame[y * W + x] = 0xff000000 | next(0x1000000);
        Module.bridge.screen.putRows(frame, 0, y0, y1, x0, x1);
      };
      paint(0, H, 0, W);
      for (let i = 0; i < 300; ++i) {
        const x = next(W), y = next(H);
        paint(y, Math.min(H, y + 1 + next(9)), x, Math.min(W, x + 1 + next(9)));
      }
    });
    const pieces = await canvas();
    // Drawn whole at another size, then at this one again.
    const view = page.viewport();
    const width = () => page.$eval("#screen", (c) => c.width);
    const before = await width();
    await page.setViewport({...view, width: view.width - 101, height: view.height - 101});
    await sleep(200);
    assert(await width() !== before, "the canvas kept its size in a smaller window");
    await page.setViewport(view);
    await sleep(200);
    const whole = await canvas();
    const differ = pieces.reduce((n, p, i) => n + (p !== whole[i]), 0);
    assert(pieces.length === whole.length && differ === 0,
        `${differ} of ${pieces.length} pixels differ from the picture drawn whole (${whole.length})`);
  };

  cases["the end screen plays again on Enter, on Space, on a touch and on a gamepad's A"] = async (page) => {
    await plugPad(page);
    await padEvent(page, "gamepadconnected");
    const ways = {
      Enter: () => page.keyboard.press("Enter"),
      Space: () => page.keyboard.press("Space"),
      touch: async () => {
        const t = await box(page, "#text");
        await page.touchscreen.tap(t.x + t.width / 2, t.y + t.height / 4);
      },
      "gamepad A": () => padPress(page, 0),
    };
    for (const [name, again] of Object.entries(ways)) {
      await startPlay(page);
      await endByEsc(page);
      await again();
      try {
        await playsAgain(page);
      } catch (e) {
        throw new Error(`${name} did not play again`);
      }
    }
  };

  cases["the End button asks first: one click leaves the game going, a second ends it"] = async (page) => {
    await startPlay(page);
    await page.click("#esc");
    assert(await page.$eval("#esc", (e) => e.textContent) === "End the game?", "the End button did not ask");
    await sleep(600);
    assert((await game(page)).running && (await page.evaluate(() => paddle13.exit)) === null, "one click ended the game");
    await page.click("#esc");
    await page.waitForSelector("#again", {visible: true, timeout: 5000});
    assert(await page.$eval("#esc", (e) => e.textContent) === "End", "the End button still asks");
  };

  cases["mute and the volume set the sound's level and are kept for the next visit"] = async (page) => {
    const level = () => page.evaluate(() => paddle13.audioNode && paddle13.audioNode.gain.value);
    await startPlay(page);
    assert(await level() === 1, "the sound does not start at full level");
    await page.$eval("#volume", (v) => { v.value = 40; v.dispatchEvent(new Event("input")); });
    assert(Math.abs(await level() - 0.16) < 1e-6, `level at 40: ${await level()}`);
    await page.click("#mute");
    assert(await level() === 0, "muted, yet not silent");
    await page.reload();
    await page.waitForFunction(() => paddle13.firstFrameMs !== null, {timeout: 10000});
    await startPlay(page);
    assert(await level() === 0, "the mute was not kept");
    assert(await page.$eval("#volume", (v) => v.value) === "40", "the volume was not kept");
    await page.click("#mute");
    assert(Math.abs(await level() - 0.16) < 1e-6, `unmuted: ${await level()}`);
  };

  // The hall of fame on the page: three games, each ending on its end screen
  // over the picture with its numbers and kept in IndexedDB; a reload finds
  // them in the list; the best replays as a shared link does, at 4x, its
  // sign giving its best; a replay left early.
  const fame = async (page) => (await game(page)).fame;
  const kept = (page) => page.evaluate(() => new Promise((resolve, reject) => {
    const request = indexedDB.open("paddle13", 1);
    request.onsuccess = () => {
      const all = request.result.transaction("games").objectStore("games").getAll();
      all.onsuccess = () => resolve(all.result);
      all.onerror = () => reject(all.error);
    };
    request.onerror = () => reject(request.error);
  }));
  // The end screen over the picture: a dark box across its middle with white letters.
  const endScreenShown = async (page) => {
    const s = await box(page, "#screen");
    const points = [];
    for (let i = 0; i < 40; ++i) {
      for (let j = 0; j < 20; ++j) points.push([Math.round(s.x + s.width * (0.3 + i / 100)), Math.round(s.y + s.height * (0.3 + j / 50))]);
    }
    const pixels = await screenshotPixels(page, points);
    const white = pixels.filter((p) => Math.min(...p) > 200).length, dark = pixels.filter((p) => Math.max(...p) < 72).length;
    // Letters scaled smooth on a dense screen leave some grey at their edges.
    return white > pixels.length * 0.03 && white + dark > pixels.length * 0.8;
  };
  for (const device of [DESKTOP, PORTRAIT]) {
    cases[`${device.name}: three games kept with their end screens; a reload lists them; the best replays at 4x`] =
        Object.assign(async (page, base) => {
          await page.goto(base + "/");
          await waitFor(page, () => paddle13.firstFrameMs !== null);
          for (let n = 1; n <= 3; ++n) {
            await sleep(1600);
            await startPlay(page);
            await sleep(300 * n);
            await endByEsc(page);
            await waitFor(page, (count) => paddle13.game().fame.kept === count, n);
            const end = await fame(page);
            assert(end.screen === "end", `game ${n}: no end screen: ${JSON.stringify(end)}`);
            const best = (await game(page)).Best;
            assert(new RegExp(`Best score +${best}\n`).test(end.text) && /Time played +0:0\d/.test(end.text) &&
                   /(New best!|Place \d of \d)/.test(end.text), `game ${n}: the end screen says ${end.text}`);
            assert(await endScreenShown(page), `game ${n}: no end screen over the picture`);
            if (n < 3) {
              await page.keyboard.press("Enter");
              await playsAgain(page);
            }
          }
          const entries = await kept(page);
          assert(entries.length === 3 && entries.every((t) => t.startsWith("# paddle13 kept game")),
                 `IndexedDB holds ${entries.length} games`);

          await page.reload();
          await waitFor(page, () => paddle13.firstFrameMs !== null && paddle13.game().fame.kept === 3);
          await sleep(1600);
          await startPlay(page);
          await sleep(300);
          await endByEsc(page);
          await page.keyboard.press("KeyH");
          await waitFor(page, () => paddle13.game().fame.screen === "list");
          const list = (await fame(page)).text;
          assert((list.match(/^.\s*\d+ +\d+ +\d+ +\d+:\d\d \d{4}-\d\d-\d\d$/gm) || []).length === 4,
                 `the list: ${list}`);
          // The best is the list's first line; Up from the game just kept.
          const rows = list.split("\n").filter((l) => /\d{4}-\d\d-\d\d$/.test(l));
          const chosen = rows.findIndex((l) => !l.startsWith(" "));
          for (let i = 0; i < chosen; ++i) await page.keyboard.press("ArrowUp");
          const topBest = Number(rows[0].trim().split(/ +/)[1]);
          await page.keyboard.press("KeyR");
          await page.waitForFunction(() => location.hash.startsWith("#keys="), {timeout: 5000});
          const link = await page.evaluate(() => location.href);
          await page.waitForFunction(() => paddle13.game().running, {timeout: 15000});
          await page.keyboard.press("Digit4");
          await page.waitForFunction(() => document.getElementById("replay").textContent.startsWith("Replay - "),
                                     {timeout: 15000, polling: 100});
          const sign = await page.$eval("#replay", (e) => e.textContent);
          assert(sign === `Replay - best score ${topBest}`, `the replay's sign: ${sign}, the list's best ${topBest}`);

          // Replayed again and left early.
          await page.goto("about:blank");
          await page.goto(link);
          await page.waitForFunction(() => paddle13.game().running, {timeout: 15000});
          await sleep(500);
          await page.keyboard.press("Escape");
          await page.waitForFunction(() => document.getElementById("replay").textContent.startsWith("Replay stopped"),
                                     {timeout: 5000, polling: 100});
        }, {ownLoad: true, device});
  }

  return cases;
};
