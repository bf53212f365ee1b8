// The page's service worker: it keeps every file the page needs, so that after the first visit
// the game starts and plays with no network at all. The build writes the list of files with
// their SHA-256 hashes into this file, and the cache is named after all of them: a new build
// is a new worker with a cache of its own, filled in the background while the old one still
// serves, and taken from the next start (when no page of the old build is open). Each file is
// checked against its hash before it is kept, so a cache never holds a mix of two builds: a
// server caught halfway through an update fails the install, and the old build plays on.
"use strict";

const FILES = @FILES@;
const CACHE = "assemblyline-@VERSION@";

async function sha256(buffer) {
  const digest = new Uint8Array(await crypto.subtle.digest("SHA-256", buffer));
  return Array.from(digest, (b) => b.toString(16).padStart(2, "0")).join("");
}

// The file as the build made it: first as the browser's HTTP cache has it once the server
// confirms it, then, if that copy is of another build, straight from the server.
async function fetchChecked({ url, sha256: wanted }) {
  for (const cache of ["no-cache", "reload"]) {
    const response = await fetch(new Request(url, { cache }));
    if (!response.ok) throw new Error(`${url}: ${response.status}`);
    const body = await response.arrayBuffer();
    if ((await sha256(body)) === wanted)
      return new Response(body, { status: 200, headers: response.headers });
  }
  throw new Error(`${url}: not the file of this build`);
}

self.addEventListener("install", (event) => {
  event.waitUntil(
    (async () => {
      const responses = await Promise.all(FILES.map(fetchChecked));
      const cache = await caches.open(CACHE);
      await Promise.all(FILES.map((file, i) => cache.put(file.url, responses[i])));
    })(),
  );
});

// The build that activates drops the caches of the builds before it.
self.addEventListener("activate", (event) => {
  event.waitUntil(
    (async () => {
      for (const name of await caches.keys())
        if (name.startsWith("assemblyline-") && name !== CACHE) await caches.delete(name);
      await self.clients.claim();
    })(),
  );
});

// The page's own files from the cache, whatever the query (the page's flags); anything else,
// or a file this build does not have, from the network as usual.
self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET" || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(
    (async () => {
      const cache = await caches.open(CACHE);
      return (await cache.match(request, { ignoreSearch: true })) || fetch(request);
    })(),
  );
});
