// A static file server on a free loopback port, Debian's headless Chromium
// and the checks' own bookkeeping, shared by the browser tests and the page
// benchmark.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

const kTypes = {
  '.html': 'text/html; charset=utf-8',
  '.css': 'text/css',
  '.js': 'text/javascript',
  '.mjs': 'text/javascript',
  '.wasm': 'application/wasm',
  '.woff2': 'font/woff2',
  '.gif': 'image/gif',
  '.png': 'image/png',
  '.webmanifest': 'application/manifest+json',
  '.json': 'application/json',
};
// The content type a file is served with, by its name's ending.
export const contentType = (file) => kTypes[path.extname(file)] || 'application/octet-stream';

// Serves the files of each root under its prefix ({'/': site, '/floor/': dir});
// resolves to the server and its base address.
export async function serve(roots) {
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, 'http://127.0.0.1');
    const prefix = Object.keys(roots)
      .filter((p) => url.pathname.startsWith(p))
      .sort((a, b) => b.length - a.length)[0];
    // Outside every root (the page's score table probe, /api/...): not here.
    if (prefix === undefined) {
      res.writeHead(404);
      res.end();
      return;
    }
    let rel = decodeURIComponent(url.pathname.slice(prefix.length));
    if (rel === '' || rel.endsWith('/')) rel += 'index.html';
    const file = path.join(roots[prefix], path.normalize('/' + rel));
    fs.readFile(file, (err, data) => {
      if (err) {
        res.writeHead(404);
        res.end();
        return;
      }
      res.writeHead(200, {
        'content-type': contentType(file),
        'cache-control': 'no-store',
      });
      res.end(data);
    });
  });
  await new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(0, '127.0.0.1', resolve);
  });
  return { server, base: `http://127.0.0.1:${server.address().port}` };
}

// args: extra command-line switches for the browser.
export function launch(args = []) {
  return chromium.launch({ executablePath: process.env.CHROMIUM || '/usr/bin/chromium', args });
}

// The browser tests' checks: check(name, body) runs one and prints ok or FAIL
// with the reason; failed() tells whether any failed. ONLY=WORDS runs only the
// checks whose names hold WORDS.
export function checks() {
  let failed = false;
  async function check(name, body) {
    if (process.env.ONLY && !name.includes(process.env.ONLY)) return;
    const started = Date.now();
    try {
      await body();
      console.log(`ok   ${name} (${Date.now() - started} ms)`);
    } catch (e) {
      failed = true;
      console.log(`FAIL ${name}\n     ${String(e.message).split('\n').join('\n     ')}`);
    }
  }
  return { check, failed: () => failed };
}

// A browser test's frame: the site served from roots, Chromium, the checks,
// and problems for watch() to fill. run(body, after) runs the checks (body),
// then one that no watched page went wrong; it closes the browser and the
// server however body ended, then calls after (a scratch folder's removal),
// and exits, with 1 if a check failed.
export async function session(roots) {
  const { server, base } = await serve(roots);
  const browser = await launch();
  const { check, failed } = checks();
  const problems = [];
  async function run(body, after = () => {}) {
    try {
      await body();
      await check('no console error or failed request on any page', async () => {
        assert.deepEqual(problems, []);
      });
    } finally {
      await browser.close();
      server.close();
      after();
    }
    process.exit(failed() ? 1 : 0);
  }
  return { base, browser, check, problems, run };
}

// The page's one request that a static host cannot answer: whether its
// origin keeps a world score table (scores.js). Its 404, or its failure
// offline, is how the page learns there is none, so no test counts it as a
// problem; every other miss still is.
export const tableProbe = (url) => {
  const u = new URL(url, 'http://127.0.0.1');
  return u.pathname === '/api/scores' && u.search === '?limit=1';
};
// A console message about the probe (Chromium says so of a 404 or a failure).
export const aboutTableProbe = (m) => tableProbe(m.location()?.url || 'about:blank');

// Pushes onto problems what goes wrong on page: console errors, uncaught
// exceptions and, unless requests is false (a test that takes the server
// away on purpose), failed requests and error statuses.
export function watch(page, problems, { requests = true } = {}) {
  page.on('console', (m) => m.type() === 'error' && !aboutTableProbe(m) && problems.push(`console: ${m.text()}`));
  page.on('pageerror', (e) => problems.push(`page error: ${e.message}`));
  if (!requests) return;
  page.on('requestfailed', (r) => !tableProbe(r.url()) && problems.push(`failed request: ${r.url()}`));
  page.on('response', (r) => r.status() >= 400 && !tableProbe(r.url()) && problems.push(`${r.status()}: ${r.url()}`));
}

const kPictures = path.join(path.dirname(fileURLToPath(import.meta.url)), '../../pictures');

// The RGBA pixels of one of the game's 32 x 32 pictures (a file name such as
// hero_right.gif) as Chromium's own GIF decoder reads it, on page.
// The test hook's side, shared by the Chromium tests: the game's state, n
// ticks run by the hook, and two animation frames (after them, what the page
// samples each frame, such as the pads, has been seen).
export const state = (page) => page.evaluate(() => pukonboTest.state());
export const tick = (page, n) => page.evaluate((n) => pukonboTest.tick(n), n);
export const frames = (page) =>
  page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));

// A page at url on draws of 0 (nothing random fires), its problems pushed
// onto problems; url's query decides whether its ticks are held.
export async function openQuiet(context, url, problems) {
  const page = await context.newPage();
  watch(page, problems);
  await page.goto(url);
  await page.waitForFunction(() => window.pukonboTest !== undefined);
  await page.evaluate(() => pukonboTest.seed(-1));
  return page;
}

export function picturePixels(page, name) {
  const url = 'data:image/gif;base64,' + fs.readFileSync(path.join(kPictures, name)).toString('base64');
  return page.evaluate(async (url) => {
    const img = new Image();
    img.src = url;
    await img.decode();
    const c = document.createElement('canvas');
    c.width = c.height = 32;
    const ctx = c.getContext('2d');
    ctx.drawImage(img, 0, 0);
    return Array.from(ctx.getImageData(0, 0, 32, 32).data);
  }, url);
}
