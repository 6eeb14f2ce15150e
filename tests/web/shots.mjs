// Screenshots of the page as a player sees it, in the viewports that matter:
//   node tests/web/shots.mjs SITE_DIR OUT_PREFIX
// writes OUT_PREFIX-portrait.png, -small.png, -landscape.png, -desktop.png,
// -tablet.png, and -portrait-over.png with the GAME OVER box.
import { launch, serve } from './serve.mjs';

const [site, prefix] = process.argv.slice(2);
if (!site || !prefix) {
  console.error('usage: node shots.mjs SITE_DIR OUT_PREFIX');
  process.exit(2);
}
const phone = { deviceScaleFactor: 3, isMobile: true, hasTouch: true };
const views = {
  portrait: { viewport: { width: 390, height: 844 }, ...phone },
  small: { viewport: { width: 360, height: 640 }, ...phone, deviceScaleFactor: 2 },
  landscape: { viewport: { width: 844, height: 390 }, ...phone },
  desktop: { viewport: { width: 1280, height: 800 } },
  tablet: { viewport: { width: 820, height: 1180 }, deviceScaleFactor: 2, isMobile: true, hasTouch: true },
};
const { server, base } = await serve({ '/': site });
const browser = await launch();
try {
  for (const [name, options] of Object.entries(views)) {
    const context = await browser.newContext(options);
    const page = await context.newPage();
    await page.goto(`${base}/?${process.env.QUERY || ''}`);
    await page.waitForFunction(() => performance.getEntriesByName('pukonbo-first-frame').length > 0);
    await page.waitForTimeout(300);
    await page.screenshot({ path: `${prefix}-${name}.png` });
    if (name === 'portrait') {
      await page.goto(`${base}/?test=hold`);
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
    await context.close();
  }
} finally {
  await browser.close();
  server.close();
}
