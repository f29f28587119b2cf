// The classic board at the design size in Chromium (WebGL) beside the desktop's headless picture
// of the same seed: the same picture but for glyph edges, a few levels apart.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, writeFileSync, readFileSync, rmSync, existsSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { ROOT, serve, launch, siteBuilt, dump, waitForScene, tapNode } from './harness.mjs';

const NATIVE = process.env.BLOCKGAME_NATIVE || path.join(ROOT, 'build/dev/src/desktop/blockgame');
const RES = process.env.BLOCKGAME_RES || path.join(ROOT, 'build/dev/');
const skip = siteBuilt && existsSync(NATIVE) ? false : 'needs the native and the browser build';
const SEED = 7;
const LEVELS = 8; // a channel may differ by this much anywhere (filtering, rounding)
// And by more on at most this share of the pixels: glyph and cell edges, which the desktop's
// software renderer puts on whole pixels and WebGL half a pixel off (measured: about 1.1 %; a
// tray of other pieces alone makes 2.5 % and more).
const EDGE_SHARE = 0.015;
// The banner along the bottom is the host's: drawn in the canvas on the desktop, over it in the page.
const COMPARED_HEIGHT = 1500;

let browser, server, base;
before(async () => {
  if (skip) return;
  ({ server, base } = await serve());
  browser = await launch();
});
after(async () => {
  await browser?.close();
  server?.close();
});

function nativePicture(dir) {
  const script = `host isLoadingAdReady false\nkey isFinishGuide true\nwait 3\ntapnode btn_classic\nwait 2.5\n` +
                 `screenshot ${path.join(dir, 'native.png')}\nquit\n`;
  writeFileSync(path.join(dir, 'script.txt'), script);
  execFileSync(NATIVE, ['--headless', '--seed', process.env.NATIVE_SEED || String(SEED), '--data-dir', path.join(dir, 'data'), '--res-dir', RES,
                        '--script', path.join(dir, 'script.txt')], { stdio: 'ignore', timeout: 120000 });
  return readFileSync(path.join(dir, 'native.png'));
}

test('the classic board at 984 x 1750 matches the desktop picture', { skip }, async () => {
  const dir = mkdtempSync(path.join(tmpdir(), 'blockgame-shot-'));
  try {
    const native = nativePicture(dir);
    const page = await browser.newPage({ viewport: { width: 984, height: 1750 }, deviceScaleFactor: 1 });
    await page.goto(base + '?seed=' + SEED);
    await waitForScene(page, 'HomeScene');
    await page.waitForTimeout(1500);
    await page.evaluate(() => {
      Module._bg_skip_tutorials();
      for (const q of Object.keys(Module.host.answers)) Module.host.answers[q] = false;
    });
    await tapNode(page, 'btn_classic');
    await waitForScene(page, 'GameScene');
    await page.waitForTimeout(2500);
    assert.deepEqual((await dump(page)).visibleSize, [984, 1750]);
    await page.evaluate(() => { document.getElementById('overlays').style.display = 'none'; });
    const web = await page.screenshot({ clip: { x: 0, y: 0, width: 984, height: 1750 } });
    if (process.env.KEEP_SHOTS) { writeFileSync('/tmp/web.png', web); writeFileSync('/tmp/native.png', native); }
    const diff = await page.evaluate(async ([a, b, height, levels, keep]) => {
      const pixels = async (b64) => {
        const img = new Image();
        img.src = 'data:image/png;base64,' + b64;
        await img.decode();
        const c = new OffscreenCanvas(img.width, img.height);
        const g = c.getContext('2d');
        g.drawImage(img, 0, 0);
        return { w: img.width, h: img.height, data: g.getImageData(0, 0, img.width, height).data };
      };
      const [x, y] = [await pixels(a), await pixels(b)];
      if (x.w !== y.w || x.h !== y.h) return { size: [x.w, x.h, y.w, y.h] };
      // Each pixel against the nearest match within one pixel of it in the other picture: edges
      // rasterised half a pixel apart (software renderer, WebGL) are not a different picture.
      const at = (p, px, py) => 4 * (py * x.w + px);
      const mask = keep ? new ImageData(x.w, height) : null;
      let over = 0, worst = 0;
      for (let py = 0; py < height; ++py) {
        for (let px = 0; px < x.w; ++px) {
          const i = at(x, px, py);
          let best = 255;
          for (let dy = -1; dy <= 1 && best > 0; ++dy) {
            for (let dx = -1; dx <= 1 && best > 0; ++dx) {
              const qx = px + dx, qy = py + dy;
              if (qx < 0 || qy < 0 || qx >= x.w || qy >= height) continue;
              const j = at(y, qx, qy);
              best = Math.min(best, Math.max(Math.abs(x.data[i] - y.data[j]), Math.abs(x.data[i + 1] - y.data[j + 1]),
                                             Math.abs(x.data[i + 2] - y.data[j + 2])));
            }
          }
          worst = Math.max(worst, best);
          if (best > levels) { ++over; if (mask) { mask.data[i] = 255; mask.data[i + 3] = 255; } }
        }
      }
      let maskPng = null;
      if (mask) {
        const c = new OffscreenCanvas(x.w, height);
        c.getContext('2d').putImageData(mask, 0, 0);
        const blob = await c.convertToBlob();
        maskPng = btoa(String.fromCharCode(...new Uint8Array(await blob.arrayBuffer())));
      }
      return { share: over / (x.w * height), worst, maskPng };
    }, [native.toString('base64'), web.toString('base64'), COMPARED_HEIGHT, LEVELS, !!process.env.KEEP_SHOTS]);
    if (diff.maskPng) writeFileSync('/tmp/diff.png', Buffer.from(diff.maskPng, 'base64'));
    console.log(`screenshot: ${(diff.share * 100).toFixed(3)} % of pixels over ${LEVELS} levels, worst ${diff.worst}`);
    assert.equal(diff.size, undefined, 'both pictures are 984 x 1750');
    assert.ok(diff.share <= EDGE_SHARE, `${(diff.share * 100).toFixed(2)} % of the pixels differ`);
    await page.close();
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
});
