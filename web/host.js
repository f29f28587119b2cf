// The page around the game: checks WebGL, loads the resource package with a progress bar, keeps
// the writable directory on IndexedDB, and is the game's host (ads as overlays, the leaderboard
// card, sharing, vibration, new tabs). The game calls Module.page and Module.host; the host calls
// the game back through Module._bg_host_callback.
'use strict';

(function () {
  const WRITABLE_DIR = '/data';
  const REWARDED_SECONDS = 3;     // the reward needs all of it
  const INTERSTITIAL_SECONDS = 5; // then it closes by itself
  const LEADERBOARD_SIZE = 10;
  const WORDS_AFTER_MS = 400;     // the loading bar's title and note, when the game is not drawing by then
  const RATE_TEXT = 'Enjoying the blocks? Tell others with a rating!';
  const TILE_COLOURS = ['#eb5757', '#f2994a', '#f2c94c', '#27ae60', '#2f80ed', '#9b51e0'];

  const $ = (id) => document.getElementById(id);
  const overlays = $('overlays');
  const told = new Set();
  // Each kind of trouble is said once in the console, however often it happens.
  function sayOnce(kind, text) {
    if (told.has(kind)) return;
    told.add(kind);
    console.warn('blockgame: ' + text);
  }

  // ---- what the game asks of the page --------------------------------------------------------
  let problemShown = false;
  function problem(text) {
    problemShown = true;
    const box = $('problem');
    box.textContent = text;
    box.hidden = false;
    $('loading').hidden = true;
    $('canvas').style.visibility = 'hidden';
  }

  function setProgress(fraction, note) {
    const percent = Math.max(0, Math.min(100, Math.round(fraction * 100)));
    $('loading-fill').style.width = percent + '%';
    $('loading').setAttribute('aria-valuenow', String(percent));
    if (note) $('loading-note').textContent = note;
  }

  // ---- storage: the writable directory on IndexedDB --------------------------------------------
  // Every write lands in the in-memory file system at once; the frame it happened in ends with a
  // sync to IndexedDB (one transaction), and so does the tab being hidden or closed.
  const storage = { dirty: false, syncing: false, again: false, kept: true };

  function storageTrouble(err) {
    const name = (err && (err.name || (err.target && err.target.error && err.target.error.name))) || String(err);
    if (/Quota/i.test(name))
      sayOnce('quota', 'the browser\'s storage is full: the last moves and settings are kept only until this tab closes');
    else
      sayOnce('sync', 'the game could not be saved in this browser (' + name + '): it plays on, but a reload starts afresh');
  }

  function sync() {
    if (!storage.kept) return;
    if (storage.syncing) { storage.again = true; return; }
    storage.dirty = false;
    storage.syncing = true;
    try {
      FS.syncfs(false, (err) => {
        storage.syncing = false;
        if (err) storageTrouble(err);
        if (storage.again || storage.dirty) { storage.again = false; sync(); }
      });
    } catch (err) {
      storage.syncing = false;
      storageTrouble(err);
    }
  }

  function watchWrites() {
    const mine = (path) => typeof path === 'string' && path.startsWith(WRITABLE_DIR + '/');
    const mark = (path) => { if (mine(path)) storage.dirty = true; };
    // Every change of a file goes through these (the C library's calls land here).
    const wrap = (name, paths) => {
      const original = FS[name];
      FS[name] = function () {
        const result = original.apply(this, arguments);
        for (const p of paths(arguments)) mark(p);
        return result;
      };
    };
    wrap('write', (a) => [a[0] && a[0].path]);
    wrap('rename', (a) => [a[0], a[1]]);
    wrap('unlink', (a) => [a[0]]);
    wrap('truncate', (a) => [a[0]]);
    wrap('ftruncate', () => [WRITABLE_DIR + '/']);
    wrap('mkdir', (a) => [a[0]]);
    wrap('rmdir', (a) => [a[0]]);
  }

  // The database IDBFS asks for, opened as IDBFS opens it (its version 21, one store with a
  // timestamp index) while the program downloads; IDBFS takes it instead of waiting for its own.
  // Any trouble here leaves IDBFS to open it, and to report what goes wrong.
  const earlyDatabase = new Promise((done) => {
    try {
      if (typeof indexedDB === 'undefined' || !indexedDB) return done(null);
      const request = indexedDB.open(WRITABLE_DIR, 21);
      request.onupgradeneeded = () => {
        const db = request.result;
        const store = db.objectStoreNames.contains('FILE_DATA') ? request.transaction.objectStore('FILE_DATA')
                                                                 : db.createObjectStore('FILE_DATA');
        if (!store.indexNames.contains('timestamp')) store.createIndex('timestamp', 'timestamp', { unique: false });
      };
      request.onsuccess = () => done(request.result);
      request.onerror = (e) => { e.preventDefault(); done(null); };
      request.onblocked = () => done(null);
    } catch (err) {
      done(null);
    }
  });

  // Loads what IndexedDB holds into the file system before the game starts. A refused or
  // damaged database leaves an empty folder: the game starts afresh and says so once.
  function mountStorage() {
    FS.mkdir(WRITABLE_DIR);
    let refused = false;
    try {
      if (typeof indexedDB === 'undefined' || !indexedDB) throw new Error('no IndexedDB');
      FS.mount(IDBFS, {}, WRITABLE_DIR);
    } catch (err) {
      refused = true;
      storage.kept = false;
      sayOnce('refused', 'this browser keeps nothing here (' + (err.message || err) + '): the game plays, but a reload starts afresh');
    }
    watchWrites();
    if (refused) return;
    addRunDependency('blockgame-storage');
    let done = false;
    const finish = () => { if (!done) { done = true; removeRunDependency('blockgame-storage'); } };
    earlyDatabase.then((db) => {
      if (db && !IDBFS.dbs[WRITABLE_DIR]) IDBFS.dbs[WRITABLE_DIR] = db;
      try {
        FS.syncfs(true, (err) => {
          if (err) {
            storage.kept = !/Security|Invalid|NotAllowed|Unknown/.test(String(err && err.name));
            sayOnce('load', 'what this browser kept of the game could not be read (' + ((err && err.name) || err) +
                    '): it starts afresh');
          }
          finish();
        });
      } catch (err) {
        storage.kept = false;
        sayOnce('load', 'what this browser kept of the game could not be read (' + (err.message || err) + '): it starts afresh');
        finish();
      }
    });
    // A database that never answers (blocked by another tab) must not keep the game from starting.
    setTimeout(() => {
      if (!done) sayOnce('slow', 'the browser\'s storage did not answer: the game starts without what it kept');
      finish();
    }, 5000);
  }

  function leaving() {
    if (!Module.running) return;
    try { Module._bg_page_hide(); } catch (err) { /* the game is gone: nothing to save */ }
    sync();
  }
  window.addEventListener('pagehide', leaving);
  document.addEventListener('visibilitychange', () => { if (document.hidden) leaving(); });

  // ---- the host: what the phone's host classes do ----------------------------------------------
  const answers = { isAdReady: true, isLoadingAdReady: true, isBackgroundAdReady: true,
                    isGameOverAdReady: true, isRewardedReady: true };
  const host = { answers, shared: [], adsShown: [], callbacks: [], opened: [], vibrations: [],
                 ad: null, banner: null };

  function callBack(name, arg) {
    host.callbacks.push(arg === undefined ? name : name + ' ' + arg);
    const bytes = lengthBytesUTF8(name) + 1;
    const text = _malloc(bytes);
    stringToUTF8(name, text, bytes);
    Module._bg_host_callback(text, arg | 0);
    _free(text);
  }

  function readStored(key, fallback) {
    try { const v = localStorage.getItem(key); return v === null ? fallback : v; } catch (err) { return fallback; }
  }
  function writeStored(key, value) {
    try { localStorage.setItem(key, value); } catch (err) { sayOnce('local', 'the leaderboard is kept only until this tab closes'); }
  }

  let deviceId = readStored('blockgame.deviceId', '');
  if (!deviceId) {
    const bytes = new Uint8Array(8);
    (window.crypto || window.msCrypto).getRandomValues(bytes);
    deviceId = 'web-' + Array.from(bytes, (b) => b.toString(16).padStart(2, '0')).join('');
    writeStored('blockgame.deviceId', deviceId);
  }
  let leaderboard = [];
  try { leaderboard = JSON.parse(readStored('blockgame.leaderboard', '[]')).filter(Number.isInteger); } catch (err) { leaderboard = []; }

  function element(tag, cls, text) {
    const e = document.createElement(tag);
    if (cls) e.className = cls;
    if (text !== undefined) e.textContent = text;
    return e;
  }

  function toast(text) {
    const t = element('div', 'toast', text);
    overlays.appendChild(t);
    setTimeout(() => t.remove(), 2000);
  }

  function setBannerVisible(visible) {
    if (host.banner) host.banner.hidden = !visible;
  }

  // A full-screen ad: a card over the game with a countdown. The rewarded one rewards only when
  // watched to the end; closing it early rewards nothing. One at a time, as an ad network does.
  function showAd(kind, rewarded) {
    if (host.ad) {
      console.info('blockgame host: the ' + kind + ' ad is not shown: the ' + host.ad.kind + ' ad is showing');
      return;
    }
    host.adsShown.push(kind);
    const seconds = rewarded ? REWARDED_SECONDS : INTERSTITIAL_SECONDS;
    const dim = element('div', 'dim');
    dim.dataset.ad = kind;
    const card = element('div', 'card');
    card.id = 'ad-card';
    card.appendChild(element('div', 'head', rewarded ? 'Rewarded ad' : 'Advertisement'));
    card.appendChild(element('div', 'body', rewarded ? 'watch it to the end for the reward'
                                                     : 'the ' + (kind === 'gameOver' ? 'game-over' : kind) + ' ad of the browser host'));
    const tiles = element('div', 'tiles');
    for (const c of TILE_COLOURS) { const s = element('span'); s.style.background = c; tiles.appendChild(s); }
    card.appendChild(tiles);
    const count = element('div', 'count');
    card.appendChild(count);
    const close = element('button', 'close', '×');
    close.id = 'ad-close';
    close.setAttribute('aria-label', 'Close');
    card.appendChild(close);
    dim.appendChild(card);
    overlays.appendChild(dim);
    setBannerVisible(false);

    const started = performance.now();
    const ad = { kind, rewarded, secondsLeft: seconds, clicked: false, timer: 0 };
    host.ad = ad;
    const end = (watched) => {
      if (host.ad !== ad) return;
      clearInterval(ad.timer);
      host.ad = null;
      dim.remove();
      setBannerVisible(true);
      callBack(rewarded ? 'rewardedClosed' : 'interstitialClosed', rewarded ? (watched ? 1 : 0) : undefined);
    };
    const tick = () => {
      ad.secondsLeft = Math.max(0, seconds - (performance.now() - started) / 1000);
      count.textContent = (rewarded ? 'Reward in ' : 'Closes in ') + Math.ceil(ad.secondsLeft - 1e-6) + ' s';
      if (ad.secondsLeft <= 0) end(true);
    };
    ad.timer = setInterval(tick, 100);
    tick();
    close.addEventListener('click', (e) => { e.stopPropagation(); end(false); });
    card.addEventListener('click', () => {
      if (ad.clicked) return;
      ad.clicked = true;
      callBack(rewarded ? 'rewardedClickedToJni' : 'interstitialClickedToJni');
    });
    callBack(rewarded ? 'rewardedShowedToJni' : 'interstitialShowedToJni');
  }

  function showLeaderboard() {
    const dim = element('div', 'dim');
    dim.id = 'leaderboard';
    const card = element('div', 'card');
    card.appendChild(element('div', 'head', 'Best scores'));
    if (leaderboard.length === 0) card.appendChild(element('div', 'body', 'no scores yet'));
    else {
      const list = element('ol');
      for (const s of leaderboard) list.appendChild(element('li', '', String(s)));
      card.appendChild(list);
    }
    const close = element('button', 'close', '×');
    close.setAttribute('aria-label', 'Close');
    card.appendChild(close);
    dim.appendChild(card);
    overlays.appendChild(dim);
    const gone = () => { clearTimeout(timer); dim.remove(); };
    const timer = setTimeout(gone, 5000);
    dim.addEventListener('click', gone);
  }

  function share(score) {
    const text = 'I scored ' + score + ' points. Can you beat it?';
    host.shared.push(text);
    if (navigator.share) {
      navigator.share({ text }).catch(() => { /* the player closed the sheet */ });
    } else if (navigator.clipboard && navigator.clipboard.writeText) {
      navigator.clipboard.writeText(text).then(() => toast('Copied: ' + text), () => toast(text));
    } else {
      toast(text);
    }
  }

  const methods = {
    getDeviceID: () => deviceId,
    getIdfa: () => '00000000-0000-0000-0000-000000000000', // no tracking in a browser
    getText: (key) => (key === undefined || key === 'rateText' ? RATE_TEXT : ''),
    vibrate: (ms) => { host.vibrations.push(ms); if (navigator.vibrate) navigator.vibrate(ms); },
    share,
    submitScoreToLeaderBoard: (score) => {
      leaderboard.push(score);
      leaderboard.sort((a, b) => b - a);
      leaderboard = leaderboard.slice(0, LEADERBOARD_SIZE);
      writeStored('blockgame.leaderboard', JSON.stringify(leaderboard));
    },
    showLeaderBoard: showLeaderboard,
    isAdReady: () => answers.isAdReady,
    isLoadingAdReady: () => answers.isLoadingAdReady,
    isBackgroundAdReady: () => answers.isBackgroundAdReady,
    isGameOverAdReady: () => answers.isGameOverAdReady,
    isRewardedReady: () => answers.isRewardedReady,
    reloadAds: () => {},
    showBanner: () => {
      if (host.banner) return; // repeated calls are expected; one strip
      host.banner = element('div', 'banner', 'Advertisement: the banner of the browser host');
      host.banner.id = 'banner';
      host.banner.hidden = !!host.ad;
      overlays.appendChild(host.banner);
    },
    loadingInitAd: () => {},
    loadingInitAdNoLoading: () => {},
    showLoadingAd: () => { if (answers.isLoadingAdReady) showAd('loading', false); },
    showGameOverAd: () => { if (answers.isGameOverAdReady) showAd('gameOver', false); },
    showBackgroundAd: () => { if (answers.isBackgroundAdReady) showAd('background', false); },
    showRewarded: () => { if (answers.isRewardedReady) showAd('rewarded', true); },
    startLevel: () => {},
    failLevel: () => {},
  };

  host.call = function (cls, method, arg) {
    const m = methods[method];
    if (!m) {
      console.error('blockgame host: no method ' + cls + '.' + method);
      return '';
    }
    const answer = m(arg);
    return typeof answer === 'boolean' ? (answer ? '1' : '0') : answer;
  };

  // ---- the WebGL context -------------------------------------------------------------------------
  const page = { problem, ready, frame, contextLost: false, open: openTab, firstFrameAt: 0, restArrived: false };

  // The game draws its loading screen: the page's bar becomes a strip over it until the rest is in.
  function ready() {
    performance.mark('blockgame-launched');
    Module.running = true;
    if (page.restArrived) $('loading').hidden = true;
    else $('loading').classList.add('strip');
  }
  function frame(ms) {
    page.frames = (page.frames || 0) + 1;
    if (page.frameTimes) page.frameTimes.push(ms); // a benchmark is listening
    if (!page.firstFrameAt) {
      page.firstFrameAt = performance.now();
      performance.mark('blockgame-first-frame');
      fetchRest();
    }
    if (storage.dirty) sync();
  }
  function openTab(url) {
    host.opened.push(url);
    const w = window.open(url, '_blank', 'noopener');
    return w !== null || true; // noopener gives null even when the tab opened
  }

  // ---- audio: the first touch unlocks it -----------------------------------------------------------
  function unlockAudio() {
    const ctx = window.SDL2 && SDL2.audioContext;
    if (ctx && ctx.state === 'suspended') ctx.resume();
  }
  for (const kind of ['pointerdown', 'touchend', 'keydown'])
    window.addEventListener(kind, unlockAudio, { capture: true, passive: true });

  // ---- start ---------------------------------------------------------------------------------------
  // Only whether the browser has WebGL at all: a context made here to ask would cost the start
  // as much as the game's own. With one that is switched off SDL draws in software on a 2D canvas.
  const hasWebGL = () => typeof WebGLRenderingContext !== 'undefined';

  const canvas = $('canvas');
  canvas.addEventListener('webglcontextlost', (e) => {
    e.preventDefault(); // so the browser gives it back
    page.contextLost = true;
    console.warn('blockgame: the WebGL context was lost; waiting for it to come back');
  });
  // Every texture, buffer and shader of the lost context is gone with it: the game makes its
  // renderer and every live picture and text again, and plays on where it was. Should that fail,
  // the page saves the game, syncs it and loads itself again, to resume from its saved game.
  canvas.addEventListener('webglcontextrestored', () => {
    if (rebuildRenderer()) {
      page.contextLost = false;
      console.warn('blockgame: the WebGL context is back; the pictures are made again');
      return;
    }
    console.warn('blockgame: the WebGL context is back but the game cannot draw on it; reloading the page with the saved game');
    leaving();
    const reload = () => (storage.kept && (storage.syncing || storage.dirty) ? setTimeout(reload, 50) : location.reload());
    reload();
  });
  // Deleting the old context would take every event handler off the canvas with it (SDL's mouse,
  // touch and keys); the canvas stays, so its handlers do.
  function rebuildRenderer() {
    const events = typeof JSEvents === 'object' ? JSEvents : null;
    const removeAll = events && events.removeAllHandlersOnTarget;
    if (events) events.removeAllHandlersOnTarget = () => {};
    // The lost context's objects went with it: deleting them would only make the browser warn.
    if (typeof GL === 'object')
      for (const table of [GL.textures, GL.buffers, GL.programs, GL.shaders, GL.framebuffers, GL.renderbuffers])
        if (table) table.fill(null);
    try {
      return Module._bg_context_restored() === 1;
    } catch (e) {
      console.warn('blockgame: making the renderer again failed: ' + e);
      return false;
    } finally {
      if (events) events.removeAllHandlersOnTarget = removeAll;
    }
  }

  var Module = window.Module = {
    canvas,
    page,
    host,
    running: false,
    preRun: [mountStorage, unpackFirst],
    print: (text) => console.log(text),
    printErr: (text) => console.log(text), // the game's log lines, not errors of the page
    onAbort: (what) => { if (!problemShown) problem('The game stopped: ' + what + '. Reload the page to try again.'); },
    locateFile: (path) => path,
    onRuntimeInitialized: () => performance.mark('blockgame-main'),
    instantiateWasm,
  };
  // What the page's tests read: the same JSON as a scripted run's dump.
  window.blockgameDump = () => JSON.parse(UTF8ToString(Module._bg_state_dump()));

  // ---- loading -------------------------------------------------------------------------------------
  // At once and side by side: the loading screen's own package (first.data), the program
  // (blockgame.js, and blockgame.wasm compiled while it streams in). The rest (game.data) is
  // fetched once the loading screen is drawing; the game's loading steps wait for it. The bar
  // counts every byte of the three against the sizes the build wrote into the page.
  const SIZES = JSON.parse($('download-sizes').textContent);
  const FIRST = 'first.data', PROGRAM = 'blockgame.wasm', REST = 'game.data';
  const received = {};
  let shown = 0;
  function progress(name, bytes) {
    received[name] = bytes;
    let got = 0, all = 0;
    for (const f of [FIRST, PROGRAM, REST]) {
      all += SIZES[f] || 0;
      got += Math.min(received[f] || 0, SIZES[f] || 0);
    }
    shown = Math.max(shown, all ? got / all : 0); // bytes only ever add up
    setProgress(shown, Module.running ? null : 'Loading… ' + Math.round(shown * 100) + ' %');
  }

  const unreachable = (name, why) => problem('The game\'s pictures and sounds could not be loaded (' + name + ': ' + why +
                                             '). Check that the page is served with it, then reload.');

  // The bytes of `name`, counted into the bar as they come.
  function download(name) {
    return fetch(name, { credentials: 'same-origin' }).then((response) => {
      if (!response.ok) throw new Error(response.status + ' ' + response.statusText);
      if (!response.body) return response.arrayBuffer().then((b) => { progress(name, b.byteLength); return b; });
      const reader = response.body.getReader();
      const parts = [];
      let size = 0;
      const next = () => reader.read().then(({ done, value }) => {
        if (done) {
          const all = new Uint8Array(size);
          let at = 0;
          for (const p of parts) { all.set(p, at); at += p.length; }
          return all.buffer;
        }
        parts.push(value);
        size += value.length;
        progress(name, size);
        return next();
      });
      return next();
    });
  }

  // A package: a 4-byte length, that much JSON naming each file's place, then the files' bytes.
  function unpack(buffer) {
    const bytes = new Uint8Array(buffer);
    const length = bytes.length >= 4 ? new DataView(buffer).getUint32(0, true) : Infinity;
    if (4 + length > bytes.length) throw new Error('damaged');
    const index = JSON.parse(new TextDecoder().decode(bytes.subarray(4, 4 + length)));
    const data = bytes.subarray(4 + length);
    for (const [path, at, size] of index.files) {
      if (!(at >= 0 && at + size <= data.length) || !/^\/res\/[^\0]*[^/]$/.test(path) || path.includes('/../'))
        throw new Error('damaged at ' + path);
      const slash = path.lastIndexOf('/');
      FS.mkdirTree(path.slice(0, slash));
      FS.createDataFile(path.slice(0, slash), path.slice(slash + 1), data.subarray(at, at + size), true, false, true);
    }
  }

  let firstPackage = null;
  function unpackFirst() {
    addRunDependency('blockgame-first');
    if (problemShown) return; // no WebGL, or a package that did not come: the game does not start
    firstPackage.then((buffer) => {
      try { unpack(buffer); } catch (err) { unreachable(FIRST, err.message || err); return; }
      removeRunDependency('blockgame-first');
    }, () => {});
  }

  function fetchRest() {
    download(REST).then((buffer) => {
      unpack(buffer);
      page.restArrived = true;
      $('loading').hidden = true;
    }).catch((err) => unreachable(REST, err.message || err));
  }

  // blockgame.js hands over the imports; the module itself has been compiling since the page opened.
  let compiled = null;
  function instantiateWasm(imports, receive) {
    compiled.then((module) => WebAssembly.instantiate(module, imports).then((instance) => receive(instance, module)))
      .catch((err) => problem('The game could not start (' + PROGRAM + ': ' + (err.message || err) + '). Reload the page to try again.'));
    return {};
  }
  function compileProgram() {
    compiled = fetch(PROGRAM, { credentials: 'same-origin' }).then((response) => {
      if (!response.ok) throw new Error(response.status + ' ' + response.statusText);
      const streams = typeof WebAssembly.compileStreaming === 'function' && response.body && typeof TransformStream === 'function' &&
                      /^application\/wasm/.test(response.headers.get('Content-Type') || '');
      if (!streams) return response.arrayBuffer().then((b) => { progress(PROGRAM, b.byteLength); return WebAssembly.compile(b); });
      // Compiled while it streams in, the bytes counted on the way.
      let size = 0;
      const counting = new TransformStream({ transform(chunk, out) { size += chunk.length; progress(PROGRAM, size); out.enqueue(chunk); } });
      return WebAssembly.compileStreaming(new Response(response.body.pipeThrough(counting), { headers: { 'Content-Type': 'application/wasm' } }));
    }).then((module) => {
      performance.mark('blockgame-compiled');
      return module;
    });
  }

  setProgress(0, 'Loading…');
  // The words over the bar only for a download slow enough to read them: a page's first text
  // costs a layout with the fonts made ready, ahead of starting the program.
  setTimeout(() => {
    if (!Module.running) for (const e of $('loading').querySelectorAll('[hidden]')) e.hidden = false;
  }, WORDS_AFTER_MS);
  firstPackage = download(FIRST);
  firstPackage.catch((err) => unreachable(FIRST, err.message || err));
  compileProgram();
  // Checked while those are on their way (blockgame.js too, deferred by the page): without WebGL
  // the program never starts.
  if (!hasWebGL())
    problem('This browser cannot draw the game: WebGL is off or missing. Turn on hardware acceleration or try another browser.');
})();
