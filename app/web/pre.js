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
