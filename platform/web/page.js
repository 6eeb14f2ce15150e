// The page's side of the game: drawing what the wasm asks for, the dialog,
// the fit of the field to the window, and the start of the module.
"use strict";
(function () {
  const W = 353, H = 354;
  const params = new URLSearchParams(location.search);
  const field = document.getElementById("field");
  const ctx = field.getContext("2d", { alpha: false });
  const over = document.getElementById("over");
  const pictures = [];
  let line = "", lineX = 0, lineY = 0, image = null, back = null, firstFrame = true;

  // The largest whole factor of device pixels that fits, so every field pixel
  // is a crisp square on the screen.
  function fit() {
    const dpr = window.devicePixelRatio || 1;
    let others = 48;  // the body's padding and the gaps around the field
    for (const e of document.querySelectorAll("h1, .tagline, footer")) others += e.offsetHeight;
    const byWidth = Math.floor(((window.innerWidth - 32) * dpr) / W);
    const byHeight = Math.floor(((window.innerHeight - others) * dpr) / H);
    const k = Math.max(1, Math.min(byWidth, byHeight));
    field.style.width = (W * k) / dpr + "px";
    field.style.height = (H * k) / dpr + "px";
  }
  function text() {
    if (!line) return;
    ctx.fillStyle = "rgb(40,36,32)";
    ctx.fillText(line, lineX, lineY + 12);
  }
  function picture(index) {
    let p = pictures[index];
    if (!(p instanceof HTMLCanvasElement)) {
      const c = document.createElement("canvas");
      c.width = c.height = 32;
      c.getContext("2d").putImageData(new ImageData(new Uint8ClampedArray(p.buffer), 32, 32), 0, 0);
      p = pictures[index] = c;
    }
    return p;
  }
  function frameDrawn() {
    if (!firstFrame) return;
    firstFrame = false;
    performance.mark("pukonbo-first-frame");
  }
  const page = {
    // Kept as pixels; made a canvas only when the sprites are drawn on the canvas.
    picture(index, rgba) { pictures[index] = rgba; },
    text(s, x, y) { line = s; lineX = x; lineY = y; },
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
      for (let i = 0; i < list.length; i += 3) c.drawImage(picture(list[i + 2]), list[i], list[i + 1]);
    },
    drawSprites(list) {
      ctx.drawImage(back, 0, 0);
      for (let i = 0; i < list.length; i += 3) ctx.drawImage(picture(list[i + 2]), list[i], list[i + 1]);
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
    messageBox(message, title) {
      document.getElementById("over-title").textContent = title;
      document.getElementById("over-text").textContent = message;
      document.getElementById("final").textContent = "Game over. " + message;
      over.showModal();
    },
  };
  // OK (or Esc) closes the box; the game is over, and the page offers another.
  over.addEventListener("close", function () {
    document.getElementById("keys").hidden = true;
    document.getElementById("again").hidden = false;
    document.getElementById("play").focus();
  });
  document.getElementById("play").addEventListener("click", function () {
    document.getElementById("again").hidden = true;
    document.getElementById("keys").hidden = false;
    field.focus();
    Module._pk_new_game();
  });
  field.addEventListener("mousedown", function (e) { e.preventDefault(); field.focus(); });
  window.addEventListener("resize", fit);
  fit();
  field.focus();
  ctx.font = "12px PukonboSans";

  function problem(what) {
    const p = document.getElementById("problem");
    p.textContent = "The game could not start: " + what;
    p.hidden = false;
  }
  window.Module = {
    page: page,
    onAbort: function (what) { problem(String(what)); },
    onRuntimeInitialized: function () {
      // The score line waits for its font, so the first frame is already right.
      document.fonts.load(ctx.font).finally(function () {
        ctx.font = "12px PukonboSans";
        Module._pk_start(params.get("draw") === "canvas" ? 0 : 1, params.get("test") === "hold" ? 1 : 0);
        if (params.has("test")) {
          window.pukonboTest = {
            hold: function (on) { Module._pk_test_hold(on ? 1 : 0); },
            seed: function (n) { Module._pk_test_seed(n); },
            tick: function (n) { return Module._pk_test_tick(n); },
            state: function () { return JSON.parse(Module.UTF8ToString(Module._pk_test_state())); },
            ticks: function () { return Module._pk_ticks(); },
          };
        }
      });
    },
  };
})();
