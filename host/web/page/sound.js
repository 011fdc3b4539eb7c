// Sound: the speaker's samples, rendered as the machine runs, queued back to
// back on the audio clock. Browsers start audio only after a key or a touch.
function makeSound(sampleRate) {
  let audio = null, level = 1;
  return {
    // The loudness, 0 (silent) to 1 (the speaker's full swing).
    setLevel(value) {
      level = value;
      if (audio) audio.out.gain.value = level;
    },
    // From a key or a touch: makes or wakes the audio output.
    start() {
      if (audio) {
        if (audio.ctx.state === "suspended") audio.ctx.resume();
        return;
      }
      const Context = window.AudioContext || window.webkitAudioContext;
      if (!Context) return;
      const ctx = new Context({sampleRate});
      const out = ctx.createGain();
      out.gain.value = level;
      out.connect(ctx.destination);
      audio = {ctx, out, next: 0, waiting: []};
      ctx.resume();
    },
    // The next samples in the speaker's time, a view the caller reuses.
    queue(samples) {
      if (!audio) return;
      const buffer = audio.ctx.createBuffer(1, samples.length, sampleRate);
      buffer.copyToChannel(samples, 0);
      audio.waiting.push(buffer);
      if (audio.ctx.state !== "running") return;
      // The audio clock and the page's clock drift apart slowly; a queue grown
      // long is cut back rather than let the sound fall ever further behind.
      if (audio.next > audio.ctx.currentTime + 0.25) audio.next = 0;
      for (const b of audio.waiting) {
        audio.next = Math.max(audio.next, audio.ctx.currentTime + 0.04);
        // Silence only keeps its place in time; it needs no node of its own.
        if (b.getChannelData(0).some((v) => v !== 0)) {
          const node = audio.ctx.createBufferSource();
          node.buffer = b;
          node.connect(audio.out);
          node.start(audio.next);
        }
        audio.next += b.duration;
      }
      audio.waiting = [];
    },
  };
}
