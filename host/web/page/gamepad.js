// Gamepads through the browser's Gamepad API, read at every animation frame
// while one is plugged in and not at all otherwise. Each button is a control
// of the page's table by its number in the standard layout ("Gamepad0"), the
// left stick tilted one way a button more; Start pauses, and on the end
// screen or while paused any button is the player's answer.
function attachGamepads(control, sound, actions) {
  const START = "Gamepad9", TILT_ON = 0.5, TILT_OFF = 0.25;
  const held = new Map();  // pad index: the controls it holds down
  const tilt = new Map();  // pad index: its stick, -1 left, 0 middle, 1 right
  let plugged = false;
  const pads = () => Array.from(navigator.getGamepads ? navigator.getGamepads() : []).filter(Boolean);
  const replug = () => { plugged = pads().length > 0 || held.size > 0; };
  addEventListener("gamepadconnected", replug);
  addEventListener("gamepaddisconnected", replug);

  function press(name) {
    if (actions.ended()) return actions.again();
    if (name === START) return actions.pause.toggle();
    if (actions.pause.paused) return actions.pause.resume();
    sound.start();
    control(name, true);
  }

  return function poll() {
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
  };
}
