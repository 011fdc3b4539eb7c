// Play without the network: the service worker (sw.js) keeps the page's
// files after the first visit. Opened from a file, the module cannot load,
// and the page says how to serve it instead. Served, whatever goes wrong
// later is said in the note too, not only in the console.
function keepForOffline(note) {
  if (location.protocol === "file:") {
    note.textContent = "Serve this folder over http: python3 -m http.server, then open http://localhost:8000";
    return;
  }
  addEventListener("error", (e) => { note.textContent = e.message; });
  addEventListener("unhandledrejection", (e) => { note.textContent = String((e.reason && e.reason.message) || e.reason); });
}

// Called once the first picture is shown: the worker's install fetches the
// page's files again, which would otherwise compete with the first load.
function registerWorker(note) {
  if (location.protocol === "file:" || !("serviceWorker" in navigator)) return;
  navigator.serviceWorker.register("sw.js").catch((e) => { note.textContent = "No offline play: " + (e.message || e); });
}
