// The screen: the picture with its border at a VGA monitor's 4:3 (a pixel
// facts.pixelAspect times as high as it is wide), drawn nearest-neighbour to
// the next whole multiple and smoothed by the browser from there, so every
// pixel keeps a hard edge. The text screen at the end stands in its place.
function makeScreen(facts, canvas, textScreen, lines) {
  const W = facts.width, H = facts.height, OPAQUE_BLACK = 0xff000000;
  // The picture as last drawn, a word of RGBA a pixel, for a redraw at a new size.
  const picture = new Uint32Array(W * H).fill(OPAQUE_BLACK);
  // Handed straight to the display compositor at the end of the task that
  // drew it, rather than through the page's own commit of its layers, which
  // with the buttons and words beside it prepares their tiles at every frame.
  // (An opaque context costs Chromium's compositor more, not less.)
  const ctx = canvas.getContext("2d", {desynchronized: true});
  // The canvas's pixels, scaled: written in place and put back only where they
  // changed, so that a frame makes no garbage and no canvas is copied to another.
  let scaleX = 1, scaleY = 1, image = null, pixels = null;

  // Each pixel of rows y0 to y1, columns x0 to x1, as a block of scaleX by
  // scaleY on the canvas.
  function draw(y0, y1, x0, x1) {
    const width = W * scaleX, runWidth = (x1 - x0) * scaleX;
    for (let y = y0; y < y1; ++y) {
      const first = y * scaleY * width + x0 * scaleX;
      let out = first;
      for (let i = y * W + x0, end = y * W + x1; i < end; ++i) {
        const pixel = picture[i];
        for (let k = 0; k < scaleX; ++k) pixels[out++] = pixel;
      }
      for (let k = 1; k < scaleY; ++k) pixels.copyWithin(first + k * width, first, first + runWidth);
    }
    ctx.putImageData(image, 0, 0, x0 * scaleX, y0 * scaleY, runWidth, (y1 - y0) * scaleY);
  }

  const place = makeLayout(W / (H * facts.pixelAspect));
  function layout() {
    const {w, h} = place();
    const dpr = devicePixelRatio || 1;
    const sx = Math.max(1, Math.ceil(w * dpr / W)), sy = Math.max(1, Math.ceil(h * dpr / H));
    if (sx !== scaleX || sy !== scaleY || !image) {
      // Before the first picture the canvas, clear, shows the page's black
      // as the picture's black would: drawing it would only delay the first.
      const drawn = image !== null;
      scaleX = sx;
      scaleY = sy;
      canvas.width = W * scaleX;
      canvas.height = H * scaleY;
      image = ctx.createImageData(W * scaleX, H * scaleY);
      pixels = new Uint32Array(image.data.buffer);
      if (drawn) draw(0, H, 0, W);
    }
    textScreen.style.fontSize = (h / facts.textRows) + "px";
  }
  addEventListener("resize", layout);
  layout();

  return {
    layout,
    // Whether the browser hands the canvas over by itself, outside the
    // document's frame.
    desynchronized: ctx.getContextAttributes && ctx.getContextAttributes().desynchronized,
    // Whole rows y0 to y1 of the frame of RGBA words at index at of heap,
    // changed between columns x0 and x1.
    putRows(heap, at, y0, y1, x0, x1) {
      for (let y = y0; y < y1; ++y) {
        for (let i = y * W + x0, end = y * W + x1; i < end; ++i) picture[i] = heap[at + i];
      }
      draw(y0, y1, x0, x1);
    },
    // The text screen with these lines in the picture's place, or (null) the picture.
    showText(text) {
      if (text !== null) lines.textContent = text;
      textScreen.style.display = text !== null ? "block" : "none";
      canvas.style.visibility = text !== null ? "hidden" : "visible";
    },
  };
}
