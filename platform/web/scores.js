// The world score table, where the page's own origin keeps one
// (pukonbo-server): loaded after the first frame, it asks the origin for its
// table once; anywhere else (a static host, offline) it shows nothing and the
// page plays as before. Each game played here is seeded by a ticket fetched
// ahead of time, so it still starts at once; at GAME OVER the player may enter
// the game's recording under a name, and the server plays it again to find
// its score. Names are text: set with textContent only.
"use strict";
(function () {
  const $ = (id) => document.getElementById(id);
  const Tr = window.pukonboTr;  // page.js's: our words in the player's language
  const kNameKey = "pukonbo-name";
  const kShown = 10;
  // Tickets fetched and not yet spent, by their seed: a finished game's
  // recording names its seed, and so the ticket it was played on.
  const tickets = new Map();
  let asking = false;
  // What the GAME OVER box may enter: { ticket, seed, replay }.
  let entry = null;

  // A call to the origin's table: the answer's JSON, or an Error with the
  // server's own words (or the network's).
  async function api(method, where, body) {
    let response;
    try {
      response = await fetch(where, {
        method,
        credentials: "same-origin",
        cache: "no-store",
        headers: body === undefined ? {} : { "content-type": "application/json" },
        body: body === undefined ? undefined : JSON.stringify(body),
      });
    } catch (e) {
      throw new Error(Tr("the score table did not answer (%s)", e && e.message ? e.message : String(e)));
    }
    const type = response.headers.get("content-type") || "";
    const json = /^application\/json\b/.test(type) ? await response.json().catch(() => null) : null;
    if (!response.ok) {
      const words = json && typeof json.error === "string" ? json.error : "HTTP " + response.status;
      const e = new Error(words);
      e.status = response.status;
      throw e;
    }
    if (!json) throw new Error(Tr("the score table answered something other than JSON"));
    return json;
  }

  // --- Tickets: one always waits in the game for the next game played.
  async function ticketAhead() {
    if (asking || Module._pk_ticket_pending()) return;
    asking = true;
    try {
      const t = await api("POST", "/api/tickets", {});
      if (typeof t.ticket !== "string" || !Number.isInteger(t.seed)) return;
      tickets.set(t.seed, t.ticket);
      Module._pk_ticket_seed(t.seed);
    } catch (e) {
      // No ticket: the next game is played as on any host, and not entered.
    } finally {
      asking = false;
    }
  }

  // --- The table ("Scores").
  const board = $("board");
  function duration(ticks) {
    const s = Math.floor(ticks / 64);
    return Math.floor(s / 60) + ":" + String(s % 60).padStart(2, "0");
  }
  function cell(row, text) {
    const td = document.createElement("td");
    td.textContent = String(text);
    row.appendChild(td);
    return td;
  }
  async function showTable() {
    const note = $("board-note");
    let scores;
    try {
      scores = (await api("GET", "/api/scores?limit=" + kShown)).scores;
    } catch (e) {
      note.textContent = Tr("The table could not be read: %s.", e.message);
      return;
    }
    const body = $("board-rows");
    body.replaceChildren();
    for (const s of scores) {
      const row = document.createElement("tr");
      cell(row, s.rank);
      cell(row, s.name);
      cell(row, s.score);
      cell(row, duration(s.ticks));
      const watch = document.createElement("button");
      watch.type = "button";
      watch.textContent = Tr("Watch");
      watch.setAttribute("aria-label", Tr("Watch the game of %s, rank %s", s.name, s.rank));
      watch.addEventListener("click", () => watchEntry(s));
      cell(row, "").appendChild(watch);
      body.appendChild(row);
    }
    note.textContent = scores.length ? "" : Tr("No one has entered the table yet.");
  }
  // An entry's game, through the page's one way of opening a replay.
  async function watchEntry(s) {
    let text;
    try {
      const response = await fetch("/api/scores/" + encodeURIComponent(s.id) + "/replay", { cache: "no-store" });
      if (!response.ok) throw new Error("HTTP " + response.status);
      text = await response.text();
    } catch (e) {
      $("board-note").textContent = Tr("That game could not be fetched: %s.", e.message);
      return;
    }
    board.close();
    Module.replays.open(new File([text], s.name + ", rank " + s.rank, { type: "text/plain" }));
  }

  // The seed a recording names first.
  function seedOf(replay) {
    const m = /^seed (\d+)$/m.exec(replay);
    return m ? Number(m[1]) : NaN;
  }

  // --- Entering a finished game.
  const form = $("enter"), nameInput = $("name"), said = $("entered");
  function over() {
    entry = null;
    form.hidden = true;
    if (Module.replays && Module.replays.playing()) return;
    const replay = Module.UTF8ToString(Module._pk_recording());
    const seed = seedOf(replay);
    if (!tickets.has(seed)) return;  // a game without a ticket is not offered
    entry = { ticket: tickets.get(seed), seed, replay };
    said.textContent = "";
    $("send").disabled = false;
    nameInput.disabled = false;
    try {
      nameInput.value = localStorage.getItem(kNameKey) || "";
    } catch (e) {
      // Storage refused: the name is typed again.
    }
    form.hidden = false;
    ticketAhead();
  }
  form.addEventListener("submit", async function (e) {
    e.preventDefault();
    if (!entry) return;
    const name = nameInput.value.trim();
    if (!name) {
      said.textContent = Tr("Type a name to enter the table.");
      return;
    }
    const sending = entry;
    $("send").disabled = true;
    said.textContent = Tr("Sending…");
    try {
      const r = await api("POST", "/api/scores", { ticket: sending.ticket, name, replay: sending.replay });
      tickets.delete(sending.seed);
      if (entry === sending) entry = null;
      nameInput.disabled = true;
      said.textContent = Tr("Rank %s in the world table, with %s.", r.rank, r.score);
      try {
        localStorage.setItem(kNameKey, name);
      } catch (e) {
        // Not remembered; entered all the same.
      }
      if (board.open) showTable();
    } catch (err) {
      // Spent (409) or void (403): no second try with it.
      if (err.status === 409 || err.status === 403) tickets.delete(sending.seed);
      $("send").disabled = err.status === 409 || err.status === 403;
      said.textContent = Tr("Not entered: %s.", err.message);
    }
  });

  // What page.js calls: nothing happens until the origin's table answers.
  // table: null while it is asked, then whether there is one.
  const scores = (Module.scores = {
    table: null,
    over() {},
    begun() {},
    // Whether the game on the field was seeded by a ticket held here.
    ticketed: () => tickets.has(seedOf(Module.UTF8ToString(Module._pk_recording()))),
  });
  // Only a table that answers is shown.
  async function probe() {
    let table = null;
    try {
      table = await api("GET", "/api/scores?limit=1");
    } catch (e) {
      // A static host or no network: no table, and nothing said.
    }
    scores.table = !!table && Array.isArray(table.scores);
    if (!scores.table) return;
    $("scores").hidden = false;
    $("scores").addEventListener("click", function () {
      showTable();
      board.showModal();
    });
    scores.over = over;
    scores.begun = ticketAhead;
    ticketAhead();
  }
  probe();
})();
