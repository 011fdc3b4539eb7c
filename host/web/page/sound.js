// Sound: the speaker's samples, rendered as the machine runs, played on the
// audio clock in their place on the speaker's axis. Only sound comes here,
// never silence, and the audio output sleeps (suspended) once it has played
// the last of it for a while. Browsers start audio only after a key or a touch.
function makeSound(sampleRate) {
  // Ahead of the audio clock: enough for a frame's lateness, little to hear.
  // Played out, the output sleeps soon after: the game's tones mostly lie
  // more than half a second apart, and a running output wakes the browser's
  // audio service at every callback in between.
  const LEAD = 0.04, SLACK = 0.01, FARTHEST = 0.25, QUIET_MS = 50;
  let audio = null, level = 1;
  function play(buffer, first) {
    const ctx = audio.ctx, now = ctx.currentTime;
    // Where this sound lies after the last one, on the same axis; anew after
    // a while of silence, or once the two clocks have drifted too far apart.
    let at = audio.end === null ? -1 : audio.endTime + (first - audio.end) / sampleRate;
    if (at < now + SLACK || at > now + FARTHEST) at = now + LEAD;
    const node = ctx.createBufferSource();
    node.buffer = buffer;
    node.connect(audio.out);
    node.start(at);
    audio.end = first + buffer.length;
    audio.endTime = at + buffer.duration;
    clearTimeout(audio.sleep);
    audio.sleep = setTimeout(() => {
      audio.end = null;
      ctx.suspend();
    }, (audio.endTime - now) * 1000 + QUIET_MS);
  }
  return {
    // The loudness, 0 (silent) to 1 (the speaker's full swing).
    setLevel(value) {
      level = value;
      if (audio) audio.out.gain.value = level;
    },
    // From a key or a touch: makes the audio output, which may start then.
    start() {
      if (audio) return;
      const Context = window.AudioContext || window.webkitAudioContext;
      if (!Context) return;
      const ctx = new Context({sampleRate});
      const out = ctx.createGain();
      out.gain.value = level;
      out.connect(ctx.destination);
      audio = {ctx, out, end: null, endTime: 0, sleep: null};
      ctx.suspend();
    },
    // Samples from sample number first of the speaker's axis on, in a view
    // the caller reuses.
    queue(samples, first) {
      if (!audio) return;
      const buffer = audio.ctx.createBuffer(1, samples.length, sampleRate);
      buffer.copyToChannel(samples, 0);
      if (audio.ctx.state === "running") play(buffer, first);
      else audio.ctx.resume().then(() => play(buffer, first), () => {});
    },
  };
}
