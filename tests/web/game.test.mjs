// The web build in a real browser: Debian's chromium, headless, WebGL 2 through SwiftShader.
// One browser and one server for the file; each test opens its own page (a fresh profile per
// run, so progress starts empty) and fails on any console error.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import {after, before, test} from 'node:test';
import {comparePictures} from './compare.mjs';
import {launch, load, openPage, probe, repo, serve, tapAt, waitEvent, waitFrames} from './harness.mjs';

let server, browser;
before(async () => {
  server = await serve();
  browser = await launch();
});
after(async () => {
  await browser?.close();
  server?.stop();
});

const noErrors = (errors) => assert.deepEqual(errors, [], 'console errors');

test('level 1 looks as on the desktop', async () => {
  const {page, errors} = await openPage(browser);
  // The desktop reference: seed 3, 150 frames of exactly 1/60 s, the high render path, the
  // authored (Chinese) texts.
  await load(page, server.url + '?seed=3&fixed-step=1&freeze-at=150&quality=high&language=ChineseSimplified');
  await waitFrames(page, 150);
  const shot = await page.screenshot({type: 'png'});
  fs.mkdirSync(path.join(repo, 'build/web-test'), {recursive: true});
  fs.writeFileSync(path.join(repo, 'build/web-test/level1.png'), shot);
  const d = await comparePictures(browser, shot, path.join(repo, 'tests/game_window/reference/level1.png'));
  console.log('level 1 against the desktop reference:', JSON.stringify(d));
  assert.ok(d.meanDifference < 2.0, `mean difference per channel ${JSON.stringify(d)}`);
  assert.ok(d.farShare < 0.01, `share of pixels that differ a lot ${JSON.stringify(d)}`);
  noErrors(errors);
  await page.close();
});

// Level 1's recorded solution (Config/Solutions.json), played by touch at the floor points'
// screen positions.
const solutions = JSON.parse(fs.readFileSync(path.join(repo, 'assets/Config/Solutions.json'), 'utf8')).solutions;
const level1 = solutions.find((s) => s.level === 1 && !s.challenge);

test('level 1 is won by touch; after a reload at once the start page shows level 2 and its shop opens and closes', async () => {
  const {page, errors} = await openPage(browser);
  await load(page, server.url + '?seed=3');
  await waitEvent(page, {event: 'window_shown', window: 'MainView'});
  for (const move of level1.moves) {
    await tapAt(page, 'point:' + move.from);
    await waitEvent(page, {event: 'lift', point: move.from});
    // A tap while the end is still rising is not taken (the controller ignores input during its
    // own animation); at a few frames a second that can be the first tap, so tap again as a
    // player would until the end lands.
    for (let tries = 1; ; ++tries) {
      await tapAt(page, 'point:' + move.to);
      try {
        await waitEvent(page, {event: 'landing', point: move.to}, 8000);
        break;
      } catch (e) {
        if (tries === 5) throw e;
      }
    }
  }
  await waitEvent(page, {event: 'win'});
  // The game records a won level as the win screen comes up (after the key bar's second); the
  // reload follows at once, so the store's IndexedDB transaction has to outlive the page.
  await waitEvent(page, {event: 'window_shown', window: 'WinView'});
  await page.reload();
  await page.waitForFunction(() => window.__firstFrame !== undefined, {timeout: 30000});
  const level = await waitEvent(page, {event: 'level'});
  assert.equal(level.level, 2, 'the start page shows level 2 after the reload');
  await waitEvent(page, {event: 'window_shown', window: 'MainView'});
  await page.screenshot({path: path.join(repo, 'build/web-test/level2-start.png')});

  await tapAt(page, 'ui:MainView/btnShop');
  await waitEvent(page, {event: 'window_shown', window: 'ShopView'});
  await waitFrames(page, (await probe(page, 'stats')).frames + 30);  // the opening transition
  await page.screenshot({path: path.join(repo, 'build/web-test/shop.png')});
  await tapAt(page, 'ui:ShopView/btnClose');
  await waitEvent(page, {event: 'window_hidden', window: 'ShopView'});
  noErrors(errors);
  await page.close();
});

test('Escape and the back button are the back key, and a hidden tab pauses the game', async () => {
  const {page, errors} = await openPage(browser);
  await load(page, server.url);
  await waitEvent(page, {event: 'window_shown', window: 'MainView'});
  // Over the board Escape asks whether to quit; over the question it closes it (as on the desktop).
  await page.keyboard.press('Escape');
  await waitEvent(page, {event: 'window_shown', window: 'ExitView'});
  await page.keyboard.press('Escape');
  await waitEvent(page, {event: 'window_hidden', window: 'ExitView'});
  // The browser's back button is the phone's back key: the question again, and the page stays.
  const exitShown = () => window.__events.filter((e) => e.event === 'window_shown' && e.window === 'ExitView').length;
  await page.goBack();
  await page.waitForFunction((count) => new Function('return (' + count + ')()')() === 2, {timeout: 30000},
                             exitShown.toString());
  assert.equal(new URL(page.url()).origin, new URL(server.url).origin, 'back did not leave the game');

  const setHidden = (hidden) => page.evaluate((h) => {
    Object.defineProperty(document, 'hidden', {configurable: true, get: () => h});
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
  await setHidden(true);
  assert.equal((await probe(page, 'stats')).paused, true);
  await setHidden(false);
  assert.equal((await probe(page, 'stats')).paused, false);
  noErrors(errors);
  await page.close();
});

test('a page host object gets the pipe protocol lines and its answers reach the game', async () => {
  const {page, errors} = await openPage(browser);
  const warnings = [];
  page.on('console', (m) => { if (m.type() === 'warn' || m.type() === 'warning') warnings.push(m.text()); });
  await page.evaluateOnNewDocument(() => {
    window.__calls = [];
    window.snarlixHost = {call: (line) => window.__calls.push(line)};
  });
  await load(page, server.url);
  await waitEvent(page, {event: 'window_shown', window: 'MainView'});
  const calls = await page.evaluate(() => window.__calls);
  // With a host the game runs as on Android: the start-up calls, each one pipe line.
  assert.ok(calls.includes('{"call":"showBanner","args":[]}'), JSON.stringify(calls));
  assert.ok(calls.includes('{"call":"umengOnEvent","args":[{"s":"FristEnterGameLoading"}]}'), JSON.stringify(calls));
  for (const line of calls) assert.equal(JSON.stringify(JSON.parse(line)), line, 'one compact JSON object a line');

  // An answer goes through the bridge's dispatch: an unknown method costs one log line.
  await page.evaluate(() => window.snarlixAnswer({method: 'NoSuchAnswer'}));
  await page.waitForFunction(() => (window.snarlix.probe('stats') || {}).frames > 0);
  const frames = (await probe(page, 'stats')).frames;
  await waitFrames(page, frames + 3);
  assert.ok(warnings.some((w) => w.includes('NoSuchAnswer')), JSON.stringify(warnings));
  noErrors(errors);
  await page.close();
});

test('a page host answering in a loop is read a few answers a frame, and the log stays bounded', async () => {
  const {page, errors} = await openPage(browser);
  const warnings = [];
  page.on('console', (m) => { if (m.type() === 'warn' || m.type() === 'warning') warnings.push(m.text()); });
  await page.evaluateOnNewDocument(() => { window.snarlixHost = {call: () => {}}; });
  await load(page, server.url);
  await waitEvent(page, {event: 'window_shown', window: 'MainView'});
  // 300 answers too long to take and 300 the receiver does not know, all at once.
  const left = await page.evaluate(() => {
    const long = 'x'.repeat(70 * 1024);
    for (let i = 0; i < 300; ++i) window.snarlixAnswer(long);
    for (let i = 0; i < 300; ++i) window.snarlixAnswer({method: 'NoSuchAnswer'});
    return Module.snarlixHostAnswers.length;
  });
  assert.equal(left, 600);
  const frames = (await probe(page, 'stats')).frames;
  await waitFrames(page, frames + 2);
  const queued = await page.evaluate(() => Module.snarlixHostAnswers.length);
  assert.ok(queued > 0 && queued < 600, `read over several frames, ${queued} still queued`);
  await page.waitForFunction(() => Module.snarlixHostAnswers.length === 0, {timeout: 60000});
  await waitFrames(page, (await probe(page, 'stats')).frames + 2);
  const fromHost = warnings.filter((w) => w.startsWith('host:'));
  assert.ok(fromHost.length <= 40, `${fromHost.length} host lines: ${JSON.stringify(fromHost.slice(0, 3))}`);
  noErrors(errors);
  await page.close();
});

test('a browser that refuses its database says so once, and the game plays in memory', async () => {
  const {page, errors} = await openPage(browser);
  const warnings = [];
  page.on('console', (m) => { if (m.type() === 'warn' || m.type() === 'warning') warnings.push(m.text()); });
  // As in a private window that offers no storage: opening the database fails.
  await page.evaluateOnNewDocument(() => {
    indexedDB.open = () => { throw new DOMException('storage is disabled', 'SecurityError'); };
  });
  await load(page, server.url);
  await waitEvent(page, {event: 'window_shown', window: 'MainView'});
  const told = warnings.filter((w) => w.startsWith('Preferences:'));
  assert.equal(told.length, 1, JSON.stringify(warnings));
  assert.match(told[0], /cannot use .*IndexedDB.*SecurityError.*progress will not be saved this run/);
  // The game goes on: a lift on level 1 works.
  await tapAt(page, 'point:' + level1.moves[0].from);
  await waitEvent(page, {event: 'lift', point: level1.moves[0].from});
  noErrors(errors);
  await page.close();
});

test('a second tab of the game plays without saving, so the two never overwrite each other', async () => {
  const watch = (page) => {
    const told = [];
    page.on('console', (m) => { if (m.text().startsWith('Preferences:')) told.push(m.text()); });
    return told;
  };
  const first = await openPage(browser);
  const toldFirst = watch(first.page);
  await load(first.page, server.url);
  await waitEvent(first.page, {event: 'window_shown', window: 'MainView'});

  const second = await openPage(browser, {besides: first.page});
  const toldSecond = watch(second.page);
  await load(second.page, server.url);
  await waitEvent(second.page, {event: 'window_shown', window: 'MainView'});
  assert.equal(toldSecond.length, 1, JSON.stringify(toldSecond));
  assert.match(toldSecond[0], /another tab of this game is open.*progress will not be saved this run/);
  assert.deepEqual(toldFirst, [], 'the first tab keeps the progress');

  // Once the first tab has left the game, the second keeps the progress from its next load on.
  await first.page.goto('about:blank');
  toldSecond.length = 0;
  await second.page.reload();
  await second.page.waitForFunction(() => window.__firstFrame !== undefined, {timeout: 30000});
  await waitEvent(second.page, {event: 'window_shown', window: 'MainView'});
  assert.deepEqual(toldSecond, [], 'the tab left alone saves again');
  noErrors(first.errors);
  noErrors(second.errors);
  await first.page.close();  // and with it the context, the second tab included
});

test('the canvas follows the viewport: letterboxed when turned to landscape, touches still land', async () => {
  const {page, errors} = await openPage(browser);
  await load(page, server.url);
  await waitEvent(page, {event: 'window_shown', window: 'MainView'});
  // A phone turned sideways: the 750 x 1334 game area is centred with bars left and right.
  await page.setViewport({width: 1200, height: 800, deviceScaleFactor: 1, hasTouch: true});
  await page.waitForFunction(() => { const s = window.snarlix.probe('stats'); return s && s.drawable[0] === 1200; },
                             {timeout: 30000});
  const areaWidth = 800 * 750 / 1334, left = (1200 - areaWidth) / 2;
  const first = await probe(page, 'point:0'), last = await probe(page, 'point:5');
  assert.ok(first.x > left && last.x < left + areaWidth, JSON.stringify({first, last, left, areaWidth}));
  assert.ok(Math.abs((first.x + last.x) / 2 - 600) < 2, 'the points are centred');
  await tapAt(page, 'point:' + level1.moves[0].from);
  await waitEvent(page, {event: 'lift', point: level1.moves[0].from});
  noErrors(errors);
  await page.close();
});
