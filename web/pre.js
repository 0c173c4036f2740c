// The page's side of the browser build, run before the game's own code:
// what the address may ask for, the saves in IndexedDB, the loading bar,
// sound after the first touch, and `window.racer`, where the page reports
// what the game is doing (for people in the console, and for the browser test).

var racer = (window.racer = {
  state: 'loading',   // loading, running, ended (the game quit), failed
  frames: 0,          // main-loop iterations so far
  autopilot: false,
  level: null,        // the level scene being raced, 'Track01'
  stage: null,        // the saved stage that chose it
  raceStarted: false, // the current level's race is on
  races: [],          // finished races: {number, level, place, racers, stage, writes}
  writes: 0,          // times the game has changed its data folder
  persisted: 0,       // of those, how many have reached IndexedDB
  syncing: false,     // a copy to IndexedDB is running or waiting
  storage: 'pending', // indexeddb once the saves are in IndexedDB; memory if it is not available
  error: null,
});

var racerPage = (function () {
  var cover = document.getElementById('cover');
  var fill = document.getElementById('fill');
  var bar = document.getElementById('bar');
  var statusLine = document.getElementById('status');

  function show(text) { if (statusLine) statusLine.textContent = text; }
  function progress(fraction) {
    var percent = Math.max(0, Math.min(100, Math.round(fraction * 100)));
    if (fill) fill.style.width = percent + '%';
    if (bar) bar.setAttribute('aria-valuenow', String(percent));
  }
  function fail(text) {
    racer.state = 'failed';
    racer.error = text;
    if (cover) { cover.classList.remove('gone'); cover.classList.add('failed'); }
    show(text);
  }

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
  var syncing = false, again = false, mounted = false;
  function copy() {
    if (!mounted) return;
    if (syncing) { again = true; return; }
    syncing = racer.syncing = true;
    var covering = racer.writes;
    FS.syncfs(false, function (error) {
      syncing = false;
      if (error) console.warn('racer: saving to IndexedDB failed: ' + error);
      else racer.persisted = Math.max(racer.persisted, covering);
      if (again) { again = false; copy(); } else racer.syncing = false;
    });
  }
  var copyAsked = false;
  function changed() {
    racer.writes++;
    if (copyAsked) return;
    copyAsked = true;
    setTimeout(function () { copyAsked = false; copy(); }, 0);
  }
  function mountSaves() {
    FS.mkdir(dataDir);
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
      } else {
        racer.storage = 'indexeddb';
        mounted = true;
      }
      removeRunDependency('racer-saves');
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
      progress(share);
      show('Loading… ' + Math.round(share * 100) + '%');
    } else if (text) {
      show(/download/i.test(text) ? 'Loading…' : 'Starting…');
    }
  }

  Module['arguments'] = ['--content', '/content', '--data-dir', dataDir];
  if (racer.autopilot) Module['arguments'].push('--autopilot');
  // The data package's own loader is in the list already.
  (Module['preRun'] = Module['preRun'] || []).push(mountSaves);
  Module['monitorRunDependencies'] = function (left) {
    if (left === 0 && racer.state === 'loading') { progress(1); show('Starting…'); }
  };
  Module['postMainLoop'] = function () {
    if (++racer.frames === 1 && racer.state === 'loading') {
      racer.state = 'running';
      if (cover) cover.classList.add('gone');
    }
  };
  Module['onAbort'] = function (what) { fail('The game stopped: ' + what + '. Reload the page to start again.'); };
  Module['onExit'] = function (code) {
    if (code !== 0) fail('The game stopped' + (lastError ? ': ' + lastError : ' (exit code ' + code + ')') + '. Reload the page to start again.');
    else if (racer.state !== 'failed') { racer.state = 'ended'; }
  };
  // The engine calls this for each change it makes to its files.
  Module['persistentDataChanged'] = changed;
  window.addEventListener('error', function (e) {
    if (racer.state !== 'failed') fail('The game stopped: ' + (e.message || 'an error') + '. Reload the page to start again.');
  });
  // Asked of a canvas of its own: the game's canvas gets its context from SDL.
  var probe = document.createElement('canvas');
  if (!window.WebGL2RenderingContext || !probe.getContext('webgl2')) {
    fail('This browser cannot draw the game: it needs WebGL 2.');
    Module['noInitialRun'] = true;
  }

  return { status: status, line: line, errorLine: errorLine, fail: fail };
})();
