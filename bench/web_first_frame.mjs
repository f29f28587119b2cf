// Page opened -> first frame drawn, in headless Chromium: the game's page beside a bare
// emscripten SDL page that draws one picture (bench/web/bare_page.cpp), on the same server, each
// loaded afresh several times; the medians and their ratio (goal: at most 1.5 x). Beside them,
// the game's own frame (step + draw) while a piece is dragged over a full board, and its ratio to
// the native build's frame on the same drag.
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
  // The page's own marks on the way there (the game's: program compiled, main() entered, loading
  // screen built), for where the time goes.
  const marks = await page.evaluate(() => Object.fromEntries(performance.getEntriesByType('mark').map((e) => [e.name, e.startTime])));
  await context.close();
  steps.push(marks);
  return ms;
}
const game = [], bare = [], steps = [];
for (let i = 0; i < RUNS; ++i) { // interleaved, so both see the same machine
  game.push(await firstFrame(base + 'index.html', 'blockgame-first-frame'));
  bare.push(await firstFrame(base + 'bare.html', 'bare-first-frame'));
}
const g = median(game), b = median(bare);
const step = (name) => median(steps.map((m) => m[name]).filter((t) => t !== undefined)).toFixed(0);
console.log(`FIGURE page opened -> first frame, the game: median ${g.toFixed(0)} ms over ${RUNS} loads ` +
            `(medians: program compiled at ${step('blockgame-compiled')} ms, main() ${step('blockgame-main')}, ` +
            `loading screen built ${step('blockgame-launched')})`);
console.log(`FIGURE page opened -> first frame, a bare SDL page drawing one picture: median ${b.toFixed(0)} ms`);
console.log(`FIGURE first frame ratio, game / bare page: ${(g / b).toFixed(2)} x (goal: at most 1.5 x)`);

// The game's frame while a piece rides over a full board: a saved game (full but for its
// diagonal, a single cell in each slot) put where the page keeps its files, resumed by the classic
// game; the middle slot's cell moved from the slot to 120 px above cell (4, 4) and back, a move a
// frame or so. bench_play_frame does the same on the native build: the two medians' ratio.
const context = await browser.newContext({ viewport: { width: 492, height: 875 } });
const page = await context.newPage();
await page.goto(base + 'blockgame.js'); // shown as text: a page of the site's origin, for its IndexedDB
const board = [];
for (let r = 0; r < 8; ++r) for (let c = 0; c < 8; ++c) if (r !== c) board.push({ color: 30 + (r + c) % 6, row: r, column: c });
const saved = JSON.stringify({ blocks: [0, 1, 2].map((slot) => ({ indexBlock: 0, preIndex: slot })), boards: board });
await page.evaluate((text) => new Promise((ok, fail) => {
  const open = indexedDB.open('/data', 21);
  open.onupgradeneeded = () => open.result.createObjectStore('FILE_DATA').createIndex('timestamp', 'timestamp', { unique: false });
  open.onerror = () => fail(open.error);
  open.onsuccess = () => {
    const put = open.result.transaction('FILE_DATA', 'readwrite');
    put.objectStore('FILE_DATA').put({ timestamp: new Date(), mode: 33206, contents: new TextEncoder().encode(text) },
                                     '/data/qrnblockgame.json');
    put.oncomplete = () => { open.result.close(); ok(); };
    put.onerror = () => fail(put.error);
  };
}), saved);
await page.goto(base + '?seed=7');
await waitForScene(page, 'HomeScene');
await startMode(page);
const cells = (await page.evaluate(() => blockgameDump())).screen.board.flat().filter((c) => c !== null).length;
if (cells !== 56) throw new Error('the saved full board was not resumed: ' + cells + ' cells');
const from = await where(page, 'slot', '', 1);
const cell = await where(page, 'cell', '', 4, 4);
await page.mouse.move(from.x, from.y);
await page.mouse.down();
await page.evaluate(() => { Module.page.frameTimes = []; });
const moves = quick ? 60 : 240;
for (let i = 0; i < moves; ++i) {
  const t = (i % 60) / 59, k = Math.floor(i / 60) % 2 ? 1 - t : t;
  await page.mouse.move(from.x + (cell.x - from.x) * k, from.y + (cell.y - 120 - from.y) * k);
  await page.waitForTimeout(16);
}
const times = await page.evaluate(() => Module.page.frameTimes);
await page.mouse.up();
await context.close();
const sorted = [...times].sort((a, b) => a - b);
const web = median(times);
console.log(`FIGURE frame in Chromium while a piece is dragged over a full board (step + draw): median ${web.toFixed(2)} ms, ` +
            `99th percentile ${sorted[Math.floor(sorted.length * 0.99)].toFixed(2)} ms over ${times.length} frames`);
await browser.close();
server.close();

// The native build's figure from the same drag, when the benchmarks are built (bench/run).
const native = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../build/bench/bench/bench_play_frame');
if (existsSync(native)) {
  const { execFileSync } = await import('node:child_process');
  const out = execFileSync(native, ['--benchmark_filter=BM_DragOverAFullBoard'], { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'], env: { ...process.env, BLOCKGAME_TELEMETRY_URL: '' } });
  const line = out.split('\n').find((l) => l.startsWith('FIGURE frame on this build while a piece is dragged'));
  const m = line && /median ([\d.]+) ms/.exec(line);
  if (m) {
    console.log(line.replace('on this build', 'on the native build'));
    console.log(`FIGURE drag frame ratio, Chromium / native: ${(web / Number(m[1])).toFixed(2)} x (reported)`);
  }
}
