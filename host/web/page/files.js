// A picture of the player's own, chosen with the button or dropped on the
// page: the module checks it as the picture tool does; a good one is the
// next run's picture (taken), a refused one is named with the reason.
function attachPictures(button, chooser, note, taken) {
  async function take(file) {
    if (!file) return;
    const bytes = new Uint8Array(await file.arrayBuffer());
    const at = Module._malloc(Math.max(1, bytes.length));
    Module.HEAPU8.set(bytes, at);
    const problem = Module.UTF8ToString(Module._web_use_picture(at, bytes.length));
    Module._free(at);
    note.textContent = problem ? file.name + ": " + problem : "";
    if (!problem) taken();
  }
  button.addEventListener("click", () => chooser.click());
  chooser.addEventListener("change", (e) => { take(e.target.files[0]); e.target.value = ""; });
  addEventListener("dragover", (e) => e.preventDefault());
  addEventListener("drop", (e) => { e.preventDefault(); take(e.dataTransfer.files[0]); });
}
