// Replays in the page: "Save replay" saves the game played so far (or the
// finished one) as a script, "Share" hands it on as a link, "Open replay" (or
// a file dropped on the field, or a link opened) watches one in the viewer
// (viewer.js, loaded then), deaf to the player's input; a file or link that
// is no replay is said in words and nothing starts. The game side is
// replays.cpp and viewer.cpp.
"use strict";
(function () {
  const $ = (id) => document.getElementById(id);
  const MOST_BYTES = 16 * 1024 * 1024;
  const Tr = window.pukonboTr;  // page.js's: our words in the player's language
  let ready = false;

  function note(text) {
    const n = $("replay-note");
    n.textContent = text;
    // Shown anew (its fading starts again) for every note.
    n.hidden = true;
    void n.offsetWidth;
    n.hidden = !text;
  }
  // 0: a game played here; 1: a replay plays; 2: a replay has run out.
  const state = () => (ready ? Module._pk_replay_state() : 0);
  function buttons() {
    $("save").disabled = !ready || state() !== 0;
    $("open").disabled = !ready;
    // A replay watched is shared from the viewer's own bar.
    $("share").hidden = !ready || state() !== 0;
    // The touch controls have nothing to do while a replay plays (page.css).
    $("area").classList.toggle("replay", state() !== 0);
  }

  // --- Saving: named by the local date and time and the score.
  function fileName(score) {
    const d = new Date(), two = (n) => String(n).padStart(2, "0");
    return "pukonbo-" + d.getFullYear() + "-" + two(d.getMonth() + 1) + "-" + two(d.getDate()) + "-" +
      two(d.getHours()) + two(d.getMinutes()) + "-score-" + score + ".txt";
  }
  $("save").addEventListener("click", function () {
    $("field").focus();
    if (state() !== 0) return;
    const text = Module.UTF8ToString(Module._pk_recording());
    const url = URL.createObjectURL(new Blob([text], { type: "text/plain" }));
    const a = document.createElement("a");
    a.href = url;
    a.download = fileName(Module._pk_recording_score());
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(function () { URL.revokeObjectURL(url); }, 60000);
  });

  // --- Opening: read whole by the game's own script reader, the one the
  // window's --play reads with, before anything starts. Reads take their
  // time: the file chosen last is the one that plays, whichever read ends
  // first, and one still being read when another is chosen is dropped.
  let chosen = 0;
  async function open(file) {
    if (!ready || !file) return;
    const choice = ++chosen;
    const name = file.name || Tr("the file");
    const size = file.size;
    let bytes;
    try {
      // Never more than a replay may hold: a larger file is refused by its size.
      bytes = new Uint8Array(await file.slice(0, MOST_BYTES).arrayBuffer());
    } catch (e) {
      if (choice !== chosen) return;
      // The browser refuses to read a file that changed since it was chosen.
      note(e && e.name === "NotReadableError" ?
        Tr("%s: could not be read: it changed or went away since it was chosen; open it again", name) :
        Tr("cannot read %s: %s", name, e && e.message ? e.message : e));
      return;
    }
    if (choice !== chosen) return;
    // A file that changed on disk while it was read gives other bytes than
    // it had when chosen: refused, never played torn.
    if (bytes.length !== Math.min(size, MOST_BYTES)) {
      note(Tr("%s: changed while it was read; open it again", name));
      return;
    }
    watch(bytes, size, -1, name, choice);
  }
  // Reads bytes with the game's script reader and watches them, at tick
  // (-1: from the start, playing); name is the file's, null for a link
  // (whose words are whole sentences of their own).
  async function watch(bytes, size, tick, name, choice) {
    let viewer;
    try {
      viewer = await import("./viewer.js");
    } catch (e) {
      if (choice !== chosen) return;
      const why = e && e.message;
      note(name === null ? Tr("cannot watch the link: the viewer did not arrive (%s)", why) :
        Tr("cannot watch %s: the viewer did not arrive (%s)", name, why));
      return;
    }
    if (choice !== chosen) return;
    Module.replays.bytes = bytes;
    let error = Module.UTF8ToString(Module._pk_replay_open(size));
    Module.replays.bytes = null;
    if (!error) error = viewer.watch(bytes, tick);
    if (error) {
      note(name === null ? Tr("the link: %s", error) : name + ": " + error);
      return;
    }
    if ($("over").open) $("over").close();
    // "Play again" leaves the replay for a game of one's own.
    $("final").textContent = "";
    $("best").hidden = true;
    $("keys").hidden = true;
    $("again").hidden = false;
    note(name === null ? Tr("Replay of the link. Keys are not heard.") : Tr("Replay of %s. Keys are not heard.", name));
    buttons();
    $("field").focus();
  }

  // --- Links: the page's address with "#r=", opened when the page starts
  // and whenever its fragment changes; online or offline alike.
  async function openLink() {
    if (!ready || !location.hash.includes("#r=")) return;
    const choice = ++chosen;
    let link;
    try {
      link = await (await import("./share.js")).readLink(location.hash);
    } catch (e) {
      link = { error: Tr("cannot open the replay link: %s", e && e.message ? e.message : e) };
    }
    if (choice !== chosen) return;
    if (link.error) {
      note(link.error);
      return;
    }
    watch(link.bytes, link.bytes.length, link.tick, null, choice);
  }
  window.addEventListener("hashchange", openLink);
  // "Share" after a game: the game played here, as a link.
  $("share").addEventListener("click", async function () {
    if (state() !== 0) return;
    const text = Module.UTF8ToString(Module._pk_recording());
    try {
      const said = await (await import("./share.js")).share(new TextEncoder().encode(text), -1);
      if (said) note(said);
    } catch (e) {
      note(Tr("cannot share the game: %s", e && e.message ? e.message : e));
    }
  });
  $("open").addEventListener("click", function () {
    $("replay-file").click();
  });
  $("replay-file").addEventListener("change", function () {
    const file = this.files[0];
    this.value = "";  // the same file can be opened again
    open(file);
  });
  const stage = $("stage");
  stage.addEventListener("dragover", function (e) {
    if (!e.dataTransfer || !Array.from(e.dataTransfer.types).includes("Files")) return;
    e.preventDefault();
    e.dataTransfer.dropEffect = "copy";
  });
  stage.addEventListener("drop", function (e) {
    if (!e.dataTransfer || !e.dataTransfer.files.length) return;
    e.preventDefault();
    open(e.dataTransfer.files[0]);
  });
  // A new game after a replay: the note goes, and saving is back.
  $("play").addEventListener("click", function () {
    note("");
    buttons();
  });

  Module.replays = {
    bytes: null,
    // Plays a replay given as a File (or Blob with a name): the one way in,
    // for the buttons, a dropped file and the score table's entries.
    open,
    // Whether the game on the field is a replay's.
    playing() {
      return state() !== 0;
    },
    note: note,
    // Called by page.js once the game has started: a link it was opened
    // with plays now.
    started() {
      ready = true;
      buttons();
      openLink();
    },
  };
  buttons();
})();
