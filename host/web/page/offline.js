// Play without the network: the service worker (sw.js) keeps the page's
// files after the first visit. Opened from a file, the module cannot load,
// and the page says how to serve it instead.
function keepForOffline(note) {
  if (location.protocol === "file:") {
    note.textContent = "Serve this folder over http: python3 -m http.server, then open http://localhost:8000";
    return;
  }
  if (!("serviceWorker" in navigator)) return;
  navigator.serviceWorker.register("sw.js").catch((e) => { note.textContent = "No offline play: " + (e.message || e); });
}
