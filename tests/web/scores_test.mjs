// The page's world score table in Chromium, Firefox ESR and WebKitGTK,
// against a real pukonbo-server on SQLite that this test starts on a free
// port, serving the built page: a game played in real time to GAME OVER on
// the ticket's seed is entered under a name, shows its rank, stands in the
// table as text, and its entry plays in the page to the same GAME OVER; with
// the server gone the entry is refused in words and the page plays on; on a
// static host the table is hidden and the page plays as before.
// Games are played with no input, so a seed alone decides how a game ends:
// pukonbo-replay tells the tick and the score before it is played, and the
// test takes a ticket whose game is short (a new page, a new ticket).
//   node tests/web/scores_test.mjs SITE_DIR PUKONBO_SERVER PUKONBO_REPLAY
// PUKONBO_ENGINES=firefox,webkit picks engines (all three by default).
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { kEngines, launchEngine, serveSite } from './engines.mjs';
import { checks } from './serve.mjs';

const [site, serverTool, replayTool] = process.argv.slice(2);
if (!site || !fs.existsSync(path.join(site, 'index.html')) || !serverTool || !replayTool) {
  console.error('usage: node scores_test.mjs SITE_DIR PUKONBO_SERVER PUKONBO_REPLAY (a site built by scripts/web.sh build)');
  process.exit(2);
}
const engines = (process.env.PUKONBO_ENGINES || kEngines.join(',')).split(',').filter(Boolean);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
// Generous: a busy machine, and WebKit under Xvfb draws few frames.
const kWaitMs = 240000;
// A game short enough to play in real time: 10 s. Nine seeds in ten with
// no input end sooner; the tenth page's ticket is played whatever it gives.
const kShortTicks = 640;
const kPages = 10;

// How the game of a seed played with no input ends: { tick, text }.
function gameOf(seed) {
  const out = execFileSync(replayTool, { input: `seed ${seed}\ntick 1000000\n` }).toString().trim();
  const over = JSON.parse(out.split('\n').at(-1)).gameover;
  if (!over) throw new Error(`seed ${seed}: no GAME OVER in a million ticks`);
  return over;
}

const work = fs.mkdtempSync(path.join(os.tmpdir(), 'pukonbo-scores-'));
// pukonbo-server on a port of its choice, once it says where it serves.
// Each server its own log: the line of a server stopped before names a dead port.
let server = null;
let servers = 0;
async function startServer() {
  const log = path.join(work, `server-${++servers}.log`);
  const out = fs.openSync(log, 'a');
  const child = spawn(serverTool, ['--listen', '127.0.0.1:0', '--site', site, '--db', `sqlite:${work}/scores.db`,
    '--secret-file', `${work}/ticket.key`], { stdio: ['ignore', out, out] });
  fs.closeSync(out);
  const exited = new Promise((resolve) => child.once('exit', resolve));
  for (const deadline = Date.now() + kWaitMs; ; await sleep(50)) {
    const m = /serving http:\/\/127\.0\.0\.1:(\d+)\//.exec(fs.readFileSync(log, 'utf8'));
    if (m) {
      server = { base: `http://127.0.0.1:${m[1]}`, stop: () => (child.kill('SIGKILL'), exited) };
      return;
    }
    if (child.exitCode !== null) throw new Error(`pukonbo-server ended: ${fs.readFileSync(log, 'utf8').trim()}`);
    if (Date.now() > deadline) throw new Error('pukonbo-server did not serve within the time');
  }
}

const statics = await serveSite(site);
const { check, failed } = checks();

async function run(name) {
  const d = await launchEngine(name);
  console.log(`     ${name}: ${d.version}`);
  const C = (what) => `${name}: ${what}`;
  const waitFor = async (what, fn, ...args) => {
    for (const deadline = Date.now() + kWaitMs; ; await sleep(50)) {
      const v = await d.evaluate(fn, ...args);
      if (v) return v;
      if (Date.now() > deadline) assert.fail(`${what}: not within ${kWaitMs / 1000} s`);
    }
  };
  // The page loaded, its game started and its score script has asked the origin.
  const open = async (base) => {
    await d.goto(`${base}/?test=free`);
    const said = await waitFor('the game starts and the table is asked', () => {
      // A browser's own error page (WebKit's for a refused connection) is no page of ours.
      if (document.readyState !== 'loading' && !document.getElementById('field'))
        return `no page of ours, but ${location.href} "${document.title}"`;
      const problem = document.getElementById('problem');
      if (problem && !problem.hidden) return problem.textContent;
      return window.pukonboTest !== undefined && window.Module.scores !== undefined && Module.scores.table !== null;
    });
    if (said !== true) assert.fail(`the game at ${base} did not start; the page says: ${said}`);
  };
  // The page at base, its waiting game seeded by a ticket whose game is
  // short; returns how that game ends.
  const openTicketed = async (base) => {
    for (let page = 1; ; ++page) {
      await open(base);
      await waitFor('the waiting game seeded by a ticket', () => Module.scores.ticketed());
      const seed = await d.evaluate(() => Number(/^seed (\d+)$/m.exec(Module.UTF8ToString(Module._pk_recording()))[1]));
      const game = gameOf(seed);
      if (game.tick <= kShortTicks || page === kPages) return game;
    }
  };
  // A game played in real time from a tap on the field, to its GAME OVER box.
  const playToTheEnd = async () => {
    await d.click('#field');
    await waitFor('the box', () => document.getElementById('over').open);
    return d.evaluate(() => ({ text: document.getElementById('over-text').textContent, ticks: pukonboTest.ticks() }));
  };
  try {
    await check(C('a game played to GAME OVER enters the table, and its entry plays to the same end'), async () => {
      if (!server) await startServer();
      const game = await openTicketed(server.base);
      assert.equal(await d.evaluate(() => [Module.scores.table, document.getElementById('scores').hidden].join()), 'true,false');
      const end = await playToTheEnd();
      assert.deepEqual(end, { text: game.text, ticks: game.tick }, 'the page played another game than its ticket\'s seed gives');
      // A name that would be markup if it were written as HTML.
      const player = `<b>${name.slice(0, 3)}</b> & co`;
      assert.equal(await d.evaluate(() => document.getElementById('enter').hidden), false, 'no offer to enter');
      await d.evaluate((player) => { document.getElementById('name').value = `  ${player} `; }, player);
      await d.click('#send');
      const said = await waitFor('the answer', () => {
        const t = document.getElementById('entered').textContent;
        return /^(Rank|Not entered)/.test(t) && t;
      });
      const m = /^Rank (\d+) in the world table, with (\d+)\.$/.exec(said);
      assert.ok(m, `the page says: ${said}`);
      assert.equal(`SCORE ${m[2]}`, end.text, 'the server found another score');
      // The table, from the server's own answer, and on the page as text.
      const listed = await (await fetch(`${server.base}/api/scores?limit=100`)).json();
      const mine = listed.scores.find((s) => s.name === player);
      assert.ok(mine, `"${player}" is not in the table: ${JSON.stringify(listed)}`);
      assert.deepEqual([mine.rank, mine.ticks], [Number(m[1]), end.ticks]);
      await d.click('#ok');
      await waitFor('"Play again"', () => !document.getElementById('again').hidden);
      await d.click('#scores');
      const row = await waitFor('the table shown', (player) => {
        const rows = [...document.querySelectorAll('#board-rows tr')];
        const i = rows.findIndex((r) => r.cells[1].textContent === player);
        return document.getElementById('board').open && i >= 0 && i + 1;
      }, player);
      assert.equal(await d.evaluate(() => document.querySelector('#board-rows b')), null, 'a name became markup');
      await d.click(`#board-rows tr:nth-child(${row}) button`);
      await waitFor('the entry plays', () => Module._pk_replay_state() !== 0);
      // It plays in the viewer, in real time, to the box of the game played.
      const replayed = await waitFor('the entry\'s GAME OVER', () => {
        const box = document.getElementById('view-over');
        if (box.hidden) return false;
        const title = box.querySelector('strong').textContent;
        return { text: box.textContent.slice(title.length).trim(), ticks: pukonboTest.ticks() };
      });
      assert.deepEqual(replayed, end);
      // A replay ends in the viewer's box: the GAME OVER dialog, where a game
      // is offered to the table, stays shut.
      assert.equal(await d.evaluate(() => document.getElementById('over').open), false, 'a replay offered to enter');
      assert.deepEqual([...d.problems, ...(await d.evaluate(() => document.getElementById('problem').hidden ? [] : ['the page says something']))], []);
    });

    await check(C('the server gone: the ticketed game is refused in words, and the page plays on'), async () => {
      if (!server) await startServer();
      await openTicketed(server.base);
      await server.stop();
      server = null;
      await playToTheEnd();
      await d.evaluate(() => { document.getElementById('name').value = 'Nobody'; });
      await d.click('#send');
      const said = await waitFor('the words', () => {
        const t = document.getElementById('entered').textContent;
        return /^Not entered: the score table did not answer/.test(t) && t;
      });
      console.log(`     ${said}`);
      await d.click('#ok');
      await d.click('#play');
      await waitFor('a new game ticks', () => pukonboTest.ticks() > 0 && !document.getElementById('over').open);
    });

    await check(C('on a static host: no table, nothing said, and the page plays'), async () => {
      const before = d.problems.length;  // the server gone above was said, on purpose
      await open(statics.base);
      // No ticket here: the test's own seed, of a short game (247 ticks).
      await d.evaluate(() => pukonboTest.seed(5));
      const game = gameOf(5);
      assert.deepEqual(
        await d.evaluate(() => [Module.scores.table, document.getElementById('scores').hidden,
          document.getElementById('problem').hidden]),
        [false, true, true],
      );
      assert.deepEqual(await playToTheEnd(), { text: game.text, ticks: game.tick });
      assert.equal(await d.evaluate(() => document.getElementById('enter').hidden), true, 'an offer to enter');
      const seen = await d.evaluate(() => window.pukonboWatch);
      // The one request a static host cannot answer is the table's.
      assert.deepEqual(statics.failures, []);
      assert.deepEqual([...d.problems.slice(before), ...seen.problems, ...seen.violations], []);
    });
  } finally {
    await d.close().catch((e) => console.log(`     ${name}: closing: ${e.message}`));
  }
}

try {
  for (const name of engines) await run(name);
} finally {
  statics.close();
  if (server) await server.stop();
  fs.rmSync(work, { recursive: true, force: true });
}
process.exit(failed() ? 1 : 0);
