// The page in Japanese, in headless Chromium with a Japanese locale: its own
// words (buttons, notes, a replay's refusal) come from ja.json, made from
// po/ja.po at build time, while the game's drawn texts and box stay as they
// are; the choice in the page is remembered; English is the fallback, and
// an English browser never fetches the table.
//   node tests/web/l10n_test.mjs SITE_DIR
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { session, state, watch } from './serve.mjs';

const [site] = process.argv.slice(2);
if (!site) {
  console.error('usage: node l10n_test.mjs SITE_DIR');
  process.exit(2);
}
const replays = path.join(path.dirname(fileURLToPath(import.meta.url)), '..', 'replays');
const { base, browser, check, problems, run } = await session({ '/': site });

// A page on held ticks, once its replay buttons are ready; tables lists the
// language tables it asked for.
async function open(context) {
  const page = await context.newPage();
  watch(page, problems);
  const tables = [];
  page.on('request', (r) => /\/[a-z]{2}\.json$/.test(r.url()) && tables.push(path.basename(r.url())));
  await page.goto(`${base}/?test=hold`);
  await page.waitForFunction(() => window.pukonboTest !== undefined && !document.getElementById('open').disabled);
  return { page, tables };
}
const inJapanese = (page) => page.waitForFunction(() => document.documentElement.lang === 'ja');
const text = (page, id) => page.evaluate((id) => document.getElementById(id).textContent.trim(), id);
const words = (page) =>
  page.evaluate(() => ({
    lang: document.documentElement.lang,
    play: document.getElementById('play').textContent,
    save: document.getElementById('save').textContent,
    full: document.getElementById('full').textContent,
    walk: document.querySelector('#keys [data-tr]').textContent,
    field: document.getElementById('field').getAttribute('aria-label'),
    select: document.getElementById('language').value,
  }));
const english = {
  lang: 'en', play: 'Play again', save: 'Save replay', full: 'Full screen', walk: 'walk',
  field: 'The town: the hero, the bus on its way to the terminal, and two masked men', select: 'en',
};
const japanese = {
  lang: 'ja', play: 'もう一度遊ぶ', save: 'リプレイを保存', full: '全画面', walk: '歩く',
  field: '町: 主人公、終点へ向かうバス、二人の覆面男', select: 'ja',
};

// A golden replay played to its GAME OVER in the page's viewer: its box,
// its state and the field's pixels.
async function playGolden(page, name) {
  const script = fs.readFileSync(path.join(replays, name + '.script'));
  await page.setInputFiles('#replay-file', { name: name + '.txt', mimeType: 'text/plain', buffer: script });
  await page.waitForFunction(() => Module._pk_replay_state() !== 0);
  await page.evaluate(() => pukonboTest.tick(1000000));
  // A replay ends in the viewer's GAME OVER, over the field.
  await page.waitForSelector('#view-over:not([hidden])');
  return {
    box: await page.evaluate(() => {
      const box = document.getElementById('view-over');
      const title = box.querySelector('strong').textContent;
      return [title, box.textContent.slice(title.length).trim()];
    }),
    state: await state(page),
    field: await page.evaluate(() =>
      Array.from(document.getElementById('field').getContext('2d').getImageData(0, 0, 353, 354).data).join()),
  };
}

await run(async () => {
  const en = await browser.newContext({ locale: 'en-US', viewport: { width: 800, height: 700 } });
  const ja = await browser.newContext({ locale: 'ja-JP', viewport: { width: 800, height: 700 } });
  let enGame = null;

  await check('an English browser: the page in English, no table fetched', async () => {
    const { page, tables } = await open(en);
    assert.deepEqual(await words(page), english);
    enGame = await playGolden(page, 'banana_bus');
    assert.deepEqual(enGame.box, ['GAME OVER', 'SCORE 0']);
    assert.deepEqual(tables, []);
    await page.close();
  });

  await check('a Japanese browser: the page in Japanese, the game drawn and boxed as in English', async () => {
    const { page, tables } = await open(ja);
    assert.equal(await page.evaluate(() => navigator.languages[0]), 'ja-JP');
    await inJapanese(page);
    assert.deepEqual(await words(page), japanese);
    assert.deepEqual(tables, ['ja.json']);
    const jaGame = await playGolden(page, 'banana_bus');
    assert.deepEqual(jaGame.box, enGame.box);
    assert.deepEqual(jaGame.state, enGame.state);
    assert.ok(jaGame.field === enGame.field, 'the field is drawn otherwise in Japanese');
    await page.close();
  });

  await check("a replay's refusal in Japanese, its line and command as written", async () => {
    const { page } = await open(ja);
    await inJapanese(page);
    await page.setInputFiles('#replay-file', { name: 'bad.txt', mimeType: 'text/plain', buffer: Buffer.from('tick\njump 2\n') });
    await page.waitForFunction(() => !document.getElementById('replay-note').hidden);
    assert.equal(await text(page, 'replay-note'), "bad.txt: 2 行目: 'jump' というコマンドはありません");
    assert.equal(await page.evaluate(() => Module._pk_replay_state()), 0);
    await page.close();
  });

  await check('the choice in the page is remembered, and English comes back whole', async () => {
    const { page } = await open(ja);
    await inJapanese(page);
    await page.selectOption('#language', 'en');
    assert.deepEqual(await words(page), english);
    await page.reload();
    await page.waitForFunction(() => window.pukonboTest !== undefined && !document.getElementById('open').disabled);
    assert.deepEqual(await words(page), english);
    await page.selectOption('#language', 'ja');
    await inJapanese(page);
    assert.deepEqual(await words(page), japanese);
    // And an English browser may choose Japanese.
    const other = await open(en);
    await other.page.selectOption('#language', 'ja');
    await inJapanese(other.page);
    assert.deepEqual(await words(other.page), japanese);
  });

  await check('a table that does not arrive leaves the page in English', async () => {
    const context = await browser.newContext({ locale: 'ja-JP' });
    await context.route('**/ja.json', (route) => route.abort());
    const page = await context.newPage();
    page.on('pageerror', (e) => problems.push(`page error: ${e.message}`));
    const warned = new Promise((resolve) => page.on('console', (m) => m.type() === 'warning' && resolve(m.text())));
    await page.goto(`${base}/?test=hold`);
    assert.match(await warned, /did not arrive.*English stays/);
    assert.deepEqual(await words(page), english);
    await context.close();
  });
});
