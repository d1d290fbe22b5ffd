// Keeps the page's own files once it has been opened, so that it opens and
// converts with the network gone. scripts/web stamps the names of the
// page's files and, in the store's name, a hash of them, so that a new
// version of the page brings a new service worker: the browser fetches it on the next visit,
// it takes the new files and lets go of the old, and takes over at once, so
// the visit after that is served the new page.
'use strict';

const store = 'tavrik-@PAGE_HASH@';
const pageFiles = ['./', ...'@PAGE_FILES@'.split(' ')];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(store).then((cache) => cache.addAll(pageFiles)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
      .then((names) => Promise.all(names.filter((name) => name.startsWith('tavrik-') && name !== store)
          .map((name) => caches.delete(name))))
      .then(() => self.clients.claim()));
});

// The page's own files from the store; anything else (there is nothing
// else the page asks for) from the network as usual.
self.addEventListener('fetch', (event) => {
  if (event.request.method !== 'GET') return;
  event.respondWith(caches.open(store)
      .then((cache) => cache.match(event.request, {ignoreSearch: true}))
      .then((kept) => kept || fetch(event.request)));
});
