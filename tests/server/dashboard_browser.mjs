// The dashboard in Chromium (Debian's, driven headless by playwright-core): a fixture of reports
// is sent to a fresh telemetry-server, then the page must render every chart and show the
// fixture's numbers, with nothing fetched from anywhere but the server itself.
//
//   node dashboard_browser.mjs TELEMETRY_SERVER [--screenshot FILE]
//   node dashboard_browser.mjs http://127.0.0.1:PORT --screenshot FILE   (a running server's page only)
// Exits 0 when it passes, 1 when it fails, 77 when Chromium or playwright-core is missing.

import { spawn, execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import http from 'node:http';

const [exe, ...rest] = process.argv.slice(2);
const shotAt = rest.indexOf('--screenshot');
const screenshot = shotAt >= 0 ? rest[shotAt + 1] : null;

let chromium;
try {
  ({ chromium } = await import('playwright-core'));
} catch {
  console.log('SKIP: playwright-core is not installed (npm ci)');
  process.exit(77);
}
let browserPath;
for (const name of ['chromium', 'chromium-browser']) {
  try {
    browserPath = execFileSync('sh', ['-c', `command -v ${name}`]).toString().trim();
    if (browserPath) break;
  } catch { /* next */ }
}
if (!browserPath) {
  console.log('SKIP: no chromium on PATH');
  process.exit(77);
}

if (exe.startsWith('http://127.0.0.1:')) {
  const isRoot = process.getuid && process.getuid() === 0;
  const browser = await chromium.launch({ executablePath: browserPath, headless: true, chromiumSandbox: !isRoot });
  const page = await browser.newPage({ viewport: { width: 1280, height: 1400 } });
  await page.goto(exe + '/dashboard', { waitUntil: 'load' });
  await page.screenshot({ path: screenshot, fullPage: true });
  await browser.close();
  process.exit(0);
}

const dir = mkdtempSync(join(tmpdir(), 'dashboard-test-'));
const server = spawn(exe, ['--listen', '127.0.0.1:0', '--db', join(dir, 't.db')], { stdio: ['ignore', 'pipe', 'inherit'] });
const origin = await new Promise((resolve, reject) => {
  let text = '';
  server.stdout.on('data', (chunk) => {
    text += chunk;
    const m = text.match(/listening on (http:\/\/127\.0\.0\.1:\d+)/);
    if (m) resolve(m[1]);
  });
  server.on('exit', (code) => reject(new Error(`telemetry-server exited with ${code}`)));
});

function get(path) {
  return new Promise((resolve, reject) => {
    http.get(origin + path, (res) => {
      let body = '';
      res.on('data', (c) => (body += c));
      res.on('end', () => resolve({ status: res.statusCode, body }));
    }).on('error', reject);
  });
}

const enc = encodeURIComponent;
const device = (d) => `/Device.php?virtual_device_id=${enc(d)}&system_type=1&frame_width=1080&frame_height=2340&idfa=&app_type=43`;
const time = (d, open, update, v = '1.0.0') => `/GameTimeLog.php?virtual_device_id=${enc(d)}&app_type=43&open_time=${open}&update_time=${update}&version=${v}`;
const ad = (path, d, type) => `/app/${path}.php?app_type=43&virtual_device_id=${enc(d)}&version=1.0.0&ad_type=${type}`;
const level = (d, n) => `/app/LevelRetention.php?app_type=43&virtual_device_id=${enc(d)}&level=${n}&version=1.0.0`;
const event = (d, id) => `/app/EventCount.php?app_type=43&virtual_device_id=${enc(d)}&event_id=${id}&version=1.0.0`;

// Three devices launching four times; seven ads shown, two clicked; levels up to 3; six ad events.
const t = 1798800000;
const fixture = [
  device('A'), time('A', t, t), device('B'), time('B', t, t), time('B', t, t + 400), device('B'),
  time('B', t + 5000, t + 5000, '1.1.0'), device('C'), time('C', t, t),
  ad('AdShow', 'A', 1), ad('AdShow', 'A', 1), ad('AdShow', 'B', 1), ad('AdShow', 'B', 1), ad('AdShow', 'C', 1),
  ad('AdShow', 'A', 2), ad('AdShow', 'B', 2), ad('AdClick', 'A', 1), ad('AdClick', 'B', 2),
  level('A', 1), level('A', 2), level('A', 3), level('B', 1), level('B', 2), level('C', 1),
  event('A', 'loadingAd'), event('B', 'loadingAd'), event('C', 'loadingAd'), event('A', 'gameOverAd'),
  event('B', 'gameOverAd'), event('A', 'backgroundAd'),
  // Refused: counted, never stored.
  '/app/AdShow.php?app_type=7&virtual_device_id=X&version=1&ad_type=1',
];

const failures = [];
const expect = (what, actual, wanted) => {
  if (String(actual) !== String(wanted)) failures.push(`${what}: ${actual}, expected ${wanted}`);
};

let browser;
try {
  for (const path of fixture) {
    const r = await get(path);
    if (r.status !== 200 && !path.includes('app_type=7')) failures.push(`${path}: ${r.status} ${r.body}`);
  }
  const isRoot = process.getuid && process.getuid() === 0;
  // As root Chromium's sandbox cannot start, and Playwright turns it off by itself; otherwise keep it.
  browser = await chromium.launch({ executablePath: browserPath, headless: true, chromiumSandbox: !isRoot });
  const page = await browser.newPage({ viewport: { width: 1280, height: 1400 } });
  const foreign = [];
  page.on('request', (req) => { if (!req.url().startsWith(origin) && !req.url().startsWith('data:')) foreign.push(req.url()); });
  const errors = [];
  page.on('console', (msg) => { if (msg.type() === 'error') errors.push(msg.text()); });
  const response = await page.goto(origin + '/dashboard', { waitUntil: 'load' });
  expect('status', response.status(), 200);
  expect('title', await page.title(), 'Telemetry dashboard');
  for (const chart of ['devices', 'launches', 'sessions', 'ads', 'levels', 'events']) {
    const bars = await page.locator(`svg#chart-${chart} rect`).count();
    if (bars < 1) failures.push(`chart ${chart}: no bars drawn`);
    const box = await page.locator(`svg#chart-${chart}`).boundingBox();
    if (!box || box.width < 200 || box.height < 60) failures.push(`chart ${chart}: not laid out (${JSON.stringify(box)})`);
  }
  const text = async (sel) => (await page.locator(sel).first().textContent())?.trim();
  expect('launches', await text('#total-launches'), 4);
  expect('new devices', await text('#total-new-devices'), 3);
  expect('ads shown', await text('#total-ads-shown'), 7);
  expect('ads clicked', await text('#total-ads-clicked'), 2);
  expect('refused', await text('#total-refused'), 1);
  expect('interstitials shown', await text('#ads tr[data-ad-type="1"] .shown'), 5);
  expect('interstitials clicked', await text('#ads tr[data-ad-type="1"] .clicked'), 1);
  expect('interstitial click-through', await text('#ads tr[data-ad-type="1"] .ctr'), '20.0%');
  expect('rewarded shown', await text('#ads tr[data-ad-type="2"] .shown'), 2);
  expect('rewarded click-through', await text('#ads tr[data-ad-type="2"] .ctr'), '50.0%');
  expect('level 1', await text('#levels tr[data-level="1"] .devices'), 3);
  expect('level 2', await text('#levels tr[data-level="2"] .devices'), 2);
  expect('level 3', await text('#levels tr[data-level="3"] .devices'), 1);
  expect('sessions under 1 min', await text('#sessions tr[data-bucket="under 1 min"] .count'), 3);
  expect('sessions 5-15 min', await text('#sessions tr[data-bucket="5-15 min"] .count'), 1);
  expect('loadingAd', await text('#events td[data-event="loadingAd"]'), 3);
  expect('gameOverAd', await text('#events td[data-event="gameOverAd"]'), 2);
  expect('backgroundAd', await text('#events td[data-event="backgroundAd"]'), 1);
  // The JSON says the same.
  const summary = JSON.parse((await get('/api/summary')).body);
  expect('api launches', summary.launches.reduce((s, r) => s + r.launches, 0), 4);
  expect('api level 2', summary.levels.find((r) => r.level === 2)?.devices, 2);
  // The version filter narrows the page.
  await page.goto(origin + '/dashboard?version=1.1.0');
  expect('launches of 1.1.0', await text('#total-launches'), 1);
  await page.goto(origin + '/dashboard');
  if (screenshot) await page.screenshot({ path: screenshot, fullPage: true });
  if (foreign.length) failures.push(`fetched from elsewhere: ${foreign.join(', ')}`);
  if (errors.length) failures.push(`console errors: ${errors.join('; ')}`);
} catch (e) {
  failures.push(String(e && e.stack || e));
} finally {
  if (browser) await browser.close();
  server.kill('SIGTERM');
  rmSync(dir, { recursive: true, force: true });
}
if (failures.length) {
  console.log('FAILED:\n  ' + failures.join('\n  '));
  process.exit(1);
}
console.log('dashboard in Chromium: every chart drawn, the fixture\'s numbers shown');
