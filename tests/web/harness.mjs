// What the browser tests share: a static server on 127.0.0.1 for the built site, Debian's
// Chromium through playwright-core, and a player's hands (real mouse and touch events at the
// canvas positions the game reports through its test hooks).
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import { existsSync } from 'node:fs';
import path from 'node:path';
import { createRequire } from 'node:module';

const require = createRequire(import.meta.url);
export const ROOT = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../..');
export const SITE = process.env.BLOCKGAME_SITE || path.join(ROOT, 'build/web/site');
export const siteBuilt = existsSync(path.join(SITE, 'blockgame.wasm'));

const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.wasm': 'application/wasm',
                '.data': 'application/octet-stream', '.png': 'image/png' };

// Serves the site. Below /nopackage/ the same site without the rest of its resources (game.data),
// below /nofirst/ without the loading screen's own package (first.data); below /slow/ with the
// packages trickling in as over a slow line (so the bar's progress can be watched); below /hold/
// with the rest held back until `release()` is called.
export async function serve() {
  let release;
  const held = new Promise((ok) => { release = ok; });
  const reports = [];
  const server = createServer(async (req, res) => {
    // The telemetry server: below /telemetry/ every report is taken, below /telemetry-down/ refused.
    const reportTo = /^\/(telemetry|telemetry-down)\//.exec(req.url)?.[1];
    if (reportTo) {
      reports.push(req.url);
      res.writeHead(reportTo === 'telemetry' ? 200 : 503, { 'Content-Type': 'text/plain' }).end('ok');
      return;
    }
    let url = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    const route = /^\/(nopackage|nofirst|slow|hold)\//.exec(url)?.[1];
    if (route) url = url.slice(route.length + 1);
    if (url.endsWith('/')) url += 'index.html';
    const file = path.join(SITE, path.normalize(url).replace(/^(\.\.[/\\])+/, ''));
    const missing = { nopackage: '/game.data', nofirst: '/first.data' }[route];
    if (url === missing || !file.startsWith(SITE)) {
      res.writeHead(404).end('not found');
      return;
    }
    try {
      const body = await readFile(file);
      if (route === 'hold' && url === '/game.data') await held;
      res.writeHead(200, { 'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream',
                           'Cache-Control': 'no-store', 'Content-Length': body.length });
      if (req.method === 'HEAD') return res.end();
      if (route !== 'slow' || !url.endsWith('.data')) return res.end(body);
      const CHUNK = 512 * 1024;
      for (let at = 0; at < body.length; at += CHUNK) {
        res.write(body.subarray(at, at + CHUNK));
        await new Promise((ok) => setTimeout(ok, 40));
      }
      res.end();
    } catch {
      if (!res.headersSent) res.writeHead(404);
      res.end();
    }
  });
  await new Promise((ok) => server.listen(0, '127.0.0.1', ok));
  return { server, base: `http://127.0.0.1:${server.address().port}/`, release, reports };
}

export async function launch() {
  const { chromium } = require('playwright-core');
  const args = ['--disable-background-networking', '--disable-component-update', '--disable-sync',
                '--no-first-run', '--disable-quic', '--autoplay-policy=no-user-gesture-required',
                '--use-gl=angle', '--use-angle=swiftshader', '--enable-unsafe-swiftshader'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return chromium.launch({ executablePath: process.env.CHROMIUM || '/usr/bin/chromium', headless: true, args });
}

// Console errors and uncaught exceptions of a page, to be asserted empty.
export function watchConsole(page) {
  const errors = [];
  const warnings = [];
  page.on('console', (m) => {
    if (m.type() === 'error') errors.push(m.text());
    if (m.type() === 'warning') warnings.push(m.text());
  });
  page.on('pageerror', (e) => errors.push('uncaught: ' + e.message));
  return { errors, warnings };
}

// A new tab of `context` on the game, its console watched from the start, waited for to the home
// screen and `settleMs` more.
export async function openHome(context, base, { query = '?seed=7', settleMs = 0 } = {}) {
  const page = await context.newPage();
  const console_ = watchConsole(page);
  await page.goto(base + query);
  await waitForScene(page, 'HomeScene');
  if (settleMs) await page.waitForTimeout(settleMs);
  return { page, console_ };
}

export const dump = (page) => page.evaluate(() => blockgameDump());

export async function waitForScene(page, scene, timeout = 30000) {
  await page.waitForFunction((s) => {
    try { return window.Module && Module.running && blockgameDump().scene === s; } catch { return false; }
  }, scene, { timeout, polling: 100 });
}

// Where the game says a thing is, in page coordinates (CSS pixels).
export async function where(page, kind, name = '', a = 0, b = 0) {
  return page.evaluate(([kind, name, a, b]) => {
    const enc = (s) => { const n = lengthBytesUTF8(s) + 1; const p = _malloc(n); stringToUTF8(s, p, n); return p; };
    const pk = enc(kind), pn = enc(name);
    const at = JSON.parse(UTF8ToString(Module._bg_probe(pk, pn, a, b)));
    _free(pk); _free(pn);
    if (!at) return null;
    const canvas = document.getElementById('canvas');
    const r = canvas.getBoundingClientRect();
    return { x: r.left + at.x * r.width / canvas.width, y: r.top + at.y * r.height / canvas.height };
  }, [kind, name, a, b]);
}

export async function tapNode(page, name) {
  const at = await where(page, 'node', name);
  if (!at) throw new Error('no visible node ' + name);
  await page.mouse.click(at.x, at.y);
}

// Waits until the game has drawn `n` more frames: a slow machine slows the finger, not its aim.
export async function frames(page, n = 1) {
  const start = await page.evaluate(() => Module.page.frames || 0);
  await page.waitForFunction(([s, n]) => (Module.page.frames || 0) >= s + n, [start, n], { timeout: 10000, polling: 'raf' });
}

// Picks up the piece of a tray slot with the mouse, steers it until its origin is over the cell,
// and lets go: as the desktop's scripted finger does, with real pointer events, frame by frame.
export async function dragPiece(page, slot, row, col, { beforeRelease } = {}) {
  const from = await where(page, 'slot', '', slot);
  const target = await where(page, 'cell', '', row, col);
  if (!from || !target) throw new Error(`no slot ${slot} or cell ${row} ${col}`);
  await page.mouse.move(from.x, from.y);
  await page.mouse.down();
  await frames(page, 2);
  let finger = { ...from };
  // Each step aims so that the piece's origin (which rides above the finger) ends over the cell.
  const steps = 12;
  for (let i = 0; i < steps; ++i) {
    const held = await where(page, 'dragged');
    const cell = await where(page, 'cell', '', row, col);
    if (!held || !cell) break;
    const aim = { x: finger.x + cell.x - held.x, y: finger.y + cell.y - held.y };
    finger = { x: finger.x + (aim.x - finger.x) / (steps - i), y: finger.y + (aim.y - finger.y) / (steps - i) };
    await page.mouse.move(finger.x, finger.y);
    await frames(page, 1);
  }
  // The lift may still be under way: aim again until the origin sits on the cell.
  for (let i = 0; i < 30; ++i) {
    await frames(page, 2);
    const held = await where(page, 'dragged');
    const cell = await where(page, 'cell', '', row, col);
    if (!held || !cell) break;
    const dx = cell.x - held.x, dy = cell.y - held.y;
    if (Math.abs(dx) < 2 && Math.abs(dy) < 2) break;
    finger = { x: finger.x + dx / 2, y: finger.y + dy / 2 };
    await page.mouse.move(finger.x, finger.y);
  }
  if (beforeRelease) await beforeRelease(finger);
  await page.mouse.up();
  await frames(page, 2);
}

export const cellsOf = (board) => board.flat().filter((c) => c !== null).length;

// One Chromium and one server for a test file: call at its top, use the returned object's fields.
export function useBrowser(hooks) {
  const shared = {};
  hooks.before(async () => {
    if (!siteBuilt) return;
    Object.assign(shared, await serve());
    shared.browser = await launch();
  });
  hooks.after(async () => {
    await shared.browser?.close();
    shared.server?.close();
  });
  return shared;
}

// From the home screen straight into a game: its opening played, tutorials done, no ad break in
// the way (the host has no ad ready), the tray's pieces flown in.
export async function startMode(page, button = 'btn_classic', scene = 'GameScene') {
  await page.waitForTimeout(1500);
  await page.evaluate(() => {
    Module._bg_skip_tutorials();
    for (const q of Object.keys(Module.host.answers)) Module.host.answers[q] = false;
  });
  await tapNode(page, button);
  await waitForScene(page, scene);
  await page.waitForTimeout(800);
}

// Two PNGs compared in the page: the share of pixels (in the top `height` rows) whose channels
// differ by more than `levels` from every pixel within `radius` of them in the other picture.
export async function pictureDiff(page, a, b, { height = Infinity, levels = 4, radius = 0 } = {}) {
  return page.evaluate(async ([a, b, height, levels, radius]) => {
    const pixels = async (b64) => {
      const img = new Image();
      img.src = 'data:image/png;base64,' + b64;
      await img.decode();
      const c = new OffscreenCanvas(img.width, img.height);
      const g = c.getContext('2d');
      g.drawImage(img, 0, 0);
      return { w: img.width, h: img.height, data: g.getImageData(0, 0, img.width, img.height).data };
    };
    const [x, y] = [await pixels(a), await pixels(b)];
    if (x.w !== y.w || x.h !== y.h) return { size: [x.w, x.h, y.w, y.h] };
    const rows = Math.min(height, x.h);
    let over = 0, worst = 0;
    for (let py = 0; py < rows; ++py) {
      for (let px = 0; px < x.w; ++px) {
        const i = 4 * (py * x.w + px);
        let best = 255;
        for (let dy = -radius; dy <= radius && best > 0; ++dy) {
          for (let dx = -radius; dx <= radius && best > 0; ++dx) {
            const qx = px + dx, qy = py + dy;
            if (qx < 0 || qy < 0 || qx >= x.w || qy >= rows) continue;
            const j = 4 * (qy * x.w + qx);
            best = Math.min(best, Math.max(Math.abs(x.data[i] - y.data[j]), Math.abs(x.data[i + 1] - y.data[j + 1]),
                                           Math.abs(x.data[i + 2] - y.data[j + 2])));
          }
        }
        worst = Math.max(worst, best);
        if (best > levels) ++over;
      }
    }
    return { share: over / (x.w * rows), worst };
  }, [a.toString('base64'), b.toString('base64'), height, levels, radius]);
}

// A tab the browser hides: no animation frames while hidden (those already asked for wait too, as
// in a browser), and a wall clock that stands still from the moment it is first hidden, half-way
// through a second, and moves on by `awayMs` when it is shown again. Needs
// `page.addInitScript(hideableTab)` before the page opens.
export function hideableTab() {
  const tab = window.blockgameTab = { hidden: false, at: null, held: [] };
  const now = Date.now.bind(Date);
  Date.now = () => (tab.at === null ? now() : tab.at);
  const raf = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (f) => raf((t) => (tab.hidden ? tab.held.push(f) : f(t)));
  for (const [name, value] of [['hidden', () => tab.hidden], ['visibilityState', () => (tab.hidden ? 'hidden' : 'visible')]])
    Object.defineProperty(document, name, { configurable: true, get: value });
}

export async function setTabHidden(page, hidden, awayMs = 0) {
  await page.evaluate(([hidden, awayMs]) => {
    const tab = window.blockgameTab;
    if (tab.at === null) tab.at = Math.floor(Date.now() / 1000) * 1000 + 500;
    tab.at += awayMs;
    tab.hidden = hidden;
    document.dispatchEvent(new Event('visibilitychange'));
    if (!hidden) for (const f of tab.held.splice(0)) requestAnimationFrame(f);
  }, [hidden, awayMs]);
}

// The telemetry address the game reads from its environment, given to the page before it starts
// (the build's own is empty): run with `context.addInitScript(telemetryAt, url)`.
export function telemetryAt(url) {
  let module;
  Object.defineProperty(window, 'Module', { configurable: true, get: () => module, set: (m) => {
    module = m;
    if (m && Array.isArray(m.preRun)) m.preRun.push(() => { m.ENV.BLOCKGAME_TELEMETRY_URL = url; });
  } });
}
