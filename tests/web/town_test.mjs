// The town of the page's first paint, in headless Chromium: while the game's
// code is held back, the field already shows the town; once it arrives, the
// game's first frame is the same, pixel for pixel, in the field's canvas, on
// screen and in the score line's, and the field has neither moved nor
// changed size. In every window below, which between them give the field
// the factors 1, 2 and 3, on ratios whole and not, and a phone.
//   node tests/web/town_test.mjs SITE_DIR
// The wasm is held by the test itself and let go when the town has been
// looked at: no timing decides anything.
import assert from 'node:assert/strict';
import { checks, frames, launch, serve, watch } from './serve.mjs';

const [site] = process.argv.slice(2);
if (!site) {
  console.error('usage: node town_test.mjs SITE_DIR');
  process.exit(2);
}
const problems = [];
const { server, base } = await serve({ '/': site });
const browser = await launch();
const { check, failed } = checks();

// What the player sees of the field: its canvas's pixels, its place and
// size, its look on screen, and the score line's canvas.
const look = async (page) => ({
  ...(await page.evaluate(() => {
    const field = document.getElementById('field'), line = document.getElementById('line');
    const r = field.getBoundingClientRect();
    const pixels = (c) => (c.width && c.height
      ? Array.from(c.getContext('2d').getImageData(0, 0, c.width, c.height).data).join() : '');
    return {
      field: pixels(field),
      rect: [r.x, r.y, r.width, r.height],
      factor: Math.round(r.width * devicePixelRatio) / 353,
      line: { hidden: line.hidden, width: line.width, height: line.height, pixels: pixels(line) },
    };
  })),
  shot: await fieldShot(page),
});
// The field on screen, without the line over it that asks for a first key
// once the game has started.
async function fieldShot(page) {
  await page.evaluate(() => (document.getElementById('waiting').style.visibility = 'hidden'));
  const shot = (await page.locator('#field').screenshot()).toString('base64');
  await page.evaluate(() => (document.getElementById('waiting').style.visibility = ''));
  return shot;
}

try {
  const factors = new Set();
  const windows = [
    { viewport: { width: 480, height: 400 }, deviceScaleFactor: 1 },
    { viewport: { width: 1000, height: 1000 }, deviceScaleFactor: 1 },
    { viewport: { width: 1200, height: 1200 }, deviceScaleFactor: 1 },
    { viewport: { width: 480, height: 400 }, deviceScaleFactor: 1.5 },
    { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true },
  ];
  for (const options of windows) {
    const { width, height } = options.viewport;
    await check(`${width} x ${height} at ${options.deviceScaleFactor} device pixels a pixel: the town shows before the game, as its first frame`, async () => {
      const context = await browser.newContext(options);
      const page = await context.newPage();
      watch(page, problems);
      let release;
      const held = new Promise((r) => (release = r));
      await page.route('**/pukonbo.wasm', async (route) => {
        await held;
        await route.continue();
      });
      await page.goto(`${base}/?test=hold`);
      await page.waitForFunction(() => document.getElementById('town').complete);
      await frames(page);
      assert.equal(await page.evaluate(() => window.pukonboTest), undefined, 'the game started with its wasm held');
      const before = await look(page);
      // The town, not a blank field.
      assert.ok(new Set(before.field.split(',')).size > 8, 'the field is blank before the game');
      release();
      await page.waitForFunction(() => window.pukonboTest !== undefined &&
        performance.getEntriesByName('pukonbo-first-frame').length > 0);
      await frames(page);
      const after = await look(page);
      assert.deepEqual(after.rect, before.rect, 'the field moved or changed size when the game took over');
      assert.equal(after.factor, before.factor);
      assert.ok(after.field === before.field, 'the field\'s canvas differs from the game\'s first frame');
      assert.deepEqual(after.line, before.line, 'the score line differs from the game\'s first frame');
      assert.ok(after.shot === before.shot, 'the field on screen differs from the game\'s first frame');
      // And it was the town: a crossing shows the road's grey.
      const grey = await page.evaluate(() => Array.from(
        document.getElementById('field').getContext('2d').getImageData(200, 80, 1, 1).data).join());
      assert.equal(grey, '198,198,198,255');
      factors.add(before.factor);
      await context.close();
    });
  }
  await check('the windows gave the field the factors 1, 2 and 3', async () => {
    for (const k of [1, 2, 3]) assert.ok(factors.has(k), `no window gave factor ${k}: ${[...factors]}`);
  });
} finally {
  await browser.close();
  server.close();
}
assert.deepEqual(problems, []);
if (failed()) process.exit(1);
console.log('town: all checks passed');
