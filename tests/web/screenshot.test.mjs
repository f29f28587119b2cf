// The classic board at the design size in Chromium (WebGL) beside the desktop's headless picture
// of the same seed: the same picture but for glyph edges, a few levels apart.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, writeFileSync, readFileSync, rmSync, existsSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { ROOT, useBrowser, siteBuilt, dump, waitForScene, startMode, pictureDiff } from './harness.mjs';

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

const shared = useBrowser({ before, after });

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
    const page = await shared.browser.newPage({ viewport: { width: 984, height: 1750 }, deviceScaleFactor: 1 });
    await page.goto(shared.base + '?seed=' + SEED);
    await waitForScene(page, 'HomeScene');
    await startMode(page);
    await page.waitForTimeout(1700);
    assert.deepEqual((await dump(page)).visibleSize, [984, 1750]);
    await page.evaluate(() => { document.getElementById('overlays').style.display = 'none'; });
    const web = await page.screenshot({ clip: { x: 0, y: 0, width: 984, height: 1750 } });
    const diff = await pictureDiff(page, native, web, { height: COMPARED_HEIGHT, levels: LEVELS, radius: 1 });
    console.log(`screenshot: ${(diff.share * 100).toFixed(3)} % of pixels over ${LEVELS} levels, worst ${diff.worst}`);
    assert.equal(diff.size, undefined, 'both pictures are 984 x 1750');
    assert.ok(diff.share <= EDGE_SHARE, `${(diff.share * 100).toFixed(2)} % of the pixels differ`);
    await page.close();
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
});
