// The local web server (web/serve.mjs): what it serves and refuses, its
// validators, and that what it remembers stays small.
//
//   node --test tests/web/serve-test.mjs      (bash scripts/web.sh --test runs it)
import assert from 'node:assert/strict';
import { request } from 'node:http';
import { mkdirSync, mkdtempSync, rmSync, symlinkSync, utimesSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { serve } from '../../web/serve.mjs';

// A raw request: the path goes out exactly as written, bad escapes included.
function get(server, path, headers = {}, method = 'GET') {
  return new Promise((done, fail) => {
    const req = request({ host: '127.0.0.1', port: server.port, path, method, headers, agent: server.agent }, (res) => {
      const chunks = [];
      res.on('data', (c) => chunks.push(c));
      res.on('end', () => done({ status: res.statusCode, headers: res.headers, body: Buffer.concat(chunks).toString() }));
    });
    req.on('error', fail);
    req.end();
  });
}

describe('the local web server', () => {
  let dir, server;
  before(async () => {
    dir = mkdtempSync(join(tmpdir(), 'racer-serve-'));
    const site = join(dir, 'site');
    mkdirSync(join(site, 'sub'), { recursive: true });
    writeFileSync(join(site, 'index.html'), '<!doctype html><title>Racer</title>');
    writeFileSync(join(site, 'sw.js'), 'self.addEventListener("fetch", () => {});');
    writeFileSync(join(site, 'sub', 'page.json'), '{"inside": true}');
    writeFileSync(join(dir, 'secret.txt'), 'outside the site');
    mkdirSync(join(dir, 'elsewhere'));
    writeFileSync(join(dir, 'elsewhere', 'key.json'), '{"outside": true}');
    // Links: one to a file inside (fine), two out of the folder.
    symlinkSync(join(site, 'sub', 'page.json'), join(site, 'alias.json'));
    symlinkSync(join(dir, 'secret.txt'), join(site, 'secret.txt'));
    symlinkSync(join(dir, 'elsewhere'), join(site, 'linked'));
    utimesSync(join(site, 'index.html'), new Date('2026-05-01T10:00:00Z'), new Date('2026-05-01T10:00:00Z'));
    server = await serve({ root: site, recentLimit: 8 });
  });
  after(async () => {
    await server.close();
    rmSync(dir, { recursive: true, force: true });
  });

  test('serves files inside its folder and refuses the rest', async () => {
    const cases = [
      ['/', 200, 'Racer'],
      ['/sub/page.json', 200, 'inside'],
      ['/alias.json', 200, 'inside'],           // a link that stays inside
      ['/secret.txt', 403, ''],                 // a link to a file outside
      ['/linked/key.json', 403, ''],            // through a linked folder
      ['/../secret.txt', 403, ''],              // ".." ends at the root, on the link out
      ['/%2e%2e/secret.txt', 403, ''],
      ['/sub/%00', 403, ''],
      ['/missing.js', 404, ''],
      ['/sub', 404, ''],                        // a folder is no file
      ['/%E0%A4%A', 400, ''],                   // a cut escape
      ['/%zz', 400, ''],
      ['/caf%C3', 400, ''],
    ];
    for (const [path, status, text] of cases) {
      const res = await get(server, path);
      assert.equal(res.status, status, path);
      assert.ok(res.body.includes(text), `${path}: ${res.body}`);
      assert.ok(!res.body.includes('outside'), `${path} leaked a file from outside`);
    }
    assert.equal((await get(server, '/', {}, 'POST')).status, 405);
  });

  test('sends validators and answers conditional requests', async () => {
    const first = await get(server, '/index.html', { 'accept-encoding': 'gzip' });
    const tag = first.headers.etag;
    const modified = first.headers['last-modified'];
    assert.match(tag, /^"[\w-]+"$/);
    assert.equal(modified, 'Fri, 01 May 2026 10:00:00 GMT');
    assert.equal(first.headers['cache-control'], 'no-cache');
    const plain = await get(server, '/index.html');
    assert.notEqual(plain.headers.etag, tag, 'the gzip and plain bodies share a tag');
    const cases = [
      [{ 'if-none-match': tag, 'accept-encoding': 'gzip' }, 304],
      [{ 'if-none-match': `"other", W/${tag}`, 'accept-encoding': 'gzip' }, 304],
      [{ 'if-none-match': '*' }, 304],
      [{ 'if-none-match': '"other"', 'accept-encoding': 'gzip' }, 200],
      [{ 'if-none-match': tag }, 200],                          // the plain body has its own tag
      [{ 'if-modified-since': modified }, 304],
      [{ 'if-modified-since': 'Fri, 01 May 2026 09:59:59 GMT' }, 200],
      [{ 'if-modified-since': 'not a date' }, 200],
      // The tag decides when both are sent.
      [{ 'if-none-match': '"other"', 'if-modified-since': modified }, 200],
    ];
    for (const [headers, status] of cases) {
      const res = await get(server, '/index.html', headers);
      assert.equal(res.status, status, JSON.stringify(headers));
      if (status === 304) {
        assert.equal(res.body, '');
        assert.ok(res.headers.etag && res.headers['last-modified'], 'a 304 repeats the validators');
      }
    }
    // A changed file gets a new tag.
    writeFileSync(join(dir, 'site', 'index.html'), '<!doctype html><title>Racer 2</title>');
    const changed = await get(server, '/index.html', { 'if-none-match': tag, 'accept-encoding': 'gzip' });
    assert.equal(changed.status, 200);
    assert.notEqual(changed.headers.etag, tag);
  });

  test('serves the service worker so it can control the site and be updated', async () => {
    const res = await get(server, '/sw.js');
    assert.equal(res.status, 200);
    assert.match(res.headers['content-type'], /^text\/javascript/);
    assert.equal(res.headers['service-worker-allowed'], '/');
    assert.equal(res.headers['cache-control'], 'no-cache');
    assert.equal((await get(server, '/index.html')).headers['service-worker-allowed'], undefined);
  });

  test('remembers a bounded record however many requests it serves', async () => {
    const { Agent } = await import('node:http');
    server.agent = new Agent({ keepAlive: true, maxSockets: 8 });
    const spellings = ['/', '/index.html', '//index.html', '/sub/../index.html', '/alias.json', '/missing', '/%zz'];
    const batch = [];
    for (let i = 0; i < 3000; i++) batch.push(get(server, spellings[i % spellings.length] + (i % 3 ? `?n=${i}` : '')));
    await Promise.all(batch);
    server.agent.destroy();
    delete server.agent;
    assert.ok(server.sent.recent.length <= 8, `${server.sent.recent.length} recent requests kept`);
    // One line per real file, whatever the spelling or query.
    assert.deepEqual([...server.sent.files.keys()].sort(), ['/index.html', '/sub/page.json', '/sw.js']);
  });
});
