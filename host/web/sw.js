// The page's files kept for play without the network: fetched when the
// worker installs, then answered from the cache first. The cache's name
// carries a digest of the build's files (stamp_worker.cmake), so a new build
// installs its own files and the old ones go.
"use strict";
const CACHE = "paddle13-@VERSION@";
const FILES = ["./", @FILES@];

self.addEventListener("install", (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES)).then(() => self.skipWaiting()));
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
  // The page opened with ?keys= is the page itself; a key script it fetches is not kept.
  event.respondWith(caches.open(CACHE)
      .then((cache) => cache.match(request, {ignoreSearch: request.mode === "navigate"}))
      .then((kept) => kept || fetch(request)));
});
