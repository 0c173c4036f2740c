// Serves the browser build (build/web/) on 127.0.0.1, compressed on the wire
// as a web server would, with the types browsers want for WebAssembly.
//
//   node web/serve.mjs [--root DIR] [--port N]     (port 0: any free port)
//
// Prints "serving http://127.0.0.1:PORT/" once it listens. Used by
// `scripts/web.sh --serve` and by the browser test, which imports serve().
import { createServer } from 'node:http';
import { readFile, stat } from 'node:fs/promises';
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

export function serve({ root, port = 0, host = '127.0.0.1', log = () => {} }) {
  const base = resolve(root);
  const cache = new Map(); // path -> {mtimeMs, raw, gzip}
  // What went over the wire, for the first-load size check.
  const sent = { bytes: 0, requests: [] };

  async function load(path) {
    const info = await stat(path);
    if (!info.isFile()) return null;
    const hit = cache.get(path);
    if (hit && hit.mtimeMs === info.mtimeMs && hit.size === info.size) return hit;
    const raw = await readFile(path);
    const entry = { mtimeMs: info.mtimeMs, size: info.size, raw, gzip: null };
    if (COMPRESS.has(extname(path))) entry.gzip = gzipSync(raw, { level: 9 });
    cache.set(path, entry);
    return entry;
  }

  const server = createServer(async (req, res) => {
    try {
      if (req.method !== 'GET' && req.method !== 'HEAD') {
        res.writeHead(405, { Allow: 'GET, HEAD' }).end();
        return;
      }
      let pathname = decodeURIComponent(new URL(req.url, 'http://x').pathname);
      if (pathname.endsWith('/')) pathname += 'index.html';
      // Only files inside the root: no "..", no absolute paths, no NUL.
      const path = normalize(join(base, pathname));
      if (pathname.includes('\0') || (path !== base && !path.startsWith(base + sep))) {
        res.writeHead(403).end();
        return;
      }
      const entry = await load(path).catch(() => null);
      if (!entry) {
        res.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found\n');
        return;
      }
      const gzip = entry.gzip && /\bgzip\b/.test(req.headers['accept-encoding'] || '');
      const body = gzip ? entry.gzip : entry.raw;
      const headers = {
        'Content-Type': TYPES[extname(path)] || 'application/octet-stream',
        'Content-Length': body.length,
        'Cache-Control': 'no-cache',
        'X-Content-Type-Options': 'nosniff',
      };
      if (gzip) headers['Content-Encoding'] = 'gzip';
      if (entry.gzip) headers['Vary'] = 'Accept-Encoding';
      res.writeHead(200, headers);
      if (req.method === 'HEAD') {
        res.end();
        return;
      }
      res.end(body);
      sent.bytes += body.length;
      sent.requests.push({ path: pathname, bytes: body.length, raw: entry.raw.length, gzip: !!gzip });
      log(`${req.method} ${pathname} ${body.length} bytes${gzip ? ' (gzip)' : ''}`);
    } catch (e) {
      res.writeHead(500).end();
      log(`error: ${e.message}`);
    }
  });

  return new Promise((done, fail) => {
    server.once('error', fail);
    server.listen(port, host, () => {
      const { port: actual } = server.address();
      done({ url: `http://${host}:${actual}/`, server, sent, close: () => new Promise((r) => server.close(r)) });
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
