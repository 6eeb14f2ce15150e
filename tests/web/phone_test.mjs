// The page finished for phones, in headless Chromium: the score line crisp
// at every factor, a first paint that is already the final layout, no
// scrolling in any state, a finger held across "Play again", a pad the
// browser does not map, the optional scripts missing, the box described to
// screen readers, and the best score kept by the browser.
//   node tests/web/phone_test.mjs SITE_DIR [SHOTS_DIR]
// (with SHOTS_DIR: first-paint.png, the phone at 360 x 640 with the scripts
// held back, and phone-360-after.png, after a game)
// Ticks are held and run by the test hook on draws of 0 (nothing random
// fires), so no game ends by itself; where a game must end, the hook ends it.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { chromium } from 'playwright-core';
import { gameFile } from './links.mjs';
import { frames, openQuiet, session, state, tick, watch } from './serve.mjs';

const [site, shots] = process.argv.slice(2);
if (!site) {
  console.error('usage: node phone_test.mjs SITE_DIR [SHOTS_DIR]');
  process.exit(2);
}

const open = (context, query = 'test=hold') => openQuiet(context, `${base}/?${query}`, problems);
// Ends the game through the hook: seeded draws and as many ticks as it takes.
async function endGame(page) {
  await page.evaluate(() => {
    pukonboTest.seed(7);
    pukonboTest.tick(1000000);
  });
  await page.waitForSelector('#over[open]');
}
const rect = (page, selector) => page.evaluate((s) => document.querySelector(s).getBoundingClientRect().toJSON(), selector);
const phone = (width, height, dpr = 3) => ({ viewport: { width, height }, deviceScaleFactor: dpr, isMobile: true, hasTouch: true });

// What must hold in every state: nothing to scroll, nothing shown outside the
// window, the field at the factor given, the touch controls 16 px or more
// from the sides.
async function fits(page, factor, at) {
  const l = await page.evaluate(() => {
    const outside = [];
    for (const e of document.querySelectorAll('#area *, dialog[open], dialog[open] *')) {
      const r = e.getBoundingClientRect();
      if (r.width === 0 || r.height === 0) continue;
      if (r.left < -0.5 || r.top < -0.5 || r.right > innerWidth + 0.5 || r.bottom > innerHeight + 0.5)
        outside.push(`${e.tagName.toLowerCase()}#${e.id} ${JSON.stringify(r.toJSON())}`);
    }
    const f = document.getElementById('field').getBoundingClientRect();
    const side = (id) => {
      const e = document.getElementById(id), r = e.getBoundingClientRect();
      return r.width && getComputedStyle(e).visibility === 'visible' ? Math.min(r.left, innerWidth - r.right) : Infinity;
    };
    return {
      scrolls: [document.documentElement.scrollWidth - innerWidth, document.documentElement.scrollHeight - innerHeight],
      outside,
      device: f.width * devicePixelRatio,
      edge: Math.min(side('dpad'), side('banana')),
    };
  });
  assert.deepEqual(l.scrolls.map((n) => Math.max(n, 0)), [0, 0], `${at}: the page scrolls`);
  assert.deepEqual(l.outside, [], `${at}: shown outside the window`);
  assert.equal(Math.round(l.device), 353 * factor, `${at}: the field is ${l.device} device pixels wide`);
  assert.ok(l.edge >= 16, `${at}: a control ${l.edge} px from the screen's side`);
}

// The score line's 3 x 3 blocks of device pixels (one field pixel each at
// DPR 3), among those the text touches: how many hold more than one colour.
// The blocks are counted on each of the nine grids the field's pixels may
// lie on, and the grid with the fewest mixed blocks is the field's.
async function mixedBlocks(page) {
  const f = await rect(page, '#field');
  const x = Math.floor(f.x), y = Math.floor(f.y);
  const png = await page.screenshot({ clip: { x, y, width: 120, height: 20 } });
  return page.evaluate(async (b64) => {
    const img = new Image();
    img.src = 'data:image/png;base64,' + b64;
    await img.decode();
    const c = document.createElement('canvas');
    c.width = img.width;
    c.height = img.height;
    const ctx = c.getContext('2d');
    ctx.drawImage(img, 0, 0);
    const d = ctx.getImageData(0, 0, c.width, c.height).data;
    const px = (x, y) => d.slice(4 * (y * c.width + x), 4 * (y * c.width + x) + 3).join();
    let best = null;
    for (let oy = 0; oy < 3; ++oy) {
      for (let ox = 0; ox < 3; ++ox) {
        let touched = 0, mixed = 0;
        for (let by = oy; by + 3 <= c.height; by += 3) {
          for (let bx = ox; bx + 3 <= c.width; bx += 3) {
            const colours = new Set();
            for (let y = by; y < by + 3; ++y) for (let x = bx; x < bx + 3; ++x) colours.add(px(x, y));
            // Only blocks of the line: some ink, none of the page around the field.
            if (![...colours].some((s) => s.split(',').every((v) => v < 120))) continue;
            if ([...colours].some((s) => s === '47,44,41' || s === '74,69,65')) continue;
            ++touched;
            if (colours.size > 1) ++mixed;
          }
        }
        if (!best || mixed / touched < best.mixed / best.touched) best = { touched, mixed };
      }
    }
    return best;
  }, png.toString('base64'));
}

const { base, browser, check, problems, run } = await session({ '/': site });

await run(async () => {
  await check('the score line: drawn at the factor on a DPR 3 phone, pixel for pixel the field at factor 1', async () => {
    const context = await browser.newContext(phone(390, 844));
    const page = await open(context);
    await page.keyboard.press('ArrowRight');
    await tick(page, 2);
    await frames(page);
    const { touched, mixed } = await mixedBlocks(page);
    assert.ok(touched > 20, `only ${touched} blocks of the line hold its ink`);
    assert.ok(mixed / touched > 0.5, `${mixed} of ${touched} blocks mixed: a small line enlarged`);
    console.log(`     DPR 3: ${mixed} of ${touched} blocks of the score line mixed (${(mixed / touched).toFixed(2)})`);
    await context.close();

    // At factor 1 the window shows the field's canvas as it is, the line in it.
    const desk = await browser.newContext({ viewport: { width: 1280, height: 420 } });
    const one = await open(desk);
    await one.keyboard.press('ArrowRight');
    await tick(one, 2);
    await frames(one);
    const f = await rect(one, '#field');
    assert.equal(f.width, 353);
    const shown = await one.screenshot({ clip: { x: f.x, y: f.y, width: 353, height: 354 } });
    const same = await one.evaluate(async (b64) => {
      const img = new Image();
      img.src = 'data:image/png;base64,' + b64;
      await img.decode();
      const c = document.createElement('canvas');
      c.width = 353;
      c.height = 354;
      c.getContext('2d').drawImage(img, 0, 0);
      const a = c.getContext('2d').getImageData(0, 0, 353, 354).data;
      const b = document.getElementById('field').getContext('2d').getImageData(0, 0, 353, 354).data;
      let differ = 0, ink = 0;
      for (let i = 0; i < a.length; i += 4) differ += a[i] !== b[i] || a[i + 1] !== b[i + 1] || a[i + 2] !== b[i + 2];
      for (let y = 0; y < 14; ++y) for (let x = 0; x < 60; ++x) ink += b[4 * (y * 353 + x)] < 120;
      return { differ, ink };
    }, shown.toString('base64'));
    assert.equal(same.differ, 0, 'at factor 1 the window differs from the field canvas');
    assert.ok(same.ink > 30, 'no score line in the field canvas at factor 1');
    await desk.close();
  });

  await check('the first paint, with the scripts held back, is the final layout: no shift after load', async () => {
    // (paint.js, which puts in the exact pixel ratio, blocks the first paint by design.)
    const views = [
      // Zoom levels between the usual ratios: the largest factor in 784 px of height.
      ...[[1.1, 2], [1.33, 2], [2.2, 4], [3.5, 7]].map(([dpr, factor]) => [`desktop at pixel ratio ${dpr}`,
        { viewport: { width: 1280, height: 800 }, deviceScaleFactor: dpr }, factor]),
      ['phone 412 x 823 at 1.75', phone(412, 823, 1.75), 2],
      ['phone 360 x 640', phone(360, 640), 3],
      ['phone 844 x 390', phone(844, 390), 3],
      ['desktop 1280 x 800', { viewport: { width: 1280, height: 800 } }, 2],
      ['desktop at 150 % zoom', { viewport: { width: 853, height: 533 }, deviceScaleFactor: 1.5 }, 2],
    ];
    for (const [at, options, factor] of views) {
      const context = await browser.newContext(options);
      await context.addInitScript(() => {
        window.shifts = [];
        new PerformanceObserver((l) => window.shifts.push(...l.getEntries().map((e) => e.value)))
          .observe({ type: 'layout-shift', buffered: true });
      });
      const page = await context.newPage();
      watch(page, problems);
      let release;
      const held = new Promise((r) => (release = r));
      await page.route(/\/(?!paint\.js)[^/]*\.js$/, async (route) => {
        await held;
        await route.continue();
      });
      await page.goto(`${base}/`, { waitUntil: 'commit' });
      await page.waitForFunction(() => performance.getEntriesByName('first-contentful-paint').length > 0);
      assert.equal(await page.evaluate(() => window.pukonboTest === undefined && !window.Module), true, `${at}: a script ran before the first paint`);
      const first = await rect(page, '#field');
      const dpad = await rect(page, '#dpad');
      if (shots && at === 'phone 360 x 640') await page.screenshot({ path: `${shots}/first-paint.png` });
      release();
      await page.waitForFunction(() => performance.getEntriesByName('pukonbo-first-frame').length > 0);
      await page.waitForLoadState('load');
      await frames(page);
      await page.waitForTimeout(200);
      assert.deepEqual(await rect(page, '#field'), first, `${at}: the field moved after the first paint`);
      assert.deepEqual(await rect(page, '#dpad'), dpad, `${at}: the D-pad moved after the first paint`);
      const shifts = await page.evaluate(() => window.shifts);
      assert.equal(shifts.reduce((a, b) => a + b, 0), 0, `${at}: layout shifts ${shifts}`);
      assert.equal(Math.round(first.width * (options.deviceScaleFactor || 1)), 353 * factor, `${at}: field ${first.width}`);
      await context.close();
    }
  });

  await check('no scrolling in any state, the field keeping its factor: start, play, box, after OK, a replay', async () => {
    const views = [
      ['360 x 640', phone(360, 640), 3],
      ['360 x 640 at DPR 2', phone(360, 640, 2), 2],
      ['390 x 844', phone(390, 844), 3],
      ['844 x 390', phone(844, 390), 3],
      ['desktop 1280 x 800 at 150 %', { viewport: { width: 853, height: 533 }, deviceScaleFactor: 1.5 }, 2],
    ];
    for (const [at, options, factor] of views) {
      const context = await browser.newContext(options);
      const page = await open(context);
      await fits(page, factor, `${at}, start`);
      await page.keyboard.press('ArrowRight');
      await tick(page, 20);
      await fits(page, factor, `${at}, play`);
      await endGame(page);
      await fits(page, factor, `${at}, box`);
      await page.click('#ok');
      await page.waitForSelector('#play', { state: 'visible' });
      await fits(page, factor, `${at}, after OK`);
      if (shots && at === '360 x 640') await page.screenshot({ path: `${shots}/phone-360-after.png` });
      // A file that is no replay, in a game; then a replay.
      await page.click('#play');
      // Each note is waited for by its own words, not only by its being
      // shown: the one before it may still be there.
      for (const [what, text, words] of [['a file that is no replay', 'no replay\n', 'unknown command'],
        ['a replay', 'seed 1\ndown 39\ntick 30\n', 'Replay of ']]) {
        await page.setInputFiles('#replay-file', { name: 'pukonbo-2026-12-13-2200-score-0.txt', mimeType: 'text/plain',
          buffer: Buffer.from(text) });
        await page.waitForFunction((words) => {
          const note = document.getElementById('replay-note');
          return !note.hidden && note.textContent.includes(words);
        }, words);
        await frames(page);
        await fits(page, factor, `${at}, ${what} and its note`);
      }
      assert.match(await page.textContent('#replay-note'), /^Replay of /);
      await context.close();
    }
  });

  await check('the replay\'s bar dragged by a finger seeks: the tick shown is the tick the bar and the page say', async () => {
    const context = await browser.newContext(phone(390, 844));
    const page = await open(context);
    const session = await context.newCDPSession(page);
    const finger = (type, x, y) => session.send('Input.dispatchTouchEvent',
      { type, touchPoints: type === 'touchEnd' ? [] : [{ x, y, id: 1 }] });
    await page.setInputFiles('#replay-file', { name: 'bus_route.txt', mimeType: 'text/plain',
      buffer: fs.readFileSync(gameFile) });
    await page.waitForFunction(() => Module._pk_replay_state() !== 0);
    // What the page says: the bar's value, its words for screen readers, the
    // time under it, and the tick of the game's state.
    const said = () => page.evaluate(() => {
      const seek = document.getElementById('seek');
      return { value: Number(seek.value), max: Number(seek.max), words: seek.getAttribute('aria-valuetext'),
        time: document.getElementById('view-time').textContent, tick: pukonboTest.state().tick };
    });
    const agree = (s, at) => {
      assert.equal(s.tick, s.value, `${at}: the field shows tick ${s.tick}, the bar ${s.value}`);
      assert.match(s.words, new RegExp(`, tick ${s.tick} of ${s.max}\\b`), `${at}: the bar's words`);
      assert.match(s.time, new RegExp(`· tick\\s${s.tick} ·`), `${at}: the time`);
    };
    const bar = await rect(page, '#seek');
    const y = bar.y + bar.height / 2;
    // The finger put on the thumb at the start, dragged across and let go at 70 %.
    const start = await said();
    assert.equal(start.value, 0);
    const x0 = bar.x + 8, x1 = bar.x + bar.width * 0.4, x2 = bar.x + bar.width * 0.7;
    await finger('touchStart', x0, y);
    for (const x of [x0 + 10, x1]) await finger('touchMove', x, y);
    await page.waitForFunction(() => pukonboTest.state().tick > 0);
    const dragging = await said();
    agree(dragging, 'while dragged');
    for (const x of [x1 + 20, x2]) await finger('touchMove', x, y);
    await finger('touchEnd');
    await page.waitForFunction((t) => pukonboTest.state().tick > t, dragging.tick);
    const landed = await said();
    agree(landed, 'let go');
    // Where the finger let go, within the thumb's half width either side.
    const fraction = landed.value / landed.max;
    assert.ok(Math.abs(fraction - 0.7) < 0.05 && Math.abs(dragging.value / landed.max - 0.4) < 0.05,
      `the bar went to ${dragging.value} and ${landed.value} of ${landed.max} for a finger at 40 % and 70 %`);
    // And what it shows is what play from the start to that tick shows.
    const sought = await state(page);
    await page.evaluate(() => Module._pk_view_do(2, 0));
    await tick(page, landed.tick);
    assert.deepEqual(await state(page), sought);
    await context.close();
  });

  await check('a landscape phone with notches: the field at its factor without them, the controls clear, "Play again" on one line', async () => {
    // Insets of 59 px and 64 px at the sides (and the home bar's 21 px below).
    for (const [left, right] of [[59, 59], [64, 0], [0, 64]]) {
      const at = `844 x 390, insets ${left} and ${right}`;
      const context = await browser.newContext(phone(844, 390));
      const page = await open(context);
      const session = await context.newCDPSession(page);
      await session.send('Emulation.setSafeAreaInsetsOverride', { insets: { left, right, top: 0, bottom: 21 } });
      await page.waitForFunction((left) => getComputedStyle(document.body).paddingLeft === `${left}px`, left);
      await frames(page);
      const clear = async (state) => {
        await fits(page, 3, `${at}, ${state}`);
        const [f, d, b] = await Promise.all(['#field', '#dpad', '#banana'].map((s) => rect(page, s)));
        for (const [name, c] of [['D-pad', d], ['banana', b]]) {
          assert.ok(c.right <= f.left || c.left >= f.right, `${at}, ${state}: the ${name} over the field`);
        }
        assert.ok(d.left >= Math.max(16, left) && 844 - b.right >= Math.max(16, right), `${at}, ${state}: a control in a notch`);
      };
      await clear('playing');
      if (shots && left === 59) await page.screenshot({ path: `${shots}/notch-844x390.png` });
      await endGame(page);
      await page.click('#ok');
      await page.waitForSelector('#play', { state: 'visible' });
      await fits(page, 3, `${at}, after a game`);
      const play = await rect(page, '#play');
      assert.ok(play.height <= 48, `${at}: "Play again" ${play.height} px high, on two lines`);
      if (shots && left === 59) await page.screenshot({ path: `${shots}/notch-844x390-after.png` });
      await context.close();
    }
  });

  await check('a minimum font size of 24 and 32 px on a 360 x 640 phone: no zoom-out, nothing to scroll', async () => {
    for (const px of [24, 32]) {
      const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'pukonbo-font-'));
      fs.mkdirSync(path.join(profile, 'Default'));
      fs.writeFileSync(path.join(profile, 'Default', 'Preferences'),
        JSON.stringify({ webkit: { webprefs: { minimum_font_size: px } } }));
      const context = await chromium.launchPersistentContext(profile, {
        executablePath: process.env.CHROMIUM || '/usr/bin/chromium', ...phone(360, 640) });
      try {
        const page = await open(context);
        for (const state of ['playing', 'after a game']) {
          if (state !== 'playing') {
            await endGame(page);
            await page.click('#ok');
            await page.waitForSelector('#play', { state: 'visible' });
          }
          const l = await page.evaluate(() => [innerWidth, innerHeight, document.documentElement.scrollWidth,
            document.documentElement.scrollHeight, document.getElementById('field').getBoundingClientRect().width * devicePixelRatio]);
          assert.deepEqual(l.slice(0, 4), [360, 640, 360, 640], `${px} px, ${state}: the page zoomed out or scrolls`);
          assert.ok(l[4] < 353 || l[4] % 353 < 0.5 || l[4] % 353 > 352.5, `${px} px, ${state}: the field ${l[4]} device pixels`);
          if (shots) await page.screenshot({ path: `${shots}/text-${px}px-360x640-${state.replace(/ /g, '-')}.png` });
        }
      } finally {
        await context.close();
        fs.rmSync(profile, { recursive: true, force: true });
      }
    }
  });

  await check('a finger held on the D-pad across Play again walks in the new game', async () => {
    const context = await browser.newContext(phone(390, 844));
    const page = await open(context);
    const session = await context.newCDPSession(page);
    const r = await rect(page, '#dpad');
    const right = { id: 1, x: r.left + (2.5 * r.width) / 3, y: r.top + r.height / 2 };
    await session.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [right] });
    await tick(page, 4);
    assert.equal((await state(page)).ZumikaDX, 8);
    await endGame(page);
    await page.click('#ok');
    // The second thumb taps Play again; the first still holds right.
    await page.waitForSelector('#play', { state: 'visible' });
    const p = await rect(page, '#play');
    const tap = { id: 2, x: p.left + p.width / 2, y: p.top + p.height / 2 };
    await session.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [right, tap] });
    await session.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [tap] });
    await page.waitForSelector('#play', { state: 'hidden' });
    await tick(page, 8);
    const s = await state(page);
    assert.deepEqual([s.ZumikaX, s.ZumikaDX], [224, 8], 'the held finger did not walk him in the new game');
    await session.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    await context.close();
  });

  await check('a pad with no mapping walks by its D-pad reported as axes 6 and 7', async () => {
    const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
    await context.addInitScript(() => {
      const buttons = Array.from({ length: 12 }, () => ({ pressed: false, value: 0 }));
      window.testPad = { id: 'usb gamepad', index: 0, connected: true, mapping: '', timestamp: 0, axes: [0, 0, 0, 0, 0, 0, 0, 0], buttons };
      navigator.getGamepads = () => [window.testPad];
    });
    const page = await open(context);
    await page.evaluate(() => window.dispatchEvent(Object.assign(new Event('gamepadconnected'), { gamepad: testPad })));
    for (const [x, y, dx, dy] of [[1, 0, 8, 0], [0, 0, 0, 0], [-1, 0, -8, 0]]) {
      await page.evaluate(([x, y]) => { testPad.axes[6] = x; testPad.axes[7] = y; }, [x, y]);
      await frames(page);
      await tick(page, 1);
      const s = await state(page);
      assert.deepEqual([s.ZumikaDX, s.ZumikaDY], [dx, dy], `axes 6 and 7 at ${x}, ${y}`);
    }
    await context.close();
  });

  await check('without install.js and replays.js the game still plays', async () => {
    const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
    const page = await context.newPage();
    const errors = [];
    page.on('pageerror', (e) => errors.push(e.message));
    await page.route(/\/(install|replays)\.js$/, (route) => route.fulfill({ status: 404, body: '' }));
    await page.goto(`${base}/?test=hold`);
    await page.waitForFunction(() => window.pukonboTest !== undefined);
    await page.evaluate(() => pukonboTest.seed(-1));
    assert.equal(await page.isVisible('#problem'), false, await page.textContent('#problem'));
    await page.keyboard.down('ArrowLeft');
    await tick(page, 4);
    assert.equal((await state(page)).ZumikaX, 128);
    await endGame(page);
    await page.click('#ok');
    await page.click('#play');
    assert.equal((await state(page)).tick, 0);
    assert.deepEqual(errors, []);
    await context.close();
  });

  await check('the GAME OVER box is described by its score', async () => {
    const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
    const page = await open(context);
    await endGame(page);
    const said = await page.evaluate(() => {
      const over = document.getElementById('over');
      return (over.getAttribute('aria-describedby') || '').split(/\s+/).map((id) => document.getElementById(id)?.textContent);
    });
    assert.deepEqual(said, [(await state(page)).gameover.text]);
    assert.match(said[0], /^SCORE \d+$/);
    await context.close();
  });

  await check('the best score: kept by the browser, shown after a game, silently absent where storage is refused', async () => {
    const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
    const page = await open(context);
    await endGame(page);
    const score = Number((await state(page)).gameover.text.replace('SCORE', ''));
    await page.click('#ok');
    assert.equal(await page.textContent('#best'), `Best ${score}`);
    assert.ok(await page.isVisible('#best'));
    // A better score kept from before stays; a worse one gives way.
    // Junk, and a number past the safe integers, are ignored as if nothing were kept.
    for (const [kept, shown] of [[score + 5, score + 5], [0, score], ['rubbish', score],
      ['99999999999999999999', score], ['9007199254740993', score], ['-3', score]]) {
      await page.evaluate((kept) => {
        for (let i = 0; i < localStorage.length; ++i) localStorage.setItem(localStorage.key(i), String(kept));
      }, kept);
      await page.click('#play');
      await page.evaluate(() => pukonboTest.seed(-1));
      await endGame(page);
      await page.click('#ok');
      assert.equal(await page.textContent('#best'), `Best ${shown}`, `kept ${kept}`);
    }
    // A full storage: a best read before still shows, and a new best that
    // cannot be saved shows too, said to be unkept.
    await page.evaluate(() => { window.realSetItem = Storage.prototype.setItem; });
    for (const [kept, shown] of [[score + 5, `Best ${score + 5}`], ['rubbish', `Best ${score} (the browser could not keep it)`]]) {
      await page.evaluate((kept) => {
        Storage.prototype.setItem = window.realSetItem;
        for (let i = 0; i < localStorage.length; ++i) localStorage.setItem(localStorage.key(i), String(kept));
        Storage.prototype.setItem = () => { throw new DOMException('full', 'QuotaExceededError'); };
      }, kept);
      await page.click('#play');
      await page.evaluate(() => pukonboTest.seed(-1));
      await endGame(page);
      await page.click('#ok');
      assert.equal(await page.textContent('#best'), shown, `kept ${kept}, the storage full`);
    }
    await context.close();

    // Storage refused, as in a private window: the game plays on, no best.
    const refused = await browser.newContext({ viewport: { width: 1280, height: 800 } });
    await refused.addInitScript(() => {
      Object.defineProperty(window, 'localStorage', { get() { throw new DOMException('refused', 'SecurityError'); } });
    });
    const p = await open(refused);
    await endGame(p);
    await p.click('#ok');
    assert.equal(await p.isVisible('#best'), false);
    assert.match(await p.textContent('#final'), /^Game over\. SCORE \d+$/);
    await p.click('#play');
    assert.equal((await state(p)).tick, 0);
    await refused.close();
  });

});
