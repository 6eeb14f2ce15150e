// A page as shipped, from its folder alone: it loads with no error or failed
// request, carries the version, draws the town (the hero's block is the
// desktop's picture) and its game runs tick by tick through the test hook.
//   node tests/web/site_test.mjs SITE_DIR VERSION
// The game is held (test=hold), so no catch can end it under the test.
import assert from 'node:assert/strict';
import { launch, picturePixels, serve, watch } from './serve.mjs';

const [site, version] = process.argv.slice(2);
if (!site || !version) {
  console.error('usage: node site_test.mjs SITE_DIR VERSION');
  process.exit(2);
}

const { server, base } = await serve({ '/': site });
const browser = await launch();
const problems = [];
try {
  const page = await browser.newPage({ viewport: { width: 480, height: 400 } });
  watch(page, problems);
  await page.goto(`${base}/?test=hold`);
  await page.waitForFunction(() => window.pukonboTest !== undefined, null, { timeout: 60000 });
  assert.equal(await page.getAttribute('h1', 'title'), `Pukonbo ${version}`, 'the page names another version');

  // Ten ticks on the test hook move the game on by ten.
  const before = await page.evaluate(() => pukonboTest.ticks());
  await page.evaluate(() => pukonboTest.tick(10));
  assert.equal(await page.evaluate(() => pukonboTest.ticks()), before + 10, 'the game did not tick');
  await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));

  // The hero's block, as Chromium's own GIF decoder reads the picture.
  const drawn = await page.evaluate(() =>
    Array.from(document.getElementById('field').getContext('2d').getImageData(160, 192, 32, 32).data));
  const picture = await picturePixels(page, 'hero_right.gif');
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
