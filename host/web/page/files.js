// A picture of the player's own, chosen with the button or dropped on the
// page: refused unread when it is larger than any picture the game draws,
// else checked by the module as the picture tool does; a good one is the
// next run's picture (taken), a refused one is named with the reason.
function attachPictures(button, chooser, note, taken) {
  const largest = bridge.facts.largestPicture;
  async function take(file) {
    if (!file) return;
    if (file.size > largest) {
      note.textContent = words.say("PictureTooLarge", file.name, file.size.toLocaleString(words.tag),
          largest.toLocaleString(words.tag));
      return;
    }
    const bytes = new Uint8Array(await file.arrayBuffer());
    const problem = bridge.usePicture(bytes);
    note.textContent = problem ? file.name + ": " + problem : "";
    if (!problem) taken();
  }
  const tryTake = (file) => take(file).catch((e) => { note.textContent = `${file.name}: ${e.message || e}`; });
  button.addEventListener("click", () => chooser.click());
  chooser.addEventListener("change", (e) => { tryTake(e.target.files[0]); e.target.value = ""; });
  addEventListener("dragover", (e) => e.preventDefault());
  addEventListener("drop", (e) => { e.preventDefault(); tryTake(e.dataTransfer.files[0]); });
}
