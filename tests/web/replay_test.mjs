// Replays in the page, in headless Chromium: a game recorded in the real
// window plays in the page to the same end as pukonbo-replay gives it; a
// game played in the page and saved through its button replays headless to
// the same end; a replay of 15 MB and a draw of 801 digits play to where
// pukonbo-replay ends them; of two replays opened one after the other the
// last plays, whichever read ends first, and a file that changes while read
// is refused; the page and the window's --play refuse the same files in the
// same words, and nothing starts.
//   node tests/web/replay_test.mjs SITE_DIR PUKONBO PUKONBO_REPLAY
// Nothing here waits on a live game: the page's ticks are held and run by the
// test hook, and every game compared is a recording whose end is fixed.
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { session, state, watch } from './serve.mjs';

const [site, game, replayTool] = process.argv.slice(2);
if (!site || !game || !replayTool) {
  console.error('usage: node replay_test.mjs SITE_DIR PUKONBO PUKONBO_REPLAY');
  process.exit(2);
}
const here = path.dirname(fileURLToPath(import.meta.url));
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'pukonbo-replay-test-'));

async function open(context) {
  const page = await context.newPage();
  watch(page, problems, { requests: false });
  await page.goto(`${base}/?test=hold`);
  await page.waitForFunction(() => window.pukonboTest !== undefined && !document.getElementById('open').disabled);
  return page;
}
const replayState = (page) => page.evaluate(() => Module._pk_replay_state());
const note = (page) => page.evaluate(() => {
  const n = document.getElementById('replay-note');
  return n.hidden ? '' : n.textContent;
});

// The last line pukonbo-replay prints for a script with "state" added: the
// game over line, or the state where the script ran out.
function toolEnd(script) {
  const out = execFileSync(replayTool, { input: script.replace(/\n?$/, '\n') + 'state\n' }).toString().trim();
  return JSON.parse(out.split('\n').at(-1));
}

// Opens a replay through the page's file picker (or dropped on the field),
// then runs its ticks, held, to its end: the state the page then holds.
// text null: the file at name is opened.
async function playInPage(page, name, text, drop = false) {
  if (text === null) {
    await page.setInputFiles('#replay-file', name);
  } else if (drop) {
    await page.evaluate(([name, text]) => {
      const files = new DataTransfer();
      files.items.add(new File([text], name, { type: 'text/plain' }));
      const field = document.getElementById('field');
      for (const type of ['dragenter', 'dragover', 'drop']) {
        field.dispatchEvent(new DragEvent(type, { dataTransfer: files, bubbles: true, cancelable: true }));
      }
    }, [name, text]);
  } else {
    await page.setInputFiles('#replay-file', { name, mimeType: 'text/plain', buffer: Buffer.from(text) });
  }
  await page.waitForFunction(() => Module._pk_replay_state() !== 0);
  // The player's keys reach no replay.
  await page.evaluate(() => pukonboTest.tick(5));
  await page.keyboard.down('ArrowLeft');
  await page.keyboard.press('z');
  await page.evaluate(() => pukonboTest.tick(1000000));
  await page.keyboard.up('ArrowLeft');
  return state(page);
}

const { base, browser, check, problems, run } = await session({ '/': site });

let header = null;
await run(async () => {
  const context = await browser.newContext({ viewport: { width: 640, height: 600 }, acceptDownloads: true });

  await check('a game recorded in the window plays in the page to the same end', async () => {
    const file = path.join(scratch, 'window.txt');
    execFileSync('bash', [path.join(here, 'record_window.sh'), game, file], { stdio: ['ignore', 'inherit', 'inherit'] });
    const text = fs.readFileSync(file, 'utf8');
    header = text.split('\n').slice(0, 2);
    assert.match(text, /^seed \d+$/m, 'no seed in the window recording');
    const expected = toolEnd(text);
    const page = await open(context);
    const shown = await playInPage(page, 'window.txt', text);
    assert.deepEqual(shown, expected);
    if (expected.gameover) {
      // The viewer shows the GAME OVER box over the field, its bar still there.
      await page.waitForSelector('#view-over:not([hidden])');
      assert.equal(await page.textContent('#view-over'), `${expected.gameover.title} ${expected.gameover.text}`);
    } else {
      assert.equal(await replayState(page), 2);
      assert.match(await note(page), /replay has ended/);
      assert.ok(await page.isVisible('#play'), 'no way to a new game after the replay');
    }
    console.log(`     ${expected.gameover ? 'game over' : 'ran out'} at tick ${expected.tick ?? expected.gameover.tick}`);
    await page.close();
  });

  await check('a replay dropped on the field that runs out leaves its last frame, and a new game follows', async () => {
    const page = await open(context);
    const script = 'seed 5\ndown 39\ntick 9\nup 39\ntick 3\n';
    const shown = await playInPage(page, 'short.txt', script, true);
    assert.deepEqual(shown, toolEnd(script));
    assert.equal(shown.tick, 12);
    assert.equal(await replayState(page), 2);
    assert.match(await note(page), /^The replay has ended before the game did\.$/);
    assert.ok(await page.isDisabled('#save'), 'a replay is offered for saving');
    await page.click('#play');
    assert.equal(await replayState(page), 0);
    assert.equal(await note(page), '');
    await page.evaluate(() => pukonboTest.tick(3));
    assert.equal((await state(page)).tick, 3);
    await page.close();
  });

  await check('a game played in the page and saved replays headless to the same end', async () => {
    const page = await open(context);
    // Keys and held ticks; the clock's seed may end the game on the way: then
    // the finished game is saved, after its box.
    await page.keyboard.press('ArrowUp');
    const steps = [['ArrowRight', 12], ['z', 30], ['ArrowDown', 20], ['ArrowLeft', 40], ['z', 25], ['ArrowUp', 9]];
    for (const [key, n] of steps) {
      await page.keyboard.down(key);
      await page.evaluate((n) => pukonboTest.tick(n), 3);
      await page.keyboard.press(key);  // a repeat, as a held key sends them
      await page.keyboard.up(key);
      await page.evaluate((n) => pukonboTest.tick(n), n);
    }
    const end = await state(page);
    if (end.gameover) await page.click('#ok');
    const [download] = await Promise.all([page.waitForEvent('download'), page.click('#save')]);
    const name = download.suggestedFilename();
    const m = name.match(/^pukonbo-\d{4}-\d\d-\d\d-\d{4}-score-(\d+)\.txt$/);
    assert.ok(m, `saved as ${name}`);
    const text = fs.readFileSync(await download.path(), 'utf8');
    if (header) assert.deepEqual(text.split('\n').slice(0, 2), header, 'not the window recording\'s header');
    assert.match(text, /^seed \d+$/m, 'no seed in the page recording');
    assert.match(text, /^down 39$/m, 'the keys were not recorded');
    assert.deepEqual(toolEnd(text), end);
    assert.equal(Number(m[1]), end.gameover ? Number(end.gameover.text.split(' ')[1]) : end.Score);
    console.log(`     ${name}: ${end.gameover ? 'game over' : 'still playing'} at tick ${end.tick ?? end.gameover.tick}`);
    await page.close();
  });

  await check('a replay of 15 MB and a draw of 801 digits play in the page to where pukonbo-replay ends them', async () => {
    // A seeded game whose moves stand on both sides of 15 MB of comments,
    // and the longest draw past 800 digits: the page reads them as the tool does.
    const walk = (keys) => keys.map(([code, n]) => `down ${code}\ntick ${n}\nup ${code}\ntick 2\n`).join('');
    const comments = ('# ' + 'pukonbo '.repeat(6000) + '\n').repeat(320);
    const large = 'seed 4\n' + walk([[39, 20], [38, 30], [90, 1]]) + comments +
      walk([[37, 25], [40, 40], [90, 1], [39, 60]]) + 'tick 400\nstate\n';
    assert.ok(large.length > 15 * 1000 * 1000 && large.length < 16 * 1024 * 1024, `${large.length} bytes`);
    const file = path.join(scratch, 'large.txt');
    fs.writeFileSync(file, large);
    const draw = '0.1' + '0'.repeat(799) + '1';
    const page = await open(context);
    for (const [name, text] of [[file, null], ['draw.txt', `draws 0.5 ${draw} 0.9 ${draw}\ntick 3\nstate\n`]]) {
      const expected = text === null ? JSON.parse(execFileSync(replayTool, [file]).toString().trim().split('\n').at(-1))
        : toolEnd(text);
      assert.deepEqual(await playInPage(page, name, text), expected, path.basename(name));
      console.log(`     ${path.basename(name)}: ${expected.gameover ? 'game over' : 'ran out'} at tick ${expected.tick ?? expected.gameover.tick}`);
    }
    await page.close();
  });

  await check('of replays opened one after the other the last plays, and a file that changes while read is refused', async () => {
    const page = await open(context);
    await page.evaluate(() => pukonboTest.tick(7));
    // The page's reads of the files named here wait for the test's word; a
    // torn one then gives its first bytes only, as a file cut while read does.
    await page.evaluate(() => {
      const slice = Blob.prototype.slice;
      window.gates = {};
      window.hold = (name, torn) => {
        const gate = { torn, done: false };
        gate.promise = new Promise((resolve) => { gate.open = resolve; });
        window.gates[name] = gate;
      };
      File.prototype.slice = function (...args) {
        const part = slice.apply(this, args);
        const gate = window.gates[this.name];
        if (!gate) return part;
        return {
          arrayBuffer() {
            const read = gate.promise.then(() => (gate.torn ? part.slice(0, 7) : part).arrayBuffer());
            // Known once the page has done with the read: its own steps run first.
            read.then(() => setTimeout(() => { gate.done = true; }), () => setTimeout(() => { gate.done = true; }));
            return read;
          },
        };
      };
    });
    const release = (name) => page.evaluate((name) => window.gates[name].open(), name);
    const released = (name) => page.waitForFunction((name) => window.gates[name].done, name);
    const choose = (name, text) =>
      page.setInputFiles('#replay-file', { name, mimeType: 'text/plain', buffer: Buffer.from(text) });

    // Its first 7 bytes alone would be a replay of 5 ticks.
    await page.evaluate(() => window.hold('torn.txt', true));
    await choose('torn.txt', 'tick 5\ntick 5\nseed 9\n');
    await release('torn.txt');
    await released('torn.txt');
    assert.equal(await note(page), 'torn.txt: changed while it was read; open it again');
    assert.equal(await replayState(page), 0, 'a torn file started a replay');
    assert.equal((await state(page)).tick, 7, 'a torn file disturbed the game');

    // The older choice's read ends after the newer one's: the newer plays.
    const older = 'seed 1\ndown 39\ntick 20\n', newer = 'seed 2\ndown 37\ntick 9\n';
    await page.evaluate(() => window.hold('older.txt', false));
    await choose('older.txt', older);
    await choose('newer.txt', newer);
    await page.waitForFunction(() => Module._pk_replay_state() !== 0);
    await release('older.txt');
    await released('older.txt');
    assert.match(await note(page), /^Replay of newer\.txt\./);
    await page.evaluate(() => pukonboTest.tick(1000000));
    assert.deepEqual(await state(page), toolEnd(newer));

    // A file on disk that changes between the choice and its read.
    const disk = path.join(scratch, 'disk.txt');
    fs.writeFileSync(disk, 'seed 4\ntick 30\n');
    await page.evaluate(() => window.hold('disk.txt', false));
    await page.setInputFiles('#replay-file', disk);
    fs.writeFileSync(disk, 'seed 4\ntick 3\n# rewritten while the page read it\n');
    await release('disk.txt');
    await released('disk.txt');
    assert.match(await note(page), /^disk\.txt: (changed while it was read|could not be read: it changed)/);
    assert.match(await note(page), /open it again$/);
    console.log(`     ${await note(page)}`);
    await page.close();
  });

  await check('the page and the window\'s --play refuse the same files in the same words, and nothing starts', async () => {
    // One byte over 16 MB, handed to the page by its path (its bytes would
    // be NULs, were they read).
    const big = path.join(scratch, 'big.txt');
    fs.writeFileSync(big, '');
    fs.truncateSync(big, 16 * 1024 * 1024 + 1);
    const cases = [
      ['bad.txt', 'seed 1\ntick 3\nfly 9\n', /^bad\.txt: line 3: unknown command 'fly'$/],
      ['notes.txt', 'Shopping: bananas\n', /^notes\.txt: line 1: unknown command 'Shopping:'$/],
      ['draw.txt', 'draws 0.5 1.0\ntick\n', /^draw\.txt: line 1: draw 1\.0 is not below 1$/],
      ['picture.png', Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 13]), /^picture\.png: line 1: unknown command '\\x89PNG'$/],
      ['wide.txt', Buffer.from('seed 1\r\ntick 5\r\n', 'utf16le'), /^wide\.txt: not a replay: it holds binary data$/],
      ['empty.txt', '', /^empty\.txt: not a replay: it has no tick to play$/],
      ['long.txt', 'seed 1\n# ' + 'x'.repeat(70000) + '\ntick\n', /^long\.txt: line 2: longer than 65536 bytes$/],
      // A byte-order mark lets no long first line through, cut.
      ['marked.txt', '\ufeff#' + 'x'.repeat(99999) + '\nseed 7\ntick 5\nstate\n', /^marked\.txt: line 1: longer than 65536 bytes$/],
      ['big.txt', null, /^big\.txt: not a replay: it is larger than 16 MB$/],
    ];
    const page = await open(context);
    await page.evaluate(() => pukonboTest.tick(7));
    const env = { ...process.env };
    delete env.DISPLAY;
    delete env.WAYLAND_DISPLAY;
    // The page's words are English (it chooses no language yet): so the window's.
    delete env.LANGUAGE;
    env.LC_ALL = 'C.UTF-8';
    for (const [name, content, message] of cases) {
      if (content !== null) fs.writeFileSync(path.join(scratch, name), content);
      const desktop = spawnSync(path.resolve(game), ['--play', name], { cwd: scratch, env });
      assert.equal(desktop.status, 2, `${name}: pukonbo --play exited ${desktop.status}`);
      const words = desktop.stderr.toString();
      assert.match(words, /^pukonbo: .*\n$/, `${name}: pukonbo --play said ${words}`);
      await page.setInputFiles('#replay-file', path.join(scratch, name));
      await page.waitForFunction(() => !document.getElementById('replay-note').hidden);
      assert.match(await note(page), message);
      assert.equal(await note(page), words.slice('pukonbo: '.length, -1), `${name}: the window's words differ`);
      assert.equal(await replayState(page), 0, `${name} started a replay`);
      assert.equal((await state(page)).tick, 7, `${name} disturbed the game`);
      await page.evaluate(() => { document.getElementById('replay-note').hidden = true; });
    }
    await page.close();
  });

  await context.close();
}, () => fs.rmSync(scratch, { recursive: true, force: true }));
