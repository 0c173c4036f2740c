// Serves the browser build (build/web/) on 127.0.0.1, compressed on the wire
// as a web server would, with the types browsers want for WebAssembly and
// validators (ETag, Last-Modified) so that a browser asks again cheaply.
//
//   node web/serve.mjs [--root DIR] [--port N]     (port 0: any free port)
//
// Prints "serving http://127.0.0.1:PORT/" once it listens. Used by
// `scripts/web.sh --serve` and by the browser test, which imports serve().
import { createHash } from 'node:crypto';
import { createServer } from 'node:http';
import { readFile, realpath, stat } from 'node:fs/promises';
import { extname, join, normalize, resolve, sep } from 'node:path';
import { fileURLToPath } from 'node:url';
import { gzipSync } from 'node:zlib';

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
  '.webmanifest': 'application/manifest+json',
  '.json': 'application/json',
};
// Already-compressed images gain nothing from gzip.
const COMPRESS = new Set(['.html', '.js', '.mjs', '.wasm', '.data', '.svg', '.webmanifest', '.json']);
// The service worker's own script: browsers look for a new build through it.
const WORKER = '/sw.js';

const inside = (path, base) => path === base || path.startsWith(base + sep);

// Entity tags listed in an If-None-Match header match this one (weakly, as
// the header's rules for GET say).
function matchesTag(header, tag) {
  if (!header) return false;
  const bare = (t) => t.trim().replace(/^W\//, '');
  return header.split(',').some((t) => bare(t) === '*' || bare(t) === bare(tag));
}

export function serve({ root, port = 0, host = '127.0.0.1', log = () => {}, recentLimit = 64 }) {
  const base = resolve(root);
  let realBase = null; // the root with its links resolved, once it exists
  const cache = new Map(); // real path -> {mtimeMs, size, raw, gzip, tag, modified}
  // What went over the wire, kept to a fixed size however long the server
  // runs: totals, one line per file served, and the last few requests.
  const sent = { bytes: 0, requests: 0, notModified: 0, files: new Map(), recent: [] };

  function record(path, bytes, status, gzip) {
    sent.bytes += bytes;
    sent.requests++;
    if (status === 304) sent.notModified++;
    const file = sent.files.get(path) || { requests: 0, bytes: 0 };
    file.requests++;
    file.bytes += bytes;
    sent.files.set(path, file);
    sent.recent.push({ path, bytes, status, gzip });
    if (sent.recent.length > recentLimit) sent.recent.splice(0, sent.recent.length - recentLimit);
  }

  async function load(path) {
    const info = await stat(path);
    if (!info.isFile()) return null;
    const hit = cache.get(path);
    if (hit && hit.mtimeMs === info.mtimeMs && hit.size === info.size) return hit;
    const raw = await readFile(path);
    const tag = createHash('sha256').update(raw).digest('base64url').slice(0, 22);
    const entry = {
      mtimeMs: info.mtimeMs, size: info.size, raw, gzip: null, tag,
      modified: new Date(Math.floor(info.mtimeMs / 1000) * 1000),
    };
    if (COMPRESS.has(extname(path))) entry.gzip = gzipSync(raw, { level: 9 });
    cache.set(path, entry);
    return entry;
  }

  // The file a request names, or an HTTP status: only regular files whose
  // resolved path is inside the root (no "..", no links out of it).
  async function locate(url) {
    let pathname;
    try {
      pathname = decodeURIComponent(new URL(url, 'http://x').pathname);
    } catch {
      return { status: 400, text: 'bad request\n' };
    }
    if (pathname.endsWith('/')) pathname += 'index.html';
    const path = normalize(join(base, pathname));
    if (pathname.includes('\0') || !inside(path, base)) return { status: 403, text: 'forbidden\n' };
    let real;
    try {
      realBase ??= await realpath(base);
      real = await realpath(path);
    } catch {
      return { status: 404, text: 'not found\n' };
    }
    if (!inside(real, realBase)) return { status: 403, text: 'forbidden\n' };
    const entry = await load(real).catch(() => null);
    if (!entry) {
      cache.delete(real);
      return { status: 404, text: 'not found\n' };
    }
    // Named by where it really is: many spellings of a path are one file.
    const name = '/' + real.slice(realBase.length + 1).split(sep).join('/');
    return { name, real, entry };
  }

  const server = createServer(async (req, res) => {
    try {
      if (req.method !== 'GET' && req.method !== 'HEAD') {
        res.writeHead(405, { Allow: 'GET, HEAD' }).end();
        return;
      }
      const found = await locate(req.url);
      if (found.status) {
        res.writeHead(found.status, { 'Content-Type': 'text/plain' }).end(found.text);
        return;
      }
      const { name, real, entry } = found;
      const gzip = entry.gzip && /\bgzip\b/.test(req.headers['accept-encoding'] || '');
      const body = gzip ? entry.gzip : entry.raw;
      // Each encoding is its own representation with its own tag.
      const tag = `"${entry.tag}${gzip ? '-gz' : ''}"`;
      const headers = {
        'Content-Type': TYPES[extname(real)] || 'application/octet-stream',
        // Always asked again, and answered with 304 while the file is the same.
        'Cache-Control': 'no-cache',
        ETag: tag,
        'Last-Modified': entry.modified.toUTCString(),
        'X-Content-Type-Options': 'nosniff',
      };
      if (entry.gzip) headers['Vary'] = 'Accept-Encoding';
      // The worker controls the whole site from its root.
      if (name === WORKER) headers['Service-Worker-Allowed'] = '/';
      const since = Date.parse(req.headers['if-modified-since'] || '');
      const fresh = req.headers['if-none-match'] !== undefined
        ? matchesTag(req.headers['if-none-match'], tag)
        : Number.isFinite(since) && entry.modified.getTime() <= since;
      if (fresh) {
        res.writeHead(304, headers).end();
        record(name, 0, 304, false);
        log(`${req.method} ${name} 304`);
        return;
      }
      headers['Content-Length'] = body.length;
      if (gzip) headers['Content-Encoding'] = 'gzip';
      res.writeHead(200, headers);
      if (req.method === 'HEAD') {
        res.end();
        return;
      }
      res.end(body);
      record(name, body.length, 200, !!gzip);
      log(`${req.method} ${name} ${body.length} bytes${gzip ? ' (gzip)' : ''}`);
    } catch (e) {
      if (!res.headersSent) res.writeHead(500);
      res.end();
      log(`error: ${e.message}`);
    }
  });

  return new Promise((done, fail) => {
    server.once('error', fail);
    server.listen(port, host, () => {
      const { port: actual } = server.address();
      done({
        url: `http://${host}:${actual}/`, port: actual, server, sent,
        // Open connections too: a stopped server must look like no network.
        close: () => new Promise((r) => { server.close(r); server.closeAllConnections(); }),
      });
    });
  });
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const args = process.argv.slice(2);
  let root = resolve(fileURLToPath(import.meta.url), '../../build/web');
  let port = 8017;
  for (let i = 0; i < args.length; ++i) {
    if (args[i] === '--root' && i + 1 < args.length) root = args[++i];
    else if (args[i] === '--port' && i + 1 < args.length && /^\d{1,5}$/.test(args[i + 1]) && +args[i + 1] < 65536) port = +args[++i];
    else {
      console.error(`serve: unknown argument '${args[i]}' (use --root DIR, --port N)`);
      process.exit(2);
    }
  }
  try {
    await stat(join(root, 'index.html'));
  } catch {
    console.error(`serve: no ${join(root, 'index.html')}; build it with: bash scripts/web.sh`);
    process.exit(1);
  }
  const s = await serve({ root, port, log: (l) => console.log(l) }).catch((e) => {
    console.error(`serve: cannot listen on 127.0.0.1:${port}: ${e.message}`);
    process.exit(1);
  });
  console.log(`serving ${s.url} (from ${root}); Ctrl-C stops`);
}
