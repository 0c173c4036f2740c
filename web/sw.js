// The page's service worker. It keeps builds of the game (the page, its
// scripts, the WebAssembly, the data and the icons), each in a cache named
// after the build, and serves the current one, so that the game starts
// without a network.
//
// Which build is current is a record of its own ("racer-state"), changed
// only when a page starts, before the game is loaded (web/boot.js asks:
// "racer:start"): a newer build, downloaded whole and checked against its
// hashes while an older one played ("racer:fetch", the page's look at
// build.json, or this worker's own install when the browser finds a new
// one), becomes current then, and the other builds' caches are dropped. So
// a running race never changes under the player, and a new worker's code
// may take over at once. The saves are in IndexedDB and no business of
// this file.
//
// web/stamp.mjs writes the build's name and files in at build time.
const BUILD = /* build */ 'unstamped';
const FILES = /* files */ [];

const SCOPE = new URL(self.registration.scope);
const STATE = 'racer-state';
const at = (name) => new URL(name, SCOPE).href;
const cacheOf = (build) => `racer-${build}`;
// Never files of a build: asked of the server every time.
const LIVE = new Set(['sw.js', 'build.json']);

function hex(buffer) {
  return Array.from(new Uint8Array(buffer), (b) => b.toString(16).padStart(2, '0')).join('');
}

async function readState() {
  const hit = await caches.open(STATE).then((c) => c.match(at(STATE)));
  return hit ? hit.json() : {};
}
async function writeState(state) {
  const cache = await caches.open(STATE);
  await cache.put(at(STATE), new Response(JSON.stringify(state), { headers: { 'Content-Type': 'application/json' } }));
}
let known = null; // the record as last read or written here
const downloading = new Set(); // builds on their way into their caches
async function state() {
  known = known || (await readState());
  return known;
}

// One file of a build from the network: asked again of the server (which
// answers 304 for what the browser has already), refused unless its bytes
// are the build's.
async function fetchFile(build, file) {
  const response = await fetch(new Request(at(file.name), { cache: 'no-cache' }));
  if (!response.ok) throw new Error(`${file.name}: HTTP ${response.status}`);
  const body = await response.arrayBuffer();
  if (hex(await crypto.subtle.digest('SHA-256', body)) !== file.sha256)
    throw new Error(`${file.name} on the server is not the one of build ${build}`);
  return new Response(body, {
    headers: { 'Content-Type': response.headers.get('Content-Type') || 'application/octet-stream', 'Content-Length': String(body.byteLength) },
  });
}

// A build into its cache; once it is whole it is the newest (and the
// current one, when there is none yet).
async function fetchBuild(build, files) {
  if (!/^[0-9a-f]{8,64}$/.test(build) || !Array.isArray(files) || !files.length) throw new Error('not a build');
  downloading.add(build);
  try {
    const cache = await caches.open(cacheOf(build));
    // What an earlier, broken-off try stored is this build's already.
    await Promise.all(files.map(async (file) => {
      if (typeof file.name !== 'string' || LIVE.has(file.name) || /(^|\/)\.\.?(\/|$)/.test(file.name)) throw new Error('not a build');
      if (!(await cache.match(at(file.name)))) await cache.put(at(file.name), await fetchFile(build, file));
    }));
    // Whole in the cache as it is now (another worker may have dropped it).
    const check = await caches.open(cacheOf(build));
    for (const file of files) if (!(await check.match(at(file.name)))) throw new Error(`build ${build} was dropped while it downloaded`);
  } finally {
    downloading.delete(build);
  }
  const s = await readState();
  if (s.newest !== build || !s.current) {
    s.newest = build;
    s.current = s.current || build;
    await writeState(s);
  }
  known = s;
}

// A page starts: the newest whole build becomes the current one, the rest go.
async function start() {
  const s = await readState();
  const switched = !!(s.newest && s.newest !== s.current);
  if (switched) {
    s.current = s.newest;
    await writeState(s);
  }
  known = s;
  for (const name of await caches.keys())
    if (name.startsWith('racer-') && name !== STATE && name !== cacheOf(s.current) && !downloading.has(name.slice(6))) await caches.delete(name);
  return { build: s.current || null, switched };
}

self.addEventListener('install', (event) => {
  // Its build waits for a page's start like any other: the code may run now.
  event.waitUntil(fetchBuild(BUILD, FILES).then(() => self.skipWaiting()));
});

self.addEventListener('message', (event) => {
  const port = event.ports[0];
  const data = event.data || {};
  const answer = (work) => event.waitUntil(work.then(
    (value) => port && port.postMessage({ ok: true, ...value }),
    (e) => port && port.postMessage({ ok: false, error: String(e && e.message) }),
  ));
  if (data.type === 'racer:start') answer(start());
  else if (data.type === 'racer:state') answer(readState().then((s) => ({ build: s.current || null, newest: s.newest || null })));
  else if (data.type === 'racer:fetch') answer(fetchBuild(data.build, data.files).then(() => ({ build: data.build })));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  if (url.origin !== SCOPE.origin || !url.pathname.startsWith(SCOPE.pathname)) return;
  // The site's address and the page itself are the page, whatever the query.
  const name = decodeURIComponent(url.pathname.slice(SCOPE.pathname.length)) || 'index.html';
  if (LIVE.has(name) || (request.mode === 'navigate' && name !== 'index.html')) return;
  event.respondWith((async () => {
    const s = await state();
    const hit = s.current ? await caches.open(cacheOf(s.current)).then((c) => c.match(at(name))) : null;
    // Not a file of the build, or not there (the browser dropped it): the network.
    return hit || fetch(request);
  })());
});
