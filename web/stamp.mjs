// Names a browser build after its files and writes its service worker:
// SITE/sw.js is web/sw.js with the build's name (a hash of the files) and
// each file's SHA-256 written in, and SITE/build.json says the same for
// pages that look for a newer build. Run by the build after it links the page.
//
//   node web/stamp.mjs SITE
//
// Prints "build NAME". Any file missing is an error.
import { createHash } from 'node:crypto';
import { readFileSync, renameSync, writeFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

// Everything the page needs to start without a network.
export const SITE_FILES = [
  'index.html', 'boot.js', 'index.js', 'index.wasm', 'index.data',
  'manifest.webmanifest', 'icon.svg', 'icon-192.png', 'icon-512.png', 'icon-maskable-512.png',
];

export function stamp(site) {
  const files = SITE_FILES.map((name) => {
    let bytes;
    try {
      bytes = readFileSync(join(site, name));
    } catch (e) {
      throw new Error(`stamp: ${join(site, name)} is missing (${e.code || e.message})`);
    }
    return { name, sha256: createHash('sha256').update(bytes).digest('hex') };
  });
  const build = createHash('sha256').update(files.map((f) => `${f.name} ${f.sha256}\n`).join('')).digest('hex').slice(0, 16);
  const template = readFileSync(join(dirname(fileURLToPath(import.meta.url)), 'sw.js'), 'utf8');
  const worker = template
    .replace(/\/\* build \*\/ '[^']*'/, () => `'${build}'`)
    .replace(/\/\* files \*\/ \[\]/, () => JSON.stringify(files, null, 2));
  if (!worker.includes(`'${build}'`) || !worker.includes(files[0].sha256)) throw new Error('stamp: web/sw.js has lost its build and files markers');
  // Whole or not at all: a browser must never see half a worker or list.
  const write = (name, text) => {
    const out = join(site, name);
    writeFileSync(`${out}.tmp`, text);
    renameSync(`${out}.tmp`, out);
  };
  write('sw.js', worker);
  write('build.json', `${JSON.stringify({ build, files }, null, 2)}\n`);
  return build;
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  if (process.argv.length !== 3) {
    console.error('usage: node web/stamp.mjs SITE');
    process.exit(2);
  }
  try {
    console.log(`build ${stamp(resolve(process.argv[2]))}`);
  } catch (e) {
    console.error(e.message);
    process.exit(1);
  }
}
