// The page's start, before any of the game's code is loaded: can this
// browser draw the game, is another tab of this browser playing it already,
// does a newer build wait to be used? Then it loads the game (web/pre.js
// runs inside the game's script and carries on from here).
//
// One game per browser profile, as the desktop game holds one per folder:
// the tab that plays holds the lock "racer-game" (Web Locks). Another tab
// says so and offers to play there instead; taking over asks the playing tab
// (over a BroadcastChannel) to save, stop and let go, and takes the lock by
// force only if that tab does not answer. Saves are fenced as well: the
// owner's id sits in IndexedDB ("racer-owner"), and a tab copies its saves
// there only while the id is its own, checked under the lock "racer-saves"
// that the new owner writes its id under. So a tab that lost the game, even
// one that was asleep when it did, never writes over the new owner's
// progress.
//
// It also owns what the page says to the player: the loading cover and the
// failures, each in plain words with a button that helps.
(function () {
  'use strict';

  var racer = (window.racer = {
    state: 'starting',  // starting, loading, running, ended (the game quit), failed,
                        // elsewhere (another tab plays), taking (taking it over), moved (another tab took it)
    frames: 0,          // main-loop iterations so far
    firstFrameMs: null, // when the first frame was drawn, from the page's start
    autopilot: false,
    level: null,        // the level scene being raced, 'Track01'
    stage: null,        // the saved stage that chose it
    raceStarted: false, // the current level's race is on
    races: [],          // finished races: {number, level, place, racers, stage, writes}
    writes: 0,          // times the game has changed its data folder
    persisted: 0,       // of those, how many have reached IndexedDB
    refused: 0,         // copies to IndexedDB refused because another tab owns the game
    syncing: false,     // a copy to IndexedDB is running or waiting
    storage: 'pending', // indexeddb once the saves are in IndexedDB; memory if it is not available
    build: null,        // the build the service worker serves, once there is one
    offline: false,     // the service worker holds this build: the game starts without a network
    update: null,       // a newer build: fetching, ready (it runs at the next start) or failed
    error: null,        // what the cover says went wrong
    failure: null,      // webgl, download, storage or stopped
    notice: null,       // a problem shown over the running game (saving failed)
  });

  var TEXT = {
    webgl: 'This browser cannot show the game: it needs WebGL 2, which is missing or switched off here. ' +
      'Try an up-to-date browser, or turn on hardware acceleration in this one\u2019s settings.',
    download: 'The game could not be downloaded. Check that you are online, then try again.',
    storageRefused: 'This browser is not letting the game keep anything (private browsing, or site data ' +
      'switched off), so your progress would be lost when the page closes.',
    storageFull: 'Your progress could not be saved: the browser\u2019s storage for this site is full. ' +
      'Free some space (other sites\u2019 data, or the browser\u2019s settings), then try again.',
    saveFailed: 'Your progress could not be saved just now.',
    elsewhere: 'The game is already open in another tab or window of this browser.',
    taking: 'Taking the game over from the other tab\u2026',
    moved: 'The game moved to another tab or window of this browser, with your progress.',
    update: 'Starting the new version\u2026',
  };

  var cover = document.getElementById('cover');
  var statusLine = document.getElementById('status');
  var actions = document.getElementById('actions');
  var fill = document.getElementById('fill');
  var bar = document.getElementById('bar');
  var noticeBox = document.getElementById('notice');

  function buttons(box, list) {
    while (box.firstChild) box.removeChild(box.firstChild);
    (list || []).forEach(function (item) {
      var b = document.createElement('button');
      b.type = 'button';
      b.textContent = item[0];
      b.addEventListener('click', item[1]);
      box.appendChild(b);
    });
  }
  // The cover over the game, in a state, with a text and buttons.
  function show(state, text, list, failed) {
    racer.state = state;
    cover.classList.remove('gone');
    cover.classList.toggle('failed', !!failed);
    cover.classList.toggle('asking', state !== 'loading');
    statusLine.textContent = text;
    buttons(actions, list);
  }
  function reload() { window.location.reload(); }
  function fail(kind, text) {
    if (racer.state === 'failed' || racer.state === 'moved') return;
    racer.failure = kind;
    racer.error = text;
    show('failed', text, [['Retry', reload]], true);
  }
  // A bar over the running game: it goes on, the player is told.
  function notice(text, retry) {
    racer.notice = text;
    noticeBox.querySelector('p').textContent = text;
    buttons(noticeBox.querySelector('div'), retry ? [['Retry', retry]] : []);
    noticeBox.hidden = false;
  }
  function clearNotice() {
    racer.notice = null;
    noticeBox.hidden = true;
  }
  function progress(fraction) {
    var percent = Math.max(0, Math.min(100, Math.round(fraction * 100)));
    fill.style.width = percent + '%';
    bar.setAttribute('aria-valuenow', String(percent));
  }

  function session(key, value) {
    try {
      if (value === undefined) return window.sessionStorage.getItem(key);
      if (value === null) window.sessionStorage.removeItem(key);
      else window.sessionStorage.setItem(key, value);
    } catch (e) {
      // No session storage: no take-over across the reload, no update guard.
    }
    return null;
  }

  // ---- IndexedDB, in promises -----------------------------------------------------------
  function done(request) {
    return new Promise(function (resolve, reject) {
      request.onsuccess = function () { resolve(request.result); };
      request.onerror = function () { reject(request.error); };
    });
  }
  var ownerDb = null;
  function openOwnerDb() {
    if (ownerDb) return ownerDb;
    ownerDb = new Promise(function (resolve, reject) {
      if (!window.indexedDB) throw new Error('no IndexedDB');
      var open = indexedDB.open('racer-owner', 1);
      open.onupgradeneeded = function () { open.result.createObjectStore('owner'); };
      done(open).then(resolve, reject);
    });
    return ownerDb;
  }
  function ownerRecord(write) {
    return openOwnerDb().then(function (db) {
      var t = db.transaction('owner', write === undefined ? 'readonly' : 'readwrite');
      var store = t.objectStore('owner');
      return done(write === undefined ? store.get('game') : store.put(write, 'game'));
    });
  }

  // ---- one game per browser profile ---------------------------------------------------
  var id = (window.crypto && crypto.randomUUID) ? crypto.randomUUID() : String(Math.random()).slice(2) + Date.now();
  var locks = navigator.locks || null;
  var channel = 'BroadcastChannel' in window ? new BroadcastChannel('racer') : null;
  var HANDOVER_MS = 8000;
  var SETTLE_MS = 1500;
  var GRACE_MS = 4500;
  var owner = false;     // this tab holds the game
  var fenced = false;    // its id is the owner's in IndexedDB
  var release = null;    // lets go of the game lock

  function takeHere() {
    session('racer-take', '1');
    reload();
  }
  function moved() {
    owner = false;
    show('moved', TEXT.moved, [['Play here instead', takeHere]]);
    if (release) release();
  }
  // The game stops and its saves reach IndexedDB; pre.js knows how.
  var stopGame = function (then) { then(); };

  function claim(taking) {
    if (!locks) {
      console.warn('racer: this browser cannot tell its tabs apart: play the game in one tab only');
      owner = true;
      return Promise.resolve(true);
    }
    return new Promise(function (resolve) {
      function held(lock) {
        if (!lock) {
          resolve(false);
          return undefined;
        }
        owner = true;
        resolve(true);
        return new Promise(function (r) { release = r; });
      }
      // Taken by force (this tab did not answer in time): stop at once.
      function lost(e) {
        if (owner && e && e.name === 'AbortError') stopGame(moved);
      }
      if (!taking) {
        // The page this one replaces (a reload) lets go of the lock a little
        // after this one starts, later still on a busy phone: the tab says
        // the game is elsewhere after a moment, and starts after all if the
        // lock comes within a few seconds more.
        var settle = new AbortController();
        var told = setTimeout(function () { show('elsewhere', TEXT.elsewhere, [['Play here instead', takeHere]]); }, SETTLE_MS);
        var given = setTimeout(function () {
          settle.abort();
          resolve(false);
        }, SETTLE_MS + GRACE_MS);
        locks.request('racer-game', { signal: settle.signal }, function (lock) {
          clearTimeout(told);
          clearTimeout(given);
          return held(lock);
        }).catch(lost);
        return;
      }
      if (channel) channel.postMessage({ type: 'take', from: id });
      var ask = new AbortController();
      var timer = setTimeout(function () {
        ask.abort();
        console.warn('racer: the other tab did not let go of the game; taking it');
        locks.request('racer-game', { steal: true }, held).catch(lost);
      }, HANDOVER_MS);
      locks.request('racer-game', { signal: ask.signal }, function (lock) {
        clearTimeout(timer);
        return held(lock);
      }).catch(lost);
    });
  }
  if (channel) {
    channel.onmessage = function (e) {
      if (!e.data || e.data.type !== 'take' || e.data.from === id || !owner) return;
      owner = false;  // no copy starts from here on but the last one
      stopGame(moved);
    };
  }

  // Under the save lock: the owner's id is written, or a copy runs only
  // while it is this tab's.
  function underSaveLock(work) {
    return locks ? locks.request('racer-saves', work) : Promise.resolve().then(work);
  }
  // A tab that stopped answering (frozen in the background) may have
  // stopped in the middle of a copy, holding the save lock for good: this
  // tab holds the game by then, so after the same wait it takes that lock
  // too, or it would wait for ever.
  function claimSaves() {
    if (!locks) return underSaveLock(function () { return ownerRecord(id); }).then(function () { fenced = true; });
    return new Promise(function (resolve, reject) {
      var ask = new AbortController();
      var timer = setTimeout(function () {
        ask.abort();
        console.warn('racer: the saves are held by a tab that does not answer; taking them');
        locks.request('racer-saves', { steal: true }, function () { return ownerRecord(id); }).then(resolve, reject);
      }, HANDOVER_MS);
      locks.request('racer-saves', { signal: ask.signal }, function () {
        clearTimeout(timer);
        return ownerRecord(id);
      }).then(resolve, function (e) {
        if (e && e.name === 'AbortError') return;  // asked no more, or taken from us by the steal above
        clearTimeout(timer);
        reject(e);
      });
    }).then(function () { fenced = true; });
  }
  // Runs `copy(callback)` if this tab still owns the saves; `then(error,
  // refused)` afterwards.
  function guardedCopy(copy, then) {
    if (!fenced) {
      // No IndexedDB for the fence means none for the saves either: only
      // the lock keeps tabs apart.
      if (ownerStill()) copy(function (error) { then(error, false); });
      else then(null, true);
      return;
    }
    underSaveLock(function () {
      return ownerRecord().then(function (current) {
        if (current !== id || !ownerStill()) return true;
        return new Promise(function (resolve) {
          copy(function (error) { resolve(error || false); });
        });
      });
    }).then(function (result) {
      if (result === true) then(null, true);
      else then(result || null, false);
    }, function (error) { then(error, false); });
  }
  // Between a take-over message and the final copy the tab is no longer
  // "owner", yet that copy must go through.
  var finalCopy = false;
  function ownerStill() { return owner || finalCopy; }

  // ---- builds --------------------------------------------------------------------------
  // A question for the service worker, answered on a port of its own.
  function ask(worker, message, waitMs) {
    return new Promise(function (resolve) {
      if (!worker) return resolve(null);
      var line = new MessageChannel();
      var timer = setTimeout(function () { resolve(null); }, waitMs);
      line.port1.onmessage = function (e) {
        clearTimeout(timer);
        line.port1.close();
        resolve(e.data && e.data.ok ? e.data : null);
      };
      worker.postMessage(message, [line.port2]);
    });
  }
  // The newest build the worker holds whole becomes the one that runs, now,
  // before the game loads; when that is not the page's own, the page
  // reloads under it.
  function startBuild() {
    var workers = navigator.serviceWorker;
    if (!workers || !workers.controller) return Promise.resolve(false);
    return ask(workers.controller, { type: 'racer:start' }, 5000).then(function (answer) {
      if (!answer) return false;
      racer.build = answer.build;
      racer.offline = !!answer.build;
      if (!answer.switched) return false;
      // At most once a minute, should something keep the old page coming back.
      var last = +session('racer-updated') || 0;
      if (Date.now() - last < 60000) return false;
      session('racer-updated', String(Date.now()));
      show('loading', TEXT.update);
      reload();
      return true;
    });
  }
  // After the first frame: the worker that keeps this build for the next
  // start without a network, then a look for a newer build, which is
  // downloaded while this one plays and runs at the next start.
  function keepForOffline() {
    var workers = navigator.serviceWorker;
    if (!workers || !window.isSecureContext) return;
    workers.register('sw.js', { scope: './' }).then(function () { return workers.ready; }).then(function (registration) {
      var worker = workers.controller || registration.active;
      return (racer.build ? Promise.resolve({ build: racer.build }) : ask(worker, { type: 'racer:state' }, 5000)).then(function (known) {
        if (known && known.build) {
          racer.build = known.build;
          racer.offline = true;
        }
        return fetch('build.json', { cache: 'no-cache' }).then(function (r) { return r.ok ? r.json() : null; });
      }).then(function (latest) {
        if (!latest || !latest.build || latest.build === racer.build) return undefined;
        racer.update = 'fetching';
        return ask(worker, { type: 'racer:fetch', build: latest.build, files: latest.files }, 600000).then(function (answer) {
          racer.update = answer ? 'ready' : 'failed';
        });
      });
    }).catch(function (e) {
      // Offline, or a browser that keeps nothing: the next start tries again.
      console.warn('racer: ' + (e && e.message));
    });
  }

  // ---- the start -----------------------------------------------------------------------
  function canDraw() {
    if (!window.WebGL2RenderingContext) return false;
    try {
      return !!document.createElement('canvas').getContext('webgl2');
    } catch (e) {
      return false;
    }
  }

  function storageAllowed() {
    return openOwnerDb().then(function () { return true; }, function () { return false; });
  }

  function loadGame() {
    show('loading', 'Loading\u2026');
    var template = document.getElementById('game-script');
    var script = document.createElement('script');
    script.src = template.content.querySelector('script').getAttribute('src');
    script.async = true;
    script.onerror = function () { fail('download', TEXT.download); };
    document.body.appendChild(script);
  }

  function start() {
    if (!canDraw()) {
      fail('webgl', TEXT.webgl);
      return;
    }
    var taking = session('racer-take') === '1';
    session('racer-take', null);
    if (taking) show('taking', TEXT.taking);
    claim(taking).then(function (mine) {
      if (!mine) {
        show('elsewhere', TEXT.elsewhere, [['Play here instead', takeHere]]);
        return undefined;
      }
      return startBuild().then(function (reloading) {
        if (reloading) return undefined;
        return storageAllowed().then(function (allowed) {
          if (allowed) return claimSaves().then(loadGame);
          racer.failure = 'storage';
          racer.error = TEXT.storageRefused;
          show('failed', TEXT.storageRefused, [['Retry', reload], ['Play without saving', loadGame]], true);
          return undefined;
        });
      });
    }).catch(function (e) {
      console.warn('racer: ' + (e && e.message));
      loadGame();
    });
  }

  if (navigator.storage && navigator.storage.persist) {
    // Asked, not required: the browser may then keep the saves when space runs short.
    navigator.storage.persisted().then(function (already) { if (!already) navigator.storage.persist(); }).catch(function () {});
  }

  window.racerPage = {
    TEXT: TEXT,
    show: show,
    fail: fail,
    notice: notice,
    clearNotice: clearNotice,
    progress: progress,
    reload: reload,
    // For pre.js: how the game stops, and how its saves are copied.
    onStop: function (fn) {
      stopGame = function (then) {
        finalCopy = true;
        fn(function () {
          finalCopy = false;
          then();
        });
      };
    },
    guardedCopy: guardedCopy,
    firstFrame: function () {
      racer.firstFrameMs = Math.round(performance.now());
      keepForOffline();
    },
  };
  start();
})();
