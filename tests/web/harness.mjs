// What the browser tests share: the page served by scripts/serve-web.py, Debian's chromium found
// on PATH (headless, WebGL 2 through SwiftShader), and a page that records the game's events and
// every console error.
import {spawn, execFileSync} from 'node:child_process';
import {once} from 'node:events';
import path from 'node:path';
import {fileURLToPath} from 'node:url';
import puppeteer from 'puppeteer-core';

export const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');

function findChromium() {
  for (const name of ['chromium', 'chromium-browser']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`], {encoding: 'utf8'}).trim();
    } catch {
      // try the next name
    }
  }
  throw new Error('no chromium on PATH: run scripts/install-deps.sh');
}

// Serves build/web on a free port; resolves to {url, stop}.
export async function serve() {
  const server = spawn('python3', [path.join(repo, 'scripts/serve-web.py'), '--port', '0'],
                       {stdio: ['ignore', 'pipe', 'ignore']});
  const [chunk] = await once(server.stdout, 'data');
  const url = chunk.toString().split('\n')[0].trim();
  if (!url.startsWith('http://127.0.0.1:')) throw new Error('serve-web.py said: ' + url);
  return {url, stop: () => server.kill()};
}

export async function launch() {
  const args = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--headless=new',
                '--disable-gpu-sandbox', '--no-first-run', '--mute-audio', '--autoplay-policy=no-user-gesture-required'];
  // Chromium refuses to start its sandbox as root; anyone else keeps it.
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return puppeteer.launch({executablePath: findChromium(), headless: true, args});
}

// A page in a browser context of its own (its own storage: progress starts empty) with its
// console watched: `errors` collects every console error and uncaught exception; the page keeps
// every game event (snarlix:event) in window.__events and the milliseconds from navigation to the
// first frame of the last load in window.__firstFrame. Closing the page closes its context.
// With `besides`, the page opens as another tab of that page's context (the same storage) and
// closing it leaves the context to that page.
export async function openPage(browser, {touch = true, besides} = {}) {
  const context = besides ? besides.browserContext() : await browser.createBrowserContext();
  const page = await context.newPage();
  if (!besides) page.once('close', () => context.close().catch(() => {}));
  await page.setViewport({width: 750, height: 1334, deviceScaleFactor: 1, hasTouch: touch});
  const errors = [];
  page.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });
  page.on('pageerror', (e) => errors.push(String(e)));
  await page.evaluateOnNewDocument(() => {
    window.__events = [];
    window.addEventListener('snarlix:event', (e) => window.__events.push(e.detail));
    window.addEventListener('snarlix:firstframe', (e) => { window.__firstFrame = e.detail; });
  });
  return {page, errors};
}

export async function load(page, url, timeout = 30000) {
  await page.goto(url);
  await page.waitForFunction(() => window.__firstFrame !== undefined, {timeout});
  return page.evaluate(() => window.__firstFrame);
}

export const probe = (page, what) => page.evaluate((w) => window.snarlix.probe(w), what);
export const events = (page) => page.evaluate(() => window.__events);

// Waits for a game event with all the fields of `pattern` ({event: 'lift', point: 5}), at most
// `timeout` ms; the event.
export async function waitEvent(page, pattern, timeout = 60000) {
  const matches = (e, p) => Object.keys(p).every((k) => e[k] === p[k]);
  try {
    const handle = await page.waitForFunction(
        (p, src) => window.__events.find((e) => new Function('e', 'p', 'return (' + src + ')(e, p)')(e, p)),
        {timeout, polling: 100}, pattern, matches.toString());
    return await handle.jsonValue();
  } catch {
    const seen = await page.evaluate(() => window.__events).catch(() => []);
    throw new Error(`no game event like ${JSON.stringify(pattern)} within ${timeout} ms; the last events were ` +
                    JSON.stringify(seen.slice(-12)));
  }
}

// Runs game frames until the engine has counted `n` (the page runs as fast as the browser draws).
export async function waitFrames(page, n, timeout = 120000) {
  await page.waitForFunction((k) => (window.snarlix.probe('stats') || {}).frames >= k, {timeout, polling: 100}, n);
}

// A touch on a probed place of the screen (a floor point, a UI object).
export async function tapAt(page, what) {
  const p = await probe(page, what);
  if (!p) throw new Error('nothing at ' + what + ' on the screen');
  await page.touchscreen.tap(p.x, p.y);
}
