// The page benchmark: page weight, first frame (the game's and the floor
// page's), key-to-canvas latency, renderer CPU per second of
// play against the floor page, and ticks per second (also on an emulated
// phone at 4x CPU throttling, game and floor), in Debian's headless
// Chromium on loopback. Prints figures; asserts nothing about speed.
//   node bench/web/web.mjs SITE_DIR [--pairs N] [--seconds S] [--baseline SITE_DIR]
// --baseline: another build of the page (an older commit's build-web/), its
// first frame measured in turn with this one's, load by load, in one run.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import zlib from 'node:zlib';

const kClockTicks = 100;  // USER_HZ: /proc counts CPU time in hundredths of a second
import { launch, serve } from '../../tests/web/serve.mjs';

const args = process.argv.slice(2);
const site = args[0];
let pairs = 5, seconds = 10, baseline = null;
for (let i = 1; i < args.length; i += 2) {
  if (args[i] === '--baseline' && args[i + 1]) {
    baseline = args[i + 1];
    continue;
  }
  const v = Number(args[i + 1]);
  if (!Number.isInteger(v) || v < 1) {
    console.error(`web.mjs: ${args[i]} takes a whole number from 1`);
    process.exit(2);
  }
  if (args[i] === '--pairs') pairs = v;
  else if (args[i] === '--seconds') seconds = v;
  else {
    console.error('usage: node bench/web/web.mjs SITE_DIR [--pairs N] [--seconds S] [--baseline SITE_DIR]');
    process.exit(2);
  }
}
if (!site || !fs.existsSync(path.join(site, 'index.html'))) {
  console.error(`web.mjs: no page in '${site}' (scripts/web.sh build makes one)`);
  process.exit(2);
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor((xs.length - 1) / 2)];
const span = (xs, d) =>
  `${median(xs).toFixed(d)} [${Math.min(...xs).toFixed(d)}, ${Math.max(...xs).toFixed(d)}]`;

// --- Page weight: every file the page loads, gzipped as a server would -------
// (with the manifest, its icons and the service worker: what an install fetches).
let total = 0;
for (const file of fs.readdirSync(site).sort()) {
  if (!fs.statSync(path.join(site, file)).isFile()) continue;
  const data = fs.readFileSync(path.join(site, file));
  const gz = zlib.gzipSync(data, { level: 9 }).length;
  total += gz;
  console.log(`weight ${file}: ${data.length} B, gzipped ${gz} B`);
}
console.log(`page weight, gzipped: ${(total / 1024).toFixed(1)} KiB (${total} B)`);

const floorDir = path.dirname(fileURLToPath(import.meta.url));
const { server, base } = await serve({ '/': site, '/floor/': floorDir, ...(baseline && { '/baseline/': baseline }) });
// A switch of our own marks this browser's process, so its tree can be found in /proc.
const mark = `--pukonbo-bench=${process.pid}`;
const browser = await launch([mark]);

// CPU seconds (user + sys) of the whole browser: every process descended from
// the one started with our mark (browser, renderers, GPU, utility).
function browserCpu() {
  const procs = new Map();
  for (const pid of fs.readdirSync('/proc').filter((d) => /^\d+$/.test(d))) {
    try {
      const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
      const f = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      procs.set(pid, { ppid: f[1], cpu: (Number(f[11]) + Number(f[12])) / kClockTicks });
    } catch {}
  }
  const root = [...procs.keys()].find((pid) => {
    try {
      return fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8').split('\0').includes(mark);
    } catch {
      return false;
    }
  });
  const tree = new Set([root]);
  for (let grown = true; grown; ) {
    grown = false;
    for (const [pid, p] of procs) {
      if (!tree.has(pid) && tree.has(p.ppid)) {
        tree.add(pid);
        grown = true;
      }
    }
  }
  let cpu = 0;
  for (const pid of tree) cpu += procs.get(pid)?.cpu ?? 0;
  return cpu;
}
console.log(`machine: ${os.cpus()[0].model}, ${os.cpus().length} cores; Chromium ${browser.version()}`);
console.log(`load before: ${os.loadavg().map((l) => l.toFixed(2)).join(' ')}`);

try {
  // --- First frame: navigation start to the first drawn field ---------------
  // The game's and the floor page's, load by load in turn.
  // The game's page also marks when it has drawn the town it shows until
  // the game's first frame (pukonbo-town): [first frame, town] for it.
  async function firstFrame(url) {
    const context = await browser.newContext();
    const page = await context.newPage();
    await page.goto(url);
    const ms = await page.evaluate(
      () =>
        new Promise((resolve) => {
          const look = () => {
            const m = performance.getEntriesByName('pukonbo-first-frame')[0];
            const town = performance.getEntriesByName('pukonbo-town')[0];
            if (m) resolve([m.startTime, town ? town.startTime : NaN]);
            else setTimeout(look, 5);
          };
          look();
        }),
    );
    await context.close();
    return ms;
  }
  const first = [], floorFirst = [], town = [], baselineFirst = [];
  for (let i = 0; i <= 2 * pairs; ++i) {
    const [game, townMs] = await firstFrame(base + '/');
    const [floor] = await firstFrame(base + '/floor/floor.html');
    // An older build may not mark its first frame's town: its first frame is what counts.
    const older = baseline && (await firstFrame(base + '/baseline/'))[0];
    if (i === 0) continue;  // the first loads also warm Chromium's own caches
    first.push(game);
    town.push(townMs);
    floorFirst.push(floor);
    if (baseline) baselineFirst.push(older);
  }
  console.log(`first frame from navigation, ms: ${span(first, 1)}; floor page ${span(floorFirst, 1)};` +
    ` game / floor ${span(first.map((g, i) => g / floorFirst[i]), 2)}`);
  console.log(`town drawn from navigation (before the game's code), ms: ${span(town, 1)};` +
    ` town / floor page's first frame ${span(town.map((t, i) => t / floorFirst[i]), 2)}; goal <= 1.3`);
  if (baseline) {
    console.log(`first frame of the baseline (${baseline}), ms: ${span(baselineFirst, 1)};` +
      ` game / baseline ${span(first.map((g, i) => g / baselineFirst[i]), 2)}`);
  }
  // What the first frame needs: the page, its style sheet and font, its
  // script, the game's loader and wasm; after it the page loads the replay
  // buttons' script, the score table's and the worker's registration. The
  // icons, the manifest, the worker, a language's words, the viewer and the
  // links come later or never.
  // The font is weighed as it is served: woff2 is compressed already, and
  // servers send it as it is (gzip would make it larger).
  const gzipped = (f, dir = site) => (!fs.existsSync(path.join(dir, f)) ? 0
    : f.endsWith('.woff2') ? fs.statSync(path.join(dir, f)).size
    : zlib.gzipSync(fs.readFileSync(path.join(dir, f)), { level: 9 }).length);
  const needed = ['index.html', 'paint.js', 'page.css', 'pukonbo.woff2', 'page.js', 'pukonbo.js', 'pukonbo.wasm'];
  const after = ['replays.js', 'scores.js', 'install.js'];
  const neededBytes = needed.reduce((n, f) => n + gzipped(f), 0);
  const baselineBytes = baseline && needed.reduce((n, f) => n + gzipped(f, baseline), 0);
  const afterBytes = after.reduce((n, f) => n + gzipped(f), 0);
  // Per file, so a change in the first load shows where it is.
  console.log(`first frame's files, gzipped: ${(neededBytes / 1024).toFixed(1)} KiB (${neededBytes} B: ` +
    `${needed.map((f) => `${f} ${gzipped(f)}`).join(', ')}); goal <= 64 KiB (65,536 B), ` +
    `${neededBytes <= 65536 ? 'met' : `${neededBytes - 65536} B over`}; ` +
    `loaded after the first frame: ${afterBytes} B (${after.join(', ')})`);
  if (baseline) console.log(`the baseline's first frame's files, gzipped: ${(baselineBytes / 1024).toFixed(1)} KiB (${baselineBytes} B)`);

  // --- Key to canvas: a key's time stamp to the first animation frame whose
  // canvas shows the hero changed, in fresh pages ----------------------------
  // The floor page is measured the same way: its key turns its first sprite,
  // drawn in the next frame, so what the browser itself adds between a key
  // and the screen shows beside the game's figure.
  async function keyToCanvas(url, game) {
    const latencies = [], frameMs = [], fromHeard = [];
    const keyPages = Math.max(3, 5 * pairs);
    const arrows = ['ArrowLeft', 'ArrowUp', 'ArrowRight', 'ArrowDown'];
    for (let i = 0; i < keyPages; ++i) {
      const context = await browser.newContext({ viewport: { width: 1000, height: 1000 } });
      const page = await context.newPage();
      await page.goto(url);
      if (game) {
        await page.waitForFunction(() => window.pukonboTest !== undefined);
        await page.evaluate(() => pukonboTest.seed(-1));
        await page.keyboard.press('x');  // starts the game; the hero stays as he is
      }
      await page.waitForTimeout(300 + Math.random() * 100);
      // Watches the hero's square from an animation frame callback queued
      // after the page's, so it sees each frame as the page left it.
      await page.evaluate((game) => {
        const s = game ? pukonboTest.state().sprites.zumika0 : { x: 32, y: 32 };
        const ctx = document.getElementById('field').getContext('2d');
        const hero = () => ctx.getImageData(s.x, s.y, 32, 32).data.join();
        const before = hero();
        let key = -1, heard = -1, last = 0;
        const gaps = [];
        window.keyToCanvas = new Promise((resolve) => {
          document.addEventListener('keydown', (e) => {
            if (key >= 0) return;
            key = e.timeStamp;
            heard = performance.now();
          }, { capture: true });
          const frame = (t) => {
            if (last) gaps.push(t - last);
            last = t;
            if (key >= 0 && hero() !== before) {
              gaps.sort((a, b) => a - b);
              const now = performance.now();
              resolve([now - key, gaps[gaps.length >> 1], now - heard]);
            } else {
              requestAnimationFrame(frame);
            }
          };
          requestAnimationFrame(frame);
        });
      }, game);
      await page.waitForTimeout(50 + Math.random() * 50);
      const arrow = arrows[i % 4];
      await page.keyboard.down(arrow);
      const [ms, gap, heard] = await page.evaluate(() => window.keyToCanvas);
      await page.keyboard.up(arrow);
      latencies.push(ms);
      frameMs.push(gap);
      fromHeard.push(heard);
      await context.close();
    }
    const stats = (xs) => {
      xs = [...xs].sort((a, b) => a - b);
      return { n: xs.length, mean: xs.reduce((a, b) => a + b, 0) / xs.length,
        p95: xs[Math.ceil(0.95 * xs.length) - 1], max: xs[xs.length - 1] };
    };
    return { ...stats(latencies), heard: stats(fromHeard), frame: median(frameMs) };
  }
  const keyGame = await keyToCanvas(base + '/?test', true);
  const keyFloor = await keyToCanvas(base + '/floor/floor.html', false);
  const frame = keyGame.frame;
  const figures = (k) => `mean ${k.mean.toFixed(1)}, p95 ${k.p95.toFixed(1)}, max ${k.max.toFixed(1)}`;
  console.log(`key to canvas, ms (${keyGame.n} fresh pages): ${figures(keyGame)}; floor page ${figures(keyFloor)};` +
    ` limit of the frame (${frame.toFixed(1)} ms): mean ${(frame / 2).toFixed(1)}, max ${frame.toFixed(1)};` +
    ` goal mean <= 9, p95 <= 17`);
  // The same from the moment the page heard the key: without the time the
  // browser takes to hand it over, which no page can change.
  console.log(`key heard to canvas, ms: ${figures(keyGame.heard)}; floor page ${figures(keyFloor.heard)}`);

  // --- CPU per second of play, and ticks ------------------------------------
  // Renderer main-thread task time (CDP Performance.getMetrics TaskDuration)
  // over the run; A B A B, fresh page each run.
  async function run3(url) {
    const keep = seconds;
    seconds = 3;
    try {
      return Math.round((await run(url, true)).tps * 3);
    } finally {
      seconds = keep;
    }
  }
  // slow: a phone (390 x 844 at 3 device pixels a CSS pixel, touch) whose
  // CPU runs that many times slower, from the load on.
  async function run(url, game, slow = 0) {
    // Room for the field at 2x, as the floor's.
    const context = await browser.newContext(slow
      ? { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true }
      : { viewport: { width: 1000, height: 1000 } });
    const page = await context.newPage();
    if (slow) await (await context.newCDPSession(page)).send('Emulation.setCPUThrottlingRate', { rate: slow });
    await page.goto(url);
    if (game) {
      await page.waitForFunction(() => window.pukonboTest !== undefined);
      // Draws of 0: the game never ends, so every second is a second of play.
      await page.evaluate(() => pukonboTest.seed(-1));
      await page.keyboard.press('x');  // the game waits for a first key
    }
    await page.waitForTimeout(500);
    const cdp = await context.newCDPSession(page);
    await cdp.send('Performance.enable');
    const metric = async (name) =>
      (await cdp.send('Performance.getMetrics')).metrics.find((m) => m.name === name).value;
    const t0 = await metric('TaskDuration');
    const b0 = browserCpu();
    // Ticks counted between two animation frames, read after the page's own
    // frame work, on the clock the page's accumulator runs on.
    const ticks = await page.evaluate(
      ([game, ms]) =>
        new Promise((resolve) => {
          const count = () => (game ? pukonboTest.ticks() : floorTicks());
          let n0 = -1, s0 = 0;
          const frame = (now) => {
            if (n0 < 0) [n0, s0] = [count(), now];
            if (now - s0 >= ms) resolve([count() - n0, now - s0]);
            else requestAnimationFrame(frame);
          };
          requestAnimationFrame(frame);
        }),
      [game, seconds * 1000],
    );
    const t1 = await metric('TaskDuration');
    const b1 = browserCpu();
    await context.close();
    const s = ticks[1] / 1000;
    return { cpu: (t1 - t0) / s, all: (b1 - b0) / s, tps: ticks[0] / s };
  }
  const kinds = [
    ['game, field composited in wasm', base + '/?test'],
    ['game, sprites on the canvas', base + '/?test&draw=canvas'],
    ['floor', base + '/floor/floor.html'],
  ];
  const results = Object.fromEntries(kinds.map(([k]) => [k, []]));
  for (let p = 0; p < pairs; ++p) {
    for (const [kind, url] of kinds) results[kind].push(await run(url, kind !== 'floor'));
  }
  for (const [kind] of kinds) {
    console.log(`${kind}: renderer task s per s ${span(results[kind].map((r) => r.cpu), 4)};` +
      ` whole browser CPU s per s ${span(results[kind].map((r) => r.all), 3)};` +
      ` ticks per s ${span(results[kind].map((r) => r.tps), 2)}`);
  }
  for (const [kind] of kinds.slice(0, 2)) {
    const tasks = results[kind].map((r, i) => r.cpu / results.floor[i].cpu);
    const all = results[kind].map((r, i) => r.all / results.floor[i].all);
    console.log(`${kind} / floor: renderer task time ${span(tasks, 2)}; whole browser CPU ${span(all, 2)}`);
  }
  // Ticks over exactly 3 s of frames, the game's own count.
  const three = [];
  for (let p = 0; p < pairs; ++p) three.push((await run3(base + '/?test')) / 3);
  console.log(`game ticks per s over 3 s: ${span(three, 1)}`);
  // Slow phones: the same game at 4x CPU throttling, in phone emulation, and
  // the floor so, round by round, for what the machine itself allows.
  const slow = [], slowFloor = [];
  for (let p = 0; p < pairs; ++p) {
    slow.push(await run(base + '/?test', true, 4));
    slowFloor.push(await run(base + '/floor/floor.html', false, 4));
  }
  console.log(`phone at 4x CPU throttling: ticks per s ${span(slow.map((r) => r.tps), 2)};` +
    ` renderer task s per s ${span(slow.map((r) => r.cpu), 4)}`);
  console.log(`floor, phone at 4x CPU throttling: ticks per s ${span(slowFloor.map((r) => r.tps), 2)};` +
    ` renderer task s per s ${span(slowFloor.map((r) => r.cpu), 4)}`);
  console.log(`load after: ${os.loadavg().map((l) => l.toFixed(2)).join(' ')}`);
} finally {
  await browser.close();
  server.close();
}
