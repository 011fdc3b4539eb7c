// The page's files kept for play without the network: fetched when the
// worker installs, then answered from the cache first. The cache's name
// carries a digest of the build's files (stamp_worker.cmake), so a new build
// installs its own files and the old ones go.
"use strict";
const CACHE = "paddle13-@VERSION@";
const FILES = [@FILES@];
// Kept at their first use: the replay build, which only a replay loads.
const LATER = [@LATER@].map((name) => new URL(name, location).href);

// The page is one document by two names, "./" and "index.html": kept once,
// by the name the visitor came by, so that its install asks for nothing the
// visit did not already fetch.
const PAGES = ["./", "index.html"].map((name) => new URL(name, location).pathname);

self.addEventListener("install", (event) => {
  // Each file checked with the server rather than taken from the browser's
  // HTTP cache as it stands, which may still hold the last build's files as
  // fresh (a Last-Modified alone makes them so for a while): the cache of a
  // build holds that build and nothing else, and a file the visit has just
  // fetched comes back as not modified instead of being fetched again.
  event.waitUntil(self.clients.matchAll({includeUncontrolled: true, type: "window"})
      .then((windows) => {
        const came = windows.map((w) => new URL(w.url).pathname).find((p) => PAGES.includes(p));
        const fresh = [came || "./", ...FILES].map((name) => new Request(name, {cache: "no-cache"}));
        return caches.open(CACHE).then((cache) => cache.addAll(fresh));
      })
      .then(() => self.skipWaiting()));
});

self.addEventListener("activate", (event) => {
  event.waitUntil(caches.keys()
      .then((names) => Promise.all(names.filter((n) => n.startsWith("paddle13-") && n !== CACHE)
          .map((n) => caches.delete(n))))
      .then(() => self.clients.claim()));
});

self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET" || new URL(request.url).origin !== location.origin) return;
  // The page opened with ?keys= is the page itself; a key script it fetches
  // is not kept. The page kept by either of its names answers for both.
  const page = request.mode === "navigate" && PAGES.includes(new URL(request.url).pathname);
  event.respondWith(caches.open(CACHE)
      .then((cache) => (page ? cache.match(PAGES[0]).then((kept) => kept || cache.match(PAGES[1]))
                             : cache.match(request, {ignoreSearch: request.mode === "navigate"})))
      .then((kept) => {
        if (kept) return kept;
        // One kept at its first use is the build's own too, not the HTTP cache's.
        const later = LATER.includes(request.url);
        return fetch(later ? new Request(request, {cache: "reload"}) : request).then((response) => {
          if (response.ok && later) {
            const copy = response.clone();
            event.waitUntil(caches.open(CACHE).then((cache) => cache.put(request, copy)));
          }
          return response;
        });
      }));
});
