// Pictures compared the way tests/game_window compares the desktop's: the mean difference per
// channel, and the count of channel differences above 48 per pixel. The PNGs are
// decoded by the browser itself, so the tests need no image package.
import fs from 'node:fs';

export async function comparePictures(browser, actualPng, referencePath) {
  const page = await browser.newPage();
  try {
    const a = 'data:image/png;base64,' + Buffer.from(actualPng).toString('base64');
    const b = 'data:image/png;base64,' + fs.readFileSync(referencePath).toString('base64');
    return await page.evaluate(async (srcA, srcB) => {
      const pixels = async (src) => {
        const img = new Image();
        img.src = src;
        await img.decode();
        const c = new OffscreenCanvas(img.width, img.height);
        const g = c.getContext('2d');
        g.drawImage(img, 0, 0);
        return {w: img.width, h: img.height, data: g.getImageData(0, 0, img.width, img.height).data};
      };
      const [pa, pb] = [await pixels(srcA), await pixels(srcB)];
      if (pa.w !== pb.w || pa.h !== pb.h) return {sizeA: [pa.w, pa.h], sizeB: [pb.w, pb.h]};
      let sum = 0, far = 0;
      for (let i = 0; i < pa.data.length; i += 4) {
        for (let c = 0; c < 3; ++c) {
          const d = Math.abs(pa.data[i + c] - pb.data[i + c]);
          sum += d;
          far += d > 48 ? 1 : 0;
        }
      }
      const n = pa.data.length / 4;
      return {meanDifference: sum / (n * 3), farShare: far / n};
    }, a, b);
  } finally {
    await page.close();
  }
}
