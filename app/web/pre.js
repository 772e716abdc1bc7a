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
// checks their values as it checks a command line.
(function() {
  var taken = {'level': 1, 'consent-geography': 1, 'consent-reset': 0, 'consent-fail': 1, 'ads': 1,
               'analytics-status': 1, 'network': 1, 'memory-mb': 1, 'clock-offset': 1};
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
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function() {
  var dir = '/data';
  FS.mkdir(dir);
  FS.mount(IDBFS, {}, dir);
  ENV['XDG_DATA_HOME'] = dir;
  addRunDependency('saved-data');
  FS.syncfs(true, function(e) {
    if (e) Module['printErr']('saved data: cannot read the browser storage (' + e + '); starting without it');
    removeRunDependency('saved-data');
  });
});
