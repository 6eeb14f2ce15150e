// The installed page in headless Chromium: it plays offline after one visit,
// a new build replaces the old one whole (and a half-updated server changes
// nothing), Chromium finds it installable, its icons are the game's icon at
// whole factors, its content policy is never broken, and where browsers give
// it no service worker (plain http from another host) it plays as before.
//   node tests/web/offline_test.mjs SITE_DIR
// The site is served from a subfolder (/game/), as a static host may.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { launch, session, tableProbe, watch } from './serve.mjs';

const site = process.argv[2];
if (!site || !fs.existsSync(path.join(site, 'sw.js'))) {
  console.error('usage: node offline_test.mjs SITE_DIR (a site built by scripts/web.sh build)');
  process.exit(2);
}
const root = path.join(path.dirname(fileURLToPath(import.meta.url)), '../..');
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'pukonbo-offline-'));

// The build's key as the build wrote it into sw.js.
const buildOf = (dir) => fs.readFileSync(path.join(dir, 'sw.js'), 'utf8').match(/const BUILD = "(\w+)"/)[1];
// A copy of the site with page.css changed to say `mark`, and its service
// worker written again by the build's own script.
function variant(name, mark) {
  const dir = path.join(scratch, name);
  fs.cpSync(site, dir, { recursive: true });
  fs.appendFileSync(path.join(dir, 'page.css'), `/* ${mark} */\n`);
  execFileSync('cmake', [`-DSITE=${dir}`, `-DIN=${root}/platform/web/sw.js.in`, '-P',
    `${root}/platform/web/sw.cmake`]);
  return dir;
}

const roots = { '/game/': site };
// The server reads roots on every request.
const { base, browser, check, problems, run } = await session(roots);
const url = `${base}/game/`;

// Every content-policy violation the page sees, from its first script on.
const noteViolations = () =>
  document.addEventListener('securitypolicyviolation', (e) =>
    (window.violations ||= []).push(`${e.violatedDirective}: ${e.blockedURI}`));

// The page styled and the field drawn: its first frame marked, and most of it
// the town's road, not black.
async function drawn(page) {
  await page.waitForFunction(() => performance.getEntriesByName('pukonbo-first-frame').length > 0);
  await page.waitForLoadState('load');
  assert.equal(await page.evaluate(() => getComputedStyle(document.body).backgroundColor), 'rgb(47, 44, 41)',
    'the page has no style sheet');
  const road = await page.evaluate(() => {
    const data = document.getElementById('field').getContext('2d').getImageData(0, 0, 353, 354).data;
    let n = 0;
    for (let i = 0; i < data.length; i += 4) n += data[i] === 198 && data[i + 1] === 198 && data[i + 2] === 198;
    return n;
  });
  assert.ok(road > 20000, `only ${road} pixels of road on the field`);
}
const caches = (page) => page.evaluate(() => caches.keys().then((k) => k.sort()));
// The page under a worker that has taken over.
async function active(page) {
  for (let i = 0; i < 300; ++i) {
    if (await page.evaluate(async () => (await navigator.serviceWorker.getRegistration())?.active?.state === 'activated'))
      return;
    await page.waitForTimeout(100);
  }
  assert.fail('no service worker took over the page');
}
// Asks the browser to look for a new sw.js; resolves to what became of the new worker.
const update = (page) =>
  page.evaluate(async () => {
    const registration = await navigator.serviceWorker.getRegistration();
    await registration.update();
    const worker = registration.installing || registration.waiting;
    if (!worker) return 'no new worker';
    return new Promise((resolve) => {
      const look = () => ['activated', 'redundant'].includes(worker.state) && resolve(worker.state);
      worker.addEventListener('statechange', look);
      look();
      setTimeout(() => resolve(`still ${worker.state} after 20 s`), 20000);
    });
  });

await run(async () => {
  const phone = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
  const context = await browser.newContext(phone);
  await context.addInitScript(noteViolations);
  const page = await context.newPage();
  watch(page, problems, { requests: false });
  const A = `pukonbo-build-${buildOf(site)}`;
  // What the page's last load got, file by file: from the worker or not, and page.css's text.
  let loads = [];
  page.on('response', async (r) => {
    loads.push({ file: r.url().slice(url.length), worker: r.fromServiceWorker(), css: r.url().endsWith('page.css') ? await r.text() : '' });
  });

  await check('after one visit the page plays offline, every file from the worker', async () => {
    await page.goto(url);
    await drawn(page);
    await active(page);
    assert.deepEqual(await caches(page), [A, 'pukonbo-loading']);
    await context.setOffline(true);
    loads = [];
    await page.reload();
    await drawn(page);
    await page.waitForLoadState('load');
    const files = loads.filter((l) => !l.file.startsWith('data:'));
    for (const file of ['', 'paint.js', 'page.js', 'page.css', 'pukonbo.js', 'pukonbo.wasm', 'pukonbo.woff2'])
      assert.ok(files.some((l) => l.file.split('?')[0] === file), `${file || 'the page'} was not loaded`);
    assert.deepEqual(files.filter((l) => !l.worker), [], 'files from the network while offline');
    // And it plays: a key moves the game on.
    await page.keyboard.press('ArrowUp');
    await page.keyboard.press('z');
    await context.setOffline(false);
  });

  await check('a half-updated server changes nothing: its build fails its hashes', async () => {
    // sw.js of a build C, but page.css still the old one.
    const half = variant('half', 'build C');
    fs.copyFileSync(path.join(site, 'page.css'), path.join(half, 'page.css'));
    roots['/game/'] = half;
    assert.equal(await update(page), 'redundant');
    assert.deepEqual(await caches(page), [A, 'pukonbo-loading']);
  });

  await check('a new build replaces the old one whole; a page still loading keeps its own', async () => {
    // A page that never says it has all its files, as one still loading.
    const loading = await context.newPage();
    watch(loading, problems, { requests: false });
    await loading.addInitScript(() => (ServiceWorker.prototype.postMessage = () => {}));
    await loading.goto(url);
    await drawn(loading);
    const next = variant('next', 'build B');
    const B = `pukonbo-build-${buildOf(next)}`;
    assert.notEqual(B, A);
    roots['/game/'] = next;
    assert.equal(await update(page), 'activated');
    assert.deepEqual(await caches(page), [A, B, 'pukonbo-loading'].sort());
    // The new worker answers the loading page with the old build's files.
    const css = () => fetch('page.css').then((r) => r.text());
    assert.ok(!(await loading.evaluate(css)).includes('build B'), 'a loading page got a file of the next build');
    await loading.close();
    // Offline: whatever the page gets can only come from the new build's cache.
    await context.setOffline(true);
    loads = [];
    await page.reload();
    await drawn(page);
    await page.waitForLoadState('load');
    const got = loads.find((l) => l.file === 'page.css');
    assert.ok(got && got.worker && got.css.includes('build B'), 'page.css is not the new build\'s');
    // Once no page is loading from the old build, its cache goes.
    for (let i = 0; i < 100 && (await caches(page)).includes(A); ++i) await page.waitForTimeout(100);
    assert.deepEqual(await caches(page), [B, 'pukonbo-loading'], 'the old build is kept');
    await page.screenshot({ path: path.join(scratch, 'offline-phone.png') });
    await context.setOffline(false);
  });

  await check('a browser without Response.json (Safari 16) loads the page again, online and offline', async () => {
    // A copy of the site whose worker runs where Response.json is missing.
    const dir = path.join(scratch, 'no-response-json');
    fs.cpSync(site, dir, { recursive: true });
    const sw = path.join(dir, 'sw.js');
    fs.writeFileSync(sw, 'delete Response.json;\n' + fs.readFileSync(sw, 'utf8'));
    roots['/old/'] = dir;
    const p = await context.newPage();
    watch(p, problems, { requests: false });
    const errors = [];
    p.on('requestfailed', (r) => !tableProbe(r.url()) && errors.push(`${r.url()}: ${r.failure()?.errorText}`));
    await p.goto(`${base}/old/`);
    await drawn(p);
    await active(p);
    await p.reload();
    await drawn(p);
    assert.equal(await p.evaluate(() => navigator.serviceWorker.controller !== null), true, 'no worker answered');
    await context.setOffline(true);
    await p.reload();
    await drawn(p);
    await context.setOffline(false);
    assert.deepEqual(errors, []);
    await p.close();
  });

  await check('no content-policy violation while loading and playing', async () => {
    const play = await context.newPage();
    watch(play, problems, { requests: false });
    await play.goto(`${url}?test=hold`);
    await play.waitForFunction(() => window.pukonboTest !== undefined);
    await play.evaluate(() => pukonboTest.hold(false));
    for (const key of ['ArrowLeft', 'ArrowUp', 'z', 'ArrowRight']) await play.keyboard.press(key);
    // The end of a game: the box, and its OK (a form of method "dialog") closes it.
    await play.evaluate(() => {
      pukonboTest.seed(7);
      pukonboTest.tick(1000000);
    });
    await play.waitForSelector('#over[open]');
    await play.click('#ok');
    await play.waitForSelector('#over', { state: 'hidden' });
    for (const p of [page, play]) assert.deepEqual(await p.evaluate(() => window.violations || []), []);
    await play.close();
  });
  await context.close();

  await check('Chromium finds the page installable, with its manifest whole', async () => {
    // A persistent profile: Chromium never installs from an incognito one.
    const profile = await chromium.launchPersistentContext(path.join(scratch, 'profile'), {
      executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    });
    try {
      roots['/game/'] = site;
      const p = profile.pages()[0] || (await profile.newPage());
      watch(p, problems, { requests: false });
      await p.goto(url);
      await drawn(p);
      await active(p);
      const cdp = await profile.newCDPSession(p);
      assert.deepEqual((await cdp.send('Page.getInstallabilityErrors')).installabilityErrors, []);
      const manifest = await cdp.send('Page.getAppManifest');
      assert.deepEqual(manifest.errors, []);
      const m = JSON.parse(manifest.data);
      assert.deepEqual([m.name, m.short_name, m.display, m.theme_color, m.background_color],
        ['Pukonbo', 'Pukonbo', 'standalone', '#2f2c29', '#2f2c29']);
      assert.equal(new URL(m.start_url, manifest.url).href, url);
      // Its identity is its folder: two games on one host are two apps.
      assert.equal(m.id, undefined);
      assert.equal(manifest.manifest.id, url);
    } finally {
      await profile.close();
    }
  });

  await check('the icons are the game\'s icon at 6x, 16x and 10x on its grey, pixel for pixel', async () => {
    const p = await browser.newPage();
    await p.goto(`${url}?test=hold`);
    const gif = 'data:image/gif;base64,' + fs.readFileSync(path.join(root, 'pictures/icon.gif')).toString('base64');
    const differ = await p.evaluate(async (gif) => {
      const image = async (src) => {
        const img = new Image();
        img.src = src;
        await img.decode();
        return img;
      };
      const pixels = (draw, side) => {
        const c = document.createElement('canvas');
        c.width = c.height = side;
        const ctx = c.getContext('2d');
        ctx.imageSmoothingEnabled = false;
        draw(ctx);
        return ctx.getImageData(0, 0, side, side).data;
      };
      const icon = await image(gif);
      const out = {};
      for (const [file, side, scale, grey] of [['icon-192.png', 192, 6, false], ['icon-512.png', 512, 16, false],
        ['icon-maskable-512.png', 512, 10, true]]) {
        const png = await image(file);
        const got = pixels((ctx) => ctx.drawImage(png, 0, 0), side);
        const at = (side - 32 * scale) / 2;
        const want = pixels((ctx) => {
          ctx.fillStyle = '#c6c6c6';
          ctx.fillRect(0, 0, side, side);
          ctx.drawImage(icon, at, at, 32 * scale, 32 * scale);
        }, side);
        let n = 0;
        for (let i = 0; i < want.length; i += 4) {
          const clear = !grey && want[i] === 198 && want[i + 1] === 198 && want[i + 2] === 198;
          if (clear ? got[i + 3] !== 0 : [0, 1, 2, 3].some((k) => got[i + k] !== want[i + k])) ++n;
        }
        out[file] = n;
      }
      return out;
    }, gif);
    assert.deepEqual(differ, { 'icon-192.png': 0, 'icon-512.png': 0, 'icon-maskable-512.png': 0 });
    await p.close();
  });

  await check('over plain http from another host the page plays, with no worker and no error', async () => {
    // Such an origin is not secure: browsers give it no service workers.
    const far = await launch(['--host-resolver-rules=MAP pukonbo.test 127.0.0.1']);
    try {
      const p = await far.newPage();
      watch(p, problems, { requests: false });
      await p.goto(url.replace('127.0.0.1', 'pukonbo.test'));
      await drawn(p);
      assert.deepEqual(await p.evaluate(() => [isSecureContext, 'serviceWorker' in navigator]), [false, false]);
      assert.equal(await p.isVisible('#problem'), false);
    } finally {
      await far.close();
    }
  });

}, () => {
  const shot = path.join(scratch, 'offline-phone.png');
  // PUKONBO_SHOTS=file.png keeps the phone's view of the page loaded offline.
  if (process.env.PUKONBO_SHOTS && fs.existsSync(shot)) fs.copyFileSync(shot, process.env.PUKONBO_SHOTS);
  fs.rmSync(scratch, { recursive: true, force: true });
});
