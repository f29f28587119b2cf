// The page under bad conditions: no resource package, storage refused or full, a damaged stored
// file, a resize in the middle of a drag. The game plays on and says once what it could not keep.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { useBrowser, siteBuilt, watchConsole, dump, waitForScene, dragPiece, cellsOf, tapNode, startMode, pictureDiff }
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
  const page = await context.newPage();
  const console_ = watchConsole(page);
  await page.goto(shared.base + '?seed=7');
  await waitForScene(page, 'HomeScene');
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
    const page = await context.newPage();
    const console_ = watchConsole(page);
    await page.addInitScript(fault);
    await page.goto(shared.base + '?seed=7');
    await waitForScene(page, 'HomeScene');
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
  const page = await context.newPage();
  const console_ = watchConsole(page);
  await page.goto(shared.base + '?seed=7');
  await waitForScene(page, 'HomeScene');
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

test('a lost WebGL context: drawing stops; when it is back the game resumes where it was, pictures and all', { skip }, async () => {
  const context = await shared.browser.newContext({ viewport: { width: 492, height: 875 } });
  const page = await context.newPage();
  const console_ = watchConsole(page);
  await page.goto(shared.base + '?seed=7');
  await waitForScene(page, 'HomeScene');
  const d = await playOneTurn(page);
  assert.ok(cellsOf(d.screen.board) > 0);
  // The board and the score (the tray's colours are dealt again on a resume, as on the desktop).
  const BOARD = { clip: { x: 0, y: 0, width: 492, height: 600 } };
  const before_ = await page.screenshot(BOARD);
  await page.evaluate(() => { window.loseContext = GLctx.getExtension('WEBGL_lose_context'); loseContext.loseContext(); });
  await page.waitForFunction(() => Module.page.contextLost, null, { timeout: 5000 });
  const frame = (await dump(page)).frame;
  await page.waitForTimeout(300);
  assert.ok((await dump(page)).frame > frame, 'the game goes on while nothing is drawn');
  await Promise.all([page.waitForNavigation(), page.evaluate(() => loseContext.restoreContext())]);
  await waitForScene(page, 'HomeScene');
  await startMode(page);
  await page.waitForTimeout(700);
  const resumed = await dump(page);
  assert.deepEqual(resumed.screen.board, d.screen.board);
  assert.deepEqual(resumed.screen.tray, d.screen.tray);
  const after_ = await page.screenshot(BOARD);
  const diff = await pictureDiff(page, before_, after_);
  assert.ok(diff.share < 0.01, 'the same picture as before the loss: ' + JSON.stringify(diff));
  assert.deepEqual(console_.errors, []);
  await context.close();
});
