// Plays the browser build (build/web/, made by scripts/web.sh) in headless
// Chromium on a phone-sized screen: the first load and its size, the page's
// shape upright and sideways, a finger drag that starts the race (one from
// the bars beside a sideways picture too), a race finished by the autopilot
// with the server gone (the service worker's copy), a reload that continues
// at the saved stage, a new build taken up at the next start with the stage
// kept, one game for two tabs (the second takes over, the first cannot
// save; a tab that does not answer loses the game by force), and the
// failures a player can meet (a download that fails, then works on Retry;
// no WebGL 2; storage refused).
//
//   node tests/web/browser-test.mjs       (bash scripts/web.sh --test builds first)
//
// Chromium is the one on PATH (Debian's `chromium`), or CHROMIUM names it.
// RACER_WEB_SHOTS=DIR keeps the screenshots there. Prints one line per check
// and ends with "N passed, N failed".
import { execFileSync } from 'node:child_process';
import { cpSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';
import { serve } from '../../web/serve.mjs';
import { stamp } from '../../web/stamp.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const site = resolve(here, '../../build/web');
const shots = process.env.RACER_WEB_SHOTS || '';
const PHONE = { width: 390, height: 844, deviceScaleFactor: 2, isMobile: true, hasTouch: true };
const SIDEWAYS = { ...PHONE, width: 844, height: 390, isLandscape: true };
const FIRST_LOAD_LIMIT = 8 * 1000 * 1000; // bytes on the wire
const started = Date.now();

let passed = 0;
let failed = 0;
function check(name, ok, detail = '') {
  if (ok) passed++;
  else failed++;
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${name}${detail ? ` (${detail})` : ''}`);
  return ok;
}
const seconds = () => ((Date.now() - started) / 1000).toFixed(1);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const name of ['chromium', 'chromium-browser']) {
    try {
      return execFileSync('sh', ['-c', 'command -v "$1"', 'sh', name], { encoding: 'utf8' }).trim();
    } catch {
      // not this one
    }
  }
  throw new Error('no Chromium found on PATH (install Debian\'s "chromium", or set CHROMIUM)');
}

// Waits until `test` (run in the page) returns something truthy; the page's
// report when it does not in time.
async function until(page, what, test, timeoutMs, arg) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const value = await page.evaluate(test, arg).catch(() => null);
    if (value) return value;
    const report = await page.evaluate(() => JSON.stringify(window.racer)).catch((e) => e.message);
    if (Date.now() > end) throw new Error(`timed out after ${timeoutMs / 1000} s waiting for ${what}; page: ${report}`);
    await sleep(250);
  }
}

// The share of pixels that differ clearly between two screenshots, measured
// in a blank page of the same browser.
async function changedShare(browser, a, b) {
  const page = await browser.newPage();
  try {
    return await page.evaluate(async (a, b) => {
      const load = (src) => new Promise((ok, bad) => {
        const img = new Image();
        img.onload = () => ok(img);
        img.onerror = bad;
        img.src = src;
      });
      const [x, y] = await Promise.all([load(a), load(b)]);
      const pixels = (img) => {
        const c = document.createElement('canvas');
        c.width = img.width;
        c.height = img.height;
        const g = c.getContext('2d');
        g.drawImage(img, 0, 0);
        return g.getImageData(0, 0, c.width, c.height).data;
      };
      const p = pixels(x), q = pixels(y);
      if (p.length !== q.length) return 1;
      let changed = 0;
      for (let i = 0; i < p.length; i += 4) {
        if (Math.abs(p[i] - q[i]) + Math.abs(p[i + 1] - q[i + 1]) + Math.abs(p[i + 2] - q[i + 2]) > 48) changed++;
      }
      return changed / (p.length / 4);
    }, `data:image/png;base64,${a}`, `data:image/png;base64,${b}`);
  } finally {
    await page.close();
  }
}

async function shot(page, name) {
  const data = await page.screenshot({ encoding: 'base64' });
  if (shots) writeFileSync(join(shots, `${name}.png`), Buffer.from(data, 'base64'));
  return data;
}

async function drag(page, points, stepMs) {
  const cdp = await page.createCDPSession();
  const touch = (type, p) => cdp.send('Input.dispatchTouchEvent', {
    type, touchPoints: type === 'touchEnd' ? [] : [{ x: p[0], y: p[1], id: 1 }],
  });
  await touch('touchStart', points[0]);
  for (const p of points.slice(1)) {
    await sleep(stepMs);
    await touch('touchMove', p);
  }
  await sleep(stepMs);
  await touch('touchEnd');
  await cdp.detach();
}

// How many columns at each side of a screenshot are black from top to
// bottom: the bars beside the game's picture. Measured in the game's own
// page: another page in front would hide it, and a hidden game pauses.
function blackColumns(page, png) {
  return page.evaluate(async (src) => {
    const img = new Image();
    await new Promise((ok, bad) => { img.onload = ok; img.onerror = bad; img.src = src; });
    const c = document.createElement('canvas');
    c.width = img.width;
    c.height = img.height;
    const g = c.getContext('2d');
    g.drawImage(img, 0, 0);
    const p = g.getImageData(0, 0, c.width, c.height).data;
    const black = (x) => {
      for (let y = 0; y < c.height; y += 3) {
        const i = (y * c.width + x) * 4;
        if (p[i] + p[i + 1] + p[i + 2] > 24) return false;
      }
      return true;
    };
    let left = 0, right = 0;
    while (left < c.width && black(left)) left++;
    while (right < c.width && black(c.width - 1 - right)) right++;
    return { width: c.width, left, right };
  }, `data:image/png;base64,${png}`);
}

// The page's cover: its state, words and buttons.
const coverOf = (page) => page.evaluate(() => ({
  state: window.racer && window.racer.state,
  failure: window.racer && window.racer.failure,
  text: document.getElementById('status').textContent,
  shown: !document.getElementById('cover').classList.contains('gone'),
  buttons: [...document.querySelectorAll('#actions button')].map((b) => b.textContent),
  gameLoaded: typeof window.Module === 'object' && 'calledRun' in window.Module,
}));
const press = (page, label) => page.evaluate((label) => {
  const b = [...document.querySelectorAll('button')].find((x) => x.textContent === label);
  if (!b) throw new Error(`no button "${label}"`);
  b.click();
}, label);
// The saved stage and the files of the data folder as IndexedDB holds them.
const savedFiles = (page) => page.evaluate(() => new Promise((ok, bad) => {
  const open = indexedDB.open('/data');
  open.onerror = () => bad(open.error);
  open.onsuccess = () => {
    const db = open.result;
    const all = db.transaction('FILE_DATA').objectStore('FILE_DATA').getAllKeys();
    all.onsuccess = () => { ok(all.result.map(String)); db.close(); };
    all.onerror = () => bad(all.error);
  };
}));
const workerState = (page) => page.evaluate(async () => {
  const r = await navigator.serviceWorker.getRegistration();
  return {
    controlled: !!navigator.serviceWorker.controller,
    active: !!(r && r.active), waiting: !!(r && r.waiting), installing: !!(r && r.installing),
    caches: (await caches.keys()).sort(),
    build: window.racer.build,
  };
});

async function main() {
  if (shots) mkdirSync(shots, { recursive: true });
  // A copy of the build, so that a new build can be made in its place.
  const work = mkdtempSync(join(tmpdir(), 'racer-web-'));
  const root = join(work, 'site');
  cpSync(site, root, { recursive: true });
  let server = await serve({ root });
  let serving = true;
  const url = server.url;
  const profile = join(work, 'profile');
  // This machine's network is closed: no background services, no QUIC.
  const args = [
    '--enable-unsafe-swiftshader', '--disable-background-networking', '--disable-component-update',
    '--disable-sync', '--no-first-run', '--disable-quic', `--user-data-dir=${profile}`,
    '--autoplay-policy=user-gesture-required',
  ];
  // Chromium will not start as root with its sandbox; nobody else needs this.
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: findChromium(), headless: true, args, userDataDir: profile });
  const errors = [];
  const pathless = []; // rivals that lost their paths
  const watch = (page, name) => {
    page.on('pageerror', (e) => errors.push(`${name}: ${e.message}`));
    page.on('console', (m) => { if (/has no spline/.test(m.text())) pathless.push(m.text()); });
    page.on('console', (m) => {
      // With the server gone the page's look for a newer build fails, as it should.
      if (m.type() !== 'error' || (!serving && /\/build\.json$/.test(m.location()?.url || ''))) return;
      errors.push(`${name}: ${m.text()}`);
    });
  };
  try {
    const page = await browser.newPage();
    await page.setViewport(PHONE);
    watch(page, 'first tab');

    // ---- first load ---------------------------------------------------------
    const before = server.sent.bytes;
    const progress = [];
    await page.exposeFunction('racerTestProgress', (v) => progress.push(v));
    await page.evaluateOnNewDocument(() => {
      new MutationObserver(() => {
        const bar = document.getElementById('bar');
        if (bar) window.racerTestProgress(+bar.getAttribute('aria-valuenow'));
      }).observe(document, { subtree: true, attributes: true, attributeFilter: ['aria-valuenow'] });
    });
    await page.goto(url, { waitUntil: 'load' });
    await until(page, 'the first frame', () => window.racer && (window.racer.frames > 0 || window.racer.state === 'failed'), 90000);
    await until(page, 'the level', () => window.racer.level || window.racer.state === 'failed', 60000);
    const first = await page.evaluate(() => window.racer);
    check('the page runs the game', first.state === 'running', first.error || `${first.frames} frames at ${seconds()} s`);
    check('a level loaded at the first stage', first.level === 'Track01' && first.stage === 0, `${first.level} at stage ${first.stage}`);
    check('the saves live in IndexedDB', first.storage === 'indexeddb', first.storage);
    const transferred = server.sent.bytes - before;
    check('first load under 8 MB on the wire', transferred < FIRST_LOAD_LIMIT,
      `${(transferred / 1e6).toFixed(2)} MB gzip: ${[...server.sent.files].map(([p, f]) => `${p} ${(f.bytes / 1e3).toFixed(0)} kB`).join(', ')}`);
    check('the loading bar filled', progress.length > 0 && progress[progress.length - 1] === 100, progress.join(' '));
    // The service worker keeps this build once the game runs.
    const kept = await until(page, 'the service worker', () => window.racer.offline && window.racer.build && window.racer.build, 30000).catch((e) => e);
    const cached = await page.evaluate(async (build) => {
      const cache = await caches.open(`racer-${build}`);
      return { names: (await caches.keys()).sort(), files: (await cache.keys()).map((r) => new URL(r.url).pathname.slice(1)).sort() };
    }, kept);
    const expected = JSON.parse(readFileSync(join(root, 'build.json'), 'utf8')).files.map((f) => f.name).sort();
    check('the first visit keeps the build in a cache named after it', typeof kept === 'string' &&
      cached.names.join() === `racer-${kept},racer-state` && cached.files.join() === expected.join(),
      `${cached.names.join(' ')}: ${cached.files.join(' ')}`);
    const cdp = await page.createCDPSession();
    const manifest = await cdp.send('Page.getAppManifest');
    const installable = await cdp.send('Page.getInstallabilityErrors').catch((e) => ({ installabilityErrors: [{ errorId: e.message }] }));
    const icons = JSON.parse(readFileSync(join(root, 'manifest.webmanifest'), 'utf8')).icons;
    check('the game can be installed', manifest.errors.length === 0 && installable.installabilityErrors.length === 0 &&
      icons.some((i) => i.sizes === '192x192') && icons.some((i) => i.sizes === '512x512' && !i.purpose) &&
      icons.some((i) => i.purpose === 'maskable'),
      [...manifest.errors.map((e) => e.message), ...installable.installabilityErrors.map((e) => e.errorId)].join('; '));
    await cdp.detach();

    const shape = await page.evaluate(() => {
      const c = document.getElementById('canvas').getBoundingClientRect();
      const meta = document.querySelector('meta[name=viewport]').content;
      const s = document.scrollingElement;
      const canvas = document.getElementById('canvas');
      return {
        title: document.title, canvas: [c.left, c.top, c.width, c.height], inner: [innerWidth, innerHeight],
        buffer: [canvas.width, canvas.height],
        noZoom: /user-scalable=no/.test(meta) && /maximum-scale=1/.test(meta),
        scrolls: s.scrollHeight > innerHeight || s.scrollWidth > innerWidth,
        touchAction: getComputedStyle(document.body).touchAction,
        icon: !!document.querySelector('link[rel=icon]') && !!document.querySelector('link[rel=manifest]'),
      };
    });
    check('the page is called Racer and has an icon', shape.title === 'Racer' && shape.icon, shape.title);
    check('the canvas fills the phone screen', shape.canvas.join() === `0,0,${PHONE.width},${PHONE.height}`, shape.canvas.join(' '));
    check('it is drawn with the screen\'s own pixels', shape.buffer.join() === `${PHONE.width * 2},${PHONE.height * 2}`,
      `${shape.buffer.join('x')} for a ${PHONE.width}x${PHONE.height} page at 2 pixels each`);
    check('no scrolling or zoom', !shape.scrolls && shape.noZoom && shape.touchAction === 'none', `touch-action ${shape.touchAction}`);
    // A desktop window: the canvas takes it all, the game a centred portrait
    // picture (3:4 at most) between black bars.
    await page.setViewport({ width: 1280, height: 800 });
    // Drawn a few times at the new size.
    const resizedAt = await until(page, 'the canvas at the window\'s size', () =>
      document.getElementById('canvas').width === 1280 && window.racer.frames, 10000);
    await until(page, 'frames at the new size', (n) => window.racer.frames > n + 5, 10000, resizedAt);
    const desk = await page.evaluate(() => {
      const c = document.getElementById('canvas');
      const r = c.getBoundingClientRect();
      return { rect: [r.left, r.top, r.width, r.height], buffer: [c.width, c.height] };
    });
    const deskBars = await blackColumns(page, await shot(page, 'desktop'));
    check('a desktop window gets a centred portrait picture', desk.rect.join() === '0,0,1280,800' &&
      desk.buffer.join() === '1280,800' && Math.abs(deskBars.left - 340) <= 2 && Math.abs(deskBars.right - 340) <= 2,
      `canvas at ${desk.rect.join(' ')}, drawn at ${desk.buffer.join('x')}, bars ${deskBars.left} and ${deskBars.right} px`);
    await page.setViewport(PHONE);
    await sleep(500);
    const icon = await fetch(new URL('icon-192.png', url));
    check('the icon is served', icon.ok && icon.headers.get('content-type') === 'image/png');

    // ---- a finger starts the race ------------------------------------------
    await sleep(500);
    const idle = await shot(page, 'before-drag');
    const y = Math.round(PHONE.height * 0.8);
    const cx = PHONE.width / 2;
    const path = [];
    for (let i = 0; i <= 12; i++) path.push([Math.round(cx + Math.sin(i / 2) * 80), y]);
    await drag(page, path, 60);
    const race = await until(page, 'the race to start', () => window.racer.raceStarted, 10000).catch((e) => e);
    check('dragging starts the race', race === true, race === true ? '' : race.message);
    await sleep(1500);
    const racing = await shot(page, 'racing');
    const share = await changedShare(browser, idle, racing);
    check('the picture moves once the race is on', share > 0.05, `${(share * 100).toFixed(0)}% of pixels changed`);
    const sound = await page.evaluate(() => {
      const c = window.Module && Module.SDL2 && Module.SDL2.audioContext;
      return c ? c.state : 'no sound device';
    });
    check('sound plays after the first touch', sound === 'running', sound);

    // ---- a phone held sideways ----------------------------------------------
    // The picture stands upright between bars; a drag that starts on a bar
    // still steers (the first steer starts the race).
    await page.setViewport(SIDEWAYS);
    await page.reload({ waitUntil: 'load' });
    await until(page, 'the level sideways', () => window.racer.level && window.racer.frames > 10 && !window.racer.raceStarted, 60000);
    await sleep(500);
    const sideBars = await blackColumns(page, await shot(page, 'sideways'));
    const barCss = sideBars.left / 2;
    check('sideways, the game stands upright between bars', sideBars.width === SIDEWAYS.width * 2 &&
      Math.abs(sideBars.left - sideBars.right) <= 2 && Math.abs((sideBars.width - sideBars.left - sideBars.right) / (SIDEWAYS.height * 2) - 0.75) < 0.01,
      `bars of ${sideBars.left} and ${sideBars.right} of ${sideBars.width} px`);
    const fromBar = [];
    for (let i = 0; i <= 10; i++) fromBar.push([Math.round(barCss * 0.3 + i * 12), Math.round(SIDEWAYS.height * 0.8)]);
    await drag(page, fromBar, 60);
    const steered = await until(page, 'the race to start from the bar', () => window.racer.raceStarted, 10000).catch((e) => e);
    check('a drag that starts on the bar steers', steered === true, steered === true ? `from x=${fromBar[0][0]} of a ${barCss} px bar` : steered.message);
    await shot(page, 'sideways-racing');
    await page.setViewport(PHONE);

    // ---- offline: the autopilot finishes a race, the reload keeps the stage ----
    // The server stops: what the page gets now comes from the worker's cache.
    await server.close();
    serving = false;
    // It wins some races and loses some: race until one is won (a few at
    // most), so that the stage to keep is not the first one.
    await page.goto(`${url}?autopilot=1`, { waitUntil: 'load' });
    await until(page, 'the autopilot page', () => window.racer.frames > 0 || window.racer.state === 'failed', 90000);
    let result = null;
    for (let n = 1; n <= 3; n++) {
      result = await until(page, `race ${n} to finish`, (n) => window.racer.races[n - 1] || window.racer.state === 'failed', 240000, n);
      if (result.stage > 0) break;
    }
    await shot(page, 'autopilot-finished');
    // The next level loads inside the same page, as a player's session goes on.
    await until(page, 'the next level', (n) => window.racer.level && window.racer.races.length >= n && window.racer.frames > 0 &&
      window.racer.level !== 'Track01' || window.racer.state === 'failed', 60000, result.number).catch(() => null);
    await sleep(2000);
    check('every rival has its path, level after level in one page', pathless.length === 0,
      `${pathless.length} lines like: ${pathless[0] || ''}`);
    check('with no server the game starts and the autopilot finishes a race', result && result.level === 'Track01',
      result ? `${result.level}, place ${result.place + 1} of ${result.racers}, stage now ${result.stage} at ${seconds()} s` : '');
    // The copy to IndexedDB is asynchronous: wait for the one after the result.
    await until(page, 'the race\'s saves to reach IndexedDB', (n) => {
      const r = window.racer;
      return r.races[n - 1].writes > 0 && r.persisted >= r.races[n - 1].writes;
    }, 20000, result.number);
    // The address may ask only for what the page knows: the rest is left out.
    await page.goto(`${url}?autopilot=yes&level=9`, { waitUntil: 'load' });
    const again = await until(page, 'the level after the reload', () => window.racer.level && window.racer, 90000);
    check('a reload continues at the saved stage', again.stage === result.stage,
      `saved ${result.stage}, reloaded at ${again.stage} (${again.level})`);
    check('unknown page parameters and values are ignored', again.autopilot === false && again.state === 'running');
    await shot(page, 'after-reload');

    // ---- a new build --------------------------------------------------------
    // The server is back with another build. The running page fetches it in
    // the background and plays on; the next start runs it, at the same stage.
    const oldBuild = again.build;
    writeFileSync(join(root, 'index.html'), readFileSync(join(root, 'index.html'), 'utf8') + '<!-- another build -->\n');
    const newBuild = stamp(root);
    server = await serve({ root, port: server.port });
    serving = true;
    await page.reload({ waitUntil: 'load' });
    await until(page, 'the old build to start', () => window.racer.frames > 0 && window.racer.level, 60000);
    const waited = await until(page, 'the new build to download', () => window.racer.update !== 'fetching' && window.racer.update && window.racer, 60000)
      .catch((e) => ({ update: e.message }));
    const framesThen = waited.frames;
    await sleep(1000);
    const during = await workerState(page);
    const still = await page.evaluate(() => window.racer);
    check('a new build is fetched in the background and waits', waited.update === 'ready' && still.build === oldBuild &&
      still.frames > framesThen && during.caches.join() === [`racer-${newBuild}`, `racer-${oldBuild}`, 'racer-state'].sort().join(),
      `${waited.update}, running ${still.build}, caches ${during.caches.join(' ')}`);
    await page.reload({ waitUntil: 'load' });
    const updated = await until(page, 'the new build', () => window.racer.level && window.racer.build && window.racer, 60000);
    const after = await workerState(page);
    check('the next start runs the new build and keeps the stage', updated.build === newBuild && oldBuild !== newBuild &&
      updated.stage === result.stage && after.caches.join() === `racer-${newBuild},racer-state`,
      `build ${oldBuild} -> ${updated.build} (made ${newBuild}), stage ${result.stage} -> ${updated.stage}, caches ${after.caches.join(' ')}`);

    // ---- two tabs -----------------------------------------------------------
    const second = await browser.newPage();
    await second.setViewport(PHONE);
    watch(second, 'second tab');
    await second.goto(url, { waitUntil: 'load' });
    const busy = await until(second, 'the second tab to see the first', () => window.racer.state !== 'starting' && window.racer.state, 20000)
      .then(() => coverOf(second));
    await shot(second, 'second-tab');
    const firstStill = await page.evaluate(() => window.racer.state);
    check('a second tab says the game runs elsewhere and does not load it', busy.state === 'elsewhere' && busy.shown &&
      !busy.gameLoaded && /another tab/.test(busy.text) && busy.buttons.join() === 'Play here instead' && firstStill === 'running',
      `${busy.state}: "${busy.text}" [${busy.buttons.join(', ')}], first tab ${firstStill}`);
    const filesBefore = await savedFiles(page);
    await press(second, 'Play here instead');
    const took = await until(second, 'the second tab to take over', () => window.racer.frames > 0 && window.racer.level && window.racer, 60000);
    const left = await coverOf(page);
    await shot(page, 'first-tab-moved');
    check('taking over moves the game, its stage and its saves', took.stage === result.stage && left.state === 'moved' &&
      left.shown && /moved to another tab/.test(left.text) && left.buttons.join() === 'Play here instead',
      `second tab at stage ${took.stage}; first tab ${left.state}: "${left.text}"`);
    // The first tab, stopped, tries to save an older state: it is refused.
    const refused = await page.evaluate(async () => {
      FS.writeFile('/data/from-the-old-tab', 'stale');
      Module.persistentDataChanged();
      const end = Date.now() + 5000;
      while (window.racer.refused === 0 && Date.now() < end) await new Promise((r) => setTimeout(r, 50));
      return window.racer.refused;
    });
    const filesAfter = await savedFiles(second);
    check('the tab that lost the game cannot save', refused > 0 && !filesAfter.includes('/data/from-the-old-tab') &&
      filesBefore.every((f) => filesAfter.includes(f)), `${refused} copies refused; saved: ${filesAfter.join(' ')}`);
    await second.reload({ waitUntil: 'load' });
    const later = await until(second, 'the level in the second tab', () => window.racer.level && window.racer, 60000);
    check('progress never goes back', later.stage === result.stage, `stage ${later.stage}, saved ${result.stage}`);

    // A tab that does not answer (frozen in the background, its script
    // stopped, in the middle of a copy): the next tab asks, waits, then takes
    // the game and the saves by force; the frozen tab, once it runs again,
    // stops and cannot save over it.
    await until(second, 'the saves in IndexedDB', () => window.racer.storage === 'indexeddb' && !window.racer.syncing, 20000);
    // Frozen in the middle of a copy, too: it holds the save lock for good.
    await second.evaluate(() => {
      navigator.locks.request('racer-saves', () => new Promise(() => {})).catch(() => {});
    });
    const frozen = await second.target().createCDPSession();
    await frozen.send('Debugger.enable');
    await frozen.send('Debugger.pause');
    const third = await browser.newPage();
    await third.setViewport(PHONE);
    watch(third, 'third tab');
    await third.goto(url, { waitUntil: 'load' });
    await until(third, 'the third tab to see the game elsewhere', () => window.racer.state === 'elsewhere', 20000);
    const asked = Date.now();
    await press(third, 'Play here instead');
    const forced = await until(third, 'the third tab to take the game by force', () => window.racer.frames > 0 && window.racer.level && window.racer, 60000);
    const waitedMs = Date.now() - asked;
    await frozen.send('Debugger.resume');
    await frozen.detach();
    const woke = await until(second, 'the woken tab to stop', () => window.racer.state === 'moved', 20000)
      .then(() => coverOf(second), () => coverOf(second));
    const stale = await second.evaluate(async () => {
      const before = window.racer.refused;
      FS.writeFile('/data/from-the-frozen-tab', 'stale');
      Module.persistentDataChanged();
      const end = Date.now() + 5000;
      while (window.racer.refused === before && Date.now() < end) await new Promise((r) => setTimeout(r, 50));
      return window.racer.refused - before;
    });
    const thirdFiles = await savedFiles(third);
    check('a tab that does not answer loses the game after the wait and cannot save when it wakes',
      forced.stage === result.stage && waitedMs >= 7000 && woke.state === 'moved' && stale > 0 &&
      !thirdFiles.includes('/data/from-the-frozen-tab') && filesBefore.every((f) => thirdFiles.includes(f)),
      `taken after ${(waitedMs / 1000).toFixed(1)} s at stage ${forced.stage}; woken tab ${woke.state}, ` +
      `${stale} copies refused; saved: ${thirdFiles.join(' ')}`);
    await third.close();
    await second.close();
    check('no page errors', errors.length === 0, errors.slice(0, 3).join(' | '));

    // ---- failures, in a profile of their own --------------------------------
    const fresh = await browser.createBrowserContext();
    try {
      const p = await fresh.newPage();
      await p.setViewport(PHONE);
      await p.setRequestInterception(true);
      let blocked = true;
      p.on('request', (r) => (blocked && r.url().endsWith('/index.data') ? r.abort('internetdisconnected') : r.continue()));
      await p.goto(url, { waitUntil: 'load' });
      await until(p, 'the download failure', () => window.racer.state === 'failed', 30000).catch(() => null);
      const down = await coverOf(p);
      await shot(p, 'download-failed');
      check('a failed download says so with a Retry button', down.failure === 'download' && down.shown &&
        /could not be downloaded/.test(down.text) && down.buttons.join() === 'Retry', `${down.failure}: "${down.text}"`);
      blocked = false;
      await Promise.all([p.waitForNavigation({ waitUntil: 'load' }), press(p, 'Retry')]);
      const back = await until(p, 'the game after Retry', () => window.racer.frames > 0 || window.racer.state === 'failed', 90000)
        .then(() => p.evaluate(() => window.racer));
      check('Retry works once the network is back', back.state === 'running', back.error || '');
      // Storage that fills up during play: a bar over the running game, and
      // Retry saves once there is room again.
      await until(p, 'the saves in IndexedDB', () => window.racer.storage === 'indexeddb' && !window.racer.syncing, 20000);
      const full = await p.evaluate(async () => {
        const put = IDBObjectStore.prototype.put;
        IDBObjectStore.prototype.put = function () { throw new DOMException('no room', 'QuotaExceededError'); };
        FS.writeFile('/data/room-test', 'x');
        Module.persistentDataChanged();
        const end = Date.now() + 5000;
        while (!window.racer.notice && Date.now() < end) await new Promise((r) => setTimeout(r, 50));
        IDBObjectStore.prototype.put = put;
        const bar = document.getElementById('notice');
        return { notice: window.racer.notice, shown: !bar.hidden, state: window.racer.state, buttons: [...bar.querySelectorAll('button')].map((b) => b.textContent) };
      });
      check('storage that fills up is said over the running game', full.shown && /storage for this site is full/.test(full.notice || '') &&
        full.buttons.join() === 'Retry' && full.state === 'running', `"${full.notice}" [${full.buttons.join(', ')}], ${full.state}`);
      await press(p, 'Retry');
      const saved = await until(p, 'the copy after Retry', () => !window.racer.notice && !window.racer.syncing && window.racer, 10000).catch((e) => e);
      check('Retry saves once there is room', saved.state === 'running' && (await savedFiles(p)).includes('/data/room-test'), saved.message || '');
      await p.close();

      const cases = [
        ['no WebGL 2', 'webgl', /needs WebGL 2/, 'Retry', () => { delete window.WebGL2RenderingContext; }],
        ['storage refused', 'storage', /not letting the game keep anything/, 'Retry,Play without saving', () => {
          IDBFactory.prototype.open = function () { throw new DOMException('refused', 'SecurityError'); };
        }],
      ];
      for (const [name, failure, words, buttons, setup] of cases) {
        const q = await fresh.newPage();
        await q.setViewport(PHONE);
        await q.evaluateOnNewDocument(setup);
        await q.goto(url, { waitUntil: 'load' });
        await until(q, name, () => window.racer.state === 'failed', 20000).catch(() => null);
        const c = await coverOf(q);
        await shot(q, `failed-${failure}`);
        check(`${name} is said in words, with a way on`, c.failure === failure && c.shown && words.test(c.text) &&
          c.buttons.join() === buttons && !c.gameLoaded, `${c.failure}: "${c.text}" [${c.buttons.join(', ')}]`);
        if (failure === 'storage') {
          await press(q, 'Play without saving');
          const plays = await until(q, 'the game without saving', () => window.racer.frames > 0 || window.racer.state === 'failed', 90000)
            .then(() => q.evaluate(() => window.racer));
          check('the game plays without saving when the player chooses', plays.state === 'running' && plays.storage === 'memory',
            `${plays.state}, saves in ${plays.storage}`);
        }
        await q.close();
      }
    } finally {
      await fresh.close();
    }
  } finally {
    await browser.close();
    await server.close();
    rmSync(work, { recursive: true, force: true });
  }
}

try {
  await main();
} catch (e) {
  check('the browser test ran to its end', false, e.message);
}
console.log(`browser test took ${seconds()} s`);
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed === 0 ? 0 : 1);
