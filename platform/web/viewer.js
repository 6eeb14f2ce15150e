// A replay watched like a video, loaded only when one is opened: the bar
// under the field (time and tick, draggable, by touch and keys, announced to
// screen readers), its buttons, and the keys of web video players. The keys
// act on the replay only: a game being played never hears them (the game
// side is viewer.cpp, which draws every tick shown from the viewer's stage).
const $ = (id) => document.getElementById(id);
const Tr = window.pukonboTr;  // page.js's: our words in the player's language
// PageViewer::Command's numbers.
const TOGGLE = 0, STEP = 1, SEEK = 2, JUMP = 3, FRACTION = 4, SPEED = 5;
const SPEEDS = ["¼x", "½x", "1x", "2x", "4x", "8x"];
const TICKS_PER_SECOND = 64;

// The bar's style sheet comes with the bar: this module is ready once it is
// there (or failed: the bar then works unstyled), so no bar shows bare.
await new Promise((resolve) => {
  const sheet = document.createElement("link");
  sheet.rel = "stylesheet";
  sheet.href = "viewer.css";
  sheet.onload = sheet.onerror = resolve;
  document.head.append(sheet);
});

const act = (command, arg) => Module._pk_view_do(command, arg || 0);
let panel = null, seek = null, time = null, widest = null, toggle = null, slower = null, faster = null, box = null;
let active = false, dragging = false, bytes = null, last = "", ended = false;
let shown = { tick: 0, total: 0, paused: false, speed: 2 };
// The buttons' words, each [button, its word, what it does]: told again
// whenever the page's language changes (page.js's Module.words).
const labels = [];
let wordsShown;

// m:ss.s of a tick.
function clock(tick) {
  const s = tick / TICKS_PER_SECOND;
  return Math.floor(s / 60) + ":" + (s % 60).toFixed(1).padStart(4, "0");
}

function label(b, word, name) {
  b.textContent = word;
  b.setAttribute("aria-label", name);
  b.title = name;
}

// A button with a word (or a sign) and what it does, in the player's
// language when told by a function.
function button(word, name, then) {
  const b = document.createElement("button");
  b.type = "button";
  labels.push([b, word, name]);
  b.addEventListener("click", then);
  return b;
}

function relabel() {
  wordsShown = Module.words;
  panel.setAttribute("aria-label", Tr("Replay"));
  seek.setAttribute("aria-label", Tr("Replay position"));
  for (const [b, word, name] of labels) label(b, word(), name());
  last = "";  // the time's words and the toggle's are told again
}

function build() {
  panel = document.createElement("div");
  panel.id = "viewer";
  panel.setAttribute("role", "group");
  seek = document.createElement("input");
  seek.type = "range";
  seek.id = "seek";
  seek.min = "0";
  seek.step = "1";
  // Dragged: the replay goes with the finger; the frames do not pull it back.
  seek.addEventListener("input", () => act(SEEK, Number(seek.value)));
  seek.addEventListener("pointerdown", () => { dragging = true; });
  for (const type of ["pointerup", "pointercancel", "change"]) {
    seek.addEventListener(type, () => { dragging = false; });
  }
  // The time, in a box as wide as the time at the end: the slider beside
  // it keeps its width (and a finger on it its tick) as the numbers grow.
  const clockBox = document.createElement("span");
  clockBox.id = "view-clock";
  clockBox.setAttribute("aria-hidden", "true");
  time = document.createElement("span");
  time.id = "view-time";
  widest = document.createElement("span");
  widest.className = "widest";
  clockBox.append(time, widest);
  const buttons = document.createElement("div");
  buttons.id = "view-buttons";
  const sign = (text) => () => text;
  toggle = document.createElement("button");  // its words follow the replay (onShown)
  toggle.type = "button";
  toggle.addEventListener("click", () => act(TOGGLE));
  toggle.id = "view-toggle";
  slower = button(sign("«"), () => Tr("Slower (<)"), () => act(SPEED, -1));
  faster = button(sign("»"), () => Tr("Faster (>)"), () => act(SPEED, 1));
  buttons.append(
    button(sign("|◀"), () => Tr("Start (Home)"), () => act(SEEK, 0)),
    button(() => Tr("-5s"), () => Tr("5 seconds back (Left)"), () => act(JUMP, -5)),
    button(sign("◀|"), () => Tr("One tick back (,)"), () => act(STEP, -1)),
    toggle,
    button(sign("|▶"), () => Tr("One tick on (.)"), () => act(STEP, 1)),
    button(() => Tr("+5s"), () => Tr("5 seconds on (Right)"), () => act(JUMP, 5)),
    slower, faster,
    Object.assign(button(() => Tr("Share"), () => Tr("Share this replay as a link"), shareReplay), { id: "view-share" }));
  panel.append(seek, clockBox, buttons);
  relabel();
  $("bar").prepend(panel);
  // The GAME OVER box of the tick shown, over the field: the bar stays usable.
  box = document.createElement("div");
  box.id = "view-over";
  box.setAttribute("role", "status");
  box.hidden = true;
  $("frame").append(box);
  document.addEventListener("keydown", onKey);
  // A new game ("Play again") ends the replay.
  $("play").addEventListener("click", close);
}

// The keys of web video players.
const KEYS = {
  " ": [TOGGLE], k: [TOGGLE], K: [TOGGLE], ",": [STEP, -1], ".": [STEP, 1],
  ArrowLeft: [JUMP, -5], ArrowRight: [JUMP, 5], j: [JUMP, -10], J: [JUMP, -10], l: [JUMP, 10], L: [JUMP, 10],
  PageDown: [JUMP, -10], PageUp: [JUMP, 10], "<": [SPEED, -1], ">": [SPEED, 1],
};
function onKey(e) {
  if (!active || e.altKey || e.ctrlKey || e.metaKey) return;
  // A focused button takes its own Space and Enter.
  if (e.target instanceof HTMLButtonElement && (e.key === " " || e.key === "Enter")) return;
  let command = KEYS[e.key];
  if (e.key === "Home") command = [SEEK, 0];
  else if (e.key === "End") command = [SEEK, shown.total];
  else if (/^[0-9]$/.test(e.key)) command = [FRACTION, Number(e.key)];
  if (!command) return;
  e.preventDefault();
  act(command[0], command[1]);
}

async function shareReplay() {
  const note = Module.replays.note;
  try {
    const share = await import("./share.js");
    // Paused past the start, the link opens where the replay is.
    const said = await share.share(bytes, shown.paused && shown.tick > 0 ? shown.tick : -1);
    if (said) note(said);
  } catch (e) {
    note(Tr("cannot share the replay: %s", e && e.message ? e.message : e));
  }
}

function close() {
  if (!active) return;
  active = false;
  bytes = null;
  panel.hidden = true;
  box.hidden = true;
  $("area").classList.remove("replay");
  // The link watched is done with: a reload starts a game.
  if (location.hash.includes("#r=")) history.replaceState(null, "", location.href.split("#")[0]);
}

// Called by the game (viewer_library.js) at every frame of a replay.
function onShown(tick, total, paused, speed, title, text) {
  shown = { tick, total, paused, speed };
  if (Module.words !== wordsShown) relabel();
  const key = [tick, total, paused, speed, title].join();
  if (key === last) return;
  last = key;
  if (!dragging) {
    seek.max = String(total);
    seek.value = String(tick);
  }
  // Broken between its parts only, never inside a time or "tick 300".
  const ticks = (n) => Tr("tick %s", n).replace(/ /g, "\u00a0");
  const where = clock(tick) + " / " + clock(total);
  time.textContent = where + " · " + ticks(tick) + " · " + SPEEDS[speed];
  widest.textContent = clock(total) + " / " + clock(total) + " · " + ticks(total) + " · " + SPEEDS[speed];
  seek.setAttribute("aria-valuetext", paused ?
    Tr("%1$s of %2$s, tick %3$s of %4$s, paused, speed %5$s", clock(tick), clock(total), tick, total, SPEEDS[speed]) :
    Tr("%1$s of %2$s, tick %3$s of %4$s, speed %5$s", clock(tick), clock(total), tick, total, SPEEDS[speed]));
  if (paused) label(toggle, Tr("Play"), Tr("Play (Space or K)"));
  else label(toggle, Tr("Pause"), Tr("Pause (Space or K)"));
  slower.disabled = speed === 0;
  faster.disabled = speed === SPEEDS.length - 1;
  box.hidden = title === null;
  if (title !== null) {
    box.replaceChildren(Object.assign(document.createElement("strong"), { textContent: title }), " ", text);
  }
  // Reaching the end is said once, as the whole replay has played.
  const atEnd = tick === total;
  if (atEnd && !ended) {
    Module.replays.note(title === null ? Tr("The replay has ended before the game did.") : Tr("The replay has ended."));
  }
  ended = atEnd;
}

// Watches the script in bytes (already read by the game's script reader,
// pk_replay_open), paused at tick, or from its start when tick is -1: "" or
// why not (nothing changes then).
export function watch(script, tick) {
  if (!panel) build();
  Module.viewer = { shown: onShown };
  last = "";
  ended = true;  // no "has ended" for a replay opened at its end
  const error = Module.UTF8ToString(Module._pk_view_open(tick));
  if (error) return error;
  ended = shown.tick === shown.total;
  active = true;
  bytes = script;
  panel.hidden = false;
  $("area").classList.add("replay");
  return "";
}

// Whether a replay is being watched.
export const watching = () => active;
