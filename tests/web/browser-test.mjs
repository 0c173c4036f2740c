// Plays the browser build (build/web/, made by scripts/web.sh) in headless
// Chromium on a phone-sized screen: the first load and its size, the page's
// shape, a finger drag that starts the race, a race finished by the
// autopilot, and a reload that continues at the saved stage.
//
//   node tests/web/browser-test.mjs       (bash scripts/web.sh --test builds first)
//
// Chromium is the one on PATH (Debian's `chromium`), or CHROMIUM names it.
// RACER_WEB_SHOTS=DIR keeps the screenshots there. Prints one line per check
// and ends with "N passed, N failed".
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';
import { serve } from '../../web/serve.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const site = resolve(here, '../../build/web');
const shots = process.env.RACER_WEB_SHOTS || '';
const PHONE = { width: 390, height: 844, deviceScaleFactor: 2, isMobile: true, hasTouch: true };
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

async function main() {
  if (shots) mkdirSync(shots, { recursive: true });
  const server = await serve({ root: site });
  const profile = mkdtempSync(join(tmpdir(), 'racer-chromium-'));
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
  try {
    const page = await browser.newPage();
    await page.setViewport(PHONE);
    page.on('pageerror', (e) => errors.push(e.message));
    page.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });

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
    await page.goto(server.url, { waitUntil: 'load' });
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
        cover: getComputedStyle(document.getElementById('cover')).opacity,
      };
    });
    check('the page is called Racer and has an icon', shape.title === 'Racer' && shape.icon, shape.title);
    check('the canvas fills the phone screen', shape.canvas.join() === `0,0,${PHONE.width},${PHONE.height}`, shape.canvas.join(' '));
    check('it is drawn with the screen\'s own pixels', shape.buffer.join() === `${PHONE.width * 2},${PHONE.height * 2}`,
      `${shape.buffer.join('x')} for a ${PHONE.width}x${PHONE.height} page at 2 pixels each`);
    check('no scrolling or zoom', !shape.scrolls && shape.noZoom && shape.touchAction === 'none', `touch-action ${shape.touchAction}`);
    // A desktop window: a centred portrait area, drawn at its own size.
    await page.setViewport({ width: 1280, height: 800 });
    await sleep(500);
    const desk = await page.evaluate(() => {
      const c = document.getElementById('canvas');
      const r = c.getBoundingClientRect();
      return { rect: [r.left, r.top, r.width, r.height], buffer: [c.width, c.height] };
    });
    check('a desktop window gets a centred portrait area', desk.rect.join() === '415,0,450,800' &&
      desk.buffer.join() === '450,800', `at ${desk.rect.join(' ')}, drawn at ${desk.buffer.join('x')}`);
    await shot(page, 'desktop');
    await page.setViewport(PHONE);
    await sleep(500);
    const icon = await fetch(new URL('icon-192.png', server.url));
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

    // ---- the autopilot finishes a race, the reload keeps the stage ----------
    // It wins some races and loses some: race until one is won (a few at
    // most), so that the stage to keep is not the first one.
    await page.goto(`${server.url}?autopilot=1`, { waitUntil: 'load' });
    await until(page, 'the autopilot page', () => window.racer.frames > 0 || window.racer.state === 'failed', 90000);
    let result = null;
    for (let n = 1; n <= 3; n++) {
      result = await until(page, `race ${n} to finish`, (n) => window.racer.races[n - 1] || window.racer.state === 'failed', 240000, n);
      if (result.stage > 0) break;
    }
    await shot(page, 'autopilot-finished');
    check('the autopilot finishes a race', result && result.level === 'Track01',
      result ? `${result.level}, place ${result.place + 1} of ${result.racers}, stage now ${result.stage} at ${seconds()} s` : '');
    // The copy to IndexedDB is asynchronous: wait for the one after the result.
    await until(page, 'the race\'s saves to reach IndexedDB', (n) => {
      const r = window.racer;
      return r.races[n - 1].writes > 0 && r.persisted >= r.races[n - 1].writes;
    }, 20000, result.number);
    // The address may ask only for what the page knows: the rest is left out.
    await page.goto(`${server.url}?autopilot=yes&level=9`, { waitUntil: 'load' });
    const again = await until(page, 'the level after the reload', () => window.racer.level && window.racer, 90000);
    check('a reload continues at the saved stage', again.stage === result.stage,
      `saved ${result.stage}, reloaded at ${again.stage} (${again.level})`);
    check('unknown page parameters and values are ignored', again.autopilot === false && again.state === 'running');
    await shot(page, 'after-reload');
    check('no page errors', errors.length === 0, errors.slice(0, 3).join(' | '));
  } finally {
    await browser.close();
    await server.close();
    rmSync(profile, { recursive: true, force: true });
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
