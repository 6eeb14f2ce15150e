// The page in headless Chromium: loads clean, shows the start, steers, drops
// the banana, never scrolls, ends a game with its box, starts another, and
// agrees with pukonbo-replay tick by tick.
//   node tests/web/page_test.mjs SITE_DIR PUKONBO_REPLAY
// Nothing here waits on the game ending by itself: the pages run on draws of
// 0 (nothing random fires, no man ever moves) or on held ticks, and the game
// is ended on purpose through the page's test hook.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { openQuiet, picturePixels, session, state, watch } from './serve.mjs';

const [site, replayTool] = process.argv.slice(2);
if (!site || !replayTool) {
  console.error('usage: node page_test.mjs SITE_DIR PUKONBO_REPLAY');
  process.exit(2);
}

async function open(context, query) {
  const page = await context.newPage();
  watch(page, problems);
  await page.goto(`${base}/?${query}`);
  await page.waitForFunction(() => window.pukonboTest !== undefined);
  return page;
}
// A page on draws of 0 whose ticks run on its own clock.
async function openRunning(context) {
  const page = await openQuiet(context, `${base}/?test=hold`, problems);
  await page.evaluate(() => pukonboTest.hold(false));
  return page;
}
const ticks = (page) => page.evaluate(() => pukonboTest.ticks());
async function until(page, what, test) {
  for (let i = 0; i < 200; ++i) {
    const s = await state(page);
    if (test(s)) return s;
    await page.waitForTimeout(15);
  }
  assert.fail(`${what}: never happened; state ${JSON.stringify(await state(page))}`);
}

// Pixels of the field's own 353 x 354 canvas, and of a picture as Chromium's
// own GIF decoder reads it.
const fieldPixels = (page, x, y, w, h) =>
  page.evaluate(
    ([x, y, w, h]) =>
      Array.from(document.getElementById('field').getContext('2d').getImageData(x, y, w, h).data),
    [x, y, w, h],
  );
const { base, browser, check, problems, run } = await session({ '/': site });

await run(async () => {
  const context = await browser.newContext({ viewport: { width: 480, height: 400 } });

  await check('the page starts on the town with the field focused', async () => {
    const page = await open(context, 'test=hold');
    assert.equal(await page.title(), 'Pukonbo ver1.00');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'field');
    // A crossing with nobody on it: the road's own grey.
    assert.deepEqual(await fieldPixels(page, 200, 80, 1, 1), [198, 198, 198, 255]);
    // The hero's block is the desktop's picture, pixel for pixel.
    assert.deepEqual(await fieldPixels(page, 160, 192, 32, 32), await picturePixels(page, 'hero_right.gif'));
    await page.close();
  });

  await check('both renderers draw the same field, pixel for pixel', async () => {
    const fields = [];
    for (const query of ['test=hold', 'test=hold&draw=canvas']) {
      const page = await open(context, query);
      await page.evaluate(() => pukonboTest.seed(-1));
      // Tick by tick, each drawn: the composited field is redrawn only
      // where sprites moved, and must end as the whole canvas drawn afresh.
      const steps = (n) => page.evaluate((n) => { for (let i = 0; i < n; ++i) pukonboTest.tick(1); }, n);
      await page.keyboard.press('ArrowLeft');
      await steps(9);
      await page.keyboard.press('z');
      await steps(12);
      await page.keyboard.press('ArrowDown');
      await steps(18);
      // After the next frame has drawn what the ticks did.
      await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
      // The whole field as a digest, how much of it is road grey and how
      // much not, and the first two blocks, a tree and a house.
      fields.push(
        await page.evaluate(async () => {
          const data = document.getElementById('field').getContext('2d').getImageData(0, 0, 353, 354).data;
          let road = 0;
          for (let i = 0; i < data.length; i += 4) road += data[i] === 198 && data[i + 1] === 198 && data[i + 2] === 198;
          const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', data));
          return { road, digest: Array.from(digest, (b) => b.toString(16).padStart(2, '0')).join('') };
        }),
      );
      fields.at(-1).blocks = [await fieldPixels(page, 32, 32, 32, 32), await fieldPixels(page, 96, 32, 32, 32)];
      await page.close();
    }
    // A blank or black canvas is no field: most of it road, the rest the town.
    const all = 353 * 354;
    assert.ok(fields[0].road > all / 2 && fields[0].road < all - 12000,
      `${fields[0].road} of ${all} pixels road grey: not the town`);
    const page = await open(context, 'test=hold');
    assert.deepEqual(fields[0].blocks, [await picturePixels(page, 'tree.gif'), await picturePixels(page, 'house.gif')]);
    await page.close();
    assert.deepEqual(fields[1], fields[0]);
  });

  await check('the page agrees with pukonbo-replay, keys typed on the page', async () => {
    const page = await open(context, 'test=hold');
    // One list of steps drives both: keys typed on the page and the same
    // codes in a replay script, then the state lines compared whole.
    const codes = { ArrowLeft: 37, ArrowUp: 38, ArrowRight: 39, ArrowDown: 40, z: 90, x: 88 };
    const steps = [
      ['down', 'ArrowUp'], ['tick', 5], ['up', 'ArrowUp'], ['down', 'ArrowRight'], ['tick', 3],
      ['down', 'ArrowRight'], ['down', 'ArrowRight'], ['tick', 9], ['up', 'ArrowRight'],
      ['down', 'z'], ['up', 'z'], ['tick', 40], ['down', 'ArrowDown'], ['tick', 4],
      ['down', 'ArrowLeft'], ['tick', 2], ['up', 'ArrowLeft'], ['up', 'ArrowDown'], ['down', 'x'],
      ['up', 'x'], ['down', 'z'], ['up', 'z'], ['tick', 300], ['tick', 1000000],
    ];
    const seed = 20261213;
    const script = [`seed ${seed}`, 'state'];
    await page.evaluate((n) => pukonboTest.seed(n), seed);
    const lines = [JSON.stringify(await state(page))];
    for (const [what, arg] of steps) {
      if (what === 'tick') {
        script.push(`tick ${arg}`);
        await page.evaluate((n) => pukonboTest.tick(n), arg);
      } else {
        script.push(`${what} ${codes[arg]}`);
        await (what === 'down' ? page.keyboard.down(arg) : page.keyboard.up(arg));
      }
      script.push('state');
      lines.push(JSON.stringify(await state(page)));
      if (lines.at(-1).includes('gameover')) break;
    }
    const expected = execFileSync(replayTool, { input: script.join('\n') + '\n' })
      .toString()
      .trim()
      .split('\n')
      .map((l) => JSON.stringify(JSON.parse(l)));
    assert.ok(expected.at(-1).includes('gameover'), 'the seeded game should end within the run');
    for (let i = 0; i < expected.length; ++i) {
      assert.equal(lines[i], expected[i], `after step ${i} (${script.slice(0, 2 * i + 2).at(-2)})`);
    }
    assert.equal(lines.length, expected.length);
    console.log(`     ${expected.length} lines alike, ending ${expected.at(-1)}`);
    // The box says the same as the replay's game over line.
    const over = JSON.parse(expected.at(-1)).gameover;
    assert.deepEqual(
      await page.evaluate(() => [
        document.getElementById('over').open,
        document.getElementById('over-title').textContent,
        document.getElementById('over-text').textContent,
      ]),
      [true, over.title, over.text],
    );
    await page.close();
  });

  await check('arrows walk the hero and stop on release, Z drops the banana, nothing scrolls', async () => {
    const page = await open(context, 'test=hold');
    await page.evaluate(() => {
      pukonboTest.seed(-1);  // draws of 0: the game cannot end by itself
      pukonboTest.hold(false);
      // The page fits any window; made taller here, so that keys could scroll it.
      document.documentElement.style.height = '3000px';
    });
    assert.ok(
      await page.evaluate(() => document.documentElement.scrollHeight > innerHeight),
      'the page should be taller than this viewport, or scrolling proves nothing',
    );
    await page.keyboard.down('ArrowRight');
    await until(page, 'the hero reaches x = 320', (s) => s.ZumikaX === 320);
    await page.keyboard.up('ArrowRight');
    await page.keyboard.down('ArrowLeft');
    await until(page, 'the hero walks back left', (s) => s.ZumikaX <= 256);
    await page.keyboard.up('ArrowLeft');
    const stopped = await state(page);
    assert.equal(stopped.ZumikaDX, 0);
    const after = (await page.waitForTimeout(200), await state(page));
    assert.equal(after.ZumikaX, stopped.ZumikaX, 'the hero walked on after the key was released');

    await page.keyboard.press('z');
    const s = await until(page, 'the banana is placed', (s) => s.sprites.banana.x === s.ZumikaX - 32);
    assert.deepEqual([s.BananaX, s.BananaY], [s.ZumikaX - 32, s.ZumikaY]);
    // On the field: every pixel of the banana picture but its grey background.
    const shown = await fieldPixels(page, s.BananaX, s.BananaY, 32, 32);
    const banana = await picturePixels(page, 'banana.gif');
    for (let i = 0; i < banana.length; i += 4) {
      const key = banana[i] === 198 && banana[i + 1] === 198 && banana[i + 2] === 198;
      if (!key) assert.deepEqual(shown.slice(i, i + 4), banana.slice(i, i + 4), `banana pixel ${i / 4}`);
    }

    await page.keyboard.press(' ');
    for (const key of ['ArrowDown', 'ArrowDown', 'ArrowUp', 'ArrowRight', 'ArrowLeft']) await page.keyboard.press(key);
    assert.deepEqual(await page.evaluate(() => [scrollX, scrollY]), [0, 0], 'the page scrolled');
    await page.close();
  });

  await check('a held arrow counts as released when the page loses the focus', async () => {
    const page = await openRunning(context);
    await page.keyboard.down('ArrowLeft');
    await until(page, 'the hero walks left', (s) => s.ZumikaX < 150);
    await page.evaluate(() => window.dispatchEvent(new FocusEvent('blur')));
    const left = await state(page);
    assert.deepEqual([left.ZumikaDX, left.ZumikaDY], [0, 0]);
    await page.waitForTimeout(150);
    assert.equal((await state(page)).ZumikaX, left.ZumikaX);
    await page.keyboard.up('ArrowLeft');
    await page.close();
  });

  await check('after a stall of a second the game carries on, with no burst of ticks', async () => {
    const page = await openRunning(context);
    await page.keyboard.press('x');  // the game waits for a first key
    await until(page, 'the ticks run', (s) => s.tick > 10);
    // The page's thread busy for a second: 64 ticks fall due at once. They
    // must not run, in the first frame after the stall nor spread over the
    // next ones: over the half second after it, no more ticks than the
    // clock allows (64 a second) and the 4 of one frame.
    const { first, after, ms } = await page.evaluate(
      () =>
        new Promise((resolve) => {
          requestAnimationFrame(() => {
            const before = pukonboTest.ticks();
            const start = performance.now();
            while (performance.now() - start < 1000) {}
            requestAnimationFrame((t0) => {
              const first = pukonboTest.ticks() - before;
              const at = pukonboTest.ticks();
              const more = (t) => {
                if (t - t0 < 500) return requestAnimationFrame(more);
                resolve({ first, after: pukonboTest.ticks() - at, ms: t - t0 });
              };
              requestAnimationFrame(more);
            });
          });
        }),
    );
    assert.ok(first <= 4, `${first} ticks ran in the one frame after the stall`);
    const allowed = Math.ceil((ms * 64) / 1000) + 4;
    assert.ok(after <= allowed, `${after} ticks ran in the ${Math.round(ms)} ms after the stall (at most ${allowed})`);
    await until(page, 'the ticks run on', (s) => s.tick > 80);
    await page.close();
  });

  await check('a game ends with the box, the ticks stop, and OK leads to a new game', async () => {
    const page = await open(context, 'test=hold');
    await page.evaluate(() => pukonboTest.hold(false));
    await page.keyboard.press('x');  // the game waits for a first key
    await until(page, 'the ticks run', (s) => s.tick > 10);
    // Seeded draws and as many ticks as it takes: the game ends inside this call.
    await page.evaluate(() => {
      pukonboTest.seed(7);
      pukonboTest.tick(1000000);
    });
    await page.waitForSelector('#over[open]');
    assert.match(await page.textContent('#over-text'), /^SCORE \d+$/);
    assert.equal(await page.textContent('#over-title'), 'GAME OVER');
    const atEnd = await ticks(page);
    await page.waitForTimeout(200);
    assert.equal(await ticks(page), atEnd, 'ticks ran behind the box');
    await page.click('#ok');
    await page.waitForSelector('#play', { state: 'visible' });
    assert.equal(await page.evaluate(() => document.activeElement.id), 'play');
    await page.keyboard.press('Enter');
    const s = await until(page, 'a new game ticks', (s) => s.tick > 5 && s.tick < atEnd);
    assert.deepEqual([s.ZumikaX, s.ZumikaY, s.Score, s.BananaX], [160, 192, 0, -100]);
    assert.equal(await page.evaluate(() => document.activeElement.id), 'field');
    assert.equal(await page.isVisible('#over'), false);
    await page.close();
  });

  await check('the field is shown at a whole factor of device pixels', async () => {
    for (const [width, height, dpr, factor] of [[1280, 900, 1, 2], [1280, 900, 1.5, 3], [400, 300, 2, 1]]) {
      const ctx = await browser.newContext({ viewport: { width, height }, deviceScaleFactor: dpr });
      const page = await open(ctx, 'test=hold');
      const box = await page.evaluate(() => {
        const r = document.getElementById('field').getBoundingClientRect();
        return [r.width * devicePixelRatio, r.height * devicePixelRatio];
      });
      assert.deepEqual(box.map(Math.round), [353 * factor, 354 * factor], `${width}x${height} at ${dpr}`);
      await ctx.close();
    }
  });

  await context.close();
});
