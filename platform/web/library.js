// The C++ side's calls into the page: pointers become arrays and strings,
// and the page's own code (page.js, Module.page) does the drawing.
mergeInto(LibraryManager.library, {
  pk_picture: function (image, rgba) {
    Module.page.picture(image, HEAPU8.slice(rgba, rgba + 32 * 32 * 4));
  },
  pk_text: function (text, x, y) {
    Module.page.text(UTF8ToString(text), x, y);
  },
  pk_draw_back: function (list, count, r, g, b) {
    Module.page.drawBack(HEAP32.subarray(list >> 2, (list >> 2) + 3 * count), r, g, b);
  },
  pk_draw_sprites: function (list, count) {
    Module.page.drawSprites(HEAP32.subarray(list >> 2, (list >> 2) + 3 * count));
  },
  pk_draw_field: function (rgba, rects, count) {
    Module.page.drawField(HEAPU8.subarray(rgba, rgba + 353 * 354 * 4),
                          HEAP32.subarray(rects >> 2, (rects >> 2) + 4 * count));
  },
  pk_message_box: function (text, title) {
    Module.page.messageBox(UTF8ToString(text), UTF8ToString(title));
  },
  pk_begun: function () {
    Module.page.begun();
  },
  pk_pads: function (count) {
    Module.page.pads(count);
  },
  pk_pad_ok: function () {
    Module.page.padOk();
  },
  pk_paused: function (paused) {
    Module.page.paused(paused !== 0);
  },
});
