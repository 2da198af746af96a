// The web build's figures, measured in Debian's headless chromium (make measure-web):
//   transfer     bytes over the wire for one load (gzip, as scripts/serve-web.py sends them)
//   first frame  milliseconds from navigation to the first frame on the screen (median of 5 loads,
//                each in a fresh profile, so nothing comes from a cache)
//   game logic   per animation frame, the runtime's frame alone (input, rules, rope physics,
//                tweens, UI; not the drawing), over 10 s of the start page; and the frame rate the
//                browser drew at
// Timings are reported, never asserted (they belong to the machine, not to the code).
import {launch, openPage, probe, serve} from './harness.mjs';

const server = await serve();
const browser = await launch();
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
try {
  const firstFrames = [];
  let transfer = 0;
  for (let i = 0; i < 5; ++i) {
    const {page} = await openPage(browser);
    const cdp = await page.createCDPSession();
    await cdp.send('Network.enable');
    let bytes = 0;
    cdp.on('Network.loadingFinished', (e) => { bytes += e.encodedDataLength; });
    await page.goto(server.url);
    await page.waitForFunction(() => window.__firstFrame !== undefined, {timeout: 30000});
    firstFrames.push(await page.evaluate(() => window.__firstFrame));
    transfer = bytes;
    if (i === 4) {
      const before = await probe(page, 'stats');
      const t0 = Date.now();
      await new Promise((r) => setTimeout(r, 10000));
      const after = await probe(page, 'stats');
      const seconds = (Date.now() - t0) / 1000;
      console.log(`game logic: ${after.logicMsPerGameSecond.toFixed(0)} ms per second of game time ` +
                  `(${(after.logicMsPerGameSecond / 60).toFixed(2)} ms per 1/60 s step; keeps 60 Hz while under 1000); ` +
                  `per frame run: mean ${after.logicMsMean.toFixed(2)} ms, max ${after.logicMsMax.toFixed(1)} ms; ` +
                  `${((after.frames - before.frames) / seconds).toFixed(1)} frames/s run, ` +
                  `${((after.drawn - before.drawn) / seconds).toFixed(1)} frames/s drawn (idle frames are not redrawn)`);
    }
    await page.close();
  }
  console.log(`transfer: ${(transfer / 1e6).toFixed(2)} MB for one load`);
  console.log(`first frame: median ${median(firstFrames).toFixed(0)} ms after navigation (${firstFrames.map((x) => x.toFixed(0)).join(', ')})`);
} finally {
  await browser.close();
  server.stop();
}
