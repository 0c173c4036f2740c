// What a player's phone downloads, and how long it waits for the first
// frame, on a first visit and on a return visit, over throttled links
// (Chromium's network throttling). The browser build must be there
// (bash scripts/web.sh) and puppeteer-core installed (cd tests/web && npm ci).
//
//   node bench/web-load.mjs [--root DIR] [--runs N]
//
// Each run is a fresh browser profile: a first visit, then the page is
// closed and opened again (the return visit: the service worker's copy).
// Bytes are what the server sent (bodies, not headers) and the requests it
// answered, up to the first frame and for the whole visit (the service
// worker's own downloads and the browser's look for a newer build
// included); the time is from the start of the navigation to the game's
// first frame.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { serve } from '../web/serve.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const require = createRequire(join(here, '../tests/web/package.json'));
const { default: puppeteer } = await import(pathToFileURL(require.resolve('puppeteer-core')).href);

const LINKS = {
  // Kilobits a second down and up, and the delay added to each request.
  '4G': { down: 9000, up: 1500, latency: 170 },
  '3G': { down: 1600, up: 750, latency: 300 },
};

let root = resolve(here, '../build/web');
let runs = 1;
const args = process.argv.slice(2);
for (let i = 0; i < args.length; ++i) {
  if (args[i] === '--root' && i + 1 < args.length) root = resolve(args[++i]);
  else if (args[i] === '--runs' && i + 1 < args.length && /^\d+$/.test(args[i + 1])) runs = Math.max(1, +args[++i]);
  else {
    console.error(`web-load: unknown argument '${args[i]}' (use --root DIR, --runs N)`);
    process.exit(2);
  }
}

const chromium = process.env.CHROMIUM || execFileSync('sh', ['-c', 'command -v chromium || command -v chromium-browser'], { encoding: 'utf8' }).trim();
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function throttle(session, link) {
  await session.send('Network.enable');
  await session.send('Network.emulateNetworkConditions', {
    offline: false,
    latency: link.latency,
    downloadThroughput: (link.down * 1000) / 8,
    uploadThroughput: (link.up * 1000) / 8,
  });
}

async function visit(browser, server, link) {
  const page = await browser.newPage();
  await page.setViewport({ width: 390, height: 844, deviceScaleFactor: 2, isMobile: true, hasTouch: true });
  await throttle(await page.createCDPSession(), link);
  const bytes = server.sent.bytes, requests = server.sent.requests, notModified = server.sent.notModified;
  await page.goto(server.url, { waitUntil: 'load', timeout: 0 });
  for (let end = Date.now() + 180000; Date.now() < end; await sleep(100)) {
    const r = await page.evaluate(() => window.racer && { first: window.racer.firstFrameMs, state: window.racer.state, offline: window.racer.offline });
    if (r && r.state === 'failed') throw new Error('the page failed to start');
    if (r && r.first !== null) {
      const result = { ms: r.first, bytes: server.sent.bytes - bytes, requests: server.sent.requests - requests };
      // The worker keeps the build for the next visit (its downloads count
      // to this visit), and the browser asks whether there is a newer one.
      for (let e = Date.now() + 120000; Date.now() < e; await sleep(200)) {
        const kept = await page.evaluate(async () => {
          const r = await navigator.serviceWorker.getRegistration();
          return !!(r && r.active && !r.installing);
        });
        if (kept) break;
      }
      await sleep(3000);
      result.allBytes = server.sent.bytes - bytes;
      result.allRequests = server.sent.requests - requests;
      result.notModified = server.sent.notModified - notModified;
      await page.close();
      return result;
    }
  }
  throw new Error('no first frame in 3 minutes');
}

const server = await serve({ root });
const flags = ['--enable-unsafe-swiftshader', '--disable-background-networking', '--disable-component-update',
  '--disable-sync', '--no-first-run', '--disable-quic'];
if (process.getuid?.() === 0) flags.push('--no-sandbox');
console.log(`| link | visit | first frame | sent before it | the whole visit |`);
console.log(`| --- | --- | --- | --- | --- |`);
try {
  for (const [name, link] of Object.entries(LINKS)) {
    for (let run = 0; run < runs; run++) {
      const profile = mkdtempSync(join(tmpdir(), 'racer-load-'));
      const browser = await puppeteer.launch({ executablePath: chromium, headless: true, args: [...flags, `--user-data-dir=${profile}`], userDataDir: profile });
      try {
        // The worker's own downloads go over the same link.
        browser.on('targetcreated', async (t) => {
          if (t.type() === 'service_worker') await throttle(await t.createCDPSession(), link).catch(() => {});
        });
        for (const kind of ['first', 'return']) {
          const r = await visit(browser, server, link);
          const kb = (b) => (b >= 1e5 ? `${(b / 1e6).toFixed(2)} MB` : `${(b / 1e3).toFixed(1)} kB`);
          console.log(`| ${name} (${link.down / 1000} Mbit/s, ${link.latency} ms) | ${kind} | ${(r.ms / 1000).toFixed(1)} s | ` +
            `${kb(r.bytes)} in ${r.requests} | ${kb(r.allBytes)} in ${r.allRequests} (${r.notModified} of them 304) |`);
        }
      } finally {
        await browser.close();
        rmSync(profile, { recursive: true, force: true });
      }
    }
  }
} finally {
  await server.close();
}
