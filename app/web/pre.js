// Runs before the game starts: the data directory lives in the browser's IndexedDB, loaded into
// the file system before main() so saved progress, the consent answer and the analytics store
// are there as on a desktop; the game's console goes to the browser's console and, for the page,
// into Module.lines.
var Module = typeof Module !== 'undefined' ? Module : {};
Module['lines'] = Module['lines'] || [];
(function() {
  var keep = function(line, isError) {
    var lines = Module['lines'];
    lines.push(line);
    if (lines.length > 4000) lines.splice(0, lines.length - 4000);
    (isError ? console.error : console.log)(line);
  };
  Module['print'] = function(line) { keep(line, false); };
  Module['printErr'] = function(line) { keep(line, true); };
})();
// Options in the page's address are the game's command-line options: "?level=12" opens level 12,
// "?consent-geography=eea&consent-reset" asks for consent again as in the EEA. Only options that
// change nothing outside the game's own play are taken (no files, folders or addresses); the game
// checks their values as it checks a command line. "?analytics-upload" uploads the analytics rows
// to the page's own server, which forwards them to ClickHouse (scripts/web_serve.py
// --analytics-endpoint); the page never talks to any other address.
(function() {
  var taken = {'level': 1, 'consent-geography': 1, 'consent-reset': 0, 'consent-fail': 1, 'ads': 1,
               'analytics-status': 1, 'network': 1, 'memory-mb': 1, 'clock-offset': 1, 'analytics-upload': 0,
               'step-every-frame': 0};
  var args = Module['arguments'] || [];
  var query = (typeof location !== 'undefined' && location.search) ? location.search.substring(1) : '';
  // A part that is not valid percent-encoding ("ref=100%", "a=%FF") means nothing the page
  // could pass on: it is left out as an unknown option is.
  var decode = function(text) {
    try {
      return decodeURIComponent(text.replace(/\+/g, ' '));
    } catch (e) {
      return undefined;
    }
  };
  query.split('&').forEach(function(part) {
    if (!part) return;
    var eq = part.indexOf('=');
    var key = decode(eq < 0 ? part : part.substring(0, eq));
    var value = eq < 0 ? null : decode(part.substring(eq + 1));
    if (key === undefined || value === undefined) {
      Module['printErr']('page: the address part "' + part + '" is not valid percent-encoding; ignored');
      return;
    }
    if (!Object.prototype.hasOwnProperty.call(taken, key)) {
      Module['printErr']('page: the address option "' + key + '" is not one the page takes (' + Object.keys(taken).join(', ') + '); ignored');
      return;
    }
    if (key === 'analytics-upload') {
      if (typeof location !== 'undefined' && /^https?:$/.test(location.protocol)) args.push('--analytics-endpoint', location.origin + '/analytics/');
      return;
    }
    if (taken[key] && value === null) {
      Module['printErr']('page: the address option "' + key + '" needs a value (' + key + '=...); ignored');
      return;
    }
    args.push('--' + key);
    if (taken[key]) args.push(value);
  });
  Module['arguments'] = args;
})();
// A browser keeps a page's sound off until the player has interacted with it, and a finger
// counts only once it lifts: the loader starts its sound on the press, which is too early on a
// phone, and the sound would stay off. Any sound still waiting starts on the events that count.
(function() {
  if (typeof document === 'undefined') return;
  var wake = function() {
    if (typeof AL === 'undefined' || !AL.contexts) return;
    for (var id in AL.contexts) {
      var c = AL.contexts[id];
      if (c && c.audioCtx && c.audioCtx.state === 'suspended') c.audioCtx.resume();
    }
  };
  ['touchend', 'pointerup', 'mousedown', 'keydown', 'click'].forEach(function(kind) {
    document.addEventListener(kind, wake, true);
  });
})();
// The game asks the device never to sleep while it runs: a Screen Wake Lock, which the browser
// lets go whenever the tab is hidden, so it is taken again each time the tab shows, and let go
// when the game no longer asks. A browser without it gets one console line.
Module['vexlotWakeState'] = {wanted: false, held: false, takes: 0, releases: 0};
Module['vexlotWake'] = (function() {
  var state = Module['vexlotWakeState'];
  var lock = null, asking = false, said = false;
  var has = typeof navigator !== 'undefined' && navigator.wakeLock && typeof navigator.wakeLock.request === 'function';
  var shows = function() { return document.visibilityState === 'visible'; };
  var drop = function() {
    if (!lock) return;
    var l = lock;
    lock = null;
    state.held = false;
    state.releases++;
    l.release().catch(function() {});
  };
  var take = function() {
    if (!state.wanted || lock || asking || !shows()) return;
    asking = true;
    navigator.wakeLock.request('screen').then(function(l) {
      asking = false;
      if (!state.wanted || !shows()) {
        l.release().catch(function() {});
        return;
      }
      lock = l;
      state.held = true;
      state.takes++;
      l.addEventListener('release', function() {
        if (lock !== l) return;  // let go here
        lock = null;
        state.held = false;
        state.releases++;
      });
    }, function(e) {
      asking = false;
      if (said) return;
      said = true;
      Module['printErr']('screen: the browser would not keep the screen on (' + ((e && e.name) || e) + '); it may dim during play');
    });
  };
  if (has) {
    document.addEventListener('visibilitychange', function() {
      if (shows()) take();
      else drop();
    });
  }
  return function(on) {
    if (!has) {
      if (on && !said) {
        said = true;
        Module['printErr']('screen: this browser has no Screen Wake Lock; the screen may dim and lock during play');
      }
      return;
    }
    state.wanted = !!on;
    if (on) take();
    else drop();
  };
})();
// One game per browser profile, as one per data folder on a desktop: every tab of this page has
// its own copy of the data folder in memory, and a tab's sync writes its whole copy over the
// browser's storage, so a second tab playing along would undo the first one's progress. The tab
// that holds the lock (a Web Lock, kept until the tab goes) is the only one to read the storage
// and start the game; another one says why on the page and starts once the lock is free.
// Browsers without Web Locks get a weaker guard over a BroadcastChannel (two tabs opened within
// a fraction of a second of each other can still both start), and a console line says so.
var vexlotOneGame = (function() {
  var name = 'vexlot-saved-data';
  var refusal = 'Vexlot is already open in another tab or window of this browser. Play on there, or close it: ' +
                'this tab starts the game as soon as the other one is closed. (Two at once would overwrite each other\'s saved progress.)';
  var say = function(text) {
    if (typeof document === 'undefined') return;
    var box = document.getElementById('status');
    if (!box) return;
    if (text) {
      box.textContent = text;
      box.dataset.held = '1';
      box.hidden = false;
    } else {
      delete box.dataset.held;
      box.textContent = 'Loading…';
    }
  };
  var refused = false;
  var refuse = function() {
    if (refused) return;
    refused = true;
    Module['printErr']('saved data: the game is open in another tab of this browser; waiting for it to close');
    say(refusal);
  };
  // A game that stops (it refused to start, or a fault ended it) lets another tab have the lock:
  // nothing runs here any more to be overwritten.
  var release = function() {};
  Module['vexlotGameStopped'] = function() {
    var free = release;
    release = function() {};
    free();
  };
  var granted = function(start) {
    if (refused) say('');
    start();
  };
  var byLock = function(start) {
    var forever = function() { return new Promise(function(resolve) { release = resolve; }); };
    navigator.locks.request(name, {ifAvailable: true}, function(lock) {
      if (lock) {
        granted(start);
        return forever();
      }
      refuse();
      navigator.locks.request(name, function() {
        granted(start);
        return forever();
      });
    });
  };
  // Each tab asks who plays; the one that plays answers. Two asking at once: the lower id goes on.
  var byChannel = function(start) {
    var channel = new BroadcastChannel(name);
    var id = Math.random();
    var playing = false, answered = false;
    channel.onmessage = function(event) {
      var m = event.data || {};
      if (m.ask !== undefined) {
        if (playing) channel.postMessage({here: id});
        else if (m.ask < id) answered = true;
      } else if (m.here !== undefined) {
        answered = true;
      }
    };
    var ask = function() {
      answered = false;
      channel.postMessage({ask: id});
      setTimeout(function() {
        if (answered) {
          refuse();
          setTimeout(ask, 1000);
          return;
        }
        playing = true;
        release = function() {
          playing = false;
          channel.close();
        };
        granted(start);
      }, 300);
    };
    ask();
  };
  return function(start) {
    if (typeof navigator !== 'undefined' && navigator.locks && navigator.locks.request) return byLock(start);
    if (typeof BroadcastChannel !== 'undefined') {
      Module['printErr']('saved data: this browser has no Web Locks; a second tab of the game is kept out less surely');
      return byChannel(start);
    }
    Module['printErr']('saved data: this browser can tell neither Web Locks nor other tabs; do not open the game in two tabs at once, they would overwrite each other\'s progress');
    start();
  };
})();
// The data folder is read from the browser's storage before the game starts. When that read
// fails, the game plays on an empty folder and nothing is written back for this page load (the
// saved data stays as it was for the next one); the game says progress is not being saved.
//
// Writing back (persist_web.cpp asks for it after each change): one copy at a time, changes made
// meanwhile start one more after it. A copy that fails (a full quota, the storage cleared or
// closed under the page) is tried again a little later, and until one goes through the game's
// menu says progress is not being saved. Each copy writes every file changed since the last one
// that went through, so the one that does leaves the storage holding all the game has.
Module['vexlotPersist'] = Module['vexlotPersist'] || {syncing: false, dirty: false, syncs: 0, errors: 0, failures: 0};
var vexlotSaving = (function() {
  var state = Module['vexlotPersist'];
  var storeName = 'FILE_DATA';  // IDBFS's object store
  var retryCapMs = 15000;
  var stuckMs = 30000;  // a copy the browser never answers counts as failed
  var plainWords = function(e) {
    var name = (e && e.name) || '';
    var text = String((e && e.message) || e || '');
    if (name === 'QuotaExceededError' || /quota/i.test(text)) return 'the browser has no room left to store it';
    if (name === 'InvalidStateError' || /clos/i.test(text)) return 'the browser\'s storage was cleared or closed while the game ran';
    if (name === 'TimeoutError') return 'the browser\'s storage did not answer';
    return 'the browser refused to store it';
  };
  var describe = function(e) { return ((e && e.name) ? e.name + ': ' : '') + ((e && e.message) || e); };

  // IDBFS keeps one connection per mount for good. The browser closes it when the site's data is
  // cleared (and asks it to close when another page deletes the database): it is dropped then, and
  // the next copy opens the storage again, finds it empty and writes everything back.
  var forget = function(db, why) {
    Object.keys(IDBFS.dbs).forEach(function(name) {
      if (IDBFS.dbs[name] === db) delete IDBFS.dbs[name];
    });
    try { db.close(); } catch (e) {}
    if (why && !state.off) {
      Module['printErr']('saved data: ' + why + '; writing what the game holds back to it');
      state.problem = plainWords({name: 'InvalidStateError'});
      soon(250);
    }
  };
  var getDB = function(name, callback) {
    if (IDBFS.dbs[name]) return callback(null, IDBFS.dbs[name]);
    var answered = false;
    var answer = function(e, db) {
      if (answered) return;
      answered = true;
      callback(e, db);
    };
    var req;
    try {
      req = IDBFS.indexedDB().open(name, IDBFS.DB_VERSION);
    } catch (e) {
      return answer(e);
    }
    req.onupgradeneeded = function(e) {
      var db = e.target.result;
      var store = db.objectStoreNames.contains(storeName) ? e.target.transaction.objectStore(storeName) : db.createObjectStore(storeName);
      if (!store.indexNames.contains('timestamp')) store.createIndex('timestamp', 'timestamp', {unique: false});
    };
    req.onsuccess = function() {
      var db = req.result;
      db.onclose = function() { forget(db, 'the browser closed its storage under the game'); };
      db.onversionchange = function() { forget(db, 'the browser\'s storage is being deleted'); };
      IDBFS.dbs[name] = db;
      answer(null, db);
    };
    req.onerror = function(e) {
      e.preventDefault();
      answer(req.error || new Error('cannot open the browser storage'));
    };
    req.onblocked = function() { answer(new Error('the browser storage is held by another page')); };
  };
  // As IDBFS's own, except that every failure comes back, once, as an error: a request's, the
  // transaction's abort (a full quota aborts at commit) or a connection that is closing.
  var reconcile = function(src, dst, callback) {
    var create = [], remove = [];
    Object.keys(src.entries).forEach(function(key) {
      var e = src.entries[key], e2 = dst.entries[key];
      if (!e2 || e['timestamp'].getTime() !== e2['timestamp'].getTime()) create.push(key);
    });
    Object.keys(dst.entries).forEach(function(key) {
      if (!src.entries[key]) remove.push(key);
    });
    if (!create.length && !remove.length) return callback(null);
    var db = src.type === 'remote' ? src.db : dst.db;
    var finished = false;
    var finish = function(e) {
      if (finished) return;
      finished = true;
      if (e && (e.name === 'InvalidStateError' || /clos/i.test(String(e.message)))) forget(db);
      callback(e || null);
    };
    var tx;
    try {
      tx = db.transaction([storeName], dst.type === 'local' ? 'readonly' : 'readwrite');
    } catch (e) {
      return finish(e);
    }
    var failed = function(e) {
      try { tx.abort(); } catch (x) {}
      finish(e);
    };
    tx.oncomplete = function() { finish(null); };
    tx.onabort = function() { finish(tx.error || new Error('the browser abandoned the write')); };
    var store = tx.objectStore(storeName);
    var ask = function(make, then) {
      var r;
      try {
        r = make();
      } catch (e) {
        return failed(e);
      }
      r.onsuccess = function() { if (then) then(r.result); };
      // A request's error aborts the transaction, whose abort reports it.
    };
    var local = function(e) { if (e) failed(e); };
    create.sort().forEach(function(path) {
      if (dst.type === 'local') {
        ask(function() { return store.get(path); }, function(entry) { IDBFS.storeLocalEntry(path, entry, local); });
      } else {
        IDBFS.loadLocalEntry(path, function(e, entry) {
          if (e) return failed(e);
          ask(function() { return store.put(entry, path); });
        });
      }
    });
    remove.sort().reverse().forEach(function(path) {
      if (dst.type === 'local') IDBFS.removeLocalEntry(path, local);
      else ask(function() { return store.delete(path); });
    });
  };

  var generation = 0;
  var run = function() {
    state.scheduled = false;
    state.dirty = false;
    state.syncing = true;
    var mine = ++generation;
    var done = function(e) {
      if (mine !== generation) return;  // the stuck timer answered for it already
      generation++;
      clearTimeout(stuck);
      state.syncing = false;
      state.syncs++;
      if (e) {
        state.errors++;
        state.failures++;
        state.dirty = true;  // what it did not write is still to be written
        state.problem = plainWords(e);
        var wait = Math.min(retryCapMs, 1000 * Math.pow(2, state.failures - 1));
        Module['printErr']('saved data: cannot write to the browser storage (' + describe(e) + '); trying again in ' + Math.round(wait / 1000) + ' s');
        soon(wait);
        return;
      }
      if (state.failures) Module['printErr']('saved data: written to the browser storage again, after ' + state.failures + ' failed tries');
      state.failures = 0;
      state.problem = '';
      if (state.dirty) soon(0);
    };
    var stuck = setTimeout(function() { done({name: 'TimeoutError', message: 'no answer in ' + stuckMs / 1000 + ' s'}); }, stuckMs);
    try {
      FS.syncfs(false, done);
    } catch (e) {
      done(e);
    }
  };
  var soon = function(ms) {
    if (state.off) return;
    if (state.syncing) {
      state.dirty = true;
      return;
    }
    if (state.scheduled) return;  // one is coming (a change does not hurry a retry's wait)
    state.scheduled = true;
    setTimeout(run, ms);
  };
  return {
    install: function() {
      IDBFS.getDB = getDB;
      IDBFS.reconcile = reconcile;
    },
    changed: function() {
      if (state.off) return;
      state.dirty = true;
      soon(state.failures ? Math.min(retryCapMs, 1000 * Math.pow(2, state.failures - 1)) : 0);
    }
  };
})();
Module['vexlotPersistSoon'] = vexlotSaving.changed;
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function() {
  var dir = '/data';
  vexlotSaving.install();
  FS.mkdir(dir);
  FS.mount(IDBFS, {}, dir);
  ENV['XDG_DATA_HOME'] = dir;
  addRunDependency('saved-data');
  vexlotOneGame(function() {
    var done = function(e) {
      if (e) {
        var state = Module['vexlotPersist'];
        state.off = true;
        state.problem = 'the browser\'s storage could not be read at start; what it holds is left as it was, reload the page to try again';
        Module['printErr']('saved data: cannot read the browser storage (' + e + '); starting without it, and saving nothing this time');
      }
      removeRunDependency('saved-data');
    };
    try {
      FS.syncfs(true, done);
    } catch (e) {
      done(e);
    }
  });
});
