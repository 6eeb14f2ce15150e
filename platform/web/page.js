// The page's side of the game: drawing what the wasm asks for, the score
// line, the dialog and the best score, the touch controls, and the start of
// the module. The layout is page.css's.
"use strict";
(function () {
  const W = 353, H = 354;
  const params = new URLSearchParams(location.search);
  const $ = (id) => document.getElementById(id);
  const field = $("field"), area = $("area"), over = $("over"), dpad = $("dpad"), banana = $("banana");
  const ctx = field.getContext("2d", { alpha: false });
  const pictures = [];
  let line = "", lineX = 0, lineY = 0, spoken = "", image = null, back = null, sprites = null, firstFrame = true;
  let started = false, stopped = false, waiting = true, pads = 0;

  // --- Our words in the player's language: English as written here and in
  // index.html (its [data-tr] elements: their text, or the attribute named);
  // another language's table, LANG.json made from po/LANG.po at build time,
  // is fetched after the first frame, and only when that language is chosen.
  // The game's own drawn texts never go through it.
  let words = null;
  const Tr = (english, ...args) => {
    let next = 0;
    return ((words && words[english]) || english).replace(/%(?:(\d+)\$)?s/g, (m, n) => args[n ? n - 1 : next++]);
  };
  window.pukonboTr = Tr;
  const kLanguageKey = "pukonbo-language";
  const languageSelect = $("language");
  const offered = Array.from(languageSelect.options, (o) => o.value);
  // The one remembered in the page, else the browser's first with a table,
  // English included (so "en, ja" stays English); English when none has.
  function wantedLanguage() {
    // The layout test's pseudo-language, which players are never offered.
    const asked = params.has("test") && params.get("language");
    if (asked && /^[a-z]{2}-[A-Z]{2}$/.test(asked)) return asked;
    let kept = null;
    try { kept = localStorage.getItem(kLanguageKey); } catch (e) {}
    if (offered.includes(kept)) return kept;
    for (const tag of navigator.languages || [navigator.language]) {
      const base = String(tag || "").toLowerCase().split("-")[0];
      if (offered.includes(base)) return base;
    }
    return "en";
  }
  const englishOf = new Map();  // element -> its English, as the page was written
  let chosenLanguage = "en";
  function showWords() {
    document.documentElement.lang = words ? chosenLanguage : "en";
    window.Module.words = words;  // the game's refusals too (platform/i18n.cpp)
    for (const el of document.querySelectorAll("[data-tr]")) {
      const attr = el.getAttribute("data-tr");
      // As po/page-words.py reads it: blanks made one space.
      if (!englishOf.has(el)) englishOf.set(el, (attr ? el.getAttribute(attr) : el.textContent).replace(/\s+/g, " ").trim());
      if (attr) el.setAttribute(attr, Tr(englishOf.get(el)));
      else el.textContent = Tr(englishOf.get(el));
    }
    languageSelect.value = chosenLanguage;
    onFullscreen();
    waitingLine();
  }
  // A table that does not arrive leaves the page in English, and says so.
  function useLanguage(language) {
    chosenLanguage = language;
    if (language === "en") {
      words = null;
      return showWords();
    }
    fetch(language + ".json").then(function (r) {
      if (!r.ok) throw new Error(r.status + " " + r.statusText);
      return r.json();
    }).then(function (table) {
      if (chosenLanguage !== language) return;
      words = table;
      showWords();
    }, function (e) {
      if (chosenLanguage !== language) return;
      chosenLanguage = "en";
      words = null;
      showWords();
      console.warn("pukonbo: the words in " + language + " did not arrive (" + e.message + "); English stays");
    });
  }
  languageSelect.addEventListener("change", function () {
    try { localStorage.setItem(kLanguageKey, languageSelect.value); } catch (e) {}
    useLanguage(languageSelect.value);
    field.focus();
  });

  function problem(text, downloads) {
    if (stopped) return;
    stopped = true;
    $("waiting").hidden = true;
    $("problem").textContent = text;
    if (downloads) $("problem").append(" ", $("downloads"), ".");
    $("downloads").hidden = !downloads;
    $("problem").hidden = false;
  }
  // Without WebAssembly (switched off, as some locked-down browsers do), or
  // where an engine older than the page's content policy refuses to compile
  // it, the player is told which browsers run the game, and of the desktop's.
  function cannotRun() {
    problem(Tr("This browser cannot run the game: its WebAssembly is too old or switched off. The game runs in " +
               "Chrome and Edge 97, Firefox 102, Safari 16, Samsung Internet 18 and newer, with WebAssembly on; " +
               "or play it on the desktop:"), true);
  }
  const refused = (what) => /content.security|\bCSP\b|unsafe-eval|wasm-eval|disallowed by embedder/i.test(what);
  // A load that fails, or a crash in the game, is said in words.
  function failed(what) {
    what = String(what || "unknown error").replace(/^(Aborted\()?(RuntimeError: )?/, "").replace(/\)$/, "");
    if (!started && refused(what)) return cannotRun();
    if (/fetching of the wasm|wasm binary/.test(what)) what = "pukonbo.wasm did not arrive";
    problem(started ? Tr("The game stopped after an error (%s). Reload the page to play again.", what)
                    : Tr("The game could not load: %s. Check the connection and reload the page.", what));
  }
  if (typeof WebAssembly !== "object") cannotRun();
  // The game's code is compiled from the moment its bytes arrive (the page
  // preloads them), beside the page's own work; pukonbo.js instantiates it.
  const compiled = typeof WebAssembly === "object" ? compileGame() : null;
  // A refusal is said at once, not when pukonbo.js asks for the module.
  if (compiled) compiled.catch(function (e) { if (refused(String(e && e.message))) cannotRun(); });
  function compileGame() {
    const lost = "pukonbo.wasm did not arrive";
    return fetch("pukonbo.wasm", { credentials: "same-origin" }).then(function (response) {
      if (!response.ok) throw new Error(lost);
      // From a server that does not name it application/wasm, from its bytes.
      const type = response.headers.get("content-type") || "";
      if (WebAssembly.compileStreaming && /^application\/wasm\b/.test(type)) return WebAssembly.compileStreaming(response);
      return response.arrayBuffer().then(function (bytes) { return WebAssembly.compile(bytes); });
    }, function () { throw new Error(lost); });
  }
  // Capture sees a script that fails to load (the game's own stops the page;
  // install.js and replays.js only cost offline play and replays); a wasm
  // trap in a frame reaches the window as an error.
  window.addEventListener("error", function (e) {
    if (e.target instanceof HTMLScriptElement) {
      const name = e.target.src.replace(/.*\//, "");
      if (name === "pukonbo.js") failed(name + " did not arrive");
    }
    else if (e.error && typeof WebAssembly === "object" && e.error instanceof WebAssembly.RuntimeError) failed(e.error.message);
  }, true);

  // --- Layout: the style sheet lays the page out and sizes the field (so
  // the first paint is already the last); the page gives it the exact device
  // pixel ratio, which its list of the usual ones may lack.
  const root = document.documentElement;
  const touchQuery = matchMedia("(any-pointer: coarse)");
  function touchMode(on) {
    if (on === root.classList.contains("touch")) return;
    root.classList.toggle("touch", on);
    // The touch layout is the style sheet's (any-pointer: coarse) blocks: a
    // touch where the browser reported no touch screen turns them on for good.
    for (const sheet of document.styleSheets) {
      let rules;
      try { rules = sheet.cssRules; } catch (e) { continue; }
      for (const rule of rules) {
        const media = rule.media && rule.media.mediaText;
        if (!media || !media.includes("(any-pointer: coarse)") || rule.media.length > 1) continue;
        const rest = media.replace(/\(any-pointer: coarse\)( and )?/, "");
        rule.media.appendMedium(rest || "all");
      }
    }
  }
  let resolution = null;
  function watchResolution() {
    const dpr = window.devicePixelRatio || 1;
    root.style.setProperty("--dpr", String(dpr));
    if (resolution) resolution.removeEventListener("change", watchResolution);
    resolution = matchMedia("(resolution: " + dpr + "dppx)");
    resolution.addEventListener("change", watchResolution);
    // The same size in CSS pixels may be another factor now.
    checkFactor();
  }
  touchQuery.addEventListener("change", function () { if (touchQuery.matches) touchMode(true); });
  // After a game the controls give the bar their room (see page.css).
  new MutationObserver(function () { area.classList.toggle("idle", !$("again").hidden); })
    .observe($("again"), { attributes: true, attributeFilter: ["hidden"] });

  // --- The score line: at a factor above one it is drawn at the device's
  // pixels, 12 px times the factor, on a canvas of its own over the field's
  // top (redrawn only when it changes); at one it is drawn into the field.
  const lineCanvas = $("line"), lineCtx = lineCanvas.getContext("2d");
  const kLineRows = 20;  // field rows under the line's top that it may cover
  let factor = 1;
  function drawLine() {
    if (factor < 2) return;
    lineCanvas.width = W * factor;  // also clears it
    lineCanvas.height = kLineRows * factor;
    lineCanvas.style.top = (lineY / H) * 100 + "%";
    lineCanvas.style.height = (kLineRows / H) * 100 + "%";
    if (!line) return;
    lineCtx.font = 12 * factor + "px PukonboSans";
    lineCtx.fillStyle = "rgb(40,36,32)";
    lineCtx.fillText(line, lineX * factor, 12 * factor);
  }
  // The factor of the field as shown: device pixels per field pixel.
  function checkFactor() {
    const width = Math.round(field.getBoundingClientRect().width * (window.devicePixelRatio || 1));
    const k = width % W === 0 ? width / W : 1;
    if (k === factor) return;
    factor = k;
    lineCanvas.hidden = factor < 2;
    drawLine();
    // The field drawn again: with its line at one, without it above.
    redraw();
  }
  if (window.ResizeObserver) new ResizeObserver(checkFactor).observe(field);
  watchResolution();

  // --- Fullscreen: the play area alone, field and controls; Esc leaves.
  const fullButton = $("full");
  const canFull = document.fullscreenEnabled || document.webkitFullscreenEnabled;
  fullButton.hidden = !canFull;
  function onFullscreen() {
    const full = !!(document.fullscreenElement || document.webkitFullscreenElement);
    fullButton.textContent = full ? Tr("Leave full screen") : Tr("Full screen");
  }
  document.addEventListener("fullscreenchange", onFullscreen);
  document.addEventListener("webkitfullscreenchange", onFullscreen);
  fullButton.addEventListener("click", function () {
    if (document.fullscreenElement || document.webkitFullscreenElement) {
      (document.exitFullscreen || document.webkitExitFullscreen).call(document);
    } else {
      const ask = area.requestFullscreen || area.webkitRequestFullscreen;
      const asked = ask.call(area, { navigationUI: "hide" });
      if (asked && asked.catch) asked.catch(function () {});
    }
    field.focus();
  });

  // --- Drawing.
  // The line as last drawn into the field ("" when it is drawn above it).
  let lineShown = "";
  const lineKey = () => (factor < 2 ? line + "\n" + lineX + "\n" + lineY : "");
  function text() {
    lineShown = lineKey();
    if (!line || factor >= 2) return;
    ctx.fillStyle = "rgb(40,36,32)";
    ctx.fillText(line, lineX, lineY + 12);
  }
  // Copies a square of the field from the wasm's memory and shows it.
  function put(rgba, x, y, w, h) {
    if (w === W && h === H) {
      image.data.set(rgba);
      ctx.putImageData(image, 0, 0);
      return;
    }
    for (let row = y; row < y + h; ++row) {
      const at = (row * W + x) * 4;
      image.data.set(rgba.subarray(at, at + w * 4), at);
    }
    ctx.putImageData(image, 0, 0, x, y, w, h);
  }
  // A picture as a canvas, or null when it never arrived: then not drawn.
  function picture(index) {
    let p = pictures[index];
    if (p && !(p instanceof HTMLCanvasElement)) {
      const c = document.createElement("canvas");
      c.width = c.height = 32;
      c.getContext("2d").putImageData(new ImageData(new Uint8ClampedArray(p.buffer), 32, 32), 0, 0);
      p = pictures[index] = c;
    }
    return p || null;
  }
  function drawList(c, list) {
    for (let i = 0; i < list.length; i += 3) {
      const p = picture(list[i + 2]);
      if (p) c.drawImage(p, list[i], list[i + 1]);
    }
  }
  // The last frame again, for a new factor: its line in it or over it.
  function redraw() {
    if (image) ctx.putImageData(image, 0, 0);
    else if (sprites) {
      if (back) ctx.drawImage(back, 0, 0);
      drawList(ctx, sprites);
    } else return;
    text();
  }
  function frameDrawn() {
    if (!firstFrame) return;
    firstFrame = false;
    performance.mark("pukonbo-first-frame");
    // What the first frame does not need comes after it, one by one: the
    // replay buttons, the score table, then the offline worker's registration, which tells
    // the worker that the page has all its files. Either may fail to arrive;
    // the game plays on without it.
    if (chosenLanguage !== "en") useLanguage(chosenLanguage);
    later("replays.js", function () {
      if (started && Module.replays) Module.replays.started();
      // The world score table, where the page's origin keeps one.
      later("scores.js", function () { later("install.js", null); });
    });
  }
  function later(name, then) {
    const script = document.createElement("script");
    script.src = name;
    if (then) script.onload = script.onerror = then;
    document.head.appendChild(script);
  }
  function waitingLine() {
    $("waiting").textContent = pads ? Tr("Press a key, a button or tap to play") : Tr("Press a key or tap to play");
    $("waiting").hidden = !waiting || stopped;
  }
  const page = {
    // Kept as pixels; made a canvas only when the sprites are drawn on the canvas.
    picture(index, rgba) { pictures[index] = rgba; },
    text(s, x, y) {
      line = s; lineX = x; lineY = y;
      // The score for screen readers, said only when it changes.
      if (s && s !== spoken) $("score").textContent = spoken = s;
      drawLine();
    },
    // The town that never moves, drawn once into its own canvas.
    drawBack(list, r, g, b) {
      if (!back) {
        back = document.createElement("canvas");
        back.width = W;
        back.height = H;
      }
      const c = back.getContext("2d", { alpha: false });
      c.fillStyle = "rgb(" + r + "," + g + "," + b + ")";
      c.fillRect(0, 0, W, H);
      drawList(c, list);
    },
    drawSprites(list) {
      sprites = list.slice();
      if (back) ctx.drawImage(back, 0, 0);
      drawList(ctx, list);
      text();
      frameDrawn();
    },
    // Only the squares that changed (x, y, width, height each) are copied
    // and put; with any that reaches the score line drawn into the field,
    // its rows go again under it, and a changed line takes the whole field.
    drawField(rgba, rects) {
      if (!image) image = new ImageData(W, H);
      let band = false;
      if (lineKey() !== lineShown) {
        put(rgba, 0, 0, W, H);
        band = true;
      } else {
        for (let i = 0; i < rects.length; i += 4) {
          const y = rects[i + 1], h = rects[i + 3];
          put(rgba, rects[i], y, rects[i + 2], h);
          band = band || (factor < 2 && line !== "" && y < lineY + kLineRows && y + h > lineY);
        }
        if (band) put(rgba, 0, Math.max(lineY, 0), W, Math.min(lineY + kLineRows, H) - Math.max(lineY, 0));
      }
      if (band) text();
      frameDrawn();
    },
    // Called inside the tick that ends the game: the box opens after it, so
    // nothing the box does (its focus) reaches the rules mid-tick.
    messageBox(message, title) {
      $("over-title").textContent = title;
      $("over-text").textContent = message;
      $("final").textContent = Tr("Game over. %s", message);
      const score = Number((/-?\d+/.exec(message) || [""])[0]);
      // A replay's score is not the player's.
      const { best, kept } = bestScore(Module.replays && Module.replays.playing() ? null : score);
      $("best").textContent = best === null ? "" : kept ? Tr("Best %s", best) : Tr("Best %s (the browser could not keep it)", best);
      $("best").hidden = best === null;
      queueMicrotask(function () {
        if (Module.scores) Module.scores.over();
        if (!over.open) over.showModal();
      });
    },
    begun() {
      waiting = false;
      waitingLine();
      if (Module.scores) Module.scores.begun();
    },
    // The game waits (or plays on): said on the field and to screen readers,
    // through the live region that tells them the score.
    paused(on) {
      $("paused-word").textContent = Tr("Paused");
      $("paused-hint").textContent = Tr("Press a key or tap to play on");
      $("paused").hidden = !on;
      $("score").textContent = on ? Tr("Paused. Press a key or tap to play on.") : Tr("Playing on");
    },
    pads(count) { pads = count; waitingLine(); },
    // A pad's south button: OK on the box, then "Play again".
    padOk() {
      if (over.open) over.close();
      else if (!$("again").hidden) $("play").click();
    },
  };
  // The best score, kept by the browser as a safe integer (anything else
  // stored is ignored, so a huge one cannot stand for ever); best is null
  // where it keeps nothing (storage refused, as in private windows): the
  // page plays on without it. A new best that cannot be saved (storage
  // full) is still shown, and said to be unkept.
  const kBestKey = "pukonbo-best " + new URL("./", location.href).pathname;
  function bestScore(score) {
    let best;
    try {
      const stored = localStorage.getItem(kBestKey);
      const n = stored !== null && /^\d{1,16}$/.test(stored) ? Number(stored) : NaN;
      best = Number.isSafeInteger(n) ? n : null;
    } catch (e) {
      return { best: null, kept: true };
    }
    if (score === null || !Number.isSafeInteger(score) || score < 0 || (best !== null && score <= best)) return { best, kept: true };
    try {
      localStorage.setItem(kBestKey, String(score));
      return { best: score, kept: true };
    } catch (e) {
      return { best: score, kept: false };
    }
  }
  // OK (or Esc) closes the box; the game is over, and the page offers another.
  over.addEventListener("close", function () {
    $("keys").hidden = true;
    $("again").hidden = false;
    $("play").focus();
  });
  // A tap while another finger holds the D-pad is no click: the touch itself
  // plays again.
  $("play").addEventListener("touchend", function (e) {
    const t = e.changedTouches[0];
    if (!t || !this.contains(document.elementFromPoint(t.clientX, t.clientY))) return;
    if (e.cancelable) e.preventDefault();
    this.click();
  });
  $("play").addEventListener("click", function () {
    $("again").hidden = true;
    $("keys").hidden = false;
    field.focus();
    Module._pk_new_game();
    resend();
  });
  field.addEventListener("mousedown", function (e) {
    e.preventDefault();
    field.focus();
    if (started) Module._pk_begin();
  });

  // --- Touch: fingers tracked by identifier, so one thumb holds a direction
  // while the other drops the banana. The D-pad is three by three cells: an
  // edge cell holds its arrow, a corner two, the hub none; a finger that
  // slides off keeps the cell it is nearest to.
  const fingers = new Map();  // identifier -> {on: "dpad" | "banana", x, y}
  let sent = 0;
  function cell(f) {
    const r = dpad.getBoundingClientRect();
    const u = (f.x - r.left) / r.width, v = (f.y - r.top) / r.height;
    return (u < 1 / 3 ? 1 : 0) | (v < 1 / 3 ? 2 : 0) | (u >= 2 / 3 ? 4 : 0) | (v >= 2 / 3 ? 8 : 0);
  }
  function send() {
    let mask = 0;
    for (const f of fingers.values()) mask |= f.on === "dpad" ? cell(f) : 16;
    ["left", "up", "right", "down"].forEach(function (name, i) {
      dpad.querySelector("." + name).classList.toggle("on", ((mask >> i) & 1) === 1);
    });
    banana.classList.toggle("on", (mask & 16) !== 0);
    if (mask === sent || !started) return;
    sent = mask;
    Module._pk_touch(mask);
  }
  function release() {
    fingers.clear();
    send();
  }
  // A new game holds nothing: what the fingers still hold is pressed anew.
  function resend() {
    sent = 0;
    send();
  }
  function onTouch(e) {
    touchMode(true);
    let mine = false;
    for (const t of e.changedTouches) {
      const f = fingers.get(t.identifier);
      if (e.type === "touchstart") {
        const el = document.elementFromPoint(t.clientX, t.clientY);
        if (el && el.closest("#paused label")) continue;
        const on = el && (el.closest("#dpad") ? "dpad" : el.closest("#banana") ? "banana" : el.closest("#stage") ? "stage" : null);
        if (!on) continue;
        mine = true;
        if (on === "stage") {
          if (started) Module._pk_begin();
          field.focus();
          continue;
        }
        fingers.set(t.identifier, { on: on, x: t.clientX, y: t.clientY });
      } else if (f) {
        mine = true;
        if (e.type === "touchmove") {
          f.x = t.clientX;
          f.y = t.clientY;
        } else {
          fingers.delete(t.identifier);
        }
      }
    }
    if (e.type === "touchcancel") {
      release();
      if (started) Module._pk_release_all();
      return;
    }
    if (mine && e.cancelable) e.preventDefault();
    send();
  }
  for (const type of ["touchstart", "touchmove", "touchend", "touchcancel"]) {
    document.addEventListener(type, onTouch, { passive: false });
  }
  for (const el of [$("stage"), dpad, banana]) el.addEventListener("contextmenu", (e) => e.preventDefault());
  if (touchQuery.matches) touchMode(true);
  // The pause, unless the player chose to play on (remembered by the browser).
  const kPauseKey = "pukonbo-pause " + new URL("./", location.href).pathname;
  const pauseBoxes = document.querySelectorAll(".pause-on");
  let pauseOn = true;
  try { pauseOn = localStorage.getItem(kPauseKey) !== "off"; } catch (e) {}
  for (const box of pauseBoxes) {
    box.checked = pauseOn;
    box.addEventListener("change", function () {
      pauseOn = box.checked;
      for (const other of pauseBoxes) other.checked = pauseOn;
      try { localStorage.setItem(kPauseKey, pauseOn ? "on" : "off"); } catch (e) {}
      field.focus();
    });
  }
  function lookAway() {
    if (started && pauseOn) Module._pk_look_away();
  }
  // A lost focus or a hidden page lets go of everything held, and a game
  // being played waits.
  window.addEventListener("blur", function (e) {
    if (e.target !== window) return;
    release();
    if (started) Module._pk_release_all();
    lookAway();
  });
  document.addEventListener("visibilitychange", function () {
    if (!document.hidden) return;
    release();
    lookAway();
  });

  // Every game starts on the same picture: the town, made at build time by
  // the game's own drawing code, is on the field from the first paint until
  // the game's first frame (the same pixels) replaces it.
  const town = $("town");
  function showTown() {
    if (!firstFrame || image || sprites || !town.naturalWidth) return;
    ctx.drawImage(town, 0, 0);
    performance.mark("pukonbo-town");
  }
  if (town.complete) showTown();
  else town.addEventListener("load", showTown);

  // The choice shows in the select at once; its words come after the first frame.
  chosenLanguage = wantedLanguage();
  languageSelect.value = chosenLanguage;

  field.focus();
  ctx.font = "12px PukonboSans";

  window.Module = {
    page: page,
    onAbort: failed,
    instantiateWasm: function (imports, receive) {
      if (!compiled) return false;
      compiled.then(function (module) { return WebAssembly.instantiate(module, imports); })
        .then(function (instance) { receive(instance); }, function (e) { failed(e && e.message); });
      return {};
    },
    onRuntimeInitialized: function () {
      // The score line waits for its font, so the first frame is already right.
      document.fonts.load(ctx.font).finally(function () {
        ctx.font = "12px PukonboSans";
        if (stopped) return;
        Module._pk_start(params.get("draw") === "canvas" ? 0 : 1, params.get("test") === "hold" ? 1 : 0);
        started = true;
        waitingLine();
        send();
        if (params.has("test")) {
          window.pukonboTest = {
            hold: function (on) { Module._pk_test_hold(on ? 1 : 0); },
            seed: function (n) { Module._pk_test_seed(n); },
            tick: function (n) { return Module._pk_test_tick(n); },
            state: function () { return JSON.parse(Module.UTF8ToString(Module._pk_test_state())); },
            ticks: function () { return Module._pk_ticks(); },
            paused: function () { return Module._pk_paused_now() === 1; },
            picture: function (sprite, handle) { Module._pk_test_picture(sprite, handle); },
          };
        }
      });
    },
  };
})();
