// The page in Japanese, in headless Chromium with a Japanese locale: its own
// words (buttons, notes, a replay's refusal, the replay viewer's bar and a
// replay link's words) come from ja.json, made from po/ja.po at build time,
// while the game's drawn texts and box stay as they are; the choice in the
// page is remembered; English is the fallback, and an English browser never
// fetches the table.
//   node tests/web/l10n_test.mjs SITE_DIR
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import zlib from 'node:zlib';
import { session, state, watch } from './serve.mjs';

const [site] = process.argv.slice(2);
if (!site) {
  console.error('usage: node l10n_test.mjs SITE_DIR');
  process.exit(2);
}
const replays = path.join(path.dirname(fileURLToPath(import.meta.url)), '..', 'replays');
const { base, browser, check, problems, run } = await session({ '/': site });
// A golden replay as a link's fragment (raw DEFLATE, base64url): a game to
// its GAME OVER at tick 1,107.
const goodLink = '#r=' + zlib.deflateRawSync(fs.readFileSync(path.join(replays, 'bus_route.script'))).toString('base64url');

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
const note = (page) => page.evaluate(() => {
  const n = document.getElementById('replay-note');
  return n.hidden ? '' : n.textContent;
});
// The replay bar's words: each button's word and what it does (its name and
// title), the time, and what a screen reader hears of the slider.
const barWords = (page) =>
  page.evaluate(() => ({
    buttons: Array.from(document.querySelectorAll('#view-buttons button'),
      (b) => [b.textContent, b.getAttribute('aria-label'), b.title]),
    time: document.getElementById('view-time').textContent,
    position: document.getElementById('seek').getAttribute('aria-valuetext'),
    bar: document.getElementById('viewer').getAttribute('aria-label'),
  }));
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

  await check('a replay link in Japanese: the note, the bar, its time and its sharing', async () => {
    const context = await browser.newContext({ locale: 'ja-JP', viewport: { width: 800, height: 700 } });
    await context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: base });
    const { page } = await open(context);
    await inJapanese(page);
    // Paused at tick 64 (one second), as a link with &t= opens.
    await page.evaluate((l) => { location.hash = l; }, goodLink + '&t=64');
    await page.waitForFunction(() => Module._pk_replay_state() !== 0 && pukonboTest.state().tick === 64);
    assert.equal(await note(page), 'リンクのリプレイです。キーは効きません。');
    const paused = await barWords(page);
    assert.deepEqual(paused.buttons, [
      ['|◀', '最初へ (Home)', '最初へ (Home)'],
      ['-5 秒', '5 秒戻る (Left)', '5 秒戻る (Left)'],
      ['◀|', '1 ティック戻る (,)', '1 ティック戻る (,)'],
      ['再生', '再生 (Space か K)', '再生 (Space か K)'],
      ['|▶', '1 ティック進む (.)', '1 ティック進む (.)'],
      ['+5 秒', '5 秒進む (Right)', '5 秒進む (Right)'],
      ['«', '遅く (<)', '遅く (<)'],
      ['»', '速く (>)', '速く (>)'],
      ['共有', 'このリプレイをリンクで共有', 'このリプレイをリンクで共有'],
    ]);
    assert.equal(paused.time, '0:01.0 / 0:17.3 · ティック\u00a064 · 1x');
    assert.equal(paused.position, '0:17.3 中 0:01.0、1107 ティック中 64 ティック目、一時停止中、速さ 1x');
    assert.equal(paused.bar, 'リプレイ');
    await page.click('#view-toggle');
    await page.waitForFunction(() => document.getElementById('view-toggle').textContent === '一時停止');
    assert.equal(await page.getAttribute('#view-toggle', 'aria-label'), '一時停止 (Space か K)');
    assert.doesNotMatch(await page.getAttribute('#seek', 'aria-valuetext'), /一時停止中/);
    await page.click('#view-toggle');
    await page.click('#view-share');
    await page.waitForFunction(() => /コピー/.test(document.getElementById('replay-note').textContent));
    assert.equal(await note(page), 'リプレイのリンクをコピーしました。どこにでも貼り付けられます。');
    // English chosen while the replay is watched: the bar follows at once.
    await page.selectOption('#language', 'en');
    await page.waitForFunction(() => document.getElementById('view-share').textContent === 'Share');
    assert.deepEqual((await barWords(page)).buttons.slice(2, 4),
      [['◀|', 'One tick back (,)', 'One tick back (,)'], ['Play', 'Play (Space or K)', 'Play (Space or K)']]);
    await context.close();
  });

  await check("bad replay links' words in Japanese, the desktop's and the page's", async () => {
    const { page } = await open(ja);
    await inJapanese(page);
    const notAReplay = '#r=' + zlib.deflateRawSync(Buffer.from('jump 2\n')).toString('base64url');
    const rows = [
      ['#r=seed 7', '正しくないリプレイのリンクです: #r= の後が base64url ではありません'],
      ['#r=A', '正しくないリプレイのリンクです: 途中で切れています'],
      ['#r=_w', '正しくないリプレイのリンクです: データが DEFLATE ではありません'],
      [goodLink + '&t=ten', "正しくないリプレイのリンクです: &t= にはティックを書きます ('ten' ではありません)"],
      [goodLink + '&speed=2', "正しくないリプレイのリンクです: 不明な部分 'speed=2' があります"],
      [notAReplay, "リンク: 1 行目: 'jump' というコマンドはありません"],
      [goodLink + '&t=1108', 'リンク: 正しくないリプレイのリンクです: &t=1108 は最後のティック 1107 より後です'],
    ];
    for (const [link, words] of rows) {
      await page.evaluate((l) => { location.hash = l; }, link);
      await page.waitForFunction((w) => document.getElementById('replay-note').textContent === w, words)
        .catch(async () => assert.fail(`${link.slice(0, 40)}: the page said '${await note(page)}', not '${words}'`));
      assert.equal(await page.evaluate(() => Module._pk_replay_state()), 0, link.slice(0, 40));
      await page.evaluate(() => { location.hash = ''; });
    }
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
