#!/usr/bin/env python3
"""Serves the browser build (build/web/) on 127.0.0.1: the right types for .wasm (so the browser
compiles while it downloads) and the packed assets, gzip where the browser accepts it (files
are compressed once and kept in memory), and no caching, so a rebuilt page is always the one seen.

  python3 scripts/web_serve.py --root build/web --port 8080
"""
import argparse
import gzip
import http.server
import os
import sys
import threading

TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".wasm": "application/wasm",
    ".data": "application/octet-stream",
    ".png": "image/png",
    ".json": "application/json",
}


class Handler(http.server.BaseHTTPRequestHandler):
    root = "."
    cache = {}
    lock = threading.Lock()

    def log_message(self, fmt, *args):
        if os.environ.get("VEXLOT_SERVE_QUIET") != "1":
            sys.stderr.write("web: " + (fmt % args) + "\n")

    def body(self, path, compress):
        key = (path, compress, os.path.getmtime(path))
        with self.lock:
            if key not in self.cache:
                with open(path, "rb") as f:
                    data = f.read()
                self.cache[key] = gzip.compress(data, 6) if compress else data
            return self.cache[key]

    def do_HEAD(self):
        self.do_GET(head=True)

    def do_GET(self, head=False):
        name = self.path.split("?", 1)[0].split("#", 1)[0]
        if name.endswith("/"):
            name += "index.html"
        parts = [p for p in name.split("/") if p]
        if any(p in ("..", ".") or p.startswith(".") for p in parts):
            self.send_error(404)
            return
        path = os.path.join(self.root, *parts)
        if not os.path.isfile(path):
            self.send_error(404)
            return
        ext = os.path.splitext(path)[1]
        compress = "gzip" in self.headers.get("Accept-Encoding", "") and ext in (".html", ".js", ".wasm", ".data")
        data = self.body(path, compress)
        self.send_response(200)
        self.send_header("Content-Type", TYPES.get(ext, "application/octet-stream"))
        self.send_header("Content-Length", str(len(data)))
        if compress:
            self.send_header("Content-Encoding", "gzip")
        self.send_header("Cache-Control", "no-cache")
        self.send_header("X-Content-Type-Options", "nosniff")
        self.send_header("Cross-Origin-Opener-Policy", "same-origin")
        self.end_headers()
        if not head:
            self.wfile.write(data)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--root", required=True)
    ap.add_argument("--port", type=int, default=8080)
    ap.add_argument("--host", default="127.0.0.1")
    a = ap.parse_args()
    if not os.path.isfile(os.path.join(a.root, "index.html")):
        sys.exit(f"web: no page in {a.root} (run scripts/web.sh first)")
    Handler.root = a.root
    server = http.server.ThreadingHTTPServer((a.host, a.port), Handler)
    print(f"web: serving {a.root} on http://{a.host}:{server.server_port}/", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
