#!/usr/bin/env python3
"""Figures of the browser build (scripts/web.sh) in headless Chromium: the page's download
(compressed as the local server sends it), page load to the first frame with a cold cache (a fresh
browser profile each run), and the time the game spends inside its frame callback on the menu and
in level 1. It drives a real browser, so it lives here beside the Google Benchmark programs rather
than among them.

  python3 bench/web_page_bench.py [--page build/web] [--runs 5]
"""
import argparse
import gzip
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
                finally:
                    b.close()
    finally:
        server.terminate()
        server.wait(10)
    print("load: page load to first frame, cold cache: " + ", ".join(f"{v:.0f}" for v in loads) +
          f" ms; median {statistics.median(loads):.0f} ms")


if __name__ == "__main__":
    main()
