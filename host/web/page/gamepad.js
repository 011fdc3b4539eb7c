// Gamepads through the browser's Gamepad API, read at every animation frame
// while one is plugged in and not at all otherwise. Each button is a control
// of the page's table by its number in the standard layout ("Gamepad0"), the
// left stick tilted one way a button more; Start pauses, and on the end
// screen or while paused any button is the player's answer. While the page
// listens for pads the browser polls the devices on a thread of its own (a
// sixtieth of a core): once the keyboard or a touch plays and no pad was ever
// seen on this page, it listens again only on the end screen.
function attachGamepads(control, sound, actions) {
  const START = "Gamepad9", TILT_ON = 0.5, TILT_OFF = 0.25, SEEN = "paddle13.gamepad";
  const held = new Map();  // pad index: the controls it holds down
  const tilt = new Map();  // pad index: its stick, -1 left, 0 middle, 1 right
  let plugged = false, listening = false, seen = false;
  try {
    seen = localStorage.getItem(SEEN) === "1";
  } catch (e) {
    // No storage: a pad is looked for as if never seen.
  }
  const pads = () => Array.from(navigator.getGamepads ? navigator.getGamepads() : []).filter(Boolean);
  const replug = () => { plugged = pads().length > 0 || held.size > 0; };
  const connected = () => {
    if (!seen) {
      seen = true;
      try {
        localStorage.setItem(SEEN, "1");
      } catch (e) {
        // Seen for this visit only.
      }
    }
    replug();
    actions.padFound();
    actions.awake();
  };
  function listen(on) {
    if (on === listening) return;
    listening = on;
    const change = on ? addEventListener : removeEventListener;
    change("gamepadconnected", connected);
    change("gamepaddisconnected", replug);
  }
  listen(true);

  function press(name) {
    actions.used("Pad");
    if (actions.ended()) return actions.again();
    if (name === START) return bridge.hostInput("Start", true);
    if (actions.pause.paused) return actions.pause.resume();
    sound.start();
    control(name, true);
  }

  function poll() {
    if (!plugged) return;
    const present = new Set();
    for (const pad of pads()) {
      present.add(pad.index);
      const x = pad.axes[0] || 0, was = tilt.get(pad.index) || 0;
      const stick = x <= -TILT_ON ? -1 : x >= TILT_ON ? 1 : Math.abs(x) < TILT_OFF ? 0 : was;
      tilt.set(pad.index, stick);
      const now = new Set();
      pad.buttons.forEach((b, i) => { if (b.pressed) now.add("Gamepad" + i); });
      if (stick) now.add(stick < 0 ? "GamepadStickLeft" : "GamepadStickRight");
      const before = held.get(pad.index) || new Set();
      for (const name of before) if (!now.has(name)) control(name, false);
      for (const name of now) if (!before.has(name)) press(name);
      held.set(pad.index, now);
    }
    // A pad pulled out lets go of what it held.
    for (const [index, names] of held) {
      if (present.has(index)) continue;
      for (const name of names) control(name, false);
      held.delete(index);
      tilt.delete(index);
    }
    replug();
  }

  return {
    poll,
    // Plugged in: the pads are read at every frame, a pause included.
    get plugged() { return plugged; },
    // The keyboard or a touch plays.
    playedWithout() { if (!seen && !plugged) listen(false); },
    // The end screen waits for any player's answer.
    listen: () => listen(true),
  };
}
