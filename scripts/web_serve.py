#!/usr/bin/env python3
"""Serves the browser build (build/web/) on 127.0.0.1: the right types for .wasm (so the browser
compiles while it downloads) and the packed assets, gzip where the browser accepts it (files
are compressed once and kept in memory), and no caching without asking, so a rebuilt page is
always the one seen (an unchanged file costs a 304). Every answer, errors included, carries the
page's security headers (its content policy: only this server, and no site may frame the game);
the server names no version, and a connection idle for IDLE_SECONDS is closed.

  python3 scripts/web_serve.py --root build/web --port 8080 [--analytics-endpoint http://127.0.0.1:8123/]

With --analytics-endpoint it also forwards the page's analytics upload (see forward_upload).
"""
import argparse
import gzip
import hashlib
import http.server
import os
import sys
import threading
import urllib.error
import urllib.parse
import urllib.request

TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".wasm": "application/wasm",
    ".data": "application/octet-stream",
    ".png": "image/png",
    ".json": "application/json",
    ".webmanifest": "application/manifest+json",
}
COMPRESSED = (".html", ".js", ".wasm", ".data", ".json", ".webmanifest")
IDLE_SECONDS = 15
# The page runs its own scripts and the game's wasm, talks only to this server, and is framed by no one.
CONTENT_POLICY = ("default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self' 'unsafe-inline'; "
                  "img-src 'self' data: blob:; connect-src 'self'; worker-src 'self'; manifest-src 'self'; "
                  "object-src 'none'; base-uri 'none'; form-action 'none'; frame-ancestors 'none'")
SECURITY_HEADERS = (
    ("Content-Security-Policy", CONTENT_POLICY),
    ("X-Frame-Options", "DENY"),
    ("X-Content-Type-Options", "nosniff"),
    ("Cross-Origin-Opener-Policy", "same-origin"),
    ("Referrer-Policy", "no-referrer"),
)


# The page's analytics upload: a POST of JSONEachRow rows to UPLOAD_PATH + table, forwarded to the
# one ClickHouse endpoint the server was started with as that table's fixed insert. The page picks
# the table from this list and nothing else: the statement is the server's, never the page's.
UPLOAD_PATH = "/analytics/"
UPLOAD_INSERTS = {
    "events": "INSERT INTO vexlot.events (run_id, seq, name, time, install_id, app_version, platform) FORMAT JSONEachRow",
    "hints": "INSERT INTO vexlot.hints (run_id, seq, time, install_id, app_version, platform, level) FORMAT JSONEachRow",
    "ad_revenue": "INSERT INTO vexlot.ad_revenue (run_id, seq, time, install_id, app_version, platform, format, value_micros, "
                  "currency, level) FORMAT JSONEachRow",
}
UPLOAD_MAX_BYTES = 4 << 20
UPLOAD_TIMEOUT_S = 10


def forward_upload(handler, endpoint):
    """Answers one upload request: 404 for another path or when no endpoint was given, 405 for a
    method other than POST, 411/413 without a length or above the cap, 403 from another origin;
    otherwise the endpoint's status (502 when it cannot be reached)."""
    name = handler.path.split("?", 1)[0]
    table = name[len(UPLOAD_PATH):]
    if not endpoint or table not in UPLOAD_INSERTS:
        return handler.send_error(404)
    if handler.command != "POST":
        handler.send_response(405)
        handler.send_header("Allow", "POST")
        handler.send_header("Content-Length", "0")
        handler.security_headers()
        handler.end_headers()
        return None
    origin = handler.headers.get("Origin")
    if origin is not None and origin != "http://" + handler.headers.get("Host", ""):
        return handler.send_error(403)
    try:
        length = int(handler.headers.get("Content-Length", ""))
    except ValueError:
        return handler.send_error(411)
    if length < 0 or length > UPLOAD_MAX_BYTES:
        handler.close_connection = True
        return handler.send_error(413)
    body = handler.rfile.read(length)
    url = endpoint + ("&" if "?" in endpoint else "?") + "query=" + urllib.parse.quote(UPLOAD_INSERTS[table])
    request = urllib.request.Request(url, data=body, method="POST", headers={"Content-Type": "application/x-ndjson"})
    try:
        with urllib.request.urlopen(request, timeout=UPLOAD_TIMEOUT_S) as answer:
            status = answer.status
    except urllib.error.HTTPError as e:
        status = e.code
    except (urllib.error.URLError, OSError):
        status = 502
    handler.send_response(status)
    handler.send_header("Content-Length", "0")
    handler.send_header("Cache-Control", "no-store")
    handler.security_headers()
    handler.end_headers()
    return None


class Handler(http.server.BaseHTTPRequestHandler):
    root = "."
    analytics_endpoint = ""
    cache = {}
    lock = threading.Lock()
    timeout = IDLE_SECONDS  # the socket's: a client that sends nothing for this long is let go
    protocol_version = "HTTP/1.1"  # connections are kept for the page's several files
    server_version = "vexlot-web"
    sys_version = ""

    def version_string(self):
        return self.server_version

    def security_headers(self):
        for name, value in SECURITY_HEADERS:
            self.send_header(name, value)

    def send_error(self, code, message=None, explain=None):
        """An error answer with the same headers as any other, and a plain-text body."""
        text = (message or self.responses.get(code, ("Error",))[0]) + "\n"
        body = text.encode("utf-8", "replace")
        self.send_response(code)
        self.send_header("Content-Type", "text/plain; charset=utf-8")
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Cache-Control", "no-store")
        self.security_headers()
        self.send_header("Connection", "close")
        self.end_headers()
        if self.command != "HEAD" and code >= 200 and code not in (204, 304):
            self.wfile.write(body)

    def log_message(self, fmt, *args):
        if os.environ.get("VEXLOT_SERVE_QUIET") != "1":
            sys.stderr.write("web: " + (fmt % args) + "\n")

    def body(self, path, compress):
        """The file's bytes as sent, and its tag (of the file's own bytes)."""
        key = (path, compress, os.path.getmtime(path))
        with self.lock:
            if key not in self.cache:
                with open(path, "rb") as f:
                    data = f.read()
                tag = '"' + hashlib.sha256(data).hexdigest()[:32] + '"'
                self.cache[key] = (gzip.compress(data, 6) if compress else data, tag)
            return self.cache[key]

    def do_HEAD(self):
        self.do_GET(head=True)

    def do_POST(self):
        if self.path.startswith(UPLOAD_PATH):
            forward_upload(self, self.analytics_endpoint)
        else:
            self.send_error(405)

    def do_GET(self, head=False):
        if self.path.startswith(UPLOAD_PATH):
            forward_upload(self, self.analytics_endpoint)
            return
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
        compressible = ext in COMPRESSED
        compress = compressible and "gzip" in self.headers.get("Accept-Encoding", "")
        data, tag = self.body(path, compress)
        if compress:
            tag = tag[:-1] + '-gz"'
        fresh = tag in [t.strip() for t in self.headers.get("If-None-Match", "").split(",")]
        self.send_response(304 if fresh else 200)
        if not fresh:
            self.send_header("Content-Type", TYPES.get(ext, "application/octet-stream"))
            self.send_header("Content-Length", str(len(data)))
        if compress and not fresh:
            self.send_header("Content-Encoding", "gzip")
        if compressible:
            self.send_header("Vary", "Accept-Encoding")
        self.send_header("ETag", tag)
        self.send_header("Cache-Control", "no-cache")
        self.security_headers()
        self.end_headers()
        if not head and not fresh:
            self.wfile.write(data)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--root", required=True)
    ap.add_argument("--port", type=int, default=8080)
    ap.add_argument("--host", default="127.0.0.1")
    ap.add_argument("--analytics-endpoint", default="",
                    help="ClickHouse's HTTP address the page's analytics upload is forwarded to (loopback only)")
    ap.add_argument("--idle-seconds", type=float, default=IDLE_SECONDS, help="close a connection idle this long")
    a = ap.parse_args()
    if a.analytics_endpoint:
        host = urllib.parse.urlsplit(a.analytics_endpoint).hostname or ""
        if not a.analytics_endpoint.startswith("http://") or host not in ("127.0.0.1", "localhost", "::1"):
            sys.exit("web: --analytics-endpoint must be an http address on loopback")
    Handler.analytics_endpoint = a.analytics_endpoint
    if not os.path.isfile(os.path.join(a.root, "index.html")):
        sys.exit(f"web: no page in {a.root} (run scripts/web.sh first)")
    Handler.root = a.root
    Handler.timeout = a.idle_seconds
    server = http.server.ThreadingHTTPServer((a.host, a.port), Handler)
    print(f"web: serving {a.root} on http://{a.host}:{server.server_port}/", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
