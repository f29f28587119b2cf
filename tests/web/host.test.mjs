// The page's host (web/host.js) as the game reaches it: ads as overlays with their countdowns and
// callbacks, the leaderboard card, sharing, vibration and the store page in a new tab.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { useBrowser, siteBuilt, tapNode, openHome } from './harness.mjs';

const skip = siteBuilt ? false : 'no browser build (tools/web-build.sh)';
const shared = useBrowser({ before, after });

// The home screen with no ad in the way; `setup` runs in the page before it opens.
async function home(contextOptions = {}, setup = null) {
  const context = await shared.browser.newContext({ viewport: { width: 492, height: 875 }, ...contextOptions });
  if (setup) await context.addInitScript(setup);
  const { page, console_ } = await openHome(context, shared.base, { settleMs: 1500 });
  await page.evaluate(() => {
    document.getElementById('ad-close')?.click();
    Module.host.callbacks.length = 0;
  });
  return { context, page, console_ };
}

const hostCall = (page, method, arg) => page.evaluate(([m, a]) => Module.host.call('AppActivity', m, a), [method, arg]);

// Rewarded: 3 s, rewarded only when watched to the end. Interstitials: 5 s, then closed.
const ADS = [
  ['showRewarded', 'rewarded', 3, false, ['rewardedShowedToJni', 'rewardedClosed 1']],
  ['showRewarded', 'rewarded', 3, true, ['rewardedShowedToJni', 'rewardedClosed 0']],
  ['showGameOverAd', 'gameOver', 5, false, ['interstitialShowedToJni', 'interstitialClosed']],
];

test('ads are overlays that count down and call the game back', { skip }, async () => {
  const { context, page, console_ } = await home();
  for (const [method, kind, seconds, closeEarly, callbacks] of ADS) {
    await page.evaluate(() => { Module.host.callbacks.length = 0; });
    await hostCall(page, method);
    const overlay = `#overlays [data-ad="${kind}"]`;
    assert.ok(await page.isVisible(overlay), method);
    assert.match(await page.textContent(`${overlay} .count`), new RegExp(` ${seconds} s$`));
    if (closeEarly) {
      await page.waitForTimeout(1200);
      assert.match(await page.textContent(`${overlay} .count`), new RegExp(` ${seconds - 1} s$`), 'it counts down');
      await page.click('#ad-close');
    } else {
      await page.waitForTimeout((seconds - 0.5) * 1000);
      assert.ok(await page.isVisible(overlay), `still up before ${seconds} s`);
      await page.waitForSelector(overlay, { state: 'detached', timeout: 3000 });
    }
    assert.deepEqual(await page.evaluate(() => Module.host.callbacks), callbacks, method);
  }
  assert.deepEqual(console_.errors, []);
  await context.close();
});

test('the leaderboard button shows the best scores as a card', { skip }, async () => {
  const { context, page, console_ } = await home();
  for (const score of [120, 480, 300]) await hostCall(page, 'submitScoreToLeaderBoard', score);
  await tapNode(page, 'Button_rank');
  await page.waitForSelector('#leaderboard');
  assert.deepEqual(await page.$$eval('#leaderboard li', (items) => items.map((i) => i.textContent)), ['480', '300', '120']);
  await page.click('#leaderboard');
  await page.waitForSelector('#leaderboard', { state: 'detached' });
  assert.deepEqual(console_.errors, []);
  await context.close();
});

// The browser's share sheet is the world outside: stood in for where a browser has one.
const SHARES = [
  ['through the Web Share API', () => { navigator.share = (data) => { window.sheet = data.text; return Promise.resolve(); }; },
   (page) => page.evaluate(() => window.sheet)],
  ['else to the clipboard', () => { delete Navigator.prototype.share; },
   (page) => page.evaluate(() => navigator.clipboard.readText())],
];

for (const [how, setup, received] of SHARES) {
  test(`the share button shares the best score ${how}`, { skip }, async () => {
    const { context, page, console_ } = await home({ permissions: ['clipboard-read', 'clipboard-write'] }, setup);
    await tapNode(page, 'Button_share');
    await page.waitForFunction(() => Module.host.shared.length > 0);
    await page.waitForTimeout(300);
    assert.match(await received(page), /^I scored \d+ points\. Can you beat it\?$/);
    assert.deepEqual(console_.errors, []);
    await context.close();
  });
}

test('vibration goes to navigator.vibrate; the store page opens in a new tab', { skip }, async () => {
  const { context, page, console_ } = await home({}, () => {
    window.buzzes = [];
    navigator.vibrate = (ms) => { window.buzzes.push(ms); return true; };
  });
  await hostCall(page, 'vibrate', 40);
  assert.deepEqual(await page.evaluate(() => window.buzzes), [40]);
  const store = shared.base + 'blockgame.js'; // any page of the site stands in for the store's
  const [opened] = await Promise.all([context.waitForEvent('page'), page.evaluate((url) => Module.page.open(url), store)]);
  await opened.waitForLoadState('domcontentloaded').catch(() => {});
  assert.equal(opened.url(), store);
  assert.deepEqual(console_.errors, []);
  await context.close();
});
