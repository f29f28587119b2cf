// The browser build in Debian's Chromium, played as a player would: real mouse and touch events
// on the canvas, the board read through the page's dump hook (the desktop dump's JSON).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { useBrowser, siteBuilt, watchConsole, dump, waitForScene, where, tapNode, dragPiece, cellsOf, startMode, pictureDiff,
         hideableTab, setTabHidden, telemetryAt, openHome } from './harness.mjs';

const skip = siteBuilt ? false : 'no browser build (tools/web-build.sh)';
const shared = useBrowser({ before, after });
// The home screen's buttons take touches once its opening animation has played.
const HOME_SETTLE_MS = 1500;

const open = (context, query = '?seed=7') => openHome(context, shared.base, { query, settleMs: HOME_SETTLE_MS });

// The first slot holding a piece, and a cell where any piece fits on an empty board.
const firstPiece = (tray) => tray.findIndex((s) => s !== null);

test('the page loads: the bar fills, the home screen follows, no console errors', { skip }, async () => {
  const context = await shared.browser.newContext({ viewport: { width: 492, height: 875 } });
  const page = await context.newPage();
  const console_ = watchConsole(page);
  await page.addInitScript(() => {
    window.barSeen = [];
    document.addEventListener('DOMContentLoaded', () => {
      const bar = document.getElementById('loading');
      new MutationObserver(() => {
        window.barSeen.push({ value: Number(bar.getAttribute('aria-valuenow')), hidden: bar.hidden,
                              running: !!(window.Module && Module.running) });
      }).observe(bar, { attributes: true });
    });
  });
  await page.goto(shared.base + 'slow/');
  await waitForScene(page, 'HomeScene');
  const seen = await page.evaluate(() => window.barSeen);
  const values = seen.filter((s) => !s.hidden).map((s) => s.value);
  assert.ok(values.some((v) => v > 0 && v < 100), 'the bar showed progress on the way: ' + values);
  assert.equal(Math.max(...values), 100);
  assert.ok(seen.at(-1).hidden && seen.at(-1).running, 'the bar goes once the game runs');
  for (let i = 1; i < values.length; ++i) assert.ok(values[i] >= values[i - 1], 'the bar never goes back');
  assert.deepEqual(console_.errors, []);
  await context.close();
});

// The loading screen comes from its own small package: it is drawn while the rest is held back
// by the server, its bar holding at the start, the page's strip still showing the download; the
// home screen follows once the rest is in.
test('the loading screen is drawn before the rest of the resources is down', { skip }, async () => {
  const context = await shared.browser.newContext({ viewport: { width: 492, height: 875 } });
  const page = await context.newPage();
  const console_ = watchConsole(page);
  await page.goto(shared.base + 'hold/?seed=7');
  await page.waitForFunction(() => window.Module && (Module.page.frames || 0) >= 30, null, { timeout: 30000 });
  const d = await dump(page);
  assert.equal(d.scene, 'LoadingScene');
  assert.equal(d.screen.percent, 0, 'the bar holds');
  assert.equal(await page.evaluate(() => Module.page.restArrived), false);
  assert.ok(await page.isVisible('#loading'), 'the download still shows');
  // The loading screen's pictures are on the canvas: most of it differs from the bare page.
  const CLIP = { clip: { x: 0, y: 0, width: 492, height: 875 } };
  const shot = await page.screenshot(CLIP);
  await page.evaluate(() => { for (const id of ['canvas', 'loading']) document.getElementById(id).style.visibility = 'hidden'; });
  const bare = await page.screenshot(CLIP);
  await page.evaluate(() => { for (const id of ['canvas', 'loading']) document.getElementById(id).style.visibility = ''; });
  const drawn = await pictureDiff(page, shot, bare, { levels: 8 });
  assert.ok(drawn.share > 0.5, 'the canvas differs from the bare page on ' + drawn.share);
  shared.release();
  await waitForScene(page, 'HomeScene');
  assert.equal(await page.isVisible('#loading'), false);
  assert.deepEqual(console_.errors, []);
  await context.close();
});

test('classic: a dragged piece lands; a reload resumes the board and tray; sound stays off', { skip }, async () => {
  const context = await shared.browser.newContext({ viewport: { width: 492, height: 875 } });
  let { page, console_ } = await open(context);
  const soundKeys = (keys) => Object.entries(keys).filter(([k]) => /mute|sound|voice|music/i.test(k));
  await tapNode(page, 'Button_voice');
  await page.waitForTimeout(300);
  const muted = soundKeys((await dump(page)).keys);
  assert.ok(muted.length > 0, 'the sound switch stores its state');

  await startMode(page, 'btn_classic', 'GameScene');
  let d = await dump(page);
  assert.equal(cellsOf(d.screen.board), 0);
  const slot = firstPiece(d.screen.tray);
  await dragPiece(page, slot, 3, 3);
  await page.waitForTimeout(500);
  d = await dump(page);
  assert.equal(d.screen.tray[slot], null, 'the piece left the tray');
  assert.ok(cellsOf(d.screen.board) > 0, 'and sits on the board');
  await page.waitForTimeout(1500); // the saved game follows the turn
  const board = d.screen.board, tray = d.screen.tray;
  assert.deepEqual(console_.errors, []);

  await page.reload();
  await waitForScene(page, 'HomeScene');
  await page.waitForTimeout(HOME_SETTLE_MS);
  assert.deepEqual(soundKeys((await dump(page)).keys), muted, 'the sound switch is still off');
  await tapNode(page, 'btn_classic');
  await waitForScene(page, 'GameScene');
  await page.waitForTimeout(800);
  d = await dump(page);
  assert.deepEqual(d.screen.board, board);
  assert.deepEqual(d.screen.tray, tray);
  await context.close();
});

test('move mode: the board slides after a placement', { skip }, async () => {
  const context = await shared.browser.newContext({ viewport: { width: 492, height: 875 } });
  const { page, console_ } = await open(context);
  await startMode(page, 'btn_crazymove', 'SpecialLevelGameScene');
  // The board slides once the tray is empty: all three pieces go down, each where it fits.
  let d = await dump(page);
  let emptied = null; // the board as the tray empties, slid at once
  let pre = null;     // the board before the last piece went down: the slide moves it too
  for (let slot = 0; slot < d.screen.tray.length; ++slot) {
    for (const [row, col] of [[1, 1], [1, 5], [5, 1], [5, 5], [3, 3], [6, 3], [3, 6]]) {
      const before_ = await dump(page);
      if (before_.screen.tray[slot] === null) break;
      if (before_.screen.board[row][col] !== null) continue;
      await dragPiece(page, slot, row, col);
      const after_ = await dump(page);
      if (after_.screen.tray.every((s) => s === null)) {
        emptied = after_.screen.board;
        pre = before_.screen.board;
      }
    }
  }
  assert.ok(emptied && cellsOf(emptied) > 0, 'the three pieces went down');
  await page.waitForFunction(() => { const s = blockgameDump().screen; return !s.shifting && s.tray.some((t) => t !== null); },
                             null, { timeout: 5000, polling: 50 });
  const slid = (await dump(page)).screen.board;
  // One square one way, wrapping round the edges: every cell there before the last piece is now
  // one square along, with its colour; where it was is not where it is.
  const holds = (dr, dc) => pre.every((row, r) => row.every((code, c) =>
    code === null || slid[(r + dr + 8) % 8][(c + dc + 8) % 8] === code));
  const ways = [[0, 1], [0, -1], [1, 0], [-1, 0]].filter(([dr, dc]) => holds(dr, dc));
  assert.ok(cellsOf(pre) > 0 && !holds(0, 0), 'the cells left their squares');
  assert.equal(ways.length, 1, 'every cell moved one square the same way');
  assert.deepEqual(console_.errors, []);
  await context.close();
});

test('a touchscreen tap works as the mouse does', { skip }, async () => {
  const context = await shared.browser.newContext({ viewport: { width: 492, height: 875 }, hasTouch: true, isMobile: true });
  const { page, console_ } = await open(context);
  await page.evaluate(() => Module._bg_skip_tutorials());
  const at = await where(page, 'node', 'btn_classic');
  await page.touchscreen.tap(at.x, at.y);
  await waitForScene(page, 'GameScene');
  assert.deepEqual(console_.errors, []);
  await context.close();
});

test('a hidden tab cancels a drag, and the game goes on when shown', { skip }, async () => {
  const context = await shared.browser.newContext({ viewport: { width: 492, height: 875 } });
  await context.addInitScript(hideableTab);
  const { page } = await open(context);
  await startMode(page, 'btn_classic', 'GameScene');
  const d = await dump(page);
  const slot = firstPiece(d.screen.tray);
  await dragPiece(page, slot, 3, 3, {
    beforeRelease: async () => {
      await setTabHidden(page, true);
      await page.waitForTimeout(100);
      await setTabHidden(page, false);
      await page.waitForTimeout(100);
    },
  });
  await page.waitForTimeout(500);
  const after_ = await dump(page);
  assert.equal(cellsOf(after_.screen.board), 0, 'the cancelled drag put nothing down');
  assert.deepEqual(after_.screen.tray, d.screen.tray, 'the piece went back to its slot');
  await context.close();
});

// Away from the tab: ten whole seconds of the clock shows nothing, eleven offer the background ad
// break. The tab gets no frames while hidden, so the game must note when it left as it happens.
test('a hidden tab: 10 s away shows nothing, 11 s away offers an ad break', { skip }, async () => {
  const context = await shared.browser.newContext({ viewport: { width: 492, height: 875 } });
  await context.addInitScript(hideableTab);
  const { page, console_ } = await open(context);
  await page.evaluate(() => {
    for (const q of Object.keys(Module.host.answers)) Module.host.answers[q] = q === 'isBackgroundAdReady';
  });
  const backgroundAds = async () => (await dump(page)).hostCalls.filter((c) => c.method === 'showBackgroundAd').length;
  for (const [awayMs, ads] of [[10000, 0], [11000, 1]]) {
    await setTabHidden(page, true);
    await page.waitForTimeout(300);
    await setTabHidden(page, false, awayMs);
    await page.waitForTimeout(2500); // the break's dialog shows 1.6 s before its ad
    assert.equal(await backgroundAds(), ads, `${awayMs / 1000} s away`);
  }
  assert.deepEqual(await page.evaluate(() => Module.host.adsShown), ['background']);
  assert.deepEqual(console_.errors, []);
  await context.close();
});

// A browser keeps a page's sound off until the player touches it: the game's audio starts
// suspended here, and the first tap on the canvas lets it play.
test('the first touch unlocks audio', { skip }, async () => {
  const context = await shared.browser.newContext({ viewport: { width: 492, height: 875 }, hasTouch: true });
  await context.addInitScript(() => {
    const Real = window.AudioContext;
    window.AudioContext = class extends Real {
      constructor(options) { super(options); this.suspend(); }
    };
  });
  const { page, console_ } = await open(context);
  const state = () => page.evaluate(() => Module.SDL2 && Module.SDL2.audioContext && Module.SDL2.audioContext.state);
  assert.equal(await state(), 'suspended');
  const box = await page.locator('#canvas').boundingBox();
  await page.touchscreen.tap(box.x + 10, box.y + box.height / 2);
  await page.waitForFunction(() => Module.SDL2.audioContext.state === 'running', null, { timeout: 3000 });
  assert.deepEqual(console_.errors, []);
  await context.close();
});

// Telemetry through the browser's fetch: each report the game sends reaches the server with its
// query as the game wrote it; a server that refuses them costs the game nothing.
for (const route of ['telemetry', 'telemetry-down']) {
  test(`telemetry: the reports reach the server as sent (${route})`, { skip }, async () => {
    const context = await shared.browser.newContext({ viewport: { width: 492, height: 875 } });
    await context.addInitScript(telemetryAt, shared.base + route + '/');
    const start = shared.reports.length;
    const { page, console_ } = await open(context);
    await startMode(page);
    await dragPiece(page, firstPiece((await dump(page)).screen.tray), 3, 3);
    await page.waitForTimeout(1000);
    const d = await dump(page);
    assert.ok(cellsOf(d.screen.board) > 0, 'the game goes on');
    const sent = d.telemetry.map((u) => new URL(u).pathname + new URL(u).search);
    assert.ok(sent.some((u) => u.startsWith(`/${route}/Device.php?`) && u.includes('&frame_width=492&frame_height=875&')), sent.join(' '));
    assert.ok(sent.some((u) => /[?&]version=\d+\.\d+\.\d+(&|$)/.test(u)), 'the reports carry the build\'s version');
    assert.deepEqual(shared.reports.slice(start).sort(), [...sent].sort());
    // A refused report shows in the console as the browser's own note on the failed request.
    assert.deepEqual(console_.errors.filter((e) => !/Failed to load resource: .* 503/.test(e)), []);
    await context.close();
  });
}
