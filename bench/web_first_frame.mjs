// Page opened -> first frame drawn, in headless Chromium: the game's page beside a bare
// emscripten SDL page that draws one picture (bench/web/bare_page.cpp), on the same server, each
// loaded afresh several times; the medians and their ratio (goal: at most 1.5 x). Beside them,
// the game's own frame (step + draw) while a piece is dragged over the board.
//   node bench/web_first_frame.mjs [--quick] [SITE]
import path from 'node:path';
import { existsSync } from 'node:fs';
import { launch, serve, waitForScene, startMode, where } from '../tests/web/harness.mjs';

const args = process.argv.slice(2);
const quick = args.includes('--quick');
const site = args.find((a) => !a.startsWith('--'));
if (site) process.env.BLOCKGAME_SITE = path.resolve(site);
const SITE = process.env.BLOCKGAME_SITE || path.resolve(path.dirname(new URL(import.meta.url).pathname), '../build/web/site');
if (!existsSync(path.join(SITE, 'bare.html'))) {
  console.error('web_first_frame: no browser build with the bare page in ' + SITE + ' (tools/web-build.sh)');
  process.exit(1);
}
const RUNS = quick ? 2 : 7;
const median = (xs) => { const s = [...xs].sort((a, b) => a - b); return s[Math.floor(s.length / 2)]; };

const { server, base } = await serve();
const browser = await launch();
async function firstFrame(url, mark) {
  const context = await browser.newContext({ viewport: { width: 492, height: 875 } });
  const page = await context.newPage();
  await page.goto(url);
  const ms = await page.waitForFunction((m) => {
    const e = performance.getEntriesByName(m)[0];
    return e ? e.startTime : false;
  }, mark, { timeout: 60000, polling: 20 }).then((h) => h.jsonValue());
  await context.close();
  return ms;
}
const game = [], bare = [];
for (let i = 0; i < RUNS; ++i) { // interleaved, so both see the same machine
  game.push(await firstFrame(base + 'index.html', 'blockgame-first-frame'));
  bare.push(await firstFrame(base + 'bare.html', 'bare-first-frame'));
}
const g = median(game), b = median(bare);
console.log(`FIGURE page opened -> first frame, the game: median ${g.toFixed(0)} ms over ${RUNS} loads`);
console.log(`FIGURE page opened -> first frame, a bare SDL page drawing one picture: median ${b.toFixed(0)} ms`);
console.log(`FIGURE first frame ratio, game / bare page: ${(g / b).toFixed(2)} x (goal: at most 1.5 x)`);

// The game's frame while a piece rides over the board.
const context = await browser.newContext({ viewport: { width: 492, height: 875 } });
const page = await context.newPage();
await page.goto(base + '?seed=7');
await waitForScene(page, 'HomeScene');
await startMode(page);
const from = await where(page, 'slot', '', 1);
const cell = await where(page, 'cell', '', 4, 4);
await page.mouse.move(from.x, from.y);
await page.mouse.down();
await page.evaluate(() => { Module.page.frameTimes = []; });
const moves = quick ? 60 : 240;
for (let i = 0; i < moves; ++i) { // back and forth over the board, one move a frame or so
  const t = (i % 60) / 59, k = Math.floor(i / 60) % 2 ? 1 - t : t;
  await page.mouse.move(from.x + (cell.x - from.x) * k, from.y + (cell.y - 120 - from.y) * k);
  await page.waitForTimeout(16);
}
const times = await page.evaluate(() => Module.page.frameTimes);
await page.mouse.up();
await context.close();
const sorted = [...times].sort((a, b) => a - b);
console.log(`FIGURE frame in Chromium while a piece is dragged (step + draw): median ${median(times).toFixed(2)} ms, ` +
            `99th percentile ${sorted[Math.floor(sorted.length * 0.99)].toFixed(2)} ms over ${times.length} frames`);
await browser.close();
server.close();
