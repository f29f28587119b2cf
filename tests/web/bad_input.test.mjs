// The page under bad conditions: no resource package, storage refused or full, a damaged stored
// file, a resize in the middle of a drag. The game plays on and says once what it could not keep.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { useBrowser, siteBuilt, dump, waitForScene, dragPiece, cellsOf, tapNode, startMode, pictureDiff,
  where, frames, openHome }
  from './harness.mjs';

const skip = siteBuilt ? false : 'no browser build (tools/web-build.sh)';
const shared = useBrowser({ before, after });

async function playOneTurn(page) {
  await startMode(page);
  const slot = (await dump(page)).screen.tray.findIndex((s) => s !== null);
  await dragPiece(page, slot, 3, 3);
  await page.waitForTimeout(1500);
  return dump(page);
}

// Without either package: a plain message in place of the canvas, whether the loading screen had
// been drawn already (the rest missing) or the game never started (its own package missing).
for (const [route, file] of [['nopackage', 'game.data'], ['nofirst', 'first.data']]) {
  test(`a page served without ${file} says so plainly`, { skip }, async () => {
    const page = await shared.browser.newPage();
    await page.goto(shared.base + route + '/');
    await page.waitForSelector('#problem:not([hidden])', { timeout: 10000 });
    const text = await page.textContent('#problem');
    assert.match(text, /could not be loaded/);
    assert.ok(text.includes(file), text);
    assert.equal(await page.isVisible('#canvas'), false);
    assert.equal(await page.isVisible('#loading'), false);
    await page.close();
  });
}

// A browser without WebGL gets a plain message in place of the canvas. One that has it but
// refuses the game a context (switched off) still plays: SDL draws in software on a 2D canvas.
test('a browser without WebGL: a plain message says the game cannot be drawn', { skip }, async () => {
  const context = await shared.browser.newContext();
  await context.addInitScript(() => { delete window.WebGLRenderingContext; delete window.WebGL2RenderingContext; });
  const page = await context.newPage();
  await page.goto(shared.base);
  await page.waitForSelector('#problem:not([hidden])', { timeout: 10000 });
  assert.match(await page.textContent('#problem'), /cannot draw the game: WebGL is off or missing/);
  assert.equal(await page.isVisible('#canvas'), false);
  await context.close();
});

test('WebGL switched off: the game draws in software and plays', { skip }, async () => {
  const context = await shared.browser.newContext({ viewport: { width: 492, height: 875 } });
  await context.addInitScript(() => {
    const get = HTMLCanvasElement.prototype.getContext;
    HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
      return /webgl/i.test(kind) ? null : get.call(this, kind, ...rest);
    };
  });
  const { page, console_ } = await openHome(context, shared.base);
  const d = await playOneTurn(page);
  assert.ok(cellsOf(d.screen.board) > 0, 'a piece went down');
  assert.equal(await page.isVisible('#problem'), false);
  assert.deepEqual(console_.errors, []);
  await context.close();
});

// Each way storage fails: the game reaches a turn, and the console has one line about it.
const STORAGE_FAULTS = [
  ['IndexedDB refused (a private window)', /keeps nothing here/, () => {
    Object.defineProperty(window, 'indexedDB', { configurable: true, get: () => undefined });
  }],
  ['storage quota exceeded', /storage is full/, () => {
    const put = IDBObjectStore.prototype.put;
    IDBObjectStore.prototype.put = function () {
      if (window.Module && Module.running) throw new DOMException('full', 'QuotaExceededError');
      return put.apply(this, arguments);
    };
  }],
  ['a damaged stored file', /could not be read/, () => {
    // What an earlier session left: an entry for the store with no contents.
    const open = indexedDB.open('/data', 21);
    open.onupgradeneeded = () => {
      const store = open.result.createObjectStore('FILE_DATA');
      store.createIndex('timestamp', 'timestamp', { unique: false });
      store.put({ timestamp: new Date(), mode: 33206 }, '/data/store.sqlite');
    };
  }],
  ['a stored folder missing its entries', /could not be read/, () => {
    // A database of the right version without the store of files in it.
    indexedDB.open('/data', 21).onupgradeneeded = () => {};
  }],
];

for (const [what, says, fault] of STORAGE_FAULTS) {
  test(`${what}: the game plays on and says so once`, { skip }, async () => {
    const context = await shared.browser.newContext({ viewport: { width: 492, height: 875 } });
    await context.addInitScript(fault);
    const { page, console_ } = await openHome(context, shared.base);
    const d = await playOneTurn(page);
    assert.ok(cellsOf(d.screen.board) > 0, 'a piece went down');
    const lines = console_.warnings.filter((w) => says.test(w));
    assert.equal(lines.length, 1, 'said once: ' + console_.warnings.join(' | '));
    assert.deepEqual(console_.errors, []);
    await context.close();
  });
}

test('a resize in the middle of a drag: the piece still lands, the board fits the new window', { skip }, async () => {
  const context = await shared.browser.newContext({ viewport: { width: 492, height: 875 } });
  const { page, console_ } = await openHome(context, shared.base);
  await startMode(page);
  const before_ = await dump(page);
  const slot = before_.screen.tray.findIndex((s) => s !== null);
  await dragPiece(page, slot, 3, 3, { beforeRelease: async () => {
    await page.setViewportSize({ width: 600, height: 875 });
    await page.waitForTimeout(300);
  } });
  // The piece lands, or flies back to its slot; either way the turn settles.
  await page.waitForFunction((slot) => {
    const d = blockgameDump();
    return d.screen.heldSlot === null &&
      (d.screen.board.flat().some((c) => c !== null) || d.screen.tray[slot] !== null);
  }, slot, { timeout: 5000, polling: 50 });
  const after_ = await dump(page);
  assert.notDeepEqual(after_.visibleSize, before_.visibleSize, 'the view follows the window');
  // Wherever the finger ended after the resize, the game is whole: the piece is on the board or
  // back in its slot, and the next drag lands.
  const placed = cellsOf(after_.screen.board) > 0;
  assert.ok(placed || after_.screen.tray[slot] !== null);
  const next = after_.screen.tray.findIndex((s) => s !== null);
  await dragPiece(page, next, 6, 1);
  await page.waitForTimeout(800);
  assert.ok(cellsOf((await dump(page)).screen.board) > cellsOf(after_.screen.board));
  assert.deepEqual(console_.errors, []);
  await context.close();
});

// Lost mid-drag: nothing is drawn while it is gone; when the browser gives it back the game goes on
// in the same tab, on the same screen, the piece still in hand, every picture made again.
// A classic game one turn in, in a tab of its own.
async function oneTurnIn() {
  const context = await shared.browser.newContext({ viewport: { width: 492, height: 875 } });
  const { page, console_ } = await openHome(context, shared.base);
  return { context, page, console_, d: await playOneTurn(page) };
}

async function loseContext(page) {
  await page.evaluate(() => { window.loseContext = GLctx.getExtension('WEBGL_lose_context'); loseContext.loseContext(); });
  await page.waitForFunction(() => Module.page.contextLost, null, { timeout: 5000 });
}

test('a lost WebGL context: drawing stops; when it is back the game goes on where it was, mid-drag, pictures and all', { skip }, async () => {
  const { context, page, console_, d } = await oneTurnIn();
  const placed = cellsOf(d.screen.board);
  assert.ok(placed > 0);
  await page.evaluate(() => { window.sameTab = true; });
  const before_ = await page.screenshot();

  // A piece picked up and held over the board.
  const slot = d.screen.tray.findIndex((s) => s !== null);
  const from = await where(page, 'slot', '', slot);
  await page.mouse.move(from.x, from.y);
  await page.mouse.down();
  await frames(page, 2);
  await page.mouse.move(from.x, from.y - 150, { steps: 5 });
  await frames(page, 10);
  const held = await where(page, 'dragged');
  assert.ok(held, 'a piece in hand');
  const heldDump = await dump(page);

  await loseContext(page);
  const frame = (await dump(page)).frame;
  await page.waitForTimeout(300);
  assert.ok((await dump(page)).frame > frame, 'the game goes on while nothing is drawn');
  await page.evaluate(() => loseContext.restoreContext());
  await page.waitForFunction(() => !Module.page.contextLost, null, { timeout: 5000 }).catch(() => {});
  await page.waitForTimeout(300);
  assert.equal(await page.evaluate(() => window.sameTab), true, 'the page did not load again');
  assert.equal(await page.evaluate(() => Module.page.contextLost), false);
  await frames(page, 3);

  const after = await dump(page);
  assert.equal(after.scene, heldDump.scene);
  assert.deepEqual(after.screen.board, heldDump.screen.board);
  assert.deepEqual(after.screen.tray, heldDump.screen.tray);
  // Still in hand: it follows the mouse, and let go off the board it goes back to its slot.
  await page.mouse.move(from.x + 20, from.y - 160, { steps: 3 });
  await frames(page, 3);
  const moved = await where(page, 'dragged');
  assert.ok(moved && Math.abs(moved.x - held.x - 20) < 3, 'the held piece follows the mouse: ' + JSON.stringify([held, moved]));
  await page.mouse.move(from.x, from.y, { steps: 3 });
  await page.mouse.up();
  await page.waitForTimeout(800);

  // Every picture and text is back: the screen looks as before the loss.
  const after_ = await page.screenshot();
  const diff = await pictureDiff(page, before_, after_);
  assert.ok(diff.share < 0.0005, 'the same picture as before the loss: ' + JSON.stringify(diff));
  // And play goes on: a piece dragged now lands.
  const tray = (await dump(page)).screen.tray;
  let landed = false;
  for (const [row, col] of [[0, 0], [0, 5], [5, 0]]) {
    await dragPiece(page, tray.findIndex((s) => s !== null), row, col);
    await page.waitForTimeout(1000);
    if (cellsOf((await dump(page)).screen.board) !== placed) { landed = true; break; }
  }
  assert.ok(landed, 'a piece dragged after the restore lands');
  assert.deepEqual(console_.errors, []);
  await context.close();
});

// When the renderer cannot be made again on the context given back, the page saves the game and
// loads itself again, saying so once: the game resumes from its saved game.
test('a lost WebGL context the game cannot draw on again: the page reloads and the game resumes', { skip }, async () => {
  const { context, page, console_, d } = await oneTurnIn();
  await page.evaluate(() => { Module._bg_context_restored = () => 0; });
  await loseContext(page);
  await Promise.all([page.waitForNavigation(), page.evaluate(() => loseContext.restoreContext())]);
  await waitForScene(page, 'HomeScene');
  await startMode(page);
  const resumed = await dump(page);
  assert.deepEqual(resumed.screen.board, d.screen.board);
  assert.equal(console_.warnings.filter((w) => /cannot draw on it; reloading/.test(w)).length, 1);
  assert.deepEqual(console_.errors, []);
  await context.close();
});
