// The sound's buttons, kept between visits: mute and a volume slider whose
// square is the loudness, so that its middle sounds half as loud.
function attachSoundButtons(mute, volume, sound) {
  const KEY = "paddle13.sound";
  let kept = {};
  try {
    kept = JSON.parse(localStorage.getItem(KEY)) || {};
  } catch (e) {
    // No storage (a private window, a file): the defaults.
  }
  // The module keeps the sound's state, which the host's keys change too
  // (Alt+M, Alt+Up and Down), and tells it back here.
  const shown = ({muted, volume: level}) => {
    const v = level / 100;
    volume.value = level;
    sound.setLevel(muted ? 0 : v * v);
    mute.classList.toggle("on", muted);
    mute.setAttribute("aria-pressed", String(muted));
    mute.dataset.wordTitle = muted ? "SoundOn" : "SoundOff";
    mute.title = words.say(mute.dataset.wordTitle);
    try {
      localStorage.setItem(KEY, JSON.stringify({muted, volume: level}));
    } catch (e) {
      // Kept for this visit only.
    }
  };
  mute.addEventListener("click", () => bridge.hostInput("MuteButton"));
  volume.addEventListener("input", () => bridge.setSound(false, Number(volume.value)));
  return {
    shown,
    // The sound as the last visit left it, once the page hears the module.
    restore: () => bridge.setSound(kept.muted === true, Number.isFinite(kept.volume) ? kept.volume : Number(volume.value)),
  };
}

// The End button asks first: one press turns it into "End the game?" for a
// few seconds, and only a second press then ends the game, as Esc does.
function attachEndButton(button, end) {
  const ASK_MS = 4000, label = button.querySelector(".label");
  let asking = null;
  const calm = () => {
    clearTimeout(asking);
    asking = null;
    button.classList.remove("asking");
    label.dataset.word = "End";
    label.textContent = words.say("End");
  };
  button.addEventListener("click", () => {
    if (asking) {
      calm();
      end();
      return;
    }
    button.classList.add("asking");
    label.dataset.word = "EndAsk";
    label.textContent = words.say("EndAsk");
    asking = setTimeout(calm, ASK_MS);
  });
  return calm;
}
