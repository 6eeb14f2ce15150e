// Screenshots of the page as a player sees it, in the viewports that matter:
//   node tests/web/shots.mjs SITE_DIR OUT_PREFIX
// writes OUT_PREFIX-portrait.png, -small.png, -landscape.png, -notched.png
// (sideways, with notches), -desktop.png, -tablet.png, and -portrait-over.png
// with the GAME OVER box; in every viewport also -NAME-paused.png (a game
// looked away from) and, with LINK=#r=... (a replay link's fragment, &t=
// for a paused one), -NAME-viewer.png. QUERY=... is added to the first
// load's query; LOCALE=ja-JP gives the browser that language.
import { launch, serve } from './serve.mjs';

const [site, prefix] = process.argv.slice(2);
if (!site || !prefix) {
  console.error('usage: node shots.mjs SITE_DIR OUT_PREFIX');
  process.exit(2);
}
const phone = { deviceScaleFactor: 3, isMobile: true, hasTouch: true };
const landscape = { viewport: { width: 844, height: 390 }, ...phone };
const views = {
  portrait: { viewport: { width: 390, height: 844 }, ...phone },
  small: { viewport: { width: 360, height: 640 }, ...phone, deviceScaleFactor: 2 },
  landscape,
  notched: { ...landscape, insets: { left: 59, right: 59, top: 0, bottom: 21 } },
  desktop: { viewport: { width: 1280, height: 800 } },
  tablet: { viewport: { width: 820, height: 1180 }, deviceScaleFactor: 2, isMobile: true, hasTouch: true },
};
const { server, base } = await serve({ '/': site });
const browser = await launch();
try {
  for (const [name, { insets, ...options }] of Object.entries(views)) {
    const context = await browser.newContext({ ...options, locale: process.env.LOCALE || 'en-US' });
    const page = await context.newPage();
    if (insets) await (await context.newCDPSession(page)).send('Emulation.setSafeAreaInsetsOverride', { insets });
    await page.goto(`${base}/?${process.env.QUERY || ''}`);
    await page.waitForFunction(() => performance.getEntriesByName('pukonbo-first-frame').length > 0);
    await page.waitForFunction(() => document.fonts.status === 'loaded');
    await page.screenshot({ path: `${prefix}-${name}.png` });
    // A game begun, then looked away from.
    await page.goto(`${base}/?test=hold`);
    await page.waitForFunction(() => window.pukonboTest !== undefined);
    await page.evaluate(() => {
      pukonboTest.seed(-1);
      pukonboTest.tick(40);
      window.dispatchEvent(new Event('blur'));
    });
    await page.waitForFunction(() => pukonboTest.paused());
    await page.screenshot({ path: `${prefix}-${name}-paused.png` });
    if (name === 'portrait') {
      await page.goto(`${base}/?test=hold&over`);
      await page.waitForFunction(() => window.pukonboTest !== undefined);
      await page.evaluate(() => {
        pukonboTest.seed(7);
        pukonboTest.tick(1000000);
      });
      await page.waitForSelector('#over[open]');
      await page.screenshot({ path: `${prefix}-${name}-over.png` });
      await page.click('#ok');
      await page.screenshot({ path: `${prefix}-${name}-again.png` });
    }
    if (process.env.LINK) {
      await page.goto(`${base}/?test=hold&link${process.env.LINK}`);
      await page.waitForFunction(() => window.Module && Module._pk_replay_state && Module._pk_replay_state() !== 0);
      await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
      await page.screenshot({ path: `${prefix}-${name}-viewer.png` });
    }
    await context.close();
  }
} finally {
  await browser.close();
  server.close();
}
