// Replay links as the page tests share them: pukonbo-replay's state line for
// every tick of a script, the link it makes of a file, and the bad links with
// the words the page and the desktop say for each.
import { execFileSync, spawnSync } from 'node:child_process';
import path from 'node:path';
import zlib from 'node:zlib';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
// A game to its GAME OVER, 1,107 ticks.
export const gameFile = path.join(here, '../replays/bus_route.script');

// pukonbo-replay's state line for every tick of script (trace on), and at
// the end its last line: the game over line, or the state once the script ran out.
export function toolStates(replayTool, script) {
  // The script's own trace and state lines go: the trace is on throughout.
  const plain = script.split('\n').filter((l) => !/^(trace (on|off)|state)$/.test(l)).join('\n');
  const out = execFileSync(replayTool, { input: 'state\ntrace on\n' + plain.replace(/\n?$/, '\n') + 'state\n' });
  const lines = out.toString().trim().split('\n').map((l) => JSON.parse(l));
  const byTick = [];
  for (const l of lines) if (l.tick !== undefined && byTick[l.tick] === undefined) byTick[l.tick] = l;
  const end = lines.at(-1);
  return { byTick, end, total: end.tick ?? end.gameover.tick };
}

// The fragment pukonbo-replay --link makes of a file ("#r=...").
export function toolLink(replayTool, file) {
  const made = spawnSync(replayTool, ['--link', file]);
  if (made.status !== 0) throw new Error(`pukonbo-replay --link: ${made.stderr}`);
  return made.stdout.toString().trim();
}

// Bad links made from a good one (a game of total ticks): [link, the page's
// words, whether pukonbo-replay LINK says the same (it leaves &t= to the viewer)].
export function badLinks(good, total) {
  const b64 = (bytes) => Buffer.from(bytes).toString('base64url');
  const bomb = '#r=' + b64(zlib.deflateRawSync(Buffer.alloc(16 * 1024 * 1024 + 1, 't'), { level: 9 }));
  const notAReplay = '#r=' + b64(zlib.deflateRawSync(Buffer.from('<script>alert(1)</script>\n')));
  return [
    ['#r=seed 7', 'bad replay link: it is not base64url after #r=', true],
    ['#r=AQUA+v90aWNrCg', 'bad replay link: it is not base64url after #r=', true],
    ['#r=A', 'bad replay link: it is cut short', true],
    ['#r=', 'bad replay link: it is cut short', true],
    [good.slice(0, Math.floor(good.length / 2)), 'bad replay link: it is cut short', true],
    ['#r=_w', 'bad replay link: its data is not DEFLATE', true],
    ['#r=AQUA-v90aWNrCgAA', 'bad replay link: its data is not DEFLATE', true],
    [bomb, 'bad replay link: it unpacks to more than 16 MB', true],
    [notAReplay, "the link: line 1: unknown command '<script>alert(1)</script>'", true],
    [good + '&t=ten', "bad replay link: &t= takes a tick, not 'ten'", true],
    [good + '&t=', "bad replay link: &t= takes a tick, not ''", true],
    [good + '&speed=2', "bad replay link: unknown part 'speed=2'", true],
    [good + '&t=' + (total + 1), `the link: bad replay link: &t=${total + 1} is past the end, tick ${total}`, false],
  ];
}
