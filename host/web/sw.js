// The page's files kept for play without the network: fetched when the
// worker installs, then answered from the cache first. The cache's name
// carries a digest of the build's files (stamp_worker.cmake), so a new build
// installs its own files and the old ones go.
"use strict";
const CACHE = "paddle13-@VERSION@";
const FILES = ["./", @FILES@];
// Kept at their first use: the replay build, which only a replay loads.
const LATER = [@LATER@].map((name) => new URL(name, location).href);

self.addEventListener("install", (event) => {
  // Past the browser's HTTP cache, which may still hold the last build's
  // files as fresh (a Last-Modified alone makes them so for a while): the
  // cache of a build holds that build and nothing else.
  const fresh = FILES.map((name) => new Request(name, {cache: "reload"}));
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(fresh)).then(() => self.skipWaiting()));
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
  // The page is kept once, as "./", which also answers for index.html.
  const url = new URL(request.url);
  const page = request.mode === "navigate" && url.pathname === new URL("index.html", location).pathname;
  event.respondWith(caches.open(CACHE)
      .then((cache) => cache.match(page ? "./" : request, {ignoreSearch: request.mode === "navigate"}))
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
