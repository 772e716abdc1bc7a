#!/usr/bin/env python3
"""Figures of the browser build (scripts/web.sh) in headless Chromium: the page's download
(compressed as the local server sends it), page load to the first frame with a cold cache (a fresh
browser profile each run), the time the game spends inside its frame callback on the menu and in
level 1, and a frame of the densest level (opened with ?level=N) with its cars driving, split into
steps and drawing as BM_DensestLevelDrawnFrame (bench/gameplay_bench.cpp) measures the desktop's.
It drives a real browser, so it lives here beside the Google Benchmark programs rather than among
them.

  python3 bench/web_page_bench.py [--page build/web] [--runs 5] [--native build/bench/bench/bench_gameplay_bench]

With --native, the headline is the page's frame interval on the densest level against the desktop's
BM_DensestLevelDrawnFrame/1, measured just before each browser run, and their ratio (median of the
runs). What the page spends inside its frame callback is detail: WebGL's work runs later, in the
browser's GPU process, and shows only in the interval.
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


def page_frames(browser):
    """The page's clock and the game's frame sums (Module.vexlotFrames), read in one go."""
    return browser.run("var f = Module.vexlotFrames || {}; return [performance.now(), f.count || 0, f.totalMs || 0, "
                       "f.drawn || 0, f.steps || 0, f.stepsMs || 0, f.drawMs || 0]")


def densest_frame(browser, port, query="", seconds=2.0):
    """Frames of the densest level while its cars drive: the frames drawn over at least `seconds`
    of the page's own clock while every car on the lot is tapped, and how many cars moved meanwhile."""
    number, name, cars = densest_level()
    page = Page(browser)
    # The page's viewport the size of the desktop benchmark's window, 540 x 960 (the window's frame
    # takes some of the browser window's height).
    inner = browser.run("return [innerWidth, innerHeight]")
    rect = browser.call("GET", browser.s("/window/rect"))
    browser.call("POST", browser.s("/window/rect"), {"width": rect["width"] + 540 - inner[0], "height": rect["height"] + 960 - inner[1]})
    browser.open(f"http://127.0.0.1:{port}/?level={number}" + (f"&{query}" if query else ""))
    page.wait("the level", lambda: page.scene() == LEVEL_SCENE, 30)
    paths = [f"Levels/{name}/Lot/Cars/{c}" for c in cars]
    page.wait("the cars", lambda: all(page.active(p) for p in paths), 15)
    time.sleep(1)
    where = [page.point(p) for p in paths]
    # The cars are tapped again and again while the frames are counted: one blocked by another
    # backs into its place and goes again at the next tap, as a player's would.
    before = page_frames(browser)
    started = time.monotonic()
    moved = set()
    while time.monotonic() - started < seconds:
        now = {i: page.point(p) for i, p in enumerate(paths) if page.active(p)}
        moved |= {i for i in range(len(paths)) if now.get(i) != where[i]}
        browser.taps(list(now.values()) or [where[0]], press_ms=20, gap_ms=10)
    after = page_frames(browser)
    moved = len(moved | {i for i, p in enumerate(paths) if not page.active(p) or page.point(p) != where[i]})
    wall, count, total, drawn, steps, steps_ms, draw = (a - b for a, b in zip(after, before))
    inner = browser.run("return [innerWidth, innerHeight]")
    return {"level": number, "cars": len(cars), "moved": moved, "page": inner, "wall": wall, "drawn": drawn,
            "interval": wall / max(drawn, 1), "callback": total / max(count, 1), "step": steps_ms / max(steps, 1),
            "steps_per_frame": steps / max(drawn, 1), "draw": draw / max(drawn, 1)}


def native_frame(binary):
    """BM_DensestLevelDrawnFrame/1 (the desktop's frame with the GPU's work waited for) from a
    Release build of bench/gameplay_bench.cpp, in milliseconds: the frame, its step and its drawing."""
    cmd = [binary, "--benchmark_filter=^BM_DensestLevelDrawnFrame/1", "--benchmark_format=json"]
    if not os.environ.get("DISPLAY") and shutil.which("xvfb-run"):
        cmd = ["xvfb-run", "-a"] + cmd
    out = subprocess.run(cmd, check=True, capture_output=True, text=True).stdout
    b = json.loads(out)["benchmarks"][0]
    scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b.get("time_unit", "ns")]
    return {"frame": b["real_time"] * scale, "step": b["steps_ms"], "draw": b["draw_ms"]}


def loadavg():
    return os.getloadavg()[0]


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--page", default=os.path.join(ROOT, "build", "web"))
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--native", help="bench_gameplay_bench of a Release build: its densest frame is measured before each "
                                     "browser run and the two compared")
    ap.add_argument("--frame-only", action="store_true", help="only the densest level's frame (no menu, level 1 or download)")
    ap.add_argument("--query", default="", help="more address options for the densest level's page, as a=b&c=d")
    ap.add_argument("--chromium", default=shutil.which("chromium") or "/usr/bin/chromium")
    ap.add_argument("--driver", default=shutil.which("chromedriver") or "/usr/bin/chromedriver")
    a = ap.parse_args()

    if not a.frame_only:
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
    loads, pages, natives = [], [], []
    try:
        for run in range(a.runs):
            # The desktop's frame just before the page's, so that both see much the same load on a
            # shared machine; the ratio is taken run by run.
            if a.native:
                natives.append(native_frame(a.native))
            with tempfile.TemporaryDirectory(prefix="vexlot-bench-") as tmp:
                b = Browser(a.chromium, a.driver, os.path.join(tmp, "profile"))
                try:
                    page = Page(b)
                    b.open(f"http://127.0.0.1:{port}/")
                    loads.append(page.wait("the first frame", lambda: b.run("return (window.Module && Module.firstFrameAt) || 0"), 30))
                    if run == a.runs - 1 and not a.frame_only:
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
                    f = densest_frame(b, port, a.query)
                    f["load"] = loadavg()
                    pages.append(f)
                finally:
                    b.close()
            n = natives[-1] if natives else None
            print(f"run {run + 1}: page one frame every {f['interval']:.1f} ms ({f['drawn']} frames in {f['wall']:.0f} ms, "
                  f"{f['moved']} of {f['cars']} cars moved; inside the callback {f['callback']:.2f} ms: a fixed step "
                  f"{f['step']:.2f} ms x {f['steps_per_frame']:.1f}, drawing {f['draw']:.2f} ms)"
                  + (f"; native {n['frame']:.1f} ms a frame (step {n['step']:.2f} ms, drawing {n['draw']:.2f} ms); "
                     f"ratio {f['interval'] / n['frame']:.2f}" if n else "") + f"; load average {f['load']:.1f}", flush=True)
    finally:
        server.terminate()
        server.wait(10)
    med = lambda key, rows: statistics.median(r[key] for r in rows)
    f0 = pages[0]
    print(f"frame: densest level {f0['level']} ({f0['cars']} cars, {f0['page'][0]} x {f0['page'][1]} page, cars driving), "
          f"median of {len(pages)} runs: the page draws one frame every {med('interval', pages):.1f} ms "
          f"(headless Chromium shows frames on 16.7 ms steps; the drawing runs in its GPU process, after the callback)")
    if natives:
        ratios = [p["interval"] / n["frame"] for p, n in zip(pages, natives)]
        print(f"frame: native BM_DensestLevelDrawnFrame/1 {med('frame', natives):.1f} ms a frame; page / native "
              f"{statistics.median(ratios):.2f} (median of the runs' ratios: " + ", ".join(f"{r:.2f}" for r in ratios) + ")")
    print(f"frame: detail, medians: inside the page's callback {med('callback', pages):.2f} ms (a fixed step "
          f"{med('step', pages):.2f} ms, drawing {med('draw', pages):.2f} ms)"
          + (f"; native step {med('step', natives):.2f} ms, drawing {med('draw', natives):.2f} ms" if natives else "")
          + f"; load average {statistics.median(p['load'] for p in pages):.1f}")
    if not a.frame_only:
        print("load: page load to first frame, cold cache: " + ", ".join(f"{v:.0f}" for v in loads) +
              f" ms; median {statistics.median(loads):.0f} ms")


if __name__ == "__main__":
    main()
