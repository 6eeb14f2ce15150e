// The replay viewer and replay links in the page, in headless Chromium: seeks
// by keys, the bar and the buttons end on the state line pukonbo-replay
// prints for that tick, and on the picture straight play draws; a link the
// page makes plays in pukonbo-replay to the same end, and one pukonbo-replay
// makes plays in the page; bad links are said in the desktop's words, and
// the page plays on after each.
//   node tests/web/viewer_test.mjs SITE_DIR PUKONBO_REPLAY
// Nothing waits on a live clock: the page's ticks are held, and the viewer
// moves only when told.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import { badLinks, gameFile, toolStates as statesOf } from './links.mjs';
import { session, state, watch } from './serve.mjs';

const [site, replayTool] = process.argv.slice(2);
if (!site || !replayTool) {
  console.error('usage: node viewer_test.mjs SITE_DIR PUKONBO_REPLAY');
  process.exit(2);
}
const game = fs.readFileSync(gameFile, 'utf8');
const toolStates = (script) => statesOf(replayTool, script);
const tool = (args, input) => spawnSync(replayTool, args, { input });

const { base, browser, check, problems, run } = await session({ '/': site });
const note = (page) => page.evaluate(() => {
  const n = document.getElementById('replay-note');
  return n.hidden ? '' : n.textContent;
});
async function open(context, fragment = '') {
  const page = await context.newPage();
  watch(page, problems);
  await page.goto(`${base}/?test=hold${fragment}`);
  await page.waitForFunction(() => window.pukonboTest !== undefined && !document.getElementById('open').disabled);
  return page;
}
async function openFile(page, name, text) {
  await page.setInputFiles('#replay-file', { name, mimeType: 'text/plain', buffer: Buffer.from(text) });
  await page.waitForFunction(() => Module._pk_replay_state() !== 0);
}
// The field's pixels, hashed.
const picture = (page) => page.evaluate(() => {
  const c = document.getElementById('field');
  const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
  let h = 2166136261;
  for (let i = 0; i < d.length; ++i) h = Math.imul(h ^ d[i], 16777619);
  return h >>> 0;
});

await run(async () => {
  const context = await browser.newContext({ viewport: { width: 640, height: 700 } });
  await context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: base });
  const expected = toolStates(game);
  const total = expected.total;
  assert.ok(total > 3 * 64, `the game is too short for the snapshots: ${total}`);

  await check('seeks by keys, bar and buttons end on the tool\'s state line for their tick', async () => {
    const page = await open(context);
    await openFile(page, 'bus_route.txt', game);
    await page.focus('#field');
    const key = (k) => async () => page.keyboard.press(k);
    const button = (label) => async () => page.click(`#view-buttons button[aria-label^="${label}"]`);
    // Each step, and the tick it must show after the step before.
    const steps = [
      ['End', key('End'), total],
      ['Home', key('Home'), 0],
      ['.', key('.'), 1],
      ['. again', key('.'), 2],
      [',', key(','), 1],
      ['Right', key('ArrowRight'), 1 + 5 * 64],
      ['L', key('l'), 1 + 15 * 64],
      ['J', key('j'), 1 + 5 * 64],
      ['Left', key('ArrowLeft'), 1],
      ['Left past the start', key('ArrowLeft'), 0],
      ['5', key('5'), Math.floor(total * 5 / 10)],
      ['bar to 700', async () => page.locator('#seek').fill('700'), 700],
      ['bar back to 65', async () => page.locator('#seek').fill('65'), 65],
      ['bar to 63', async () => page.locator('#seek').fill('63'), 63],
      ['+5s button', button('5 seconds on'), 63 + 320],
      ['tick back button', button('One tick back'), 63 + 319],
      ['9', key('9'), Math.floor(total * 9 / 10)],
      ['Right past the end', async () => { await page.keyboard.press('ArrowRight'); await page.keyboard.press('ArrowRight'); }, total],
      ['Start button', button('Start'), 0],
    ];
    for (const [name, act, tick] of steps) {
      await act();
      const shown = await state(page);
      assert.deepEqual(shown, tick === total ? expected.end : expected.byTick[tick], `after ${name}`);
    }
    // The end shows its GAME OVER box over the field, the bar still there.
    await page.keyboard.press('End');
    assert.equal(await page.textContent('#view-over'), 'GAME OVER ' + expected.end.gameover.text);
    assert.ok(await page.isVisible('#seek'));
    assert.equal(await page.getAttribute('#seek', 'aria-valuetext'),
      `${Math.floor(total / 64 / 60)}:${((total / 64) % 60).toFixed(1).padStart(4, '0')} of ` +
      `${Math.floor(total / 64 / 60)}:${((total / 64) % 60).toFixed(1).padStart(4, '0')}, tick ${total} of ${total}, paused, speed 1x`);
    await page.keyboard.press('Home');
    assert.equal(await page.isVisible('#view-over'), false);
    await page.close();
  });

  await check('a seek draws the picture that straight play draws', async () => {
    const page = await open(context);
    await openFile(page, 'bus_route.txt', game);
    for (const tick of [700, 129, total]) {
      await page.evaluate((t) => Module._pk_view_do(2, t), tick);  // the bar's seek
      const sought = await picture(page);
      await page.evaluate(() => Module._pk_view_do(2, 0));
      await page.evaluate((t) => pukonboTest.tick(t), tick);  // tick by tick from the start
      assert.equal(await picture(page), sought, `the picture at tick ${tick}`);
    }
    await page.close();
  });

  await check('speed: < and > step through 1/4x to 8x; Space and K pause and resume', async () => {
    const page = await open(context);
    await openFile(page, 'bus_route.txt', game);
    await page.focus('#field');
    const time = () => page.textContent('#view-time');
    for (let i = 0; i < 6; ++i) await page.keyboard.press('>');
    assert.match(await time(), /· 8x$/);
    for (let i = 0; i < 6; ++i) await page.keyboard.press('<');
    assert.match(await time(), /· ¼x$/);
    const toggle = '#view-buttons button[aria-label$="(Space or K)"]';
    assert.equal(await page.textContent(toggle), 'Pause');
    await page.keyboard.press('Space');
    assert.equal(await page.textContent(toggle), 'Play');
    await page.keyboard.press('k');
    assert.equal(await page.textContent(toggle), 'Pause');
    // The game's own keys reach no replay: the tick shown stays.
    await page.keyboard.press('Escape');
    assert.equal((await state(page)).tick, 0);
    await page.close();
  });

  await check('a game played in the page, shared as a link, plays in pukonbo-replay to the same GAME OVER', async () => {
    const page = await open(context);
    await page.evaluate(() => { pukonboTest.seed(11); pukonboTest.tick(100000); });
    const over = await state(page);
    assert.ok(over.gameover, 'the game did not end');
    await page.click('#ok');
    await page.click('#share');
    await page.waitForFunction(() => /copied/.test(document.getElementById('replay-note').textContent));
    const link = await page.evaluate(() => navigator.clipboard.readText());
    assert.match(link, new RegExp(`^${base.replace(/[.]/g, '[.]')}/\\?test=hold#r=[A-Za-z0-9_-]+$`));
    const played = tool([link]);
    assert.equal(played.status, 0, played.stderr.toString());
    assert.deepEqual(JSON.parse(played.stdout.toString().trim().split('\n').at(-1)), over);
    await page.close();
  });

  await check('a replay watched, shared paused at a tick, opens in the page paused there and plays in the tool', async () => {
    const page = await open(context);
    await openFile(page, 'bus_route.txt', game);
    await page.evaluate(() => Module._pk_view_do(2, 300));
    await page.focus('#field');
    await page.keyboard.press('k');  // paused
    await page.click('#view-buttons button[aria-label^="Share"]');
    await page.waitForFunction(() => /copied/.test(document.getElementById('replay-note').textContent));
    const link = await page.evaluate(() => navigator.clipboard.readText());
    assert.match(link, /&t=300$/);
    const played = tool([link]);
    assert.deepEqual(JSON.parse(played.stdout.toString().trim().split('\n').at(-1)), expected.end);
    const again = await context.newPage();
    watch(again, problems);
    await again.goto(link);
    // The game's calls answer once it has started (pukonboTest is there).
    await again.waitForFunction(() => window.pukonboTest !== undefined && Module._pk_replay_state() !== 0);
    assert.deepEqual(await state(again), expected.byTick[300]);
    assert.equal(await again.textContent('#view-buttons button[aria-label$="(Space or K)"]'), 'Play');
    await again.close();
    await page.close();
  });

  await check('a link pukonbo-replay --link makes plays in the page to the tool\'s end, with &t= paused there', async () => {
    const made = tool(['--link', gameFile]);
    assert.equal(made.status, 0, made.stderr.toString());
    const fragment = made.stdout.toString().trim();
    const page = await open(context, fragment);
    await page.waitForFunction(() => Module._pk_replay_state() !== 0);
    assert.equal(await note(page), 'Replay of the link. Keys are not heard.');
    await page.evaluate(() => pukonboTest.tick(1000000));
    assert.deepEqual(await state(page), expected.end);
    // Another link in the same page: paused at its tick.
    await page.evaluate((f) => { location.hash = f; }, fragment + '&t=64');
    await page.waitForFunction(() => pukonboTest.state().tick === 64);
    assert.deepEqual(await state(page), expected.byTick[64]);
    await page.close();
  });

  await check('bad links are said in the desktop\'s words; the page plays on after each', async () => {
    const good = tool(['--link', gameFile]).stdout.toString().trim();
    const cases = badLinks(good, total);
    const page = await open(context);
    await page.evaluate(() => pukonboTest.tick(3));
    for (const [link, words, desktop] of cases) {
      await page.evaluate((l) => { location.hash = l; }, link);
      await page.waitForFunction((w) => document.getElementById('replay-note').textContent === w, words)
        .catch(async () => assert.fail(`${link.slice(0, 60)}: the page said '${await note(page)}', not '${words}'`));
      if (desktop) {
        const said = tool([link]);
        assert.equal(said.status, 2, link.slice(0, 60));
        assert.match(said.stderr.toString(), /^(pukonbo-replay: )?(.*)\n$/);
        assert.equal(said.stderr.toString().replace(/^pukonbo-replay: /, ''), words.replace(/^the link: /, '') + '\n');
      }
      // Nothing started: the game is where it was.
      assert.equal(await page.evaluate(() => Module._pk_replay_state()), 0, link.slice(0, 60));
      assert.equal((await state(page)).tick, 3);
      await page.evaluate(() => { location.hash = ''; });
    }
    // And a good link still plays.
    await page.evaluate((l) => { location.hash = l; }, good);
    await page.waitForFunction(() => Module._pk_replay_state() !== 0);
    await page.close();
  });

  await check('a browser without DecompressionStream says so and plays on', async () => {
    const bare = await browser.newContext({ viewport: { width: 640, height: 700 } });
    await bare.addInitScript(() => { delete window.DecompressionStream; });
    const page = await open(bare, tool(['--link', gameFile]).stdout.toString().trim());
    await page.waitForFunction(() => document.getElementById('replay-note').textContent !== '');
    assert.equal(await note(page), 'this browser cannot open replay links: it has no DecompressionStream');
    assert.equal(await page.evaluate(() => Module._pk_replay_state()), 0);
    assert.equal(await page.evaluate(() => pukonboTest.tick(5)), 5);
    await bare.close();
  });
  await context.close();
});
