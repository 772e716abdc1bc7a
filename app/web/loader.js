// The page's loader: it fetches the game's files itself, checks each against the size and hash the
// build wrote (files.json), and only then starts the game with them. A file that arrives damaged
// or cut short, a download that stops moving, a script that cannot be loaded and a fault that
// stops the game all end in plain words on the page and a button to try again, never in a
// "Loading…" that stays. Once the game runs, the service worker (sw.js) keeps this build for
// playing offline.
(function() {
  'use strict';
  var STALL_MS = 20000;  // a download with no new bytes for this long has stalled
  var box = document.getElementById('status');
  var canvas = document.getElementById('canvas');
  canvas.addEventListener('contextmenu', function(e) { e.preventDefault(); });

  // Plain words on the page, with a button to load it again when `retry` is set. A message that
  // says why the game cannot go on is held: later progress lines do not cover it.
  var show = function(text, options) {
    options = options || {};
    if (box.dataset.held && !options.force) return;
    box.textContent = '';
    box.hidden = false;
    var span = document.createElement('span');
    span.className = 'text';
    span.textContent = text;
    box.appendChild(span);
    if (options.held) box.dataset.held = '1';
    if (options.retry) {
      var again = document.createElement('button');
      again.type = 'button';
      again.textContent = 'Try again';
      again.addEventListener('click', function() { location.reload(); });
      box.appendChild(again);
      again.focus();
    }
  };
  var fail = function(text, detail) {
    if (detail) console.error('page: ' + detail);
    show(text, {held: true, retry: true, force: true});
    if (window.Module && Module['vexlotGameStopped']) Module['vexlotGameStopped']();
  };
  window.vexlotStatus = show;

  // A fault that stops the game: the details go to the console, the player gets plain words.
  var stopped = false;
  var onAbort = function(what) {
    if (stopped) return;
    stopped = true;
    if (box.dataset.held) {
      // The game said why before it stopped (its picture lost, say): that stays on the page.
      console.error('page: the game stopped: ' + what);
      if (window.Module && Module['vexlotGameStopped']) Module['vexlotGameStopped']();
      return;
    }
    fail('The game stopped because of a fault it could not recover from. Reload the page to play on; your saved progress is kept.',
         'the game stopped: ' + what);
  };
  window.addEventListener('error', function(e) {
    // A script or an image that failed to load fires here too, without an error; those are handled where they load.
    if (e.error === undefined && !e.message) return;
    onAbort(e.message || String(e.error));
  });

  // The loader's own lines until the game's first frame; nothing after it but what is held.
  var drawn = false;
  var Module = window.Module = {
    canvas: canvas,
    setStatus: function(text) {
      if (drawn || box.dataset.held) return;
      if (text) show(text);
    },
    onFirstFrame: function() {
      drawn = true;
      document.getElementById('title').hidden = true;
      if (!box.dataset.held) box.hidden = true;
    },
    onAbort: onAbort
  };

  if (!document.createElement('canvas').getContext('webgl2')) {
    show('This browser cannot run the game: it has no WebGL 2.', {held: true});
    return;
  }

  var hex = function(buffer) {
    return Array.prototype.map.call(new Uint8Array(buffer), function(b) { return (b < 16 ? '0' : '') + b.toString(16); }).join('');
  };
  var base64OfHex = function(h) {
    var s = '';
    for (var i = 0; i < h.length; i += 2) s += String.fromCharCode(parseInt(h.substr(i, 2), 16));
    return btoa(s);
  };
  // An address not on this machine over plain http has no crypto.subtle: the sizes are checked then.
  var digest = function(buffer) {
    if (!(window.crypto && crypto.subtle)) return Promise.resolve('');
    return crypto.subtle.digest('SHA-256', buffer).then(hex);
  };

  var files = null;
  var progress = {};
  var shownAt = 0;
  var say = function() {
    var got = 0, total = 0;
    Object.keys(progress).forEach(function(name) {
      got += progress[name];
      total += files.files[name].size;
    });
    var now = performance.now();
    if (now - shownAt < 100 && got < total) return;
    shownAt = now;
    show('Loading… ' + Math.floor(100 * got / Math.max(total, 1)) + '%');
  };

  // The whole file, checked; a download that stops moving for STALL_MS is given up.
  var download = function(name) {
    var want = files.files[name];
    progress[name] = 0;
    var controller = typeof AbortController !== 'undefined' ? new AbortController() : null;
    var timer = 0, stalled = false;
    var moved = function() {
      clearTimeout(timer);
      timer = setTimeout(function() {
        stalled = true;
        if (controller) controller.abort();
      }, STALL_MS);
    };
    moved();
    return fetch(name, {cache: 'no-cache', signal: controller ? controller.signal : undefined}).then(function(response) {
      if (!response.ok) throw new Error(name + ': the server answered ' + response.status);
      if (!response.body || !response.body.getReader) return response.arrayBuffer();
      var reader = response.body.getReader();
      var parts = [], length = 0;
      var pump = function() {
        return reader.read().then(function(step) {
          if (step.done) return;
          parts.push(step.value);
          length += step.value.length;
          progress[name] = Math.min(length, want.size);
          moved();
          say();
          return pump();
        });
      };
      return pump().then(function() {
        var whole = new Uint8Array(length), at = 0;
        parts.forEach(function(p) {
          whole.set(p, at);
          at += p.length;
        });
        return whole.buffer;
      });
    }).then(function(buffer) {
      clearTimeout(timer);
      if (buffer.byteLength !== want.size)
        throw {damaged: name, detail: name + ' is ' + buffer.byteLength + ' bytes, the build made ' + want.size};
      return digest(buffer).then(function(sum) {
        if (sum && sum !== want.sha256) throw {damaged: name, detail: name + ' does not match the build (SHA-256 ' + sum + ')'};
        return buffer;
      });
    }, function(e) {
      clearTimeout(timer);
      if (stalled) throw {stalled: name, detail: name + ': no data for ' + STALL_MS / 1000 + ' s'};
      throw e;
    });
  };

  var refuse = function(e) {
    if (e && e.damaged) {
      fail('A file of the game (' + e.damaged + ') arrived damaged or incomplete. Reload the page to fetch it again.', e.detail);
    } else if (e && e.stalled) {
      fail('The download of the game stopped moving. Check the connection and try again.', e.detail);
    } else {
      fail('The game\'s files could not be downloaded. Check the connection and try again.', String(e && (e.message || e)));
    }
  };

  // The game's code: checked by the browser against the build's hash as it loads (the same
  // check, through subresource integrity), with the same patience as the other files.
  var start = function(wasm, data) {
    Module['wasmBinary'] = wasm;
    Module['getPreloadedPackage'] = function(name, size) {
      if (!/vexlot\.data$/.test(name) || size !== data.byteLength) return null;
      return data;
    };
    var script = document.createElement('script');
    var code = files.files['vexlot.js'];
    script.src = 'vexlot.js';
    if (code && code.sha256 && window.crypto && crypto.subtle) script.integrity = 'sha256-' + base64OfHex(code.sha256);
    var timer = setTimeout(function() {
      fail('The download of the game stopped moving. Check the connection and try again.', 'vexlot.js: no answer in ' + STALL_MS / 1000 + ' s');
    }, STALL_MS);
    script.onload = function() { clearTimeout(timer); };
    script.onerror = function() {
      clearTimeout(timer);
      fail('The game\'s code (vexlot.js) could not be loaded, or arrived damaged. Reload the page to try again.',
           'vexlot.js did not load or did not match the build');
    };
    document.body.appendChild(script);
  };

  // Keeps this build for offline play once the game's files are here (the worker fetches them
  // again into its own cache; it takes over at the next launch, never in the middle of a game).
  var keepOffline = function() {
    if (!('serviceWorker' in navigator)) {
      console.log('page: this browser has no service workers; the game needs the network on each visit');
      return;
    }
    navigator.serviceWorker.register('sw.js').catch(function(e) {
      console.warn('page: the game cannot be kept for offline play: ' + (e && e.message || e));
    });
  };

  show('Loading…');
  fetch('files.json', {cache: 'no-cache'}).then(function(r) {
    if (!r.ok) throw new Error('files.json: the server answered ' + r.status);
    return r.json();
  }).then(function(list) {
    if (!list || !list.files || !list.files['vexlot.wasm'] || !list.files['vexlot.data'])
      throw {damaged: 'files.json', detail: 'files.json lists no game files'};
    files = list;
    return Promise.all([download('vexlot.wasm'), download('vexlot.data')]);
  }).then(function(got) {
    start(got[0], got[1]);
    keepOffline();
  }).catch(refuse);
})();
