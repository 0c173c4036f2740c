// The page's side of the browser build, run before the game's own code:
// what the address may ask for, the saves in IndexedDB, the loading bar,
// sound after the first touch, and `window.racer` (made by web/boot.js),
// where the page reports what the game is doing (for people in the
// console, and for the browser test).

var racer = window.racer; // made by web/boot.js, which loaded this script

(function () {
  var page = window.racerPage;
  var TEXT = page.TEXT;

  // The address may ask only for what is listed here, with the values
  // listed; anything else is left out, with a note in the console.
  var accepted = { autopilot: ['0', '1'] };
  var asked = {};
  new URLSearchParams(window.location.search).forEach(function (value, key) {
    if (!Object.prototype.hasOwnProperty.call(accepted, key)) {
      console.warn('racer: ignoring unknown page parameter "' + key + '"');
    } else if (accepted[key].indexOf(value) < 0) {
      console.warn('racer: ignoring ' + key + '=' + value + ' (expected ' + accepted[key].join(' or ') + ')');
    } else {
      asked[key] = value;
    }
  });
  racer.autopilot = asked.autopilot === '1';

  // The folder the game keeps its saves and settings in, kept in IndexedDB.
  // The game writes files there exactly as on a disk; after each write it
  // asks for the folder to be copied to IndexedDB. One copy runs at a time,
  // and a request during a copy is served by one more copy after it.
  var dataDir = '/data';
  var syncing = false, again = false, mounted = false, stopped = false;
  var flushed = [];  // called once no copy runs or waits
  function copied() {
    syncing = racer.syncing = false;
    if (again) { again = false; copy(); return; }
    flushed.splice(0).forEach(function (f) { f(); });
  }
  function copy() {
    if (!mounted) return;
    if (syncing) { again = true; return; }
    syncing = racer.syncing = true;
    var covering = racer.writes;
    page.guardedCopy(function (then) { FS.syncfs(false, then); }, function (error, refused) {
      if (refused) {
        racer.refused++;
        console.warn('racer: not saving: the game is playing in another tab');
      } else if (error) {
        var full = (error.name || '') === 'QuotaExceededError' || /quota/i.test(String(error.message || error));
        console.warn('racer: saving to IndexedDB failed: ' + (error.message || error));
        page.notice(full ? TEXT.storageFull : TEXT.saveFailed, function () { page.clearNotice(); copy(); });
      } else {
        racer.persisted = Math.max(racer.persisted, covering);
        if (racer.notice) page.clearNotice();
      }
      copied();
    });
  }
  // Everything written so far on its way to IndexedDB, then `then`.
  function flush(then) {
    if (!mounted) { then(); return; }
    flushed.push(then);
    if (!syncing) copy();
    else again = true;
  }
  var copyAsked = false;
  function changed() {
    racer.writes++;
    if (copyAsked) return;
    copyAsked = true;
    setTimeout(function () { copyAsked = false; copy(); }, 0);
  }
  // Another tab takes the game: this one saves and stops for good.
  page.onStop(function (then) {
    if (stopped) { then(); return; }
    try { Module['pauseMainLoop'](); } catch (e) { /* not running yet */ }
    var sdl = Module['SDL2'];
    if (sdl && sdl.audioContext && sdl.audioContext.state === 'running') sdl.audioContext.suspend();
    flush(function () {
      stopped = true;
      then();
    });
  });
  function mountSaves() {
    FS.mkdir(dataDir);
    // Stopped before it started: it never starts.
    if (stopped) { addRunDependency('racer-stopped'); return; }
    try {
      FS.mount(IDBFS, {}, dataDir);
    } catch (e) {
      racer.storage = 'memory';
      console.warn('racer: no IndexedDB here; progress lasts only until the page closes');
      return;
    }
    addRunDependency('racer-saves');
    FS.syncfs(true, function (error) {
      if (error) {
        // The game still runs; it starts fresh and keeps progress in memory.
        racer.storage = 'memory';
        console.warn('racer: cannot read the saves from IndexedDB (' + error + '); progress lasts only until the page closes');
        if (racer.failure !== 'storage') page.notice(TEXT.storageRefused);
      } else {
        racer.storage = 'indexeddb';
        mounted = true;
      }
      if (!stopped) removeRunDependency('racer-saves');
    });
  }
  // A page being hidden may never come back: copy what is there.
  document.addEventListener('visibilitychange', function () { if (document.hidden) copy(); });
  window.addEventListener('pagehide', copy);

  // Browsers start sound only after the player touched the page; SDL's own
  // listeners resume on touchstart, which some browsers do not count.
  function resumeSound() {
    var sdl = Module['SDL2'];
    var context = sdl && sdl.audioContext;
    if (context && context.state === 'suspended') context.resume();
  }
  ['pointerup', 'touchend', 'mousedown', 'keydown'].forEach(function (name) {
    document.addEventListener(name, resumeSound, true);
  });

  // What the game prints: one line per finished race (as its headless runs
  // do), and the page's own lines for the level and the race start.
  function line(text) {
    var m;
    if ((m = /^race (\d+): (\S+) finished (\d+)\S* of (\d+), stage now (\d+)\b/.exec(text))) {
      // The race's saves were written before this line.
      racer.races.push({ number: +m[1], level: m[2], place: +m[3] - 1, racers: +m[4], stage: +m[5], writes: racer.writes });
      racer.stage = +m[5];
      racer.raceStarted = false;
    } else if ((m = /^level (\S+) loaded at stage (\d+)$/.exec(text))) {
      racer.level = m[1];
      racer.stage = +m[2];
      racer.raceStarted = false;
    } else if ((m = /^race started: (\S+)$/.exec(text))) {
      racer.raceStarted = true;
    }
  }

  // The last thing the game said went wrong, for the failure message.
  var lastError = '';
  function errorLine(text) {
    var m = /^(?:racer: |\[error\] )(.*)$/.exec(text);
    if (m) lastError = m[1];
  }

  // The data package reports its bytes; the code arrives beside it without
  // a count, so the data fills nine tenths of the bar and the rest fills
  // when everything is in.
  function status(text) {
    if (racer.state !== 'loading') return;
    var m = /\(([\d.]+)\/([\d.]+)\)/.exec(text || '');
    if (m && +m[2] > 0) {
      var share = 0.9 * Math.min(1, +m[1] / +m[2]);
      page.progress(share);
      page.show('loading', 'Loading\u2026 ' + Math.round(share * 100) + '%');
    } else if (text) {
      page.show('loading', /download/i.test(text) ? 'Loading\u2026' : 'Starting\u2026');
    }
  }

  // A file of the game that did not arrive, as the loaders word it.
  function downloadFailed(what) {
    return /NetworkError for:|fetching of the wasm failed|failed to load wasm|Failed to fetch|\.(?:data|wasm)\b/i.test(String(what || ''));
  }
  function crashed(detail) {
    page.fail('stopped', 'The game stopped because something went wrong' + (detail ? ' (' + detail + ')' : '') +
      '. Retry starts it again; your progress is kept.');
  }

  Module['arguments'] = ['--content', '/content', '--data-dir', dataDir];
  if (racer.autopilot) Module['arguments'].push('--autopilot');
  // The data package's own loader is in the list already.
  (Module['preRun'] = Module['preRun'] || []).push(mountSaves);
  Module['monitorRunDependencies'] = function (left) {
    if (left === 0 && racer.state === 'loading') { page.progress(1); page.show('loading', 'Starting\u2026'); }
  };
  Module['postMainLoop'] = function () {
    if (stopped) { Module['pauseMainLoop'](); return; }
    if (++racer.frames === 1 && racer.state === 'loading') {
      racer.state = 'running';
      document.getElementById('cover').classList.add('gone');
      page.firstFrame();
    }
  };
  Module['onAbort'] = function (what) {
    if (downloadFailed(what)) page.fail('download', TEXT.download);
    else crashed(String(what));
  };
  Module['onExit'] = function (code) {
    if (code !== 0) crashed(lastError || 'exit code ' + code);
    else if (racer.state !== 'failed') racer.state = 'ended';
  };
  // The engine calls this for each change it makes to its files.
  Module['persistentDataChanged'] = changed;
  window.addEventListener('error', function (e) {
    var what = e.message || (e.error && e.error.message) || '';
    if (downloadFailed(what)) page.fail('download', TEXT.download);
    else crashed(what || 'an error');
  });

  page.status = status;
  page.line = line;
  page.errorLine = errorLine;
})();
