// The screen: the picture with its border at a VGA monitor's 4:3 (a pixel
// facts.pixelAspect times as high as it is wide), drawn nearest-neighbour to
// the next whole multiple and smoothed by the browser from there, so every
// pixel keeps a hard edge. The text screen at the end stands in its place.
function makeScreen(facts, canvas, textScreen, lines) {
  const W = facts.width, H = facts.height, source = document.createElement("canvas");
  source.width = W;
  source.height = H;
  const ctx = canvas.getContext("2d"), sourceCtx = source.getContext("2d");
  const image = sourceCtx.createImageData(W, H);
  let scaleX = 1, scaleY = 1;

  const place = makeLayout(W / (H * facts.pixelAspect));
  function layout() {
    const {w, h} = place();
    const dpr = devicePixelRatio || 1;
    scaleX = Math.max(1, Math.ceil(w * dpr / W));
    scaleY = Math.max(1, Math.ceil(h * dpr / H));
    canvas.width = W * scaleX; canvas.height = H * scaleY;
    ctx.imageSmoothingEnabled = false;
    ctx.drawImage(source, 0, 0, W * scaleX, H * scaleY);
    textScreen.style.fontSize = (h / facts.textRows) + "px";
  }
  addEventListener("resize", layout);
  layout();

  return {
    layout,
    // Whole rows y0 to y1 of RGBA, changed between columns x0 and x1.
    putRows(rgba, y0, y1, x0, x1) {
      image.data.set(rgba, y0 * W * 4);
      sourceCtx.putImageData(image, 0, 0, x0, y0, x1 - x0, y1 - y0);
      ctx.drawImage(source, x0, y0, x1 - x0, y1 - y0, x0 * scaleX, y0 * scaleY, (x1 - x0) * scaleX, (y1 - y0) * scaleY);
    },
    // The text screen with these lines in the picture's place, or (null) the picture.
    showText(text) {
      if (text !== null) lines.textContent = text;
      textScreen.style.display = text !== null ? "block" : "none";
      canvas.style.visibility = text !== null ? "hidden" : "visible";
    },
  };
}
