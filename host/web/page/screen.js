// The screen: the picture with its border at a VGA monitor's 4:3 (a pixel
// facts.pixelAspect times as high as it is wide), on a canvas of as many
// pixels as it shows. Each pixel of the picture looks as if drawn
// nearest-neighbour to the next whole multiple and smoothed from there, so
// every pixel keeps a hard edge. The text screen at the end stands in its place.
function makeScreen(facts, canvas, textScreen, lines) {
  const W = facts.width, H = facts.height, OPAQUE_BLACK = 0xff000000;
  // The picture as last drawn, a word of RGBA a pixel, for a redraw at a new size.
  const picture = new Uint32Array(W * H).fill(OPAQUE_BLACK);
  // Handed straight to the display compositor at the end of the task that
  // drew it, rather than through the page's own commit of its layers, which
  // with the buttons and words beside it prepares their tiles at every frame.
  // (An opaque context costs Chromium's compositor more, not less.)
  const ctx = canvas.getContext("2d", {desynchronized: true});
  // The same as bytes of red, green, blue and alpha, which the smoothing mixes.
  const bytes = new Uint8Array(picture.buffer);
  // The smoothing is done here, only where the picture changed, so that at
  // each frame the compositor copies the canvas rather than scaling it, and
  // copies no more pixels than it shows. Along each axis, for each canvas
  // pixel: the picture pixel it starts in (from), the one it ends in (to) and
  // how much of that one it takes (weight, of 256).
  let width = 0, height = 0, image = null, colFrom, colTo, colWeight, rowFrom, rowTo, rowWeight;

  // The above for n pixels of the picture on out of the canvas, as a whole
  // multiple k of the picture smoothed down to out would have them.
  function axis(n, out) {
    const k = Math.ceil(out / n), last = k * n - 1, from = [], to = [], weight = [];
    for (let x = 0; x < out; ++x) {
      const p = (x + 0.5) * k * n / out - 0.5, i = p | 0;
      from.push(i / k | 0);
      to.push(Math.min(i + 1, last) / k | 0);
      weight.push((p - i) * 256 + 0.5 | 0);
    }
    return [from, to, weight];
  }

  // Rows y0 to y1, columns x0 to x1 of the picture, onto the canvas pixels
  // that cover them: each mixes the up to four picture pixels it covers.
  function draw(y0, y1, x0, x1) {
    const ox0 = x0 * width / W | 0, ox1 = Math.ceil(x1 * width / W), data = image.data;
    const oy0 = y0 * height / H | 0, oy1 = Math.ceil(y1 * height / H);
    for (let oy = oy0; oy < oy1; ++oy) {
      const top = rowFrom[oy] * W * 4, bottom = rowTo[oy] * W * 4, wy = rowWeight[oy];
      for (let ox = ox0; ox < ox1; ++ox) {
        const a = colFrom[ox] * 4, b = colTo[ox] * 4, wx = colWeight[ox], out = (oy * width + ox) * 4;
        for (let c = 0; c < 3; ++c) {
          const up = top + c, down = bottom + c;
          data[out + c] = ((bytes[up + a] * (256 - wx) + bytes[up + b] * wx) * (256 - wy) +
              (bytes[down + a] * (256 - wx) + bytes[down + b] * wx) * wy + 32768) >> 16;
        }
      }
    }
    ctx.putImageData(image, 0, 0, ox0, oy0, ox1 - ox0, oy1 - oy0);
  }

  const place = makeLayout(W / (H * facts.pixelAspect));
  function layout() {
    const {w, h} = place();
    const dpr = devicePixelRatio || 1;
    const cw = Math.max(1, Math.round(w * dpr)), ch = Math.max(1, Math.round(h * dpr));
    if (cw !== width || ch !== height) {
      // Before the first picture the canvas, clear, shows the page's black
      // as the picture's black would: drawing it would only delay the first.
      const drawn = width > 0;
      width = canvas.width = cw;
      height = canvas.height = ch;
      [colFrom, colTo, colWeight] = axis(W, cw);
      [rowFrom, rowTo, rowWeight] = axis(H, ch);
      image = ctx.createImageData(cw, ch);
      new Uint32Array(image.data.buffer).fill(OPAQUE_BLACK);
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
    // The text screen the program left (null: none); an empty one leaves
    // the picture in sight under the end's buttons, the module's end
    // screen drawn over it.
    showText(text) {
      if (text !== null) lines.textContent = text;
      textScreen.style.display = text !== null ? "block" : "none";
      textScreen.classList.toggle("over", text === "");
      canvas.style.visibility = text ? "hidden" : "visible";
    },
  };
}
