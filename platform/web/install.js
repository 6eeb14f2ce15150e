// Offline play: registers the service worker (sw.js) once the game has drawn
// its first frame, so that its downloads never hold up the game's own, and
// tells the worker that this page has all its files.
"use strict";
(function () {
  const workers = navigator.serviceWorker;
  // Not in test runs (?test=...): they load the page as the server has it.
  // Nor where there are no workers (http from another host, file:).
  if (!workers || new URLSearchParams(location.search).has("test")) return;
  function loaded() {
    // A failed registration costs only offline play; the game itself runs on.
    workers.register("sw.js").catch(function () {});
    if (workers.controller) workers.controller.postMessage("loaded");
  }
  new PerformanceObserver(function (marks, observer) {
    if (marks.getEntriesByName("pukonbo-first-frame").length === 0) return;
    observer.disconnect();
    loaded();
  }).observe({ type: "mark", buffered: true });
})();
