// The page's inputs and layout in headless Chromium: touch controls on an
// emulated phone (touches through the DevTools protocol), a stand-in gamepad,
// the wait for the first input, keys by position and with modifiers, failed
// loads and crashes in words, the fit of the field in every viewport, and
// what a screen reader hears.
//   node tests/web/input_test.mjs SITE_DIR
// Ticks are held and run by the test hook, on draws of 0 (no man ever moves),
// so no game ends by itself; where a game must end, the hook ends it.
import assert from 'node:assert/strict';
import { frames, openQuiet, session, state, tick } from './serve.mjs';

const [site] = process.argv.slice(2);
if (!site) {
  console.error('usage: node input_test.mjs SITE_DIR');
  process.exit(2);
}

// A page on held ticks and draws of 0.
const open = (context, query = 'test=hold') => openQuiet(context, `${base}/?${query}`, problems);
// Ticks one at a time until test holds, at most n.
async function tickUntil(page, what, test, n = 200) {
  for (let i = 0; i < n; ++i) {
    const s = await state(page);
    if (test(s)) return s;
    await tick(page, 1);
  }
  assert.fail(`${what}: never happened; state ${JSON.stringify(await state(page))}`);
}

// Fingers through the DevTools protocol: each event lists every finger still down.
class Fingers {
  constructor(session) {
    this.session = session;
    this.down = new Map();
  }
  send(type) {
    const touchPoints = [...this.down].map(([id, [x, y]]) => ({ id, x, y }));
    return this.session.send('Input.dispatchTouchEvent', { type, touchPoints });
  }
  start(id, [x, y]) {
    this.down.set(id, [x, y]);
    return this.send('touchStart');
  }
  move(id, [x, y]) {
    this.down.set(id, [x, y]);
    return this.send('touchMove');
  }
  end(id) {
    this.down.delete(id);
    return this.send('touchEnd');
  }
  cancel() {
    this.down.clear();
    return this.session.send('Input.dispatchTouchEvent', { type: 'touchCancel', touchPoints: [] });
  }
}
// The middle of a D-pad cell: column and row 0 to 2.
async function padCell(page, col, row) {
  const r = await page.evaluate(() => document.getElementById('dpad').getBoundingClientRect().toJSON());
  return [r.left + ((col + 0.5) * r.width) / 3, r.top + ((row + 0.5) * r.height) / 3];
}
async function centre(page, selector) {
  const r = await page.evaluate((s) => document.querySelector(s).getBoundingClientRect().toJSON(), selector);
  return [r.left + r.width / 2, r.top + r.height / 2];
}
const lit = (page) =>
  page.evaluate(() => [...document.querySelectorAll('#dpad .on, #banana.on')].map((e) => e.id || e.classList[1]).sort());

// The layout in a viewport: the field whole at a whole factor of device
// pixels (or, where not even one fits, whole and smaller), every shown part
// of the play area inside the window, and nothing to scroll.
async function layout(page) {
  return page.evaluate(() => {
    const dpr = devicePixelRatio;
    const f = document.getElementById('field').getBoundingClientRect();
    const outside = [];
    for (const e of document.querySelectorAll('#area *')) {
      const r = e.getBoundingClientRect();
      if (r.width === 0 || r.height === 0 || getComputedStyle(e).visibility === 'hidden') continue;
      if (r.left < -0.5 || r.top < -0.5 || r.right > innerWidth + 0.5 || r.bottom > innerHeight + 0.5)
        outside.push(`${e.tagName.toLowerCase()}#${e.id}.${e.className} ${JSON.stringify(r.toJSON())}`);
    }
    const shown = (id) => document.getElementById(id).getBoundingClientRect().width > 0;
    const size = (id) => { const r = document.getElementById(id).getBoundingClientRect(); return Math.min(r.width, r.height); };
    return {
      device: [f.width * dpr, f.height * dpr],
      css: [f.width, f.height],
      outside,
      scrolls: document.documentElement.scrollWidth > innerWidth || document.documentElement.scrollHeight > innerHeight,
      controls: shown('dpad') && shown('banana'),
      targets: shown('dpad') ? [size('banana'), ...[...document.querySelectorAll('#dpad .arm')].map((e) => Math.min(e.getBoundingClientRect().width, e.getBoundingClientRect().height))] : [],
      header: shown('header'),
    };
  });
}

const { base, browser, check, problems, run } = await session({ '/': site });
const phone = { deviceScaleFactor: 3, isMobile: true, hasTouch: true };

await run(async () => {
  await check('every viewport: the field whole at a whole factor, nothing cut off, no scrolling', async () => {
    const views = [
      // width, height, device pixel ratio, touch, field factor (0: smaller than one)
      [390, 844, 3, true, 3],
      [390, 844, 2, true, 2],
      [360, 640, 2, true, 2],
      [360, 640, 3, true, 3],
      [844, 390, 3, true, 3],
      [640, 360, 2, true, 1],
      [820, 1180, 2, true, 4],
      [1280, 800, 1, false, 2],
      [1280, 900, 1.5, false, 3],
      [1280, 420, 1, false, 1],
      [400, 300, 1, false, 0],
    ];
    for (const [width, height, dpr, touch, factor] of views) {
      const context = await browser.newContext({ viewport: { width, height }, deviceScaleFactor: dpr, isMobile: touch, hasTouch: touch });
      const page = await open(context);
      const l = await layout(page);
      const at = `${width}x${height} at ${dpr}`;
      if (factor > 0) {
        assert.deepEqual(l.device.map(Math.round), [353 * factor, 354 * factor], `${at}: field ${l.device}`);
      } else {
        assert.ok(Math.abs(l.css[0] / l.css[1] - 353 / 354) < 0.01 && l.css[1] < 354, `${at}: field ${l.css}`);
      }
      assert.deepEqual(l.outside, [], `${at}: cut off`);
      assert.equal(l.scrolls, false, `${at}: the page scrolls`);
      assert.equal(l.controls, touch, `${at}: touch controls ${l.controls ? 'shown' : 'missing'}`);
      for (const t of l.targets) assert.ok(t >= 48, `${at}: a touch target of ${t} px`);
      await context.close();
    }
  });

  await check('the fit is redone when the device pixel ratio changes', async () => {
    const context = await browser.newContext({ viewport: { width: 1280, height: 900 } });
    const page = await open(context);
    assert.deepEqual((await layout(page)).device.map(Math.round), [706, 708]);
    const session = await context.newCDPSession(page);
    await session.send('Emulation.setDeviceMetricsOverride', { width: 1280, height: 900, deviceScaleFactor: 1.5, mobile: false });
    await page.waitForFunction(() => devicePixelRatio === 1.5);
    await frames(page);
    assert.deepEqual((await layout(page)).device.map(Math.round), [1059, 1062]);
    await context.close();
  });

  await check('a desktop with no touch shows no touch controls, and the OK and Play again buttons are large', async () => {
    const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
    const page = await open(context);
    assert.equal(await page.isVisible('#dpad'), false);
    assert.equal(await page.isVisible('#banana'), false);
    await page.evaluate(() => pukonboTest.seed(7));
    await tick(page, 1000000);
    await page.waitForSelector('#over[open]');
    const ok = await page.locator('#ok').boundingBox();
    assert.ok(ok.width >= 48 && ok.height >= 48, `OK is ${ok.width} x ${ok.height}`);
    await page.click('#ok');
    const again = await page.locator('#play').boundingBox();
    assert.ok(again.width >= 48 && again.height >= 48, `Play again is ${again.width} x ${again.height}`);
    await context.close();
  });

  for (const [name, viewport] of [['portrait', { width: 390, height: 844 }], ['landscape', { width: 844, height: 390 }]]) {
    await check(`phone, ${name}: the D-pad walks, slides, holds corners; two thumbs; a cancel lets go`, async () => {
      const context = await browser.newContext({ viewport, ...phone });
      const page = await open(context);
      const fingers = new Fingers(await context.newCDPSession(page));
      assert.ok(await page.isVisible('#dpad'), 'no D-pad');
      assert.ok(await page.isVisible('#banana'), 'no banana button');
      const right = await padCell(page, 2, 1), up = await padCell(page, 1, 0);

      // Holding right walks him; a slide onto up at the crossing at x = 256
      // lets go of right and turns him up there.
      await fingers.start(1, right);
      assert.deepEqual(await lit(page), ['right']);
      await tickUntil(page, 'the hero nears the crossing at x = 256', (s) => s.ZumikaX === 248);
      await fingers.move(1, up);
      assert.deepEqual(await lit(page), ['up']);
      let s = await state(page);
      assert.deepEqual([s.ZumikaX, s.ZumikaDX, s.ZumikaDY], [256, 0, -8], 'the slide did not turn him up');
      await tickUntil(page, 'the hero reaches the road at y = 128', (s) => s.ZumikaY === 128);
      await fingers.end(1);

      // Holding right walks him to x = 320; lifting stops him.
      await fingers.start(1, right);
      await tickUntil(page, 'the hero reaches x = 320', (s) => s.ZumikaX === 320);
      await fingers.end(1);
      assert.deepEqual(await lit(page), []);
      s = await state(page);
      assert.deepEqual([s.ZumikaDX, s.ZumikaDY], [0, 0], 'lifting did not stop him');
      await tick(page, 10);
      assert.equal((await state(page)).ZumikaX, 320);

      // A corner holds two arrows: walking down onto the crossing at y = 192,
      // the corner of down and left turns him left without letting go of
      // down, and the slide on to left lets go of down, which stops him.
      const left = await padCell(page, 0, 1);
      await fingers.start(1, await padCell(page, 1, 2));
      await tickUntil(page, 'the hero reaches the road at y = 192', (s) => s.ZumikaY === 192);
      await fingers.move(1, await padCell(page, 0, 2));
      assert.deepEqual(await lit(page), ['down', 'left']);
      s = await state(page);
      assert.deepEqual([s.ZumikaDX, s.ZumikaDY], [-8, 0], 'the corner did not press left');
      await tick(page, 2);
      await fingers.move(1, left);
      s = await state(page);
      assert.deepEqual([s.ZumikaDX, s.ZumikaDY], [0, 0], 'leaving the corner did not let go of down');
      await fingers.end(1);

      // One thumb holds left, the other taps the banana: dropped ahead of him.
      await fingers.start(1, left);
      await tick(page, 3);
      await fingers.start(2, await centre(page, '#banana'));
      assert.deepEqual(await lit(page), ['banana', 'left']);
      s = await state(page);
      assert.deepEqual([s.BananaX, s.BananaY], [s.ZumikaX - 32, s.ZumikaY], 'the second thumb dropped no banana');
      await tick(page, 2);
      assert.equal((await state(page)).ZumikaDX, -8, 'the first thumb let go');
      await fingers.end(2);
      await fingers.end(1);

      // A cancelled touch lets go of everything held.
      await fingers.start(1, right);
      await tick(page, 3);
      assert.equal((await state(page)).ZumikaDX, 8);
      await fingers.cancel();
      // The protocol may answer before the page has heard the cancel: give
      // it a moment, then ask.
      await page.waitForFunction(() => {
        const s = pukonboTest.state();
        return s.ZumikaDX === 0 && s.ZumikaDY === 0;
      }, null, { timeout: 3000 }).catch(() => {});
      s = await state(page);
      assert.deepEqual([s.ZumikaDX, s.ZumikaDY], [0, 0], 'touchcancel did not let go');
      assert.deepEqual(await lit(page), []);
      await tick(page, 5);
      assert.equal((await state(page)).ZumikaX, s.ZumikaX);

      // A held direction repeats, 16 ticks after its press, as the desktop
      // pad's does: the corner of left and up between two crossings only
      // turns his face; he walks on left to the edge at x = 0, where the
      // repeat of up turns him.
      await fingers.start(1, left);
      await tickUntil(page, 'the hero walks left to x = 88', (s) => s.ZumikaX === 88 && s.ZumikaDX === -8);
      await fingers.move(1, await padCell(page, 0, 0));
      assert.equal((await state(page)).ZumikaDY, 0, 'up turned him away from a crossing');
      let turned = 0;
      for (let t = 1; t <= 20 && !turned; ++t) {
        await tick(page, 1);
        if ((await state(page)).ZumikaDY === -8) turned = t;
      }
      assert.equal(turned, 16, 'the repeat of up did not turn him on the 16th tick');
      await fingers.end(1);

      // No stray gestures on the controls and the field.
      const styles = await page.evaluate(() =>
        ['field', 'dpad', 'banana'].map((id) => {
          const c = getComputedStyle(document.getElementById(id));
          return [c.touchAction, c.userSelect];
        }),
      );
      for (const st of styles) assert.deepEqual(st, ['none', 'none']);
      const menu = await page.evaluate(() => {
        const e = new MouseEvent('contextmenu', { bubbles: true, cancelable: true });
        document.getElementById('dpad').dispatchEvent(e);
        return e.defaultPrevented;
      });
      assert.ok(menu, 'a context menu on the D-pad');
      assert.equal(await page.evaluate(() => scrollY), 0);
      await context.close();
    });
  }

  await check('fullscreen: the play area with its controls, the field at a whole factor', async () => {
    const context = await browser.newContext({ viewport: { width: 390, height: 844 }, ...phone });
    const page = await open(context);
    assert.equal(await page.textContent('#full'), 'Full screen');
    await page.tap('#full');
    await page.waitForFunction(() => document.fullscreenElement === document.getElementById('area'));
    await frames(page);
    const l = await layout(page);
    assert.ok(l.controls, 'no touch controls in fullscreen');
    assert.equal(l.device[0] % 353, 0, `field ${l.device}`);
    assert.deepEqual(l.outside, []);
    assert.equal(await page.textContent('#full'), 'Leave full screen');
    // The D-pad still walks him.
    const fingers = new Fingers(await context.newCDPSession(page));
    await fingers.start(1, await padCell(page, 2, 1));
    await tick(page, 4);
    assert.equal((await state(page)).ZumikaX, 192);
    await fingers.end(1);
    await page.tap('#full');
    await page.waitForFunction(() => document.fullscreenElement === null);
    await context.close();
  });

  // (A browser that reports a touch screen beside the mouse has the controls
  // from the first paint; Chromium's emulation cannot report both.)
  await check('a touch where the browser reported no touch screen shows the controls, and the key hints stay', async () => {
    const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
    const page = await open(context);
    assert.equal(await page.isVisible('#dpad'), false);
    const fingers = new Fingers(await context.newCDPSession(page));
    await fingers.start(1, await centre(page, '#field'));
    await fingers.end(1);
    assert.ok(await page.isVisible('#dpad'), 'the first touch did not show the controls');
    assert.ok(await page.isVisible('#keys'), 'the key hints went with the first touch');
    const l = await layout(page);
    assert.deepEqual(l.outside, []);
    await context.close();
  });

  await check('a gamepad: right walks, south drops the banana and closes the box, a disconnect lets go', async () => {
    const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
    // A stand-in for the Gamepad API, before the page's own scripts.
    await context.addInitScript(() => {
      const buttons = Array.from({ length: 17 }, () => ({ pressed: false, value: 0 }));
      window.testPad = { id: 'test pad', index: 0, connected: true, mapping: 'standard', timestamp: 0, axes: [0, 0, 0, 0], buttons };
      window.testPads = [];
      navigator.getGamepads = () => window.testPads;
      window.press = (b, on) => { buttons[b].pressed = on; buttons[b].value = on ? 1 : 0; };
    });
    const page = await open(context);
    assert.equal(await page.textContent('#waiting'), 'Press a key or tap to play');
    // The browser reports a pad once it is first used in the page.
    await page.evaluate(() => {
      testPads = [testPad];
      window.dispatchEvent(Object.assign(new Event('gamepadconnected'), { gamepad: testPad }));
    });
    await frames(page);
    assert.equal(await page.textContent('#waiting'), 'Press a key, a button or tap to play');

    await page.evaluate(() => press(15, true));
    await frames(page);
    assert.equal(await page.isVisible('#waiting'), false, 'the first button did not start the game');
    await tick(page, 8);
    let s = await state(page);
    assert.deepEqual([s.ZumikaX, s.ZumikaDX], [224, 8], 'D-pad right did not walk him');
    await page.evaluate(() => press(0, true));
    await frames(page);
    s = await state(page);
    assert.deepEqual([s.BananaX, s.BananaY], [s.ZumikaX + 32, s.ZumikaY], 'south dropped no banana');
    await page.evaluate(() => press(0, false));
    // The stick: right past half its travel, held down to three eighths.
    await page.evaluate(() => press(15, false));
    await frames(page);
    assert.equal((await state(page)).ZumikaDX, 0);
    for (const [x, dx] of [[0.45, 0], [0.55, 8], [0.4, 8], [0.3, 0], [-0.6, -8]]) {
      await page.evaluate((x) => { testPad.axes[0] = x; }, x);
      await frames(page);
      await tick(page, 1);
      assert.equal((await state(page)).ZumikaDX, dx, `stick at ${x}`);
    }
    // Unplugged while the stick holds left: he stops.
    await page.evaluate(() => { testPads = [null]; });
    await frames(page);
    s = await state(page);
    assert.deepEqual([s.ZumikaDX, s.ZumikaDY], [0, 0], 'the disconnect did not let go');
    assert.equal(await page.textContent('#waiting'), 'Press a key or tap to play');

    // Plugged in again: south is OK on the box, then Play again.
    await page.evaluate(() => { testPad.axes[0] = 0; testPads = [testPad]; });
    await frames(page);
    await page.evaluate(() => pukonboTest.seed(7));
    await tick(page, 1000000);
    await page.waitForSelector('#over[open]');
    await page.evaluate(() => press(0, true));
    await frames(page);
    assert.equal(await page.evaluate(() => document.getElementById('over').open), false, 'south did not close the box');
    await page.evaluate(() => press(0, false));
    await frames(page);
    await page.evaluate(() => press(0, true));
    await frames(page);
    assert.equal(await page.isVisible('#again'), false, 'south did not play again');
    assert.equal((await state(page)).tick, 0);
    await context.close();
  });

  await check('the game waits for the first input, which acts as itself', async () => {
    const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
    const page = await open(context, 'test=free');
    assert.equal(await page.textContent('#waiting'), 'Press a key or tap to play');
    assert.ok(await page.isVisible('#waiting'));
    await page.waitForTimeout(400);
    assert.equal(await page.evaluate(() => pukonboTest.ticks()), 0, 'ticks ran before any input');
    await page.keyboard.press('Tab');  // moves the focus, starts nothing
    await page.focus('#field');
    await page.waitForTimeout(100);
    assert.equal(await page.evaluate(() => pukonboTest.ticks()), 0, 'Tab started the game');
    await page.keyboard.down('ArrowRight');
    await page.waitForFunction(() => pukonboTest.state().ZumikaX >= 200);
    await page.keyboard.up('ArrowRight');
    assert.equal(await page.isVisible('#waiting'), false);
    await context.close();
  });

  await check('keys: Z by its place on any layout; arrows with Alt, Ctrl or Meta are the browser\'s', async () => {
    const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
    const page = await open(context);
    const key = (type, init) =>
      page.evaluate(([type, init]) => {
        const e = new KeyboardEvent(type, { bubbles: true, cancelable: true, ...init });
        document.getElementById('field').dispatchEvent(e);
        return e.defaultPrevented;
      }, [type, init]);
    for (const [key0, code] of [['я', 'KeyZ'], ['ζ', 'KeyZ']]) {
      await key('keydown', { key: 'ArrowLeft', code: 'ArrowLeft' });
      await key('keyup', { key: 'ArrowLeft', code: 'ArrowLeft' });
      await page.evaluate(() => pukonboTest.tick(1));
      const before = await state(page);
      await key('keydown', { key: key0, code });
      await key('keyup', { key: key0, code });
      const s = await state(page);
      assert.deepEqual([s.BananaX, s.BananaY], [before.ZumikaX - 32, before.ZumikaY], `${key0} on ${code} dropped no banana`);
      await tick(page, 20);
    }
    const start = await state(page);
    for (const mod of ['altKey', 'ctrlKey', 'metaKey']) {
      const prevented = await key('keydown', { key: 'ArrowRight', code: 'ArrowRight', [mod]: true });
      assert.equal(prevented, false, `${mod} + ArrowRight was kept from the browser`);
      await key('keyup', { key: 'ArrowRight', code: 'ArrowRight', [mod]: true });
      await tick(page, 1);
      const s = await state(page);
      assert.equal(s.sprites.zumika0.picture, start.sprites.zumika0.picture, `${mod} + ArrowRight turned the hero`);
    }
    assert.equal(await key('keydown', { key: 'ArrowRight', code: 'ArrowRight' }), true, 'a plain arrow reached the browser');
    await context.close();
  });

  await check('failed loads and a crash are said in words', async () => {
    const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
    // A file missing from the server, or no network for it (a first visit
    // that went offline): the file did not arrive.
    for (const [file, how, words] of [['pukonbo.wasm', 404, /could not load: pukonbo\.wasm did not arrive/],
      ['pukonbo.js', 404, /could not load: pukonbo\.js did not arrive/],
      ['pukonbo.wasm', 'offline', /could not load: pukonbo\.wasm did not arrive\. Check the connection/]]) {
      const page = await context.newPage();
      await page.route(`**/${file}`, (route) => (how === 'offline' ? route.abort('internetdisconnected') : route.fulfill({ status: how, body: '' })));
      await page.goto(`${base}/?test=hold`);
      await page.waitForSelector('#problem:not([hidden])');
      assert.match(await page.textContent('#problem'), words, file);
      await page.close();
    }
    const page = await context.newPage();
    await page.addInitScript(() => { delete window.WebAssembly; });
    await page.goto(`${base}/`);
    await page.waitForSelector('#problem:not([hidden])');
    assert.match(await page.textContent('#problem'), /WebAssembly is too old or switched off/);
    await page.close();
    // A crash in a frame of a running game: the game stopped.
    const running = await context.newPage();
    await running.goto(`${base}/?test=hold`);
    await running.waitForFunction(() => window.pukonboTest !== undefined);
    await running.evaluate(() => {
      Module.page.drawField = () => { throw new WebAssembly.RuntimeError('unreachable'); };
      pukonboTest.tick(3);
    }).catch(() => {});
    await running.keyboard.press('ArrowLeft');
    await running.waitForSelector('#problem:not([hidden])');
    assert.match(await running.textContent('#problem'), /^The game stopped/);
    await context.close();
  });

  await check('the box opens after the tick that ends the game, and a missing picture throws nowhere', async () => {
    const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
    for (const query of ['test=hold', 'test=hold&draw=canvas']) {
      const page = await open(context, query);
      const errors = [];
      page.on('pageerror', (e) => errors.push(e.message));
      await page.evaluate(() => {
        pukonboTest.picture(0, 9999);  // the hero shows no known picture
        pukonboTest.picture(15, 0);
      });
      await page.keyboard.press('ArrowRight');
      await tick(page, 5);
      await frames(page);
      assert.deepEqual(errors, [], query);
      const openInTick = await page.evaluate(() => {
        pukonboTest.seed(7);
        pukonboTest.tick(1000000);
        return document.getElementById('over').open;
      });
      assert.equal(openInTick, false, 'the box opened inside the tick');
      await page.waitForSelector('#over[open]');
      assert.equal(await page.evaluate(() => document.activeElement.id), 'ok');
      await page.close();
    }
    await context.close();
  });

  await check('a screen reader hears the town, the score when it changes, and the box by its heading', async () => {
    const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
    const page = await open(context);
    assert.deepEqual(
      await page.evaluate(() => {
        const f = document.getElementById('field');
        const over = document.getElementById('over');
        const title = document.getElementById(over.getAttribute('aria-labelledby'));
        return [f.getAttribute('role'), f.getAttribute('aria-label').length > 10, title.tagName];
      }),
      ['img', true, 'H2'],
    );
    const score = page.locator('#score');
    assert.equal(await score.getAttribute('aria-live'), 'polite');
    assert.equal(await page.evaluate(() => document.getElementById('score').getBoundingClientRect().width <= 1), true);
    await page.keyboard.press('ArrowRight');
    await tick(page, 1);
    await page.evaluate(() => {
      window.said = [document.getElementById('score').textContent];
      new MutationObserver(() => said.push(document.getElementById('score').textContent)).observe(
        document.getElementById('score'), { childList: true, characterData: true, subtree: true });
    });
    await tick(page, 300);
    await frames(page);
    const s = await state(page);
    assert.equal(await score.textContent(), s.text);
    const said = await page.evaluate(() => said);
    assert.equal(said[0], 'SCORE 0');
    for (let i = 1; i < said.length; ++i) assert.notEqual(said[i], said[i - 1], `said again unchanged: ${said}`);
    await context.close();
  });

});
