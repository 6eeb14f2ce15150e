// A page as shipped, from its folder alone: it loads with no error or failed
// request, carries the version, draws the town (the hero's block is the
// desktop's picture) and its game runs tick by tick through the test hook.
//   node tests/web/site_test.mjs SITE_DIR VERSION
// The game is held (test=hold), so no catch can end it under the test.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { launch, serve } from './serve.mjs';

const [site, version] = process.argv.slice(2);
if (!site || !version) {
  console.error('usage: node site_test.mjs SITE_DIR VERSION');
  process.exit(2);
}
const pictures = path.join(path.dirname(fileURLToPath(import.meta.url)), '../../pictures');

const { server, base } = await serve({ '/': site });
const browser = await launch();
const problems = [];
try {
  const page = await browser.newPage({ viewport: { width: 480, height: 400 } });
  page.on('console', (m) => m.type() === 'error' && problems.push(`console: ${m.text()}`));
  page.on('pageerror', (e) => problems.push(`page error: ${e.message}`));
  page.on('requestfailed', (r) => problems.push(`failed request: ${r.url()}`));
  page.on('response', (r) => r.status() >= 400 && problems.push(`${r.status()}: ${r.url()}`));
  await page.goto(`${base}/?test=hold`);
  await page.waitForFunction(() => window.pukonboTest !== undefined, null, { timeout: 60000 });
  assert.equal(await page.getAttribute('h1', 'title'), `Pukonbo ${version}`, 'the page names another version');

  // Ten ticks on the test hook move the game on by ten.
  const before = await page.evaluate(() => pukonboTest.ticks());
  await page.evaluate(() => pukonboTest.tick(10));
  assert.equal(await page.evaluate(() => pukonboTest.ticks()), before + 10, 'the game did not tick');
  await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));

  // The hero's block, as Chromium's own GIF decoder reads the picture.
  const url = 'data:image/gif;base64,' + fs.readFileSync(path.join(pictures, 'hero_right.gif')).toString('base64');
  const [drawn, picture] = await page.evaluate(async (url) => {
    const field = document.getElementById('field').getContext('2d').getImageData(160, 192, 32, 32).data;
    const img = new Image();
    img.src = url;
    await img.decode();
    const c = document.createElement('canvas');
    c.width = c.height = 32;
    const ctx = c.getContext('2d');
    ctx.drawImage(img, 0, 0);
    return [Array.from(field), Array.from(ctx.getImageData(0, 0, 32, 32).data)];
  }, url);
  assert.deepEqual(drawn, picture, "the field does not show the hero's picture where the game starts him");
  assert.deepEqual(problems, [], 'errors or failed requests on the page');
  console.log(`the page ${site} loads, names version ${version}, draws and ticks`);
} catch (e) {
  console.error(`site_test: ${e.message}`);
  process.exitCode = 1;
} finally {
  await browser.close();
  server.close();
}
