// The viewer's calls into the page (viewer.js, Module.viewer).
mergeInto(LibraryManager.library, {
  // Where the replay stands; the GAME OVER box's title and text when the
  // tick shown has it, else 0 (null) for both.
  pk_view_shown: function (tick, total, paused, speed, title, text) {
    if (Module.viewer) {
      Module.viewer.shown(tick, total, paused !== 0, speed,
                          title ? UTF8ToString(title) : null, text ? UTF8ToString(text) : null);
    }
  },
});
