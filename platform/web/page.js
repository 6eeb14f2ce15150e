// The page's side of the game: drawing what the wasm asks for, the dialog,
// the touch controls, the layout and fit of the field to the window, and the
// start of the module.
"use strict";
(function () {
  const W = 353, H = 354;
  const params = new URLSearchParams(location.search);
  const $ = (id) => document.getElementById(id);
  const field = $("field"), area = $("area"), over = $("over"), dpad = $("dpad"), banana = $("banana");
  const ctx = field.getContext("2d", { alpha: false });
  const pictures = [];
  let line = "", lineX = 0, lineY = 0, spoken = "", image = null, back = null, firstFrame = true;
  let started = false, stopped = false, waiting = true, pads = 0;

  function problem(text) {
    if (stopped) return;
    stopped = true;
    $("waiting").hidden = true;
    $("problem").textContent = text;
    $("problem").hidden = false;
  }
  // A load that fails, or a crash in the game, is said in words.
  function failed(what) {
    what = String(what || "unknown error").replace(/^(Aborted\()?(RuntimeError: )?/, "").replace(/\)$/, "");
    if (/fetching of the wasm|wasm binary/.test(what)) what = "pukonbo.wasm did not arrive";
    problem(started ? "The game stopped after an error (" + what + "). Reload the page to play again."
                    : "The game could not load: " + what + ". Check the connection and reload the page.");
  }
  if (typeof WebAssembly !== "object") {
    problem("This browser cannot run the game: it has no WebAssembly.");
  }
  // Capture sees a script or font that fails to load; a wasm trap in a
  // frame reaches the window as an error.
  window.addEventListener("error", function (e) {
    if (e.target instanceof HTMLScriptElement) failed(e.target.src.replace(/.*\//, "") + " did not arrive");
    else if (e.error && typeof WebAssembly === "object" && e.error instanceof WebAssembly.RuntimeError) failed(e.error.message);
  }, true);

  // --- Layout: the field at the largest whole factor of device pixels that
  // fits beside or above the controls, so every field pixel is a crisp square.
  const touchQuery = matchMedia("(pointer: coarse)");
  function touchMode(on) {
    if (on === document.documentElement.classList.contains("touch")) return;
    document.documentElement.classList.toggle("touch", on);
    fit();
  }
  const GAP = 12, PAD = 8, SIDE = 176;
  function fit() {
    const dpr = window.devicePixelRatio || 1;
    const full = document.fullscreenElement === area || document.webkitFullscreenElement === area;
    const vw = window.innerWidth, vh = window.innerHeight - (full ? 0 : 2 * PAD);
    const touch = document.documentElement.classList.contains("touch");
    const size = (e) => [e.offsetWidth, e.offsetHeight];
    // What the header takes, with its tagline, without it, or hidden.
    const headers = full ? ["no-header"] : ["", "no-tagline", "no-header"];
    function headerHeight(kind) {
      area.classList.remove("no-tagline", "no-header");
      if (kind) area.classList.add(kind);
      return kind === "no-header" ? 0 : $("header").offsetHeight;
    }
    const factor = (w, h) => Math.min((w * dpr) / W, (h * dpr) / H);
    const layouts = [];
    for (const kind of headers) {
      const hh = headerHeight(kind);
      // Tall: the header above, the controls or the bar under the field.
      area.className = "tall " + kind;
      const row = touch ? Math.max(size(dpad)[1], size(banana)[1], size($("bar"))[1]) : size($("bar"))[1];
      layouts.push({ cls: "tall " + kind, k: factor(vw, vh - row - GAP - (hh ? hh + GAP : 0)) });
      // Wide: the header and the controls beside the field.
      area.className = "wide " + kind;
      area.style.setProperty("--side", SIDE + "px");
      const left = (hh ? hh + GAP : 0) + (touch ? size(dpad)[1] : 0);
      const right = size($("bar"))[1] + (touch ? size(banana)[1] + GAP : 0);
      const fits = Math.max(left, right) <= vh;
      layouts.push({ cls: "wide " + kind, k: fits ? factor(vw - 2 * (SIDE + GAP) - 2 * PAD, vh) : 0 });
    }
    // The largest whole factor; the header only where it costs the field
    // nothing; the layout that matches the window's shape on a tie.
    const best = Math.max(...layouts.map((l) => Math.floor(l.k)));
    const prefer = vw > vh ? "wide" : "tall";
    let pick = layouts.find((l) => Math.floor(l.k) === best && l.cls.startsWith(prefer)) ||
               layouts.find((l) => Math.floor(l.k) === best);
    let k = best;
    if (best < 1) {  // not even one device pixel a field pixel: shrink it whole rather than cut it
      pick = layouts.reduce((a, b) => (b.k > a.k ? b : a));
      k = pick.k;
    }
    area.className = pick.cls;
    field.style.width = (W * k) / dpr + "px";
    field.style.height = (H * k) / dpr + "px";
  }
  let resolution = null;
  function watchResolution() {
    if (resolution) resolution.removeEventListener("change", onResolution);
    resolution = matchMedia("(resolution: " + (window.devicePixelRatio || 1) + "dppx)");
    resolution.addEventListener("change", onResolution);
  }
  function onResolution() { watchResolution(); fit(); }
  watchResolution();
  window.addEventListener("resize", fit);
  window.addEventListener("orientationchange", fit);
  document.addEventListener("fullscreenchange", onFullscreen);
  document.addEventListener("webkitfullscreenchange", onFullscreen);
  touchQuery.addEventListener("change", function () { if (touchQuery.matches) touchMode(true); });

  // --- Fullscreen: the play area alone, field and controls; Esc leaves.
  const fullButton = $("full");
  const canFull = document.fullscreenEnabled || document.webkitFullscreenEnabled;
  fullButton.hidden = !canFull;
  function onFullscreen() {
    const full = !!(document.fullscreenElement || document.webkitFullscreenElement);
    fullButton.textContent = full ? "Leave full screen" : "Full screen";
    fit();
  }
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
  function text() {
    if (!line) return;
    ctx.fillStyle = "rgb(40,36,32)";
    ctx.fillText(line, lineX, lineY + 12);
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
  function frameDrawn() {
    if (!firstFrame) return;
    firstFrame = false;
    performance.mark("pukonbo-first-frame");
  }
  function waitingLine() {
    $("waiting").textContent = pads ? "Press a key, a button or tap to play" : "Press a key or tap to play";
    $("waiting").hidden = !waiting || stopped;
  }
  const page = {
    // Kept as pixels; made a canvas only when the sprites are drawn on the canvas.
    picture(index, rgba) { pictures[index] = rgba; },
    text(s, x, y) {
      line = s; lineX = x; lineY = y;
      // The score for screen readers, said only when it changes.
      if (s && s !== spoken) $("score").textContent = spoken = s;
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
      if (back) ctx.drawImage(back, 0, 0);
      drawList(ctx, list);
      text();
      frameDrawn();
    },
    drawField(rgba) {
      if (!image) image = new ImageData(W, H);
      image.data.set(rgba);
      ctx.putImageData(image, 0, 0);
      text();
      frameDrawn();
    },
    // Called inside the tick that ends the game: the box opens after it, so
    // nothing the box does (its focus) reaches the rules mid-tick.
    messageBox(message, title) {
      $("over-title").textContent = title;
      $("over-text").textContent = message;
      $("final").textContent = "Game over. " + message;
      release(true);
      queueMicrotask(function () { if (!over.open) over.showModal(); });
    },
    begun() { waiting = false; waitingLine(); },
    pads(count) { pads = count; waitingLine(); },
    // A pad's south button: OK on the box, then "Play again".
    padOk() {
      if (over.open) over.close();
      else if (!$("again").hidden) $("play").click();
    },
  };
  // OK (or Esc) closes the box; the game is over, and the page offers another.
  over.addEventListener("close", function () {
    $("keys").hidden = true;
    $("again").hidden = false;
    $("play").focus();
  });
  $("play").addEventListener("click", function () {
    $("again").hidden = true;
    $("keys").hidden = false;
    field.focus();
    Module._pk_new_game();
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
  function send(quiet) {
    let mask = 0;
    for (const f of fingers.values()) mask |= f.on === "dpad" ? cell(f) : 16;
    ["left", "up", "right", "down"].forEach(function (name, i) {
      dpad.querySelector("." + name).classList.toggle("on", ((mask >> i) & 1) === 1);
    });
    banana.classList.toggle("on", (mask & 16) !== 0);
    if (mask === sent || !started) return;
    sent = mask;
    if (!quiet) Module._pk_touch(mask);
  }
  // Lets go of every finger; quiet: without a word to the game (it is over).
  function release(quiet) {
    fingers.clear();
    send(quiet);
  }
  function onTouch(e) {
    touchMode(true);
    let mine = false;
    for (const t of e.changedTouches) {
      const f = fingers.get(t.identifier);
      if (e.type === "touchstart") {
        const el = document.elementFromPoint(t.clientX, t.clientY);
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
  // A lost focus or a hidden page lets go of everything held.
  window.addEventListener("blur", function (e) {
    if (e.target !== window) return;
    release();
    if (started) Module._pk_release_all();
  });
  document.addEventListener("visibilitychange", function () { if (document.hidden) release(); });

  fit();
  field.focus();
  ctx.font = "12px PukonboSans";
  document.fonts.load(ctx.font).finally(fit);

  window.Module = {
    page: page,
    onAbort: failed,
    onRuntimeInitialized: function () {
      // The score line waits for its font, so the first frame is already right.
      document.fonts.load(ctx.font).finally(function () {
        ctx.font = "12px PukonboSans";
        fit();
        if (stopped) return;
        Module._pk_start(params.get("draw") === "canvas" ? 0 : 1, params.get("test") === "hold" ? 1 : 0);
        started = true;
        if (Module.replays) Module.replays.started();
        waitingLine();
        send();
        if (params.has("test")) {
          window.pukonboTest = {
            hold: function (on) { Module._pk_test_hold(on ? 1 : 0); },
            seed: function (n) { Module._pk_test_seed(n); },
            tick: function (n) { return Module._pk_test_tick(n); },
            state: function () { return JSON.parse(Module.UTF8ToString(Module._pk_test_state())); },
            ticks: function () { return Module._pk_ticks(); },
            picture: function (sprite, handle) { Module._pk_test_picture(sprite, handle); },
          };
        }
      });
    },
  };
})();
