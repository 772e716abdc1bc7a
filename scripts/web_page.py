#!/usr/bin/env python3
"""Finishes the browser build in its folder (build/web/): the app's icons, drawn from the splash's
own art (its sky, and the parking lot with its four cars, as the start scene lays them out), the
web app manifest, the list of the game's files with their sizes and SHA-256 (files.json: the
loader and the service worker refuse a file that does not match), and the service worker with
that build's list in it.

  python3 scripts/web_page.py --out build/web --page app/web --scene assets/scenes/start.json
"""
import argparse
import hashlib
import json
import os
import struct
import zlib

ICON_SIZES = (192, 512)
SKY, GROUND = "#4fc3f7", "#7ccf6a"  # the splash's sky and grass
# The files of one build, as the service worker keeps them (files.json and sw.js come on top).
FILES = ("index.html", "loader.js", "vexlot.js", "vexlot.wasm", "vexlot.data", "manifest.webmanifest") + tuple(
    f"icon-{s}.png" for s in ICON_SIZES)


def colour(text):
    """'#rrggbb' or '#rrggbbaa' as r, g, b, a in 0..1."""
    h = text.lstrip("#")
    vals = [int(h[i:i + 2], 16) / 255 for i in range(0, len(h), 2)]
    return vals + [1.0] * (4 - len(vals))


def find(objects, path):
    for o in objects:
        if o.get("name") == path[0]:
            return o if len(path) == 1 else find(o.get("children", []), path[1:])
    raise SystemExit(f"web_page: the start scene has no {'/'.join(path)}")


def component(obj, kind):
    return next((c for c in obj.get("components", []) if c.get("type") == kind), None)


def layout(obj, parent, out):
    """The object's rectangle (x, y, w, h, y up) inside its parent's, as a RectTransform places it,
    and its image (colour, corner radius) and its children's, in drawing order."""
    rt = component(obj, "RectTransform") or {}
    amin, amax = rt.get("anchorMin", [0.5, 0.5]), rt.get("anchorMax", [0.5, 0.5])
    pivot, pos, delta = rt.get("pivot", [0.5, 0.5]), rt.get("anchoredPosition", [0, 0]), rt.get("sizeDelta", [100, 100])
    px, py, pw, ph = parent
    rect = []
    for axis, (start, size) in enumerate(((px, pw), (py, ph))):
        a0, a1 = start + amin[axis] * size, start + amax[axis] * size
        length = a1 - a0 + delta[axis]
        at = a0 + (a1 - a0) * pivot[axis] + pos[axis]
        rect.append((at - length * pivot[axis], length))
    box = (rect[0][0], rect[1][0], rect[0][1], rect[1][1])
    image = component(obj, "Image")
    if image:
        out.append((box, colour(image.get("color", "#ffffff")), float(image.get("cornerRadius", 0))))
    for child in obj.get("children", []):
        layout(child, box, out)
    return box


def coverage_row(box, radius, y):
    """The horizontal span [x0, x1) a rounded rectangle covers at height y, or None."""
    x, by, w, h = box
    if y < by or y >= by + h:
        return None
    r = min(radius, w / 2, h / 2)
    inset = 0.0
    if r > 0:
        dy = max(by + r - y, y - (by + h - r), 0.0)
        if dy > 0:
            inset = r - (max(r * r - dy * dy, 0.0)) ** 0.5
    return x + inset, x + w - inset


def draw_icon(size, shapes, lot_box):
    """An icon of size x size: the sky over a strip of grass, the lot centred (within the middle 80%,
    the part every icon mask keeps)."""
    sky, ground = colour(SKY), colour(GROUND)
    pixels = [[list(sky[:3]) if y < size * 0.78 else list(ground[:3]) for _ in range(size)] for y in range(size)]
    lx, ly, lw, lh = lot_box
    scale = size * 0.7 / lw
    ox, oy = size / 2 - (lx + lw / 2) * scale, size / 2 + (ly + lh / 2) * scale  # scene y up, pixel rows down
    sub = 4
    for box, (r, g, b, a), radius in shapes:
        bx, byy, bw, bh = box
        pbox = (ox + bx * scale, oy - (byy + bh) * scale, bw * scale, bh * scale)
        y0, y1 = max(0, int(pbox[1])), min(size, int(pbox[1] + pbox[3]) + 1)
        x0, x1 = max(0, int(pbox[0])), min(size, int(pbox[0] + pbox[2]) + 1)
        for py in range(y0, y1):
            spans = [coverage_row(pbox, radius * scale, py + (k + 0.5) / sub) for k in range(sub)]
            row = pixels[py]
            for px in range(x0, x1):
                cover = 0.0
                for span in spans:
                    if span:
                        cover += max(0.0, min(px + 1, span[1]) - max(px, span[0]))
                cover = cover / sub * a
                if cover <= 0:
                    continue
                p = row[px]
                p[0] += (r - p[0]) * cover
                p[1] += (g - p[1]) * cover
                p[2] += (b - p[2]) * cover
    return pixels


def png(pixels):
    size = len(pixels)
    raw = b"".join(b"\0" + bytes(int(round(min(max(c, 0), 1) * 255)) for p in row for c in p) for row in pixels)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def write_if_changed(path, data):
    if os.path.exists(path):
        with open(path, "rb") as f:
            if f.read() == data:
                return
    with open(path, "wb") as f:
        f.write(data)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--out", required=True)
    ap.add_argument("--page", required=True, help="the page's sources (app/web)")
    ap.add_argument("--scene", required=True, help="the start scene, whose splash the icons are drawn from")
    a = ap.parse_args()

    with open(a.scene) as f:
        scene = json.load(f)
    lot = find(scene["objects"], ["Canvas", "Splash", "Lot"])
    shapes = []
    lot_box = layout(lot, (-500, -500, 1000, 1000), shapes)
    for s in ICON_SIZES:
        write_if_changed(os.path.join(a.out, f"icon-{s}.png"), png(draw_icon(s, shapes, lot_box)))

    manifest = {
        "name": "Vexlot: parking puzzle",
        "short_name": "Vexlot",
        "description": "A parking-lot puzzle: tap the cars out of the lot in the right order.",
        "id": "./",
        "start_url": "./",
        "scope": "./",
        "display": "standalone",
        "orientation": "portrait",
        "theme_color": SKY,
        "background_color": SKY,
        "icons": [{"src": f"icon-{s}.png", "sizes": f"{s}x{s}", "type": "image/png", "purpose": "any maskable"}
                  for s in ICON_SIZES],
    }
    write_if_changed(os.path.join(a.out, "manifest.webmanifest"), (json.dumps(manifest, indent=2) + "\n").encode())

    listed = {}
    for name in FILES:
        with open(os.path.join(a.out, name), "rb") as f:
            data = f.read()
        listed[name] = {"size": len(data), "sha256": hashlib.sha256(data).hexdigest()}
    files_json = (json.dumps({"files": listed}, indent=1, sort_keys=True) + "\n").encode()
    write_if_changed(os.path.join(a.out, "files.json"), files_json)
    kept = dict(listed)
    kept["files.json"] = {"size": len(files_json), "sha256": hashlib.sha256(files_json).hexdigest()}
    build = kept["files.json"]["sha256"][:16]

    with open(os.path.join(a.page, "sw.js")) as f:
        worker = f.read()
    head = f"var BUILD = '{build}';\nvar FILES = {json.dumps(kept, sort_keys=True)};"
    if "/* BUILD */" not in worker:
        raise SystemExit("web_page: sw.js has no /* BUILD */ line for the build's list")
    write_if_changed(os.path.join(a.out, "sw.js"), worker.replace("/* BUILD */", head, 1).encode())
    print(f"web_page: build {build}, {len(kept)} files kept for offline play")


if __name__ == "__main__":
    main()
