// Offline play: registers the service worker (sw.js) and tells it that this
// page has all its files. The page loads this last, after its first frame,
// so the worker's downloads never hold up the game's own.
"use strict";
(function () {
  const workers = navigator.serviceWorker;
  // Not in test runs (?test=...): they load the page as the server has it.
  // Nor where there are no workers (http from another host, file:).
  if (!workers || new URLSearchParams(location.search).has("test")) return;
  // A failed registration costs only offline play; the game itself runs on.
  workers.register("sw.js").catch(function () {});
  if (workers.controller) workers.controller.postMessage("loaded");
})();
