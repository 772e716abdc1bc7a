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
               'analytics-status': 1, 'network': 1, 'memory-mb': 1, 'clock-offset': 1, 'analytics-upload': 0};
  var args = Module['arguments'] || [];
  var query = (typeof location !== 'undefined' && location.search) ? location.search.substring(1) : '';
  query.split('&').forEach(function(part) {
    if (!part) return;
    var eq = part.indexOf('=');
    var key = decodeURIComponent((eq < 0 ? part : part.substring(0, eq)).replace(/\+/g, ' '));
    var value = eq < 0 ? null : decodeURIComponent(part.substring(eq + 1).replace(/\+/g, ' '));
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
      box.style.display = '';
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
  var granted = function(start) {
    if (refused) say('');
    start();
  };
  var byLock = function(start) {
    var forever = function() { return new Promise(function() {}); };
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
Module['vexlotPersist'] = Module['vexlotPersist'] || {syncing: false, dirty: false, syncs: 0, errors: 0};
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function() {
  var dir = '/data';
  FS.mkdir(dir);
  FS.mount(IDBFS, {}, dir);
  ENV['XDG_DATA_HOME'] = dir;
  addRunDependency('saved-data');
  vexlotOneGame(function() {
    var done = function(e) {
      if (e) {
        var state = Module['vexlotPersist'];
        state.off = true;
        state.problem = 'the browser\'s storage could not be read at start (' + e + '); what it holds is left as it was, reload the page to try again';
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
