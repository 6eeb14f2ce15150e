// The replay side's calls into the page (replays.js, Module.replays).
mergeInto(LibraryManager.library, {
  // Copies up to n bytes of the opened file, from byte at on, to to: how
  // many. HEAPU8 here is the module's view of its memory now, even after the
  // reader grew it.
  pk_replay_bytes: function (to, at, n) {
    const bytes = Module.replays.bytes.subarray(at, at + n);
    HEAPU8.set(bytes, to);
    return bytes.length;
  },
});
