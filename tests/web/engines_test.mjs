// The page in three browser engines, one set of checks written once: it
// loads with no error, waits for the first input, walks by the arrows'
// codes, drops the banana by Z (also on a non-Latin layout), runs near 64
// ticks a second, ends with its GAME OVER box and "Play again", saves a
// replay that opens again to the same end, breaks no content policy, and
// plays offline after one visit; and where a player's settings stop it or
// enlarge its text: WebAssembly refused or switched off is said in words,
// and a minimum font size of 24 or 32 px never makes the page scroll; replay
// links: one plays to pukonbo-replay's end, &t= opens it paused, bad ones are
// said in words, and Share hands one on. Where an engine's driver cannot do a thing,
// the output says so ("not in this engine: ...") and the Chromium-only tests
// keep it.
//   node tests/web/engines_test.mjs SITE_DIR [PUKONBO_REPLAY]
// PUKONBO_ENGINES=firefox,webkit picks engines (all three by default);
// PUKONBO_SHOTS=DIR keeps a picture of a game in each engine as DIR/NAME-game.png.
// Games that could end by themselves run on draws of 0 (no man ever moves)
// or on held ticks; the one that must end is ended on purpose.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { kEngines, launchEngine, serveSite, Unsupported } from './engines.mjs';
import { badLinks, gameFile, toolLink, toolStates } from './links.mjs';
import { checks } from './serve.mjs';

const [site, replayTool] = process.argv.slice(2);
if (!site || !fs.existsSync(path.join(site, 'index.html'))) {
  console.error('usage: node engines_test.mjs SITE_DIR [PUKONBO_REPLAY] (a site built by scripts/web.sh build)');
  process.exit(2);
}
const engines = (process.env.PUKONBO_ENGINES || kEngines.join(',')).split(',').filter(Boolean);
for (const e of engines) {
  if (!kEngines.includes(e)) {
    console.error(`engines_test: no engine "${e}" (one of ${kEngines.join(', ')})`);
    process.exit(2);
  }
}
const shots = process.env.PUKONBO_SHOTS;
if (shots) fs.mkdirSync(shots, { recursive: true });

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
// Generous: a busy machine, and WebKit under Xvfb draws few frames then.
const kWaitMs = 90000;

// The last line pukonbo-replay prints for a script with "state" added.
function toolEnd(script) {
  const out = execFileSync(replayTool, { input: script.replace(/\n?$/, '\n') + 'state\n' }).toString().trim();
  return JSON.parse(out.split('\n').at(-1));
}

const server = await serveSite(site);
// A game to its GAME OVER as pukonbo-replay plays it, tick by tick, and its link.
const game = replayTool && { ...toolStates(replayTool, fs.readFileSync(gameFile, 'utf8')), link: toolLink(replayTool, gameFile) };
const { check, failed } = checks();
const skip = (name, why) => console.log(`skip ${name}: not in this engine: ${why}`);

let launchFailed = false;
async function run(name) {
  let d;
  const started = Date.now();
  try {
    d = await launchEngine(name);
  } catch (e) {
    launchFailed = true;
    console.log(`FAIL ${name}: the browser starts\n     ${String(e.message).split('\n').join('\n     ')}`);
    return;
  }
  console.log(`     ${name}: ${d.version}, started in ${Date.now() - started} ms`);
  const failuresBefore = server.failures.length;
  const problems = [];  // what the watcher saw, page by page
  const violations = [];
  const C = (what) => `${name}: ${what}`;
  let loaded = false;

  const waitFor = async (what, fn, ...args) => {
    for (const deadline = Date.now() + kWaitMs; ; await sleep(50)) {
      const v = await d.evaluate(fn, ...args);
      if (v) return v;
      if (Date.now() > deadline) assert.fail(`${what}: not within ${kWaitMs / 1000} s`);
    }
  };
  // Keeps what the watcher of the page now open saw.
  const collect = async () => {
    const seen = await d.evaluate(() => window.pukonboWatch || null).catch(() => null);
    if (!seen) return;
    problems.push(...seen.problems);
    violations.push(...seen.violations);
  };
  const open = async (query) => {
    await collect();
    await d.goto(`${server.base}/?${query}`);
    // Started, or a failure said on the page.
    const said = await waitFor('the game starts', () => {
      const problem = document.getElementById('problem');
      if (problem && !problem.hidden) return problem.textContent;
      return window.pukonboTest !== undefined && !document.getElementById('open').disabled;
    });
    if (said !== true) assert.fail(`the game did not start; the page says: ${said}`);
  };
  const state = () => d.evaluate(() => pukonboTest.state());
  const tick = (n) => d.evaluate((n) => pukonboTest.tick(n), n);
  // N animation frames of the page: the game's loop has had its chances.
  const frames = (n) =>
    d.evaluate(
      (n) =>
        new Promise((resolve, reject) => {
          const timer = setTimeout(() => reject(new Error(`fewer than ${n} animation frames in 120 s`)), 120000);
          let left = n;
          const next = () => (--left > 0 ? requestAnimationFrame(next) : (clearTimeout(timer), resolve()));
          requestAnimationFrame(next);
        }),
      n,
    );
  // A key action, once the page has heard it (held ticks run after it, not before).
  const heard = () => d.evaluate(() => pukonboWatch.keys.length);
  const key = async (action, k) => {
    const n = await heard();
    await d[action](k);
    await waitFor(`the page hears ${action} ${k}`, (n) => pukonboWatch.keys.length >= n, n + (action === 'press' ? 2 : 1));
  };
  const roadPixels = () =>
    d.evaluate(() => {
      const data = document.getElementById('field').getContext('2d').getImageData(0, 0, 353, 354).data;
      let n = 0;
      for (let i = 0; i < data.length; i += 4) n += data[i] === 198 && data[i + 1] === 198 && data[i + 2] === 198;
      return n;
    });
  const centre = (selector) =>
    d.evaluate((selector) => {
      const r = document.querySelector(selector).getBoundingClientRect();
      return [r.left + r.width / 2, r.top + r.height / 2];
    }, selector);

  try {
    await check(C('loads with no error: the town drawn, the field focused, the player awaited'), async () => {
      await open('test=free');
      assert.equal(await d.evaluate(() => document.title), 'Pukonbo ver1.00');
      await waitFor('the first frame', () => performance.getEntriesByName('pukonbo-first-frame').length > 0);
      const road = await roadPixels();
      assert.ok(road > 20000, `only ${road} pixels of road grey on the field`);
      assert.deepEqual(
        await d.evaluate(() => [document.activeElement.id, document.getElementById('problem').hidden,
          getComputedStyle(document.body).backgroundColor]),
        ['field', true, 'rgb(47, 44, 41)'],
      );
      assert.deepEqual([...d.problems, ...(await d.evaluate(() => pukonboWatch.problems))], []);
      loaded = true;
    });
    // Without a page, every other check would only wait out its time.
    if (!loaded) {
      console.log(`     ${name}: the page did not load; its other checks are not run`);
      return;
    }

    await check(C('waits for the first input: no tick before it'), async () => {
      await frames(30);
      assert.equal(await d.evaluate(() => pukonboTest.ticks()), 0, 'ticks ran before any input');
      assert.equal(await d.evaluate(() => document.getElementById('waiting').hidden), false, 'no word that it waits');
    });

    await check(C('an arrow starts the game, which runs near 64 ticks a second'), async () => {
      await d.evaluate(() => pukonboTest.seed(-1));  // draws of 0: it cannot end by itself
      await key('press', 'ArrowRight');
      await waitFor('the ticks run', () => pukonboTest.ticks() > 8);
      assert.equal(await d.evaluate(() => document.getElementById('waiting').hidden), true, 'the waiting line stayed');
      // Measured over 3 s of the page's clock; asserted only loosely, as the
      // machine may be busy: the page benchmark measures the speed.
      const { ticks, frames, ms } = await d.evaluate(
        () =>
          new Promise((resolve) => {
            const t0 = performance.now(), n0 = pukonboTest.ticks();
            let frames = 0;
            const count = () => {
              ++frames;
              if (performance.now() - t0 < 3000) requestAnimationFrame(count);
              else resolve({ ticks: pukonboTest.ticks() - n0, frames, ms: performance.now() - t0 });
            };
            requestAnimationFrame(count);
          }),
      );
      const rate = (ticks * 1000) / ms;
      console.log(`     ${rate.toFixed(1)} ticks/s, ${((frames * 1000) / ms).toFixed(0)} frames/s over ${(ms / 1000).toFixed(1)} s`);
      assert.ok(ticks >= 3, `${ticks} ticks in ${Math.round(ms)} ms: the game hardly runs`);
      assert.ok(rate <= 70, `the clock runs fast: ${rate.toFixed(1)} ticks a second`);
    });

    // The page looked away from, as the browser tells it: the window's blur,
    // or the page hidden (made on the page, the same in every engine).
    const lookAway = (how) =>
      d.evaluate((how) => {
        if (how === 'blur') return void window.dispatchEvent(new Event('blur'));
        Object.defineProperty(document, 'hidden', { value: true, configurable: true });
        Object.defineProperty(document, 'visibilityState', { value: 'hidden', configurable: true });
        document.dispatchEvent(new Event('visibilitychange'));
      }, how);
    const lookBack = () =>
      d.evaluate(() => {
        delete document.hidden;
        delete document.visibilityState;
        document.dispatchEvent(new Event('visibilitychange'));
        window.dispatchEvent(new Event('focus'));
      });
    await check(C('blurred or hidden, a game waits and says so; a key resumes it and steers nothing'), async () => {
      for (const [how, k] of [['blur', 'ArrowLeft'], ['hidden', 'z']]) {
        await waitFor('the ticks run', (n) => pukonboTest.ticks() > n, await d.evaluate(() => pukonboTest.ticks()) + 4);
        await lookAway(how);
        await waitFor(`${how}: the pause`, () => pukonboTest.paused());
        const paused = await d.evaluate(() => [
          document.getElementById('paused').hidden, document.getElementById('paused-word').textContent,
          document.getElementById('score').textContent]);
        assert.deepEqual(paused.slice(0, 2), [false, 'Paused'], `${how}: the field does not say Paused`);
        assert.match(paused[2], /^Paused\b/, `${how}: screen readers are not told`);
        const before = await state();
        if (shots && how === 'blur') await d.screenshot(path.join(shots, `${name}-paused.png`));
        await frames(30);
        await lookBack();
        await frames(10);
        assert.equal((await state()).tick, before.tick, `${how}: ticks ran while paused`);
        assert.equal(await d.evaluate(() => pukonboTest.paused()), true, `${how}: resumed by itself`);
        await key('press', k);
        await waitFor(`${how}: ticks after ${k}`, (n) => pukonboTest.ticks() > n + 4, before.tick);
        const after = await state();
        assert.deepEqual(
          [after.ZumikaX, after.ZumikaY, after.sprites.zumika0.picture, after.BananaX],
          [before.ZumikaX, before.ZumikaY, before.sprites.zumika0.picture, before.BananaX],
          `${how}: the key that resumed steered the hero`);
        assert.deepEqual(await d.evaluate(() => [document.getElementById('paused').hidden,
          document.getElementById('score').textContent]), [true, 'Playing on']);
      }
      // Playing on instead, remembered by the browser.
      // (the choice on the band of the pause; the bar has it where it has room)
      await lookAway('blur');
      await waitFor('the pause', () => pukonboTest.paused());
      await d.click('#paused input');
      assert.equal(await d.evaluate(() => pukonboTest.paused()), true, 'the choice resumed the game');
      await key('press', 'ArrowLeft');
      await waitFor('the game resumed', () => !pukonboTest.paused());
      await lookAway('blur');
      const at = await d.evaluate(() => pukonboTest.ticks());
      await waitFor('ticks while looked away, with the pause off', (n) => pukonboTest.ticks() > n + 16, at);
      assert.equal(await d.evaluate(() => pukonboTest.paused()), false);
      await open('test=free');
      assert.deepEqual(await d.evaluate(() => [...document.querySelectorAll('.pause-on')].map((b) => b.checked)),
        [false, false], 'the choice is forgotten');
      // Switched back on: the next game waits again.
      await d.evaluate(() => pukonboTest.seed(-1));
      await key('press', 'ArrowRight');
      await d.evaluate(() => document.querySelector('#pause-choice input').click());
      await lookAway('blur');
      await waitFor('the pause, switched on again', () => pukonboTest.paused());
      await key('press', 'ArrowRight');
    });

    await check(C('a game ends with the GAME OVER box, ticks stop, OK and "Play again" start a new one'), async () => {
      // Seeded draws and as many ticks as it takes: the game ends in this call.
      await d.evaluate(() => {
        pukonboTest.seed(7);
        pukonboTest.tick(1000000);
      });
      await waitFor('the box', () => document.getElementById('over').open);
      assert.equal(await d.evaluate(() => document.getElementById('over-title').textContent), 'GAME OVER');
      assert.match(await d.evaluate(() => document.getElementById('over-text').textContent), /^SCORE \d+$/);
      const atEnd = await d.evaluate(() => pukonboTest.ticks());
      await frames(20);
      assert.equal(await d.evaluate(() => pukonboTest.ticks()), atEnd, 'ticks ran behind the box');
      await d.click('#ok');
      await waitFor('"Play again"', () => !document.getElementById('over').open && !document.getElementById('again').hidden);
      assert.equal(await d.evaluate(() => document.activeElement.id), 'play');
      await d.evaluate(() => pukonboTest.seed(-1));
      if (d.can.buttonKeys) {
        await d.press('Enter');
      } else {
        console.log('     not in this engine: Enter on a focused button (its driver\'s keys activate no button,' +
          ' on any page), so "Play again" is clicked');
        await d.click('#play');
      }
      const s = await waitFor('a new game ticks', () => {
        const s = pukonboTest.state();
        return s.tick > 0 && s;
      });
      assert.ok(s.tick < atEnd, `tick ${s.tick}: not a new game`);
      assert.deepEqual([s.ZumikaX, s.ZumikaY, s.Score, s.BananaX], [160, 192, 0, -100]);
      assert.deepEqual(
        await d.evaluate(() => [document.activeElement.id, document.getElementById('over').open]),
        ['field', false],
      );
    });

    await check(C('arrows by their codes turn and walk the hero, Z drops the banana'), async () => {
      await open('test=hold');
      await d.evaluate(() => pukonboTest.seed(-1));
      // Each arrow held for its ticks: the hero faces its way, and walks
      // where the road lets him (8 pixels a tick).
      const steps = [['ArrowLeft', 4, 128, 192, 'zumika2'], ['ArrowUp', 1, 128, 184, 'zumika4'],
        ['ArrowDown', 1, 128, 192, 'zumika3'], ['ArrowRight', 4, 160, 192, 'zumika1'], ['ArrowLeft', 1, 152, 192, 'zumika2']];
      for (const [k, n, x, y, picture] of steps) {
        await key('keyDown', k);
        await tick(n);
        await key('keyUp', k);
        const s = await state();
        assert.deepEqual([s.ZumikaX, s.ZumikaY, s.sprites.zumika0.picture], [x, y, picture], `after ${k}`);
      }
      const codes = await d.evaluate(() => pukonboWatch.keys.filter((k) => k[0] === 'keydown').map((k) => k[2]));
      assert.deepEqual(codes, ['ArrowLeft', 'ArrowUp', 'ArrowDown', 'ArrowRight', 'ArrowLeft']);
      await key('press', 'z');
      await tick(1);
      const s = await state();
      assert.deepEqual([s.BananaX, s.BananaY], [120, 192], 'Z dropped no banana ahead of the hero');
      if (shots) await d.screenshot(path.join(shots, `${name}-game.png`));
    });

    await check(C('Z on a non-Latin layout (key "я", code KeyZ) drops the banana'), async () => {
      await tick(20);
      await key('keyDown', 'ArrowLeft');
      await tick(2);
      await key('keyUp', 'ArrowLeft');
      const before = await state();
      if (d.can.keyCode) {
        const n = await heard();
        await d.keyWithCode('я', 'KeyZ');
        await waitFor('the page hears я', (n) => pukonboWatch.keys.length >= n + 2, n);
        assert.deepEqual(await d.evaluate(() => pukonboWatch.keys.at(-2)), ['keydown', 'я', 'KeyZ']);
      } else {
        // What its driver sends for the letter, said; then the event such a
        // keyboard would give, made on the page.
        const n = await heard();
        await d.press('я');
        await waitFor('the page hears я', (n) => pukonboWatch.keys.length >= n + 2, n);
        const sent = await d.evaluate(() => pukonboWatch.keys.at(-2));
        console.log(`     not in this engine: a key with its own code; its driver sends "я" with code "${sent[2]}",` +
          ' so the event is made on the page instead');
        await d.evaluate(() => {
          for (const type of ['keydown', 'keyup'])
            document.getElementById('field').dispatchEvent(
              new KeyboardEvent(type, { key: 'я', code: 'KeyZ', bubbles: true, cancelable: true }));
        });
      }
      await tick(1);
      const s = await state();
      assert.deepEqual([s.BananaX, s.BananaY], [before.ZumikaX - 32, before.ZumikaY], '"я" on KeyZ dropped no banana');
    });

    if (!d.can.touch) {
      skip(C('touch: a finger walks the hero by the D-pad and drops the banana'),
        'its driver turns touch actions into mouse events (the Chromium-only tests try touch)');
    } else {
      await check(C('touch: a finger walks the hero by the D-pad and drops the banana'), async () => {
        await open('test=hold');
        await d.evaluate(() => pukonboTest.seed(-1));
        // A tap on the field: the touch layout, with its D-pad and banana button.
        const [fx, fy] = await centre('#field');
        await d.touchDown(1, fx, fy);
        await d.touchUp(1);
        await waitFor('the touch layout', () => document.documentElement.classList.contains('touch'));
        for (const [arm, x, picture] of [['right', 176, 'zumika1'], ['left', 160, 'zumika2']]) {
          const [ax, ay] = await centre(`#dpad .${arm}`);
          await d.touchDown(2, ax, ay);
          await waitFor(`the ${arm} arm lit`, (arm) => document.querySelector(`#dpad .${arm}`).classList.contains('on'), arm);
          await tick(2);
          await d.touchUp(2);
          await waitFor(`the ${arm} arm let go`, () => !document.querySelector('#dpad .on'));
          const s = await state();
          assert.deepEqual([s.ZumikaX, s.sprites.zumika0.picture], [x, picture], `after the ${arm} arm`);
        }
        const [bx, by] = await centre('#banana');
        await d.touchDown(3, bx, by);
        await waitFor('the banana button lit', () => document.getElementById('banana').classList.contains('on'));
        await tick(1);
        await d.touchUp(3);
        await waitFor('the banana button let go', () => !document.getElementById('banana').classList.contains('on'));
        const s = await state();
        assert.deepEqual([s.BananaX, s.BananaY], [128, 192], 'the banana button dropped no banana');
      });
    }

    await check(C('a game saved by "Save replay" opens again and plays to the same end'), async () => {
      await open('test=hold');
      // Keys and held ticks on the clock's seed, which may end the game on
      // the way: then the finished game is saved, after its box.
      await key('press', 'ArrowUp');
      for (const [k, n] of [['ArrowRight', 12], ['z', 30], ['ArrowDown', 20], ['ArrowLeft', 40], ['z', 25], ['ArrowUp', 9]]) {
        await key('keyDown', k);
        await tick(3);
        await key('keyUp', k);
        await tick(n);
      }
      const end = await state();
      if (end.gameover) {
        await d.click('#ok');
        await waitFor('the box closed', () => !document.getElementById('over').open);
      }
      // The download taken on the page, whatever the engine does with downloads.
      // (Read from the blob itself: the page's policy lets nothing fetch a blob.)
      await d.evaluate(() => {
        const blobs = new Map();
        const make = URL.createObjectURL;
        URL.createObjectURL = (blob) => {
          const url = make.call(URL, blob);
          blobs.set(url, blob);
          return url;
        };
        document.addEventListener('click', (e) => {
          const a = e.target.closest && e.target.closest('a[download]');
          if (!a) return;
          e.preventDefault();
          window.pukonboSaved = blobs.get(a.href).text().then((text) => ({ name: a.download, text }));
        }, true);
      });
      await d.click('#save');
      await waitFor('the saved replay', () => window.pukonboSaved !== undefined);
      const saved = await d.evaluate(() => window.pukonboSaved);
      const m = saved.name.match(/^pukonbo-\d{4}-\d\d-\d\d-\d{4}-score-(\d+)\.txt$/);
      assert.ok(m, `saved as ${saved.name}`);
      assert.equal(Number(m[1]), end.gameover ? Number(end.gameover.text.split(' ')[1]) : end.Score);
      assert.match(saved.text, /^seed \d+$/m, 'no seed in the recording');
      assert.match(saved.text, /^down 39$/m, 'the keys were not recorded');
      if (replayTool) assert.deepEqual(toolEnd(saved.text), end, 'pukonbo-replay ends the recording elsewhere');
      // Opened again in a new visit, through the page's file input.
      await open('test=hold');
      await d.evaluate((saved) => {
        const files = new DataTransfer();
        files.items.add(new File([saved.text], saved.name, { type: 'text/plain' }));
        const input = document.getElementById('replay-file');
        input.files = files.files;
        input.dispatchEvent(new Event('change', { bubbles: true }));
      }, saved);
      await waitFor('the replay starts', () => Module._pk_replay_state() !== 0);
      assert.equal(await d.evaluate(() => document.getElementById('replay-note').textContent),
        `Replay of ${saved.name}. Keys are not heard.`);
      await tick(1000000);
      assert.deepEqual(await state(), end);
      if (shots) await d.screenshot(path.join(shots, `${name}-replay-end.png`));
      console.log(`     ${saved.name}: ${end.gameover ? 'game over' : 'still playing'} at tick ${end.tick ?? end.gameover.tick}` +
        (replayTool ? ', and pukonbo-replay agrees' : ''));
    });

    // Replay links: each visit its own query, so that a link is a new page
    // and not only a new fragment of the page before.
    let visits = 0;
    const openLink = async (fragment) => {
      await open(`test=hold&visit=${++visits}${fragment}`);
      await waitFor('the replay of the link', () => Module._pk_replay_state() !== 0);
    };
    const bar = () => d.evaluate(() => [document.getElementById('view-toggle').textContent, document.getElementById('seek').value,
      document.getElementById('replay-note').textContent]);
    if (!game) {
      skip(C('replay links'), 'no pukonbo-replay given to make them');
    } else {
      await check(C('a link plays in the viewer to pukonbo-replay\'s GAME OVER; with &t= it opens paused at that tick'), async () => {
        await openLink(game.link);
        assert.deepEqual(await bar(), ['Pause', '0', 'Replay of the link. Keys are not heard.']);
        await tick(1000000);
        assert.deepEqual(await state(), game.end);
        await waitFor('the viewer\'s GAME OVER', () => !document.getElementById('view-over').hidden);
        assert.equal(await d.evaluate(() => document.getElementById('view-over').textContent), 'GAME OVER ' + game.end.gameover.text);
        await openLink(game.link + '&t=300');
        assert.deepEqual(await state(), game.byTick[300]);
        assert.deepEqual((await bar()).slice(0, 2), ['Play', '300']);
        if (shots) {
          for (const [w, h] of [[1280, 800], [390, 844], [360, 640]]) {
            await d.viewport(w, h);
            await frames(2);
            await d.screenshot(path.join(shots, `${name}-viewer-${w}x${h}.png`));
          }
          await d.viewport(1024, 768);
        }
      });

      await check(C('bad links each say their words; the page plays on, and a good link plays after them'), async () => {
        await open(`test=hold&visit=${++visits}`);
        await tick(3);
        for (const [link, words] of badLinks(game.link, game.total)) {
          const at = link.slice(0, 40);
          const before = (await state()).tick;
          await d.evaluate((l) => { location.hash = l; }, link);
          await waitFor(`${at}: words`, () => document.getElementById('replay-note').textContent !== '');
          assert.equal(await d.evaluate(() => document.getElementById('replay-note').textContent), words, at);
          assert.equal(await d.evaluate(() => Module._pk_replay_state()), 0, `${at}: a replay started`);
          await tick(2);
          assert.equal((await state()).tick, before + 2, `${at}: the game no longer ticks`);
          await d.evaluate(() => {
            location.hash = '';
            Module.replays.note('');
          });
        }
        await d.evaluate((l) => { location.hash = l; }, game.link + '&t=64');
        await waitFor('the good link after them', () => Module._pk_replay_state() !== 0 && pukonboTest.state().tick === 64);
        assert.deepEqual(await state(), game.byTick[64]);
      });

      // What "Share" handed on, caught on the page: the share sheet where the
      // browser has one (made here where it has none), else the clipboard,
      // else the address bar.
      await check(C('Share hands the link of the replay paused at its tick to the share sheet, or else copies it'), async () => {
        for (const sheet of [true, false]) {
          await openLink(game.link + '&t=300');
          await d.evaluate((sheet) => {
            window.pukonboHanded = [];
            if (sheet) navigator.share = (data) => { pukonboHanded.push(['sheet', data.url]); return Promise.resolve(); };
            else if (navigator.share) delete Navigator.prototype.share;
            if (navigator.clipboard) {
              const write = navigator.clipboard.writeText.bind(navigator.clipboard);
              navigator.clipboard.writeText = (text) => { pukonboHanded.push(['clipboard', text]); return write(text); };
            }
          }, sheet);
          await d.click('#view-share');
          const said = await waitFor('the words of Share', () =>
            /shared|copied|address bar/.test(document.getElementById('replay-note').textContent) &&
            document.getElementById('replay-note').textContent);
          const handed = await d.evaluate(() => [pukonboHanded, location.href]);
          const link = `${server.base}/?test=hold&visit=${visits}${game.link}&t=300`;
          if (sheet) {
            assert.equal(said, 'The replay\'s link was shared.');
            assert.deepEqual(handed[0], [['sheet', link]]);
          } else if (/copied/.test(said)) {
            assert.equal(said, 'The replay\'s link is copied: paste it anywhere.');
            assert.deepEqual(handed[0], [['clipboard', link]]);
          } else {
            console.log(`     ${name}: the clipboard refused the link; the page put it in the address bar`);
            assert.equal(said, 'The browser would not copy the link: it is in the address bar now.');
            assert.equal(handed[1], link);
          }
        }
      });
    }

    await check(C('an engine whose policy refuses WebAssembly is told it is too old, and offered the downloads'), async () => {
      await collect();
      const before = [d.problems.length, problems.length, violations.length];
      await d.goto(`${server.base}/?old-policy`);
      await waitFor('the words', () => !document.getElementById('problem').hidden);
      await tooOld(d);
      // The refusal, as the engine and the watcher report it, is on purpose.
      await collect();
      await d.goto('about:blank');
      d.problems.splice(before[0]);
      problems.splice(before[1]);
      violations.splice(before[2]);
    });

    await check(C('no content-policy violation on any page (the watcher sees one on a page made to break it)'), async () => {
      await collect();
      const quiet = d.problems.length;
      await d.goto(`${server.base}/probe.html?policy`);
      await waitFor('the probe\'s violation', () => window.pukonboWatch && pukonboWatch.violations.length > 0);
      d.problems.splice(quiet);  // the engine's own words on the probe's violation
      await d.goto('about:blank');
      assert.deepEqual(violations, []);
    });

    await check(C('plays offline after one visit, from the service worker'), async () => {
      await d.goto(`${server.base}/?watch`);
      await waitFor('the first frame', () => performance.getEntriesByName('pukonbo-first-frame').length > 0);
      await waitFor('a service worker', async () =>
        (await navigator.serviceWorker.getRegistration())?.active?.state === 'activated');
      await collect();
      server.down = true;
      try {
        await d.reload();
        await waitFor('the first frame offline', () => performance.getEntriesByName('pukonbo-first-frame').length > 0);
        assert.equal(await d.evaluate(() => !!navigator.serviceWorker.controller), true, 'no worker served the page');
        const road = await roadPixels();
        assert.ok(road > 20000, `only ${road} pixels of road grey on the field`);
        assert.equal(await d.evaluate(() => document.getElementById('problem').hidden), true,
          await d.evaluate(() => document.getElementById('problem').textContent));
        // And it plays: a key starts the game.
        await d.press('ArrowUp');
        await waitFor('the game starts offline', () => document.getElementById('waiting').hidden);
      } finally {
        server.down = false;
      }
    });

    await check(C('no console error, page error or failed request on any page'), async () => {
      await collect();
      assert.deepEqual([...d.problems, ...problems, ...server.failures.slice(failuresBefore)], []);
    });
  } finally {
    await d.close().catch((e) => console.log(`     ${name}: closing: ${e.message}`));
  }
}

// The words where the game cannot run, and the downloads offered.
async function tooOld(d) {
  const [text, link] = await d.evaluate(() =>
    [document.getElementById('problem').textContent, document.querySelector('#problem a')?.href]);
  assert.match(text, /^This browser cannot run the game: its WebAssembly is too old or switched off\. .*Chrome and Edge 97, Firefox 102, Safari 16, Samsung Internet 18/);
  assert.match(link ?? '', /\/releases$/, 'no downloads offered');
}

// The page under a player's settings, a browser started for each. Where its
// driver cannot make a setting, the output says so.
async function settings(name) {
  const kSettings = [
    ['WebAssembly switched off: the page says so', { wasm: false }, async (d) => {
      await d.goto(`${server.base}/?watch`);
      for (const deadline = Date.now() + kWaitMs; await d.evaluate(() => document.getElementById('problem').hidden); await sleep(50)) {
        if (Date.now() > deadline) assert.fail('no words within 90 s');
      }
      await tooOld(d);
      assert.equal(await d.evaluate(() => document.getElementById('waiting').hidden), true, 'it still waits for a key');
      if (shots) await d.screenshot(path.join(shots, `${name}-too-old.png`));
    }],
    // At a desktop's and a phone's size, playing and after a game: nothing to
    // scroll, the title whole, the field at a whole factor (or, where not
    // even one fits beside the larger text, whole and smaller).
    ...[24, 32].map((px) => [`a minimum font size of ${px} px: no scrolling, the title whole, the field at a whole factor`,
      { minimumFontSize: px }, async (d) => {
        for (const [width, height] of [[1280, 800], [360, 640]]) {
          await d.viewport(width, height);
          await d.goto(`${server.base}/?test=hold`);
          for (const deadline = Date.now() + kWaitMs; !(await d.evaluate(() => window.pukonboTest !== undefined)); await sleep(50)) {
            if (Date.now() > deadline) assert.fail('the game did not start within 90 s');
          }
          const fits = async (at) => {
            const l = await d.evaluate(() => {
              const h1 = document.querySelector('h1').getBoundingClientRect();
              const f = document.getElementById('field').getBoundingClientRect();
              return { view: [innerWidth, innerHeight], scroll: [document.documentElement.scrollWidth, document.documentElement.scrollHeight],
                title: getComputedStyle(document.getElementById('header')).display === 'none' || (h1.left >= 0 && h1.right <= innerWidth && h1.top >= 0),
                device: f.width * devicePixelRatio };
            });
            assert.deepEqual(l.view, [width, height], `${at}: the viewport`);
            assert.deepEqual(l.scroll, l.view, `${at}: the page scrolls`);
            assert.ok(l.title, `${at}: the title cut`);
            const k = l.device / 353;
            assert.ok(k < 1 || Math.abs(k - Math.round(k)) < 0.01, `${at}: the field ${l.device} device pixels wide`);
          };
          await fits(`${width} x ${height}, playing`);
          if (shots) await d.screenshot(path.join(shots, `${name}-text-${px}px-${width}x${height}.png`));
          await d.evaluate(() => { pukonboTest.seed(7); pukonboTest.tick(1000000); });
          for (const deadline = Date.now() + kWaitMs; !(await d.evaluate(() => document.getElementById('over').open)); await sleep(50)) {
            if (Date.now() > deadline) assert.fail('no box within 90 s');
          }
          await d.click('#ok');
          for (const deadline = Date.now() + kWaitMs; await d.evaluate(() => document.getElementById('again').hidden); await sleep(50)) {
            if (Date.now() > deadline) assert.fail('no "Play again" within 90 s');
          }
          await fits(`${width} x ${height}, after a game`);
          // A replay's bar under the larger text, paused at a tick.
          if (game) {
            await d.goto(`${server.base}/?test=hold&viewer=${width}${game.link}&t=300`);
            for (const deadline = Date.now() + kWaitMs;
              // The game's calls answer once it has started (pukonboTest is there).
              !(await d.evaluate(() => window.pukonboTest !== undefined && Module._pk_replay_state() > 0 &&
                !document.getElementById('viewer').hidden)); await sleep(50)) {
              if (Date.now() > deadline) assert.fail('no replay within 90 s');
            }
            await fits(`${width} x ${height}, a replay`);
            if (shots) await d.screenshot(path.join(shots, `${name}-text-${px}px-${width}x${height}-viewer.png`));
          }
        }
      }]),
  ];
  for (const [what, setting, body] of kSettings) {
    let d;
    try {
      d = await launchEngine(name, setting);
    } catch (e) {
      if (!(e instanceof Unsupported)) throw e;
      skip(`${name}: ${what}`, e.message);
      continue;
    }
    try {
      await check(`${name}: ${what}`, () => body(d));
    } finally {
      await d.close().catch((e) => console.log(`     ${name}: closing: ${e.message}`));
    }
  }
}

try {
  for (const name of engines) {
    await run(name);
    await settings(name);
  }
} finally {
  server.close();
}
process.exit(failed() || launchFailed ? 1 : 0);
