// Where the picture goes and what stands around it, never over it: where the
// page is wider than the picture, two columns beside it (the words and the
// End button on the left, the other buttons on the right); else the buttons
// above it and the words below. A touch screen has the two large controls at
// the bottom, of the columns or of the page, where the thumbs are.
function makeLayout(aspect) {
  const root = document.documentElement.style, classes = document.body.classList;
  const SIDE = 150, MARGIN = 12, BAR = 44 + 2 * MARGIN, WORDS = 64, PAD = 112, SMALLEST = 48;
  const px = (name, value) => root.setProperty(name, Math.round(value) + "px");

  // The picture's place on the page, in CSS pixels.
  return function place() {
    const W = innerWidth, H = innerHeight, touch = classes.contains("touch");
    const below = WORDS + (touch ? PAD + MARGIN : 0);
    const besideW = Math.min(W - 2 * SIDE, H * aspect);
    const stackedW = Math.min(W, (H - BAR - below) * aspect);
    const beside = besideW >= stackedW;
    const w = Math.max(1, Math.floor(beside ? besideW : stackedW)), h = Math.round(w / aspect);
    const x = Math.floor((W - w) / 2);
    const y = beside ? Math.floor((H - h) / 2) : BAR + (touch ? 0 : Math.max(0, Math.floor((H - BAR - h - below) / 2)));
    classes.toggle("beside", beside);
    classes.toggle("stacked", !beside);
    // Room in the columns for a word beside each button's sign.
    classes.toggle("roomy", beside && !touch && H >= 480);
    px("--x", x); px("--y", y); px("--w", w); px("--h", h);
    const padW = beside ? Math.min(x - 2 * MARGIN, 160) : (W - 3 * MARGIN) / 2;
    const padH = beside ? Math.min(padW, 140) : Math.min(Math.max(H - y - h - WORDS - 2 * MARGIN, SMALLEST), 150);
    px("--padw", Math.max(padW, SMALLEST)); px("--padh", Math.max(padH, SMALLEST));
    return {x, y, w, h};
  };
}
