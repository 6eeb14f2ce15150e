// Three browser engines behind one small driver, for the checks that run in
// all of them (engines_test.mjs): Debian's Chromium through playwright-core,
// Firefox ESR through puppeteer-core over WebDriver BiDi, and WebKitGTK
// through its own WebDriver (WebKitWebDriver starting MiniBrowser) over plain
// W3C WebDriver, under a private Xvfb. Also the test server: the site, a
// watcher script put first into each test load of the page, a way to take
// the network away, and a log of what it failed to serve.
//
// A driver: name, version, can ({ touch, keyCode, buttonKeys }), problems (what the
// engine itself reported: console errors, uncaught errors), goto(url),
// reload(), evaluate(fn, ...args), keyDown(key), keyUp(key), press(key),
// keyWithCode(key, code), click(selector), touchDown(id, x, y), touchUp(id),
// viewport(width, height), screenshot(file), close(). Keys are named as
// KeyboardEvent.key names them ('ArrowLeft', 'z', 'Enter').
//
// A browser may be started with settings a player can make: { wasm: false }
// (WebAssembly switched off) and { minimumFontSize: px }; an engine whose
// driver cannot make one throws an Unsupported error that says why.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { chromium } from 'playwright-core';
import puppeteer from 'puppeteer-core';
import { contentType } from './serve.mjs';

export const kEngines = ['chromium', 'firefox', 'webkit'];
const kViewport = { width: 1024, height: 768 };
// Launches and sessions on a busy two-core machine take seconds, not
// milliseconds: Firefox took 10 s beside other builds.
const kLaunchMs = 180000;

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
// The Xvfb and the WebDriver started here never outlive the test, however it ends.
const children = new Set();
process.on('exit', () => {
  for (const child of children) child.kill();
});
function start(command, args, options) {
  const child = spawn(command, args, options);
  children.add(child);
  child.once('exit', () => children.delete(child));
  return child;
}
// The call of fn with args, as source for any engine.
const call = (fn, args) => `(${fn})(...${JSON.stringify(args)})`;

// --- The test server --------------------------------------------------------

// Runs before anything else on a page: records console errors, uncaught
// errors, files that failed to load, content-policy violations and the keys
// the page saw, in window.pukonboWatch. Engines whose drivers cannot run a
// script before the page's own (WebKit's) see them only this way.
const kWatcher = `"use strict";
(function () {
  const seen = (window.pukonboWatch = { problems: [], violations: [], keys: [] });
  const error = console.error;
  console.error = function () {
    seen.problems.push("console: " + Array.from(arguments).map(String).join(" "));
    return error.apply(this, arguments);
  };
  window.addEventListener("error", function (e) {
    const t = e.target;
    if (t && t !== window) seen.problems.push("failed to load: " + (t.src || t.href || t.tagName));
    else seen.problems.push("page error: " + e.message);
  }, true);
  window.addEventListener("unhandledrejection", function (e) {
    seen.problems.push("unhandled rejection: " + ((e.reason && e.reason.message) || e.reason));
  });
  document.addEventListener("securitypolicyviolation", function (e) {
    seen.violations.push(e.violatedDirective + ": " + (e.blockedURI || "inline"));
  });
  for (const type of ["keydown", "keyup"])
    document.addEventListener(type, function (e) { seen.keys.push([type, e.key, e.code]); }, true);
})();
`;

// Serves SITE on a free loopback port. A request for the page with a query
// (every test load: ?test=..., ?watch) gets the watcher as its first script;
// the service worker fetches index.html without one and so keeps the page as
// built. down = true answers nothing (the network gone); failures lists what
// was asked for and not there. /probe.html is a page that breaks the site's
// own content policy, for showing that the watcher sees a violation;
// /?old-policy is the page with a policy that does not let WebAssembly in.
export async function serveSite(site) {
  const page = fs.readFileSync(path.join(site, 'index.html'), 'utf8');
  const policy = page.match(/<meta http-equiv="Content-Security-Policy"[^>]*>/);
  if (!policy) throw new Error(`${site}/index.html has no content policy`);
  const watched = page.replace(policy[0], `${policy[0]}\n<script src="engines-watch.js"></script>`);
  const probe = `<!doctype html><html><head><meta charset="utf-8">${policy[0]}
<script src="engines-watch.js"></script><link rel="icon" href="data:,"><title>probe</title></head>
<body><p style="color: red">An inline style, which the policy refuses.</p></body></html>`;
  const state = { down: false, failures: [] };
  const sockets = new Set();
  const server = http.createServer((req, res) => {
    if (state.down) {
      req.socket.destroy();
      return;
    }
    const url = new URL(req.url, 'http://127.0.0.1');
    const send = (type, body) => {
      res.writeHead(200, { 'content-type': type, 'cache-control': 'no-store' });
      res.end(body);
    };
    const rel = decodeURIComponent(url.pathname).replace(/^\/+/, '') || 'index.html';
    if (rel === 'engines-watch.js') return send(contentType(rel), kWatcher);
    if (rel === 'probe.html') return send(contentType(rel), probe);
    // ?old-policy: the page as an engine older than 'wasm-unsafe-eval' reads its policy.
    if (rel === 'index.html' && url.searchParams.has('old-policy'))
      return send(contentType(rel), watched.replace(" 'wasm-unsafe-eval'", ''));
    if (rel === 'index.html' && url.search) return send(contentType(rel), watched);
    const file = path.join(site, path.normalize('/' + rel));
    fs.readFile(file, (err, data) => {
      if (err) {
        state.failures.push(`404: ${url.pathname}`);
        res.writeHead(404);
        res.end();
        return;
      }
      send(contentType(file), data);
    });
  });
  server.on('connection', (s) => {
    sockets.add(s);
    s.on('close', () => sockets.delete(s));
  });
  await new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(0, '127.0.0.1', resolve);
  });
  return {
    base: `http://127.0.0.1:${server.address().port}`,
    failures: state.failures,
    // The network gone: open connections too, so that nothing kept alive answers.
    set down(on) {
      state.down = on;
      if (on) for (const s of sockets) s.destroy();
    },
    close() {
      for (const s of sockets) s.destroy();
      server.close();
    },
  };
}

// --- Chromium and Firefox ----------------------------------------------------

// What the two drivers do alike: playwright-core's and puppeteer-core's pages
// take these calls, and report console errors and uncaught errors, the same way.
function pageDriver(browser, page) {
  const problems = [];
  page.on('console', (m) => m.type() === 'error' && problems.push(`console: ${m.text()}`));
  page.on('pageerror', (e) => problems.push(`page error: ${e.message}`));
  return {
    problems,
    goto: (url) => page.goto(url),
    reload: () => page.reload(),
    evaluate: (fn, ...args) => page.evaluate(call(fn, args)),
    keyDown: (key) => page.keyboard.down(key),
    keyUp: (key) => page.keyboard.up(key),
    press: (key) => page.keyboard.press(key),
    click: (selector) => page.click(selector),
    screenshot: (file) => page.screenshot({ path: file }),
    close: () => browser.close(),
  };
}

export class Unsupported extends Error {}

// --- Chromium ---------------------------------------------------------------

async function launchChromium(settings) {
  // V8 without its compilers has no WebAssembly: what Chromium does for a
  // site whose optimiser the user or an administrator switched off
  // (--noexpose-wasm no longer hides it in Chromium 156). A minimum font
  // size is a profile's preference, so such a browser gets a profile.
  const options = {
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    timeout: kLaunchMs,
    args: settings.wasm === false ? ['--js-flags=--jitless'] : [],
  };
  let browser, context, profile = null;
  if (settings.minimumFontSize) {
    profile = fs.mkdtempSync(path.join(os.tmpdir(), 'pukonbo-chromium-'));
    fs.mkdirSync(path.join(profile, 'Default'));
    fs.writeFileSync(path.join(profile, 'Default', 'Preferences'),
      JSON.stringify({ webkit: { webprefs: { minimum_font_size: settings.minimumFontSize } } }));
    context = await chromium.launchPersistentContext(profile, { ...options, viewport: kViewport });
    browser = { version: () => context.browser()?.version() ?? '', close: () => context.close() };
  } else {
    browser = await chromium.launch(options);
    context = await browser.newContext({ viewport: kViewport });
  }
  context.setDefaultTimeout(kLaunchMs);
  const page = context.pages()[0] || (await context.newPage());
  const cdp = await context.newCDPSession(page);
  const points = new Map();
  const touch = (type) =>
    cdp.send('Input.dispatchTouchEvent', { type, touchPoints: [...points.values()] });
  return {
    name: 'chromium',
    version: `Chromium ${browser.version()}`,
    can: { touch: true, keyCode: true, buttonKeys: true },
    ...pageDriver(browser, page),
    // A key as another layout gives it: its own key name on a given place.
    async keyWithCode(key, code) {
      const at = { key, code, text: key, unmodifiedText: key, windowsVirtualKeyCode: key.toUpperCase().charCodeAt(0) };
      if (/^Key[A-Z]$/.test(code)) at.windowsVirtualKeyCode = code.charCodeAt(3);
      await cdp.send('Input.dispatchKeyEvent', { type: 'keyDown', ...at });
      await cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', key, code, windowsVirtualKeyCode: at.windowsVirtualKeyCode });
    },
    viewport: (width, height) => page.setViewportSize({ width, height }),
    async touchDown(id, x, y) {
      points.set(id, { x, y, id });
      await touch(points.size === 1 ? 'touchStart' : 'touchMove');
    },
    async touchUp(id) {
      points.delete(id);
      await touch(points.size === 0 ? 'touchEnd' : 'touchMove');
    },
    // A profile made for a setting goes with the browser.
    async close() {
      await browser.close();
      if (profile) fs.rmSync(profile, { recursive: true, force: true });
    },
  };
}

// --- Firefox ----------------------------------------------------------------

async function launchFirefox(settings) {
  const prefs = {};
  if (settings.wasm === false) prefs['javascript.options.wasm'] = false;
  if (settings.minimumFontSize) prefs['font.minimum-size.x-western'] = settings.minimumFontSize;
  const browser = await puppeteer.launch({
    browser: 'firefox',
    executablePath: process.env.FIREFOX || '/usr/bin/firefox-esr',
    headless: true,
    timeout: kLaunchMs,
    protocolTimeout: kLaunchMs,
    defaultViewport: kViewport,
    extraPrefsFirefox: prefs,
  });
  try {
    const page = (await browser.pages())[0] || (await browser.newPage());
    page.setDefaultTimeout(kLaunchMs);
    page.setDefaultNavigationTimeout(kLaunchMs);
    await page.setViewport(kViewport);
    const touches = new Map();
    return {
      name: 'firefox',
      version: `Firefox ${(await browser.version()).replace(/^firefox\//, '')}`,
      // Its keys type into fields but activate no button, on any page.
      can: { touch: true, keyCode: false, buttonKeys: false },
      ...pageDriver(browser, page),
      keyWithCode: () => Promise.reject(new Error('its driver derives the code from the key')),
      viewport: (width, height) => page.setViewport({ width, height }),
      async touchDown(id, x, y) {
        touches.set(id, await page.touchscreen.touchStart(x, y));
      },
      async touchUp(id) {
        await touches.get(id).end();
        touches.delete(id);
      },
    };
  } catch (e) {
    await browser.close();
    throw e;
  }
}

// --- WebKit -----------------------------------------------------------------

// A private Xvfb on a display it picks itself (-displayfd), so that two
// tests on one machine never share one.
async function startXvfb() {
  const xvfb = start('Xvfb', ['-displayfd', '3', '-nolisten', 'tcp', '-noreset', '-screen', '0', '1280x1024x24'], {
    stdio: ['ignore', 'ignore', 'pipe', 'pipe'],
  });
  let err = '';
  xvfb.stderr.on('data', (d) => (err += d));
  const display = await new Promise((resolve, reject) => {
    let out = '';
    const timer = setTimeout(() => reject(new Error(`Xvfb did not start in 60 s: ${err.trim()}`)), 60000);
    xvfb.stdio[3].on('data', (d) => {
      out += d;
      if (out.includes('\n')) {
        clearTimeout(timer);
        resolve(`:${out.trim()}`);
      }
    });
    xvfb.once('error', (e) => reject(new Error(`cannot start Xvfb: ${e.message}`)));
    xvfb.once('exit', (code) => reject(new Error(`Xvfb exited with ${code}: ${err.trim()}`)));
  });
  return { display, stop: () => xvfb.kill() };
}

// A free loopback port, for the driver to listen on.
const freePort = () =>
  new Promise((resolve, reject) => {
    const s = http.createServer();
    s.once('error', reject);
    s.listen(0, '127.0.0.1', () => {
      const { port } = s.address();
      s.close(() => resolve(port));
    });
  });

const kWebKitKeys = {
  ArrowLeft: '\uE012', ArrowUp: '\uE013', ArrowRight: '\uE014', ArrowDown: '\uE015',
  Enter: '\uE007', Escape: '\uE00C', Tab: '\uE004',
};
const kElement = 'element-6066-11e4-a52e-4f735466cecf';

async function launchWebKit(settings) {
  if (settings.minimumFontSize) throw new Unsupported('MiniBrowser and its driver cannot set a minimum font size');
  if (settings.wasm === false) {
    throw new Unsupported('MiniBrowser has no switch for WebAssembly, and JSC_useWebAssembly=false in the' +
      ' driver\'s environment leaves it on in the page');
  }
  const xvfb = await startXvfb();
  let driver = null;
  try {
    const port = await freePort();
    let log = '';
    driver = start(process.env.WEBKIT_DRIVER || 'WebKitWebDriver', [`--port=${port}`], {
      // No session bus and no accessibility bus: a browser that launched
      // its own would join our display and outlive the test.
      env: { ...process.env, DISPLAY: xvfb.display, WAYLAND_DISPLAY: '',
        DBUS_SESSION_BUS_ADDRESS: 'unix:path=/nonexistent/bus', NO_AT_BRIDGE: '1' },
      stdio: ['ignore', 'pipe', 'pipe'],
    });
    const exited = new Promise((resolve) => driver.once('exit', resolve));
    driver.once('error', (e) => (log += `cannot start WebKitWebDriver: ${e.message}\n`));
    for (const s of [driver.stdout, driver.stderr]) s.on('data', (d) => (log = (log + d).slice(-4000)));
    const root = `http://127.0.0.1:${port}`;
    async function wd(method, where, body) {
      const r = await fetch(root + where, {
        method,
        headers: { 'content-type': 'application/json' },
        body: body === undefined ? undefined : JSON.stringify(body),
      });
      const j = await r.json();
      if (!r.ok) throw new Error(`WebDriver ${method} ${where}: ${j.value?.error}: ${j.value?.message}`);
      return j.value;
    }
    // The driver listens a moment after it starts.
    const binary = process.env.MINIBROWSER || '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';
    const capabilities = {
      browserName: 'MiniBrowser',
      'webkitgtk:browserOptions': { binary, args: ['--automation'] },
    };
    let session = null;
    for (const deadline = Date.now() + kLaunchMs; !session; ) {
      if (driver.exitCode !== null || driver.signalCode !== null) throw new Error(`WebKitWebDriver ended: ${log.trim()}`);
      try {
        session = await wd('POST', '/session', { capabilities: { alwaysMatch: capabilities } });
      } catch (e) {
        if (e.cause?.code !== 'ECONNREFUSED' || Date.now() > deadline) throw new Error(`${e.message} ${log.trim()}`);
        await sleep(100);
      }
    }
    const at = `/session/${session.sessionId}`;
    await wd('POST', `${at}/timeouts`, { script: kLaunchMs, pageLoad: kLaunchMs });
    await wd('POST', `${at}/window/rect`, { width: kViewport.width, height: kViewport.height });
    const evaluate = async (fn, ...args) => {
      const r = await wd('POST', `${at}/execute/async`, {
        script: `const done = arguments[arguments.length - 1];
          Promise.resolve().then(() => ${call(fn, args)}).then(
            (v) => done({ value: v === undefined ? null : v }),
            (e) => done({ error: String((e && e.stack) || e) }));`,
        args: [],
      });
      if (r.error) throw new Error(r.error);
      return r.value;
    };
    const keys = (steps) =>
      wd('POST', `${at}/actions`, {
        actions: [{ type: 'key', id: 'keyboard', actions: steps.map(([type, key]) => ({ type, value: kWebKitKeys[key] || key })) }],
      });
    return {
      name: 'webkit',
      version: `WebKitGTK ${session.capabilities.browserVersion}`,
      can: { touch: false, keyCode: false, buttonKeys: true },
      problems: [],  // the driver reports none: the watcher sees them
      goto: (url) => wd('POST', `${at}/url`, { url }),
      reload: () => wd('POST', `${at}/refresh`, {}),
      evaluate,
      keyDown: (key) => keys([['keyDown', key]]),
      keyUp: (key) => keys([['keyUp', key]]),
      press: (key) => keys([['keyDown', key], ['keyUp', key]]),
      keyWithCode: () => Promise.reject(new Error('its driver derives the code from the key')),
      async click(selector) {
        const el = await wd('POST', `${at}/element`, { using: 'css selector', value: selector });
        await wd('POST', `${at}/element/${el[kElement]}/click`, {});
      },
      async viewport(width, height) {
        // The window's rect, less what the browser's own frame takes.
        const inner = await evaluate(() => [outerWidth - innerWidth, outerHeight - innerHeight]);
        await wd('POST', `${at}/window/rect`, { width: width + inner[0], height: height + inner[1] });
      },
      touchDown: () => Promise.reject(new Error('its driver turns touch into mouse events')),
      touchUp: () => Promise.reject(new Error('its driver turns touch into mouse events')),
      async screenshot(file) {
        fs.writeFileSync(file, Buffer.from(await wd('GET', `${at}/screenshot`), 'base64'));
      },
      async close() {
        try {
          await wd('DELETE', at);
        } finally {
          driver.kill();
          await Promise.race([exited, sleep(10000)]);
          xvfb.stop();
        }
      },
    };
  } catch (e) {
    if (driver) driver.kill();
    xvfb.stop();
    throw e;
  }
}

// Starts one of kEngines with settings (see above); a second time if the
// first start fails (a port taken in between, a launch that timed out on a
// loaded machine).
export async function launchEngine(name, settings = {}) {
  const launch = { chromium: launchChromium, firefox: launchFirefox, webkit: launchWebKit }[name];
  if (!launch) throw new Error(`no engine "${name}" (one of ${kEngines.join(', ')})`);
  try {
    return await launch(settings);
  } catch (first) {
    if (first instanceof Unsupported) throw first;
    try {
      return await launch(settings);
    } catch (e) {
      throw new Error(`${e.message} (and the first time: ${first.message})`);
    }
  }
}
