// The wasm build of the desktop program, run under node, against the native build: the same
// scripted runs write the same dumps, and the bot plays the same games for the same seed.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, writeFileSync, readFileSync, rmSync, existsSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { ROOT } from './harness.mjs';

const NATIVE = process.env.BLOCKGAME_NATIVE || path.join(ROOT, 'build/dev/src/desktop/blockgame');
const WASM = process.env.BLOCKGAME_WASM || path.join(ROOT, 'build/web/src/desktop/blockgame.js');
const RES = process.env.BLOCKGAME_RES || path.join(path.dirname(path.dirname(path.dirname(NATIVE))), '');
const skip = existsSync(NATIVE) && existsSync(WASM) ? false : 'needs the native and the wasm build';

function run(wasm, args, dir) {
  const cmd = wasm ? 'node' : NATIVE;
  const full = [...(wasm ? [WASM] : []), '--headless', '--data-dir', path.join(dir, 'data'), '--res-dir', RES, ...args];
  return execFileSync(cmd, full, { cwd: dir, encoding: 'utf8', env: { ...process.env, BLOCKGAME_TELEMETRY_URL: '' },
                                   stdio: ['ignore', 'pipe', 'pipe'], timeout: 240000 });
}

// What may differ between two runs: the wall clock each starts at, and the machine's audio device
// (node has none, so the mixer stays closed; the sounds the game started are still compared).
function comparable(dumpText) {
  const d = JSON.parse(dumpText);
  delete d.clock;
  if (d.sounds) delete d.sounds.device;
  d.telemetry = (d.telemetry || []).map((u) => u.replace(/([?&](t|time|ts)=)\d+/g, '$1T'));
  return d;
}

const SCRIPTS = {
  home: 'wait 3\ndump D\nquit\n',
  classic: 'host isLoadingAdReady false\nkey isFinishGuide true\nwait 3\ntapnode btn_classic\nwait 2\n' +
           'dragpiece 1 3 3\nwait 1\ndragpiece 2 6 1\nwait 1\ndump D\nquit\n',
  move: 'host isLoadingAdReady false\nkey isFinishGuide1New true\nwait 3\ntapnode btn_crazymove\nwait 2\n' +
        'dragpiece 0 1 1\nwait 1\ndragpiece 1 5 5\nwait 1\ndragpiece 2 1 5\nwait 2\ndump D\nquit\n',
};

// The README's start script as it stands, each of its screenshots taken as a dump instead.
SCRIPTS.readme = readFileSync(path.join(ROOT, 'docs/screenshots/start.txt'), 'utf8')
  .replace(/^screenshot \S+/gm, 'dump D');

for (const [name, script] of Object.entries(SCRIPTS)) {
  test(`scripted run "${name}": the same dump from the wasm build as from the native one`, { skip }, () => {
    const dumps = [];
    for (const wasm of [false, true]) {
      const dir = mkdtempSync(path.join(tmpdir(), 'blockgame-node-'));
      try {
        let n = 0;
        writeFileSync(path.join(dir, 'script.txt'), script.replace(/dump D/g, () => 'dump ' + path.join(dir, `dump${n++}.json`)));
        run(wasm, ['--script', path.join(dir, 'script.txt'), '--seed', '11'], dir);
        dumps.push(Array.from({ length: n }, (_, i) => comparable(readFileSync(path.join(dir, `dump${i}.json`), 'utf8'))));
      } finally {
        rmSync(dir, { recursive: true, force: true });
      }
    }
    const last = dumps[0].at(-1);
    if (name !== 'home') assert.ok(last.screen.board.flat().some((c) => c !== null), 'pieces went down');
    for (let i = 0; i < dumps[0].length; ++i) {
      assert.deepEqual(dumps[1][i].screen, dumps[0][i].screen, `dump ${i}: the play screen`);
      assert.deepEqual(dumps[1][i], dumps[0][i], `dump ${i}`);
    }
  });
}

for (const mode of ['classic', 'move']) {
  test(`bot, ${mode}: the same games from the wasm build as from the native one`, { skip }, () => {
    const lines = [];
    for (const wasm of [false, true]) {
      const dir = mkdtempSync(path.join(tmpdir(), 'blockgame-node-'));
      try {
        const out = run(wasm, ['--bot', '2', '--mode', mode, '--seed', '5', '--skip-tutorial'], dir);
        // A game's moves, score and game time; its wall time is the machine's.
        lines.push(out.split('\n').filter((l) => l.startsWith('game ')).map((l) => l.replace(/, [\d.]+ s wall$/, '')));
      } finally {
        rmSync(dir, { recursive: true, force: true });
      }
    }
    assert.equal(lines[0].length, 2);
    assert.deepEqual(lines[1], lines[0]);
  });
}
