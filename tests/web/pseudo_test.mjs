// The page in a language half as long again: the pseudo-language en-XA
// (every message accented and longer, po/pseudo.py, asked for through the
// test hook's ?language=), in the layouts as a table. In each, every state
// with words (playing, paused, the GAME OVER box, "Play again", the score
// table, a replay link watched with its bar) must fit: no element's content wider than its box in the bar, the
// header, the pause band, the buttons and the dialogs, no button's text cut,
// nothing outside the window, no scrolling (but in a dialog too tall for
// the window, which scrolls inside itself), and the field at a whole factor;
// the score table whole where a window of its height has room for it.
//   node tests/web/pseudo_test.mjs SITE_DIR PSEUDO_TABLE (en-XA.json)
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { chromium } from 'playwright-core';
import { gameFile } from './links.mjs';
import { session, watch } from './serve.mjs';

const [site, table] = process.argv.slice(2);
if (!site || !table) {
  console.error('usage: node pseudo_test.mjs SITE_DIR PSEUDO_TABLE');
  process.exit(2);
}
const pseudo = JSON.parse(fs.readFileSync(table, 'utf8'));
// A replay link, paused at tick 300 with the bar up.
const link = '#r=' + zlib.deflateRawSync(fs.readFileSync(gameFile)).toString('base64url') + '&t=300';
const { base, browser, check, problems, run } = await session({ '/': site });
const phone = (width, height, dpr) => ({ viewport: { width, height }, deviceScaleFactor: dpr, isMobile: true, hasTouch: true });

// The world table, as an origin that keeps one answers: long names, long scores.
const kScores = Array.from({ length: 10 }, (_, i) => ({
  id: `e${i}`, rank: i + 1, name: 'Wwwwwwwwwwwwwwwwwwww'.slice(0, 20 - i), score: 1000 - i, ticks: 64 * 3600 - i,
}));

// What does not fit in the page as it stands: names of the offenders.
function faults(page) {
  return page.evaluate(() => {
    const name = (e) => `${e.tagName.toLowerCase()}${e.id ? '#' + e.id : ''}${e.className ? '.' + String(e.className).split(' ')[0] : ''} "${e.textContent.trim().slice(0, 30)}"`;
    const shown = (e) => {
      const r = e.getBoundingClientRect();
      return r.width > 0 && r.height > 0 && getComputedStyle(e).visibility !== 'hidden';
    };
    const found = [];
    const parts = '#header, #header *, #bar, #bar *, #paused, #paused *, button, dialog[open], dialog[open] *';
    for (const e of document.querySelectorAll(parts)) {
      if (!shown(e) || getComputedStyle(e).display === 'inline') continue;
      if (e.scrollWidth > e.clientWidth + 1) found.push(`${name(e)}: content ${e.scrollWidth} px in ${e.clientWidth}`);
      if (e.tagName === 'BUTTON' && e.scrollHeight > e.clientHeight + 1)
        found.push(`${name(e)}: text ${e.scrollHeight} px high in ${e.clientHeight}`);
    }
    // A dialog that scrolls inside itself (larger text, a low window) is
    // checked whole, what it holds only across (its width, above).
    const scrolled = (e) => {
      for (let a = e.parentElement; a && a.tagName !== 'BODY'; a = a.parentElement)
        if (a.tagName === 'DIALOG' && /auto|scroll/.test(getComputedStyle(a).overflowY) && a.scrollHeight > a.clientHeight) return true;
      return false;
    };
    for (const e of document.querySelectorAll('#area *, dialog[open], dialog[open] *')) {
      if (!shown(e) || scrolled(e)) continue;
      const r = e.getBoundingClientRect();
      if (r.left < -0.5 || r.top < -0.5 || r.right > innerWidth + 0.5 || r.bottom > innerHeight + 0.5)
        found.push(`${name(e)}: outside the window ${JSON.stringify(r.toJSON())}`);
    }
    const d = document.documentElement;
    if (d.scrollWidth > innerWidth || d.scrollHeight > innerHeight)
      found.push(`the page scrolls: ${d.scrollWidth} x ${d.scrollHeight} in ${innerWidth} x ${innerHeight}`);
    const f = document.getElementById('field').getBoundingClientRect();
    const device = f.width * devicePixelRatio;
    if (Math.abs(device - 353 * Math.round(device / 353)) > 0.5 || device < 352.5)
      found.push(`the field is ${device} device pixels wide, not a whole factor of 353`);
    return found;
  });
}

// A page in the pseudo-language, its game begun and its table ready.
async function open(context) {
  const page = context.pages()[0] || (await context.newPage());
  watch(page, problems);
  await page.route('**/en-XA.json', (r) => r.fulfill({ path: table, contentType: 'application/json' }));
  await page.route('**/api/scores?limit=*', (r) => r.fulfill({ json: { scores: kScores } }));
  await page.route('**/api/tickets', (r) => r.fulfill({ json: { ticket: 't', seed: 5 } }));
  await page.goto(`${base}/?test=hold&language=en-XA`);
  await page.waitForFunction(() => document.documentElement.lang === 'en-XA' && !document.getElementById('scores').hidden);
  return page;
}

// name, the context's options, the notch's insets, a minimum font size,
// whether the score table's ten entries are seen whole (no scrolling in it)
const rows = [
  ['1280 x 800', { viewport: { width: 1280, height: 800 } }, null, 0, true],
  ['360 x 640 phone', phone(360, 640, 2), null, 0, true],
  ['844 x 390 landscape phone with a notch', phone(844, 390, 3), { left: 59, right: 59, top: 0, bottom: 21 }, 0, false],
  ['1280 x 800 with 32 px text', { viewport: { width: 1280, height: 800 } }, null, 32, false],
];

await run(async () => {
  await check('the pseudo-language: every message longer by half and accented, its %s kept', async () => {
    assert.equal(pseudo['Play again'].length >= 15 && /^\[Ƥĺàý àĝàîñ ~+\]$/.test(pseudo['Play again']), true, pseudo['Play again']);
    assert.match(pseudo['Game over. %s'], /%s/);
    for (const [english, text] of Object.entries(pseudo)) assert.ok(text.length >= english.length * 1.5, text);
  });
  for (const [name, options, insets, minimumFont, tableWhole] of rows) {
    await check(`${name}: the longer words fit, playing, paused, at GAME OVER, in the score table and in a replay's bar`, async () => {
      let context, profile = null;
      if (minimumFont) {
        // A minimum font size is a profile's preference.
        profile = fs.mkdtempSync(path.join(os.tmpdir(), 'pukonbo-pseudo-'));
        fs.mkdirSync(path.join(profile, 'Default'));
        fs.writeFileSync(path.join(profile, 'Default', 'Preferences'),
          JSON.stringify({ webkit: { webprefs: { minimum_font_size: minimumFont } } }));
        context = await chromium.launchPersistentContext(profile, {
          executablePath: process.env.CHROMIUM || '/usr/bin/chromium', ...options });
      } else {
        context = await browser.newContext(options);
      }
      try {
        const page = await open(context);
        if (insets) {
          const cdp = await context.newCDPSession(page);
          await cdp.send('Emulation.setSafeAreaInsetsOverride', { insets });
          await page.waitForFunction((left) => getComputedStyle(document.body).paddingLeft === `${left}px`, insets.left);
        }
        if (minimumFont) {
          const size = await page.evaluate(() => parseFloat(getComputedStyle(document.querySelector('#bar button')).fontSize));
          assert.ok(size >= minimumFont, `the minimum font size is not in force: ${size} px`);
        }
        assert.deepEqual(await faults(page), [], `${name}, playing`);
        await page.keyboard.press('ArrowLeft');
        await page.evaluate(() => window.dispatchEvent(new Event('blur')));
        await page.waitForFunction(() => !document.getElementById('paused').hidden);
        assert.match(await page.textContent('#paused-word'), /^\[Ƥàûšéđ/);
        assert.deepEqual(await faults(page), [], `${name}, paused`);
        await page.keyboard.press('ArrowLeft');
        await page.waitForFunction(() => document.getElementById('paused').hidden);
        await page.evaluate(() => {
          pukonboTest.seed(7);
          pukonboTest.tick(1000000);
        });
        await page.waitForSelector('#over[open]');
        assert.deepEqual(await faults(page), [], `${name}, the GAME OVER box`);
        await page.click('#ok');
        await page.waitForSelector('#play:visible');
        assert.deepEqual(await faults(page), [], `${name}, "Play again"`);
        await page.click('#scores');
        await page.waitForSelector('#board-rows tr:nth-child(10)');
        assert.deepEqual(await faults(page), [], `${name}, the score table`);
        if (tableWhole)
          assert.ok(await page.evaluate(() => { const b = document.getElementById('board'); return b.scrollHeight <= b.clientHeight + 1; }),
            `${name}: the score table scrolls`);
        await page.goto(`${base}/?test=hold&language=en-XA&visit=replay${link}`);
        await page.waitForFunction(() => {
          const seek = document.getElementById('seek');
          return seek && seek.value === '300' && getComputedStyle(document.getElementById('viewer')).display !== 'none' &&
            document.getElementById('viewer').getBoundingClientRect().height > 0;
        });
        assert.deepEqual(await faults(page), [], `${name}, a replay watched`);
      } finally {
        await context.close();
        if (profile) fs.rmSync(profile, { recursive: true, force: true });
      }
    });
  }
});
