// The replay side's calls into the page (replays.js, Module.replays).
mergeInto(LibraryManager.library, {
  pk_replay_out: function () {
    Module.replays.out();
  },
  pk_replay_bytes: function (to) {
    HEAPU8.set(Module.replays.bytes, to);
  },
});
