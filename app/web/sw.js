// The page's service worker: it keeps one build of the game (the page, its loader, the game's
// code, the wasm, the packed assets, the manifest and icons) in a cache named after that build,
// and serves them from there, with or without the network. The build writes the list below; a
// new build is a new worker, which fetches and checks the new files into a cache of its own while
// the old one goes on serving, and takes over only once no tab of the old build is open (the next
// launch), so no game ever mixes files of two builds. Any other address (the connectivity probe,
// the analytics upload) goes to the network as if there were no worker.
/* BUILD */
var CACHE = 'vexlot-' + BUILD;

var hex = function(buffer) {
  return Array.prototype.map.call(new Uint8Array(buffer), function(b) { return (b < 16 ? '0' : '') + b.toString(16); }).join('');
};

// One file from the server, refused unless it is the build's: its size and SHA-256.
var fetchChecked = function(name, want) {
  return fetch(new Request(name, {cache: 'no-cache'})).then(function(response) {
    if (!response.ok) throw new Error(name + ': the server answered ' + response.status);
    var type = response.headers.get('Content-Type') || 'application/octet-stream';
    return response.arrayBuffer().then(function(buffer) {
      if (buffer.byteLength !== want.size) throw new Error(name + ' is ' + buffer.byteLength + ' bytes, the build made ' + want.size);
      return crypto.subtle.digest('SHA-256', buffer).then(function(sum) {
        if (hex(sum) !== want.sha256) throw new Error(name + ' does not match the build; not kept');
        return new Response(buffer, {headers: {'Content-Type': type}});
      });
    });
  });
};

self.addEventListener('install', function(event) {
  event.waitUntil(caches.open(CACHE).then(function(cache) {
    var names = Object.keys(FILES);
    return Promise.all(names.map(function(name) {
      return fetchChecked(name, FILES[name]).then(function(response) { return cache.put(name, response); });
    }));
  }).catch(function(e) {
    // This build is not kept: the next visit tries again, the one kept before stays in use.
    return caches.delete(CACHE).then(function() { throw e; });
  }));
});

self.addEventListener('activate', function(event) {
  event.waitUntil(caches.keys().then(function(keys) {
    return Promise.all(keys.filter(function(k) { return k.indexOf('vexlot-') === 0 && k !== CACHE; }).map(function(k) { return caches.delete(k); }));
  }));
});

self.addEventListener('fetch', function(event) {
  var request = event.request;
  if (request.method !== 'GET') return;
  var url = new URL(request.url);
  var scope = new URL(self.registration.scope);
  if (url.origin !== scope.origin || url.pathname.indexOf(scope.pathname) !== 0) return;
  var name = url.pathname.substring(scope.pathname.length) || 'index.html';
  if (!Object.prototype.hasOwnProperty.call(FILES, name)) return;
  // The page's address options (?level=12) change nothing in what is served.
  event.respondWith(caches.open(CACHE).then(function(cache) { return cache.match(name); }).then(function(kept) {
    return kept || fetch(request);
  }));
});
