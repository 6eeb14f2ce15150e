// Before the first paint: the exact device pixel ratio, which the style
// sheet needs to show the field at a whole factor and cannot read for itself
// (a media query only tests a ratio against a value), so that no ratio, no
// zoom level, makes the page jump when page.js runs. page.js follows later
// changes.
"use strict";
document.documentElement.style.setProperty("--dpr", String(window.devicePixelRatio || 1));
