// Play without the network: the service worker (sw.js) keeps the page's
// files after the first visit. Served, whatever goes wrong later is said in
// the note too, not only in the console.
function keepForOffline(note) {
  if (location.protocol === "file:") return;
  addEventListener("error", (e) => { note.textContent = e.message; });
  addEventListener("unhandledrejection", (e) => { note.textContent = String((e.reason && e.reason.message) || e.reason); });
}

// A page opened as a file that plays says what it cannot do from there, as
// the page's words are said, not as a fault is.
function sayFromFile(note) {
  if (location.protocol !== "file:") return;
  const said = document.createElement("span");
  said.className = "said";
  said.dataset.word = "FromFile";
  said.textContent = words.say("FromFile");
  note.replaceChildren(said);
}

// Called once the first picture is shown: the worker's install fetches the
// page's files again, which would otherwise compete with the first load.
function registerWorker(note) {
  if (location.protocol === "file:" || !("serviceWorker" in navigator)) return;
  navigator.serviceWorker.register("sw.js").catch((e) => { note.textContent = words.say("NoOffline", e.message || e); });
}
