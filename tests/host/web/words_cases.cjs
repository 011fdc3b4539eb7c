// The page's words for the device in hand and in the player's language, the
// score as text, buttons that do what they say and the keyboard's reach:
// a mouse, a phone's touches and a stubbed pad each get their own words; a
// click and a mouse held on a side play; the score line follows the game at
// a readable contrast; End in the credits ends without a game; Pause reads
// Resume; Enter plays again after Share; Tab, Enter and M work the page and
// never the game; a screen reader finds the picture and every control named;
// each language says its words and leaves the program's own.
"use strict";
const {KnownDevices} = require("puppeteer-core");

const DESKTOP = {name: "desktop", viewport: {width: 1280, height: 800}};
const PORTRAIT = {...KnownDevices["iPhone 13"], name: "phone portrait"};

// The texts of the hosts' table the cases look for, by language.
const WORDS = {
  en: {HintKeyboard: "Press a key to start. Move with the arrows. Esc ends.",
    HintMouse: "Click the picture to start. Hold the mouse on a side to move.",
    HintTouch: "Tap the picture to start. Hold a side to move.",
    HintPad: "Press A to start. Move with the D-pad or the stick. Back ends.",
    GamepadFound: "Gamepad found", End: "End", Pause: "Pause", Resume: "Resume", Score: "Score {0} · Best {1}"},
  fr: {HintKeyboard: "Une touche lance la partie. Les flèches déplacent la raquette. Échap termine.", End: "Fin",
    Pause: "Pause", Resume: "Reprendre", Score: "Score {0} · Meilleur {1}"},
  de: {HintKeyboard: "Eine Taste startet. Mit den Pfeiltasten bewegen. Esc beendet.", End: "Ende", Pause: "Pause",
    Resume: "Weiter", Score: "Punkte {0} · Bestwert {1}"},
  es: {HintKeyboard: "Pulsa una tecla para empezar. Muévete con las flechas. Esc termina.", End: "Fin", Pause: "Pausa",
    Resume: "Seguir", Score: "Puntos {0} · Récord {1}"},
};
const fill = (text, ...values) => text.replace(/\{(\d)\}/g, (_, i) => String(values[i]));

module.exports = ({assert, sleep, game, startPlay}) => {
  const waitFor = (page, fn, arg) => page.waitForFunction(fn, {timeout: 5000}, arg);
  const text = (page, selector) => page.$eval(selector, (e) => e.textContent);
  const hintIs = (page, want) => waitFor(page, (w) => document.getElementById("hint").textContent === w, want)
      .catch(async () => { throw new Error(`the words: ${await text(page, "#hint")}, not ${want}`); });
  const box = (page, selector) => page.$eval(selector, (e) => {
    const r = e.getBoundingClientRect();
    return {x: r.x, y: r.y, width: r.width, height: r.height};
  });
  // Holds the mouse at a share of the picture's width, for a while; PaddleX before and after.
  const holdMouse = async (page, share) => {
    const b = await box(page, "#screen");
    const before = (await game(page)).PaddleX;
    await page.mouse.move(b.x + b.width * share, b.y + b.height / 2);
    await page.mouse.down();
    await sleep(400);
    const after = (await game(page)).PaddleX;
    await page.mouse.up();
    await sleep(100);
    return [before, after];
  };
  const endByEsc = async (page) => {
    await page.keyboard.press("Escape", {delay: 60});
    await page.waitForSelector("#again", {visible: true, timeout: 5000});
  };
  // The WCAG contrast of a colour on another, each "rgb(r, g, b)".
  const contrast = (fg, bg) => {
    const lum = (c) => {
      const [r, g, b] = c.match(/\d+(\.\d+)?/g).slice(0, 3).map((v) => {
        const s = Number(v) / 255;
        return s <= 0.03928 ? s / 12.92 : ((s + 0.055) / 1.055) ** 2.4;
      });
      return 0.2126 * r + 0.7152 * g + 0.0722 * b;
    };
    const [a, b] = [lum(fg), lum(bg)].sort((x, y) => y - x);
    return (a + 0.05) / (b + 0.05);
  };

  const cases = {};

  cases["desktop: the words say keys, then click and hold once the mouse is used; a click starts, a held side moves"] =
    Object.assign(async (page) => {
      await hintIs(page, WORDS.en.HintKeyboard);
      const b = await box(page, "#screen");
      await page.mouse.click(b.x + b.width / 2, b.y + b.height / 2);
      await waitFor(page, () => paddle13.game().mode === "play");
      await hintIs(page, WORDS.en.HintMouse);
      const [r0, r1] = await holdMouse(page, 0.9);
      assert(r1 > r0, `the mouse held on the right third: PaddleX from ${r0} to ${r1}`);
      const [l0, l1] = await holdMouse(page, 0.1);
      assert(l1 < l0, `the mouse held on the left third: PaddleX from ${l0} to ${l1}`);
      await page.keyboard.press("ArrowLeft");
      await hintIs(page, WORDS.en.HintKeyboard);
    }, {device: DESKTOP});

  cases["phone: the words say tap and hold"] = Object.assign(async (page) => {
    await hintIs(page, WORDS.en.HintTouch);
  }, {device: PORTRAIT});

  cases["a pad plugged in is said, and the words name its buttons"] = Object.assign(async (page) => {
    await page.evaluate(() => {
      window.pad = {index: 0, id: "test pad", connected: true, mapping: "standard", timestamp: 0, axes: [0, 0, 0, 0],
        buttons: Array.from({length: 17}, () => ({pressed: false, touched: false, value: 0}))};
      navigator.getGamepads = () => [window.pad, null, null, null];
      window.dispatchEvent(new Event("gamepadconnected"));
    });
    await hintIs(page, WORDS.en.HintPad);
    await waitFor(page, (w) => document.getElementById("note").textContent === w, WORDS.en.GamepadFound);
  }, {device: DESKTOP});

  cases["the score line beside the picture follows the game, large and at 4.5:1 or more"] = Object.assign(async (page) => {
    const line = async () => ({text: await text(page, "#score"), game: await game(page)});
    await startPlay(page);
    // Kept in play by following the ball, until a point is scored.
    let seen = await line();
    const until = Date.now() + 20000;
    let held = null;
    while (seen.game.Score === 0 && seen.game.running && Date.now() < until) {
      const want = seen.game.BallX > seen.game.PaddleX + 20 ? "ArrowRight" : seen.game.BallX < seen.game.PaddleX ? "ArrowLeft" : null;
      if (want !== held) {
        if (held) await page.keyboard.up(held);
        if (want) await page.keyboard.down(want);
        held = want;
      }
      await sleep(20);
      seen = await line();
    }
    if (held) await page.keyboard.up(held);
    await sleep(100);
    seen = await line();
    assert(seen.game.Score > 0, "no point scored while following the ball");
    assert(seen.text === fill(WORDS.en.Score, seen.game.Score, seen.game.Best), `the line says ${seen.text} of ${JSON.stringify(seen.game)}`);
    const style = await page.$eval("#score", (e) => {
      const s = getComputedStyle(e);
      let back = e, bg = "rgba(0, 0, 0, 0)";
      while (back && /rgba\(0, 0, 0, 0\)|transparent/.test(bg)) { bg = getComputedStyle(back).backgroundColor; back = back.parentElement; }
      return {color: s.color, bg, size: parseFloat(s.fontSize), live: e.getAttribute("aria-live")};
    });
    assert(contrast(style.color, style.bg) >= 4.5, `contrast ${contrast(style.color, style.bg).toFixed(2)}: ${style.color} on ${style.bg}`);
    assert(style.size >= 18, `the score line is ${style.size} px`);
    assert(style.live === "polite", "the score line is not announced");
  }, {device: DESKTOP});

  cases["End in the credits ends the program without a game, after its confirm"] = async (page) => {
    let played = false;
    await page.click("#esc");
    await page.click("#esc");
    const until = Date.now() + 5000;
    while (Date.now() < until && !(await page.evaluate(() => paddle13.exit !== null))) {
      if ((await game(page)).mode === "play") played = true;
      await sleep(20);
    }
    assert(!played, "End started a game");
    const exit = await page.evaluate(() => paddle13.exit);
    assert(exit && exit.code === 0, `the program's end: ${JSON.stringify(exit)}`);
    await page.waitForSelector("#again", {visible: true, timeout: 5000});
  };

  cases["Pause reads Resume while paused, and Pause again once it goes on"] = async (page) => {
    await startPlay(page);
    const said = () => page.$eval("#pause", (e) => [e.querySelector(".label").textContent, e.title, e.getAttribute("aria-label")]);
    await page.click("#pause");
    await waitFor(page, () => paddle13.game().paused);
    const paused = await said();
    assert(paused[0] === "Resume" && paused[1] === "Resume (P)" && paused[2] === "Resume", `paused: ${paused}`);
    await page.click("#pause");
    await waitFor(page, () => !paddle13.game().paused);
    const going = await said();
    assert(going[0] === "Pause" && going[1] === "Pause (P)" && going[2] === "Pause", `going on: ${going}`);
  };

  cases["after Share the link is whole and Enter plays again; its note goes with its game"] = async (page) => {
    await startPlay(page);
    await endByEsc(page);
    await page.click("#share");
    await page.waitForSelector("#link", {timeout: 5000});
    const link = await page.$eval("#link", (e) => ({text: e.textContent, whole: e.scrollWidth <= e.clientWidth + 1,
      selected: String(getSelection()) === e.textContent}));
    assert(link.text.startsWith("http://127.0.0.1") && link.text.includes("#keys="), `the link: ${link.text}`);
    assert(link.whole, "the link is cut off");
    assert(link.selected, "the link is not selected to copy");
    await page.keyboard.press("Enter");
    await waitFor(page, () => paddle13.game().running && getComputedStyle(document.getElementById("text")).display === "none");
    assert(await text(page, "#note") === "", `the note stayed: ${await text(page, "#note")}`);
  };

  cases["Tab reaches every control while paused and on the end screen, Enter presses it, M mutes; none plays"] = async (page) => {
    const tabs = async (n) => {
      const ids = [];
      for (let i = 0; i < n; ++i) {
        await page.keyboard.press("Tab");
        ids.push(await page.evaluate(() => {
          const e = document.activeElement;
          return e.id + (getComputedStyle(e).outlineStyle !== "none" ? "" : " (no ring)");
        }));
      }
      return ids;
    };
    // M in the credits mutes, and starts no game.
    await page.keyboard.press("KeyM");
    await waitFor(page, () => paddle13.game().host.muted);
    await page.keyboard.press("KeyM");
    await waitFor(page, () => !paddle13.game().host.muted);
    assert((await game(page)).mode === "attract", "M started a game");
    await startPlay(page);
    await page.keyboard.press("KeyP");
    await waitFor(page, () => paddle13.game().paused);
    const before = await game(page);
    const reached = await tabs(10);
    for (const id of ["esc", "pause", "mute", "volume", "full", "picture"]) {
      assert(reached.includes(id), `Tab while paused reached ${reached.join(", ")}, not ${id}`);
    }
    // Enter on the focused Pause button goes on, as a click does.
    await page.focus("#pause");
    await page.keyboard.press("Enter");
    await waitFor(page, () => !paddle13.game().paused);
    const after = await game(page);
    assert(after.mode === "play" && before.Score === after.Score, "the keys did more than the page's controls");
    await endByEsc(page);
    const ended = await tabs(8);
    assert(ended.includes("again") && ended.includes("share"), `Tab on the end screen reached ${ended.join(", ")}`);
  };

  cases["for a screen reader: the picture labelled, every control named, the score and the end screen announced"] =
    async (page) => {
      const seen = await page.evaluate(() => {
        const name = (e) => (e.getAttribute("aria-label") || e.textContent || e.title || "").trim();
        const controls = [...document.querySelectorAll("button, select, input:not([type=file]), [role=button]")];
        return {
          picture: [document.getElementById("screen").getAttribute("role"), name(document.getElementById("screen"))],
          unnamed: controls.filter((e) => !name(e)).map((e) => e.id),
          live: ["score", "lines"].map((id) => document.getElementById(id).getAttribute("aria-live")),
        };
      });
      assert(seen.picture[0] === "img" && seen.picture[1] === "The game's picture", `the picture: ${seen.picture}`);
      assert(seen.unnamed.length === 0, `controls without a name: ${seen.unnamed.join(", ")}`);
      assert(seen.live.every((l) => l === "polite"), `live regions: ${seen.live}`);
    };

  for (const tag of Object.keys(WORDS)) {
    cases[`in ${tag}: the page says its words, the End and Pause buttons and the score too; the game's own words stay`] =
      Object.assign(async (page, base) => {
        await page.evaluateOnNewDocument((t) => {
          Object.defineProperty(navigator, "languages", {get: () => [t === "en" ? "en-GB" : `${t}-XX`, "en"]});
        }, tag);
        await page.goto(base + "/");
        await page.waitForFunction(() => paddle13.firstFrameMs !== null, {timeout: 10000});
        const w = WORDS[tag];
        await hintIs(page, w.HintKeyboard);
        assert(await page.evaluate(() => document.documentElement.lang) === tag, "the page's language");
        assert(await text(page, "#esc") === w.End, `End reads ${await text(page, "#esc")}`);
        await startPlay(page);
        // The program's own first words of play, in every language.
        await waitFor(page, () => paddle13.game().Message !== "");
        const message = (await game(page)).Message;
        assert(message === "Vas-y !", `the game said ${message}`);
        await page.keyboard.press("KeyP");
        await waitFor(page, () => paddle13.game().paused);
        await waitFor(page, (r) => document.querySelector("#pause .label").textContent === r, w.Resume);
        const s = await game(page);
        assert(await text(page, "#score") === fill(w.Score, s.Score, s.Best), `the score line: ${await text(page, "#score")}`);
      }, {ownLoad: true, device: DESKTOP});
  }

  cases["a language chosen on the page is said at once and kept for the next visit"] = Object.assign(async (page, base) => {
    await page.goto(base + "/");
    await page.waitForFunction(() => paddle13.firstFrameMs !== null, {timeout: 10000});
    await page.waitForSelector("#language", {visible: true, timeout: 5000});
    await page.select("#language", "de");
    await hintIs(page, WORDS.de.HintKeyboard);
    await page.reload();
    await page.waitForFunction(() => paddle13.firstFrameMs !== null, {timeout: 10000});
    await hintIs(page, WORDS.de.HintKeyboard);
    assert(await page.$eval("#language", (e) => e.value) === "de", "the choice was not kept");
  }, {ownLoad: true, device: DESKTOP});

  return cases;
};
