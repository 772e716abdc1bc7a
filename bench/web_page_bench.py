#!/usr/bin/env python3
"""Figures of the browser build (scripts/web.sh) in headless Chromium: the page's download
(compressed as the local server sends it), page load to the first frame with a cold cache (a fresh
browser profile each run), the time the game spends inside its frame callback on the menu and in
level 1, and a frame of the densest level (opened with ?level=N) with its cars driving, split into
steps and drawing as BM_DensestLevelDrawnFrame (bench/gameplay_bench.cpp) measures the desktop's.
It drives a real browser, so it lives here beside the Google Benchmark programs rather than among
them.

  python3 bench/web_page_bench.py [--page build/web] [--runs 5]
"""
import argparse
import glob
import gzip
import json
import os
import statistics
import subprocess
import sys
import tempfile
import time
import shutil

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "web"))
from webdriver import Browser, free_port  # noqa: E402
from browser_test import Page, CONSENT_OK, MENU_SCENE, LEVEL_SCENE, SPLASH_WAIT  # noqa: E402


def frames(browser):
    return browser.run("var f = Module.vexlotFrames; return f ? [f.count, f.totalMs, f.maxMs] : [0, 0, 0]")


def frame_cost(browser, seconds):
    """Mean and worst milliseconds inside the frame callback over `seconds` of wall time."""
    c0, t0, _ = frames(browser)
    browser.run("Module.vexlotFrames.maxMs = 0")
    time.sleep(seconds)
    c1, t1, worst = frames(browser)
    n = c1 - c0
    return (t1 - t0) / n if n else float("nan"), worst, n


def densest_level():
    """Number (1 for the first) and car ids of the shipped level with the most cars, the first such."""
    files = sorted(glob.glob(os.path.join(ROOT, "assets", "levels", "level_*.json")))
    cars = [[c["id"] for c in json.load(open(f))["cars"]] for f in files]
    best = max(range(len(files)), key=lambda i: (len(cars[i]), -i))
    return best + 1, os.path.splitext(os.path.basename(files[best]))[0], cars[best]


def drawn_frames(browser):
    return browser.run("var f = Module.vexlotFrames; return f ? [f.count, f.totalMs, f.drawn, f.steps, f.stepsMs, f.drawMs] : [0, 0, 0, 0, 0, 0]")


def densest_frame(browser, port):
    """Frames of the densest level while its cars drive: every car tapped in one go, the frames
    of the next two seconds."""
    number, name, cars = densest_level()
    page = Page(browser)
    # The page's viewport the size of the desktop benchmark's window, 540 x 960 (the window's frame
    # takes some of the browser window's height).
    inner = browser.run("return [innerWidth, innerHeight]")
    rect = browser.call("GET", browser.s("/window/rect"))
    browser.call("POST", browser.s("/window/rect"), {"width": rect["width"] + 540 - inner[0], "height": rect["height"] + 960 - inner[1]})
    browser.open(f"http://127.0.0.1:{port}/?level={number}")
    page.wait("the level", lambda: page.scene() == LEVEL_SCENE, 30)
    paths = [f"Levels/{name}/Lot/Cars/{c}" for c in cars]
    page.wait("the cars", lambda: all(page.active(p) for p in paths), 15)
    time.sleep(1)
    points = [page.point(p) for p in paths]
    before = drawn_frames(browser)
    started = time.monotonic()
    browser.taps(points, press_ms=20, gap_ms=10)
    time.sleep(max(0.0, 2.0 - (time.monotonic() - started)))
    after = drawn_frames(browser)
    wall = (time.monotonic() - started) * 1000
    count, total, drawn, steps, steps_ms, draw = (a - b for a, b in zip(after, before))
    left = sum(1 for p in paths if page.active(p))
    inner = browser.run("return [innerWidth, innerHeight]")
    print(f"frame: densest  level {number} ({len(cars)} cars, {inner[0]} x {inner[1]} page, {len(cars) - left} gone in the 2 s): {drawn} frames drawn in {wall:.0f} ms "
          f"(one every {wall / max(count, 1):.1f} ms); inside the callback {total / max(count, 1):.2f} ms mean; "
          f"a fixed step {steps_ms / max(steps, 1):.2f} ms ({steps / max(drawn, 1):.1f} a drawn frame), "
          f"drawing {draw / max(drawn, 1):.2f} ms; one step and the drawing {steps_ms / max(steps, 1) + draw / max(drawn, 1):.2f} ms")


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--page", default=os.path.join(ROOT, "build", "web"))
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--chromium", default=shutil.which("chromium") or "/usr/bin/chromium")
    ap.add_argument("--driver", default=shutil.which("chromedriver") or "/usr/bin/chromedriver")
    a = ap.parse_args()

    total_raw = total_gz = 0
    for name in sorted(os.listdir(a.page)):
        with open(os.path.join(a.page, name), "rb") as f:
            data = f.read()
        gz = len(gzip.compress(data, 6))
        total_raw += len(data)
        total_gz += gz
        print(f"download: {name:14s} {len(data) / 1e6:6.2f} MB, {gz / 1e6:6.2f} MB compressed")
    print(f"download: total          {total_raw / 1e6:6.2f} MB, {total_gz / 1e6:6.2f} MB compressed")

    port = free_port()
    server = subprocess.Popen([sys.executable, os.path.join(ROOT, "scripts", "web_serve.py"), "--root", a.page,
                               "--port", str(port)], env=dict(os.environ, VEXLOT_SERVE_QUIET="1"),
                              stdout=subprocess.DEVNULL)
    loads = []
    try:
        for run in range(a.runs):
            with tempfile.TemporaryDirectory(prefix="vexlot-bench-") as tmp:
                b = Browser(a.chromium, a.driver, os.path.join(tmp, "profile"))
                try:
                    page = Page(b)
                    b.open(f"http://127.0.0.1:{port}/")
                    loads.append(page.wait("the first frame", lambda: b.run("return (window.Module && Module.firstFrameAt) || 0"), 30))
                    if run == a.runs - 1:
                        ok = page.wait("the consent screen's OK", lambda: page.button(CONSENT_OK), 30)
                        b.tap(*page.point(ok))
                        page.wait("the menu", lambda: page.scene() == MENU_SCENE, SPLASH_WAIT)
                        mean, worst, n = frame_cost(b, 3)
                        print(f"frame: menu     {mean:6.2f} ms mean, {worst:6.2f} ms worst inside the frame callback ({n} frames)")
                        play = page.wait("the Play button", lambda: page.button("OnPlayBtn"), 15)
                        b.tap(*page.point(play))
                        page.wait("the level", lambda: page.scene() == LEVEL_SCENE, 20)
                        time.sleep(1)
                        mean, worst, n = frame_cost(b, 3)
                        print(f"frame: level 1  {mean:6.2f} ms mean, {worst:6.2f} ms worst inside the frame callback ({n} frames)")
                        densest_frame(b, port)
                finally:
                    b.close()
    finally:
        server.terminate()
        server.wait(10)
    print("load: page load to first frame, cold cache: " + ", ".join(f"{v:.0f}" for v in loads) +
          f" ms; median {statistics.median(loads):.0f} ms")


if __name__ == "__main__":
    main()
