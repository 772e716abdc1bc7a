#!/usr/bin/env python3
"""Figures of the browser build (scripts/web.sh) in Chromium: the page's download (compressed as
the local server sends it), page load to the first frame with a cold cache (a fresh browser profile
each run), the CPU of all of Chromium's processes on the idle menu and on level 1 at rest (user and
system time from /proc over the browser's whole process tree, over a stretch of wall time once the
screen settled), the time the game spends inside its frame callback there, and frames of the
densest level (opened with ?level=N) with its cars driving, split into steps and drawing as
BM_DensestLevelDrawnFrame (bench/gameplay_bench.cpp) measures the desktop's. It drives a real
browser, so it lives here beside the Google Benchmark programs rather than among them.

  python3 bench/web_page_bench.py [--page OLD/build/web --page build/web] [--runs 5]
      [--native build/bench/bench/bench_gameplay_bench] [--cpu-seconds 10] [--paced]
      [--display headless|xvfb]

Given two pages (say the previous build's and this one), each round opens each in a fresh browser,
taking turns at going first, and the medians of the rounds are set side by side. Each page is
served by the file server of the tree it was built in (BUILD/web by BUILD/../scripts/web_serve.py),
on 127.0.0.1 at a free port; the browser (Chromium from Debian, its profile in a temporary folder)
reaches nothing beyond loopback. It runs headless, or with --display xvfb as a window on an X
server the bench starts for itself (Xvfb, no TCP port) and stops.

The densest level is measured twice. First as a player's browser shows it: Chromium holds frames
to the display's 60 Hz, so a frame comes on 16.7 ms steps (one that misses a step waits for the
next) and a page that draws in 9 ms still shows one frame every 16.7 ms. Then for the page's own
frame, as the desktop's benchmark takes it: in a browser started with --disable-gpu-vsync and
--disable-frame-rate-limit (in which an empty WebGL page runs thousands of frames a second,
headless or in a window: the bench checks that first and stops if the cap stayed), the page opened
with ?step-every-frame, so each frame runs one fixed step and the next frame follows at once. The
browser's GPU process then works on one frame while the page makes the next, and the page waits
inside its WebGL calls when the GPU process falls behind, so the interval is what a frame costs
the page and the browser together. --paced leaves the second out. An older page that does not take
?step-every-frame keeps its steps to the clock (60 a second), so its interval there cannot fall
below 16.7 ms.

With --native, the page's own frame interval on the densest level is set against the desktop's
BM_DensestLevelDrawnFrame/1 (one step and the frame drawn, the GL waited for), measured at the start
of each round, and their ratio given (median of the rounds). What the page spends inside its frame
callback is detail: WebGL's work runs later, in the browser's GPU process, and shows only in the
interval and the CPU. The CPU figures are taken in the browser held to the display's rate, as a
player's is; each round also takes the CPU of a page whose canvas changes in a small box 30 times a
second and does nothing else (FLOOR_PAGE), the least a page whose ambient motion is drawn 30 times a
second costs in this browser. The densest level's CPU a frame (every process of the browser that
drew it, over the frames drawn) is set against the desktop's cpu_ms (every thread), figures a busy
machine blurs less than wall time.
"""
import argparse
import glob
import gzip
import json
import os
import re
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


def car_points(browser, paths):
    """Where each car is on the page (None once it left the lot), asked in one script: every
    question the bench asks runs on the page's main thread, between its frames."""
    return browser.run("""
        var r = document.getElementById('canvas').getBoundingClientRect();
        return arguments[0].map(function(p) {
          if (Module.ccall('vexlot_page_active', 'number', ['string'], [p]) != 1) return null;
          var v = Module.ccall('vexlot_page_point', 'string', ['string'], [p]).split(' ');
          return v.length == 2 ? [parseFloat(v[0]) + r.left, parseFloat(v[1]) + r.top] : null;
        });""", paths)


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
    page.wait("the cars", lambda: all(car_points(browser, paths)), 15)
    time.sleep(1)
    where = car_points(browser, paths)
    # The cars are tapped again and again while the frames are counted: one blocked by another
    # backs into its place and goes again at the next tap, as a player's would.
    before = page_frames(browser)
    cpu_before = tree_cpu(browser)
    started = time.monotonic()
    moved = set()
    while time.monotonic() - started < seconds:
        now = car_points(browser, paths)
        moved |= {i for i in range(len(paths)) if now[i] != where[i]}
        browser.taps([p for p in now if p] or [where[0]], press_ms=20, gap_ms=10)
    after = page_frames(browser)
    cpu = tree_cpu(browser) - cpu_before
    moved = len(moved | {i for i, p in enumerate(car_points(browser, paths)) if p != where[i]})
    wall, count, total, drawn, steps, steps_ms, draw = (a - b for a, b in zip(after, before))
    inner = browser.run("return [innerWidth, innerHeight]")
    # An older page refuses ?step-every-frame with a line and keeps its steps to the clock.
    refused = any('"step-every-frame" is not one the page takes' in line for line in page.lines())
    return {"clocked": "step-every-frame" not in query or refused,"level": number, "cars": len(cars), "moved": moved, "page": inner, "wall": wall, "drawn": drawn,
            "interval": wall / max(drawn, 1), "cpu": cpu * 1000 / max(drawn, 1),
            "callback": total / max(count, 1), "step": steps_ms / max(steps, 1),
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
    return {"frame": b["real_time"] * scale, "step": b["steps_ms"], "draw": b["draw_ms"], "cpu": b["cpu_ms"]}


def process_cpu():
    """Every process's parent and CPU seconds so far (user + system, its reaped children's too), by pid."""
    tick = os.sysconf("SC_CLK_TCK")
    procs = {}
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            with open(f"/proc/{name}/stat") as f:
                stat = f.read()
        except OSError:
            continue  # gone meanwhile
        # The command name is in parentheses and may hold spaces or parentheses itself.
        rest = stat[stat.rindex(")") + 2:].split()
        procs[int(name)] = (int(rest[1]), sum(int(v) for v in rest[11:15]) / tick)
    return procs


def descendants(procs, root):
    """The pids of every process below `root` (not root itself)."""
    children = {}
    for pid, (parent, _) in procs.items():
        children.setdefault(parent, []).append(pid)
    out, todo = [], list(children.get(root, []))
    while todo:
        pid = todo.pop()
        out.append(pid)
        todo += children.get(pid, [])
    return out


def process_kind(pid):
    """Chromium's name for the process (its --type: renderer, gpu-process, utility...), "browser" for the main one."""
    try:
        with open(f"/proc/{pid}/cmdline", "rb") as f:
            args = f.read().decode(errors="replace")
    except OSError:
        return "gone"
    # A process forked from Chromium's zygote sets its title, arguments and all, as one string.
    m = re.search(r"--type=([\w-]+)", args)
    return m.group(1) if m else "browser"


def tree_cpu(browser):
    """CPU seconds so far of every process below chromedriver (the browser's), those that ended meanwhile apart."""
    procs = process_cpu()
    return sum(procs[pid][1] for pid in descendants(procs, browser.driver.pid))


def browser_cpu(browser, seconds):
    """The CPU of all of the browser's processes (every process chromedriver started, and theirs)
    over `seconds` of wall time, in percent of one core, and the same by Chromium's process kind."""
    root = browser.driver.pid
    before = process_cpu()
    started = time.monotonic()
    time.sleep(seconds)
    after = process_cpu()
    wall = time.monotonic() - started
    kinds = {}
    for pid in descendants(after, root):
        used = after[pid][1] - (before[pid][1] if pid in before and before[pid][0] == after[pid][0] else 0)
        kind = process_kind(pid)
        kinds[kind] = kinds.get(kind, 0) + used * 100 / wall
    return sum(kinds.values()), kinds


def loadavg():
    return os.getloadavg()[0]


def download_size(folder):
    """The page's files, raw and gzip-compressed as the local server sends them, in MB."""
    total_raw = total_gz = 0
    rows = []
    for name in sorted(os.listdir(folder)):
        with open(os.path.join(folder, name), "rb") as f:
            data = f.read()
        gz = len(gzip.compress(data, 6))
        total_raw += len(data)
        total_gz += gz
        rows.append((name, len(data) / 1e6, gz / 1e6))
    return total_raw / 1e6, total_gz / 1e6, rows


def first_frame(browser, seconds=30):
    """The page's clock at its first frame, in ms (before the game's script defines Module, no
    page probe can be asked: this waits on the page's own variable alone)."""
    deadline = time.monotonic() + seconds
    while True:
        at = browser.run("return (window.Module && Module.firstFrameAt) || 0")
        if at:
            return at
        if time.monotonic() > deadline:
            raise RuntimeError("no first frame in %d s" % seconds)
        time.sleep(0.02)


def page_server(folder):
    """The file server of the tree a page was built in (BUILD/web is served by its tree's
    scripts/web_serve.py, whose headers that page was made for: an older page's inline script, say),
    else this tree's."""
    own = os.path.join(os.path.dirname(os.path.dirname(folder)), "scripts", "web_serve.py")
    return own if os.path.isfile(own) else os.path.join(ROOT, "scripts", "web_serve.py")


# Chromium's switches that let frames come as fast as the page and its GPU process make them, not
# at the display's rate: with them an empty page's requestAnimationFrame runs thousands of times a
# second, headless or in a window (check_unlimited). The game still steps on its fixed clock.
UNLIMITED = ["--disable-gpu-vsync", "--disable-frame-rate-limit"]


def start_xvfb():
    """An X server of its own for a headed browser (Xvfb, listening on no TCP port): the process and its display."""
    read, write = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x1280x24", "-nolisten", "tcp"],
                              pass_fds=[write], stderr=subprocess.DEVNULL)
    os.close(write)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(read, 16)
        if not chunk:
            server.kill()
            raise RuntimeError("Xvfb did not start")
        number += chunk
    os.close(read)
    return server, ":" + number.decode().strip()


EMPTY_PAGE = ("data:text/html,<canvas id=c></canvas><script>var g = c.getContext('webgl2'), n = 0;"
              "(function f() { g.clear(g.COLOR_BUFFER_BIT); n++; requestAnimationFrame(f); })()</script>")


def check_unlimited(a):
    """An empty WebGL page's frames a second in the browser the densest level's own frame is taken
    in; fails when the switches did not lift the display's rate (under about 300 frames a second)."""
    with tempfile.TemporaryDirectory(prefix="vexlot-bench-") as tmp:
        b = Browser(a.chromium, a.driver, os.path.join(tmp, "profile"), display=a.display_name, extra=UNLIMITED)
        try:
            b.open(EMPTY_PAGE)
            time.sleep(0.5)
            t0, n0 = b.run("return [performance.now(), n]")
            time.sleep(1.5)
            t1, n1 = b.run("return [performance.now(), n]")
        finally:
            b.close()
    rate = (n1 - n0) * 1000 / (t1 - t0)
    if rate < 300:
        raise RuntimeError(f"the browser still holds frames to the display: an empty page ran {rate:.0f} frames a second")
    return rate


# A canvas of the game's size and context whose picture changes in a small box 30 times a second
# and nothing else: what the browser's processes take to show a page's frame that often, the least
# any page whose ambient motion is drawn 30 times a second can cost there.
FLOOR_PAGE = ("data:text/html,<body style='margin:0'><canvas id=c width=540 height=960></canvas><script>"
              "var g = c.getContext('webgl2', {alpha: false, depth: false, antialias: false, preserveDrawingBuffer: true}), last = 0;"
              "g.enable(g.SCISSOR_TEST); g.scissor(100, 100, 64, 32);"
              "(function f(t) { requestAnimationFrame(f); if (t - last < 33) return; last = t;"
              " g.clearColor(Math.random(), 0.5, 0.5, 1); g.clear(g.COLOR_BUFFER_BIT); })(0)</script>")


def floor_cpu(a):
    """The CPU of all of the browser's processes on FLOOR_PAGE, in percent of one core."""
    with tempfile.TemporaryDirectory(prefix="vexlot-bench-") as tmp:
        b = Browser(a.chromium, a.driver, os.path.join(tmp, "profile"), display=a.display_name)
        try:
            b.open(FLOOR_PAGE)
            time.sleep(a.settle)
            return browser_cpu(b, a.cpu_seconds)[0]
        finally:
            b.close()


def one_run(a, port, label):
    """One cold browser on one page: its first frame, the idle menu's and level 1's CPU and frame
    costs (unless --frame-only), then the densest level's frames; then the densest level again in a
    browser not held to the display's rate, for the page's own frame (unless --paced)."""
    row = {}
    with tempfile.TemporaryDirectory(prefix="vexlot-bench-") as tmp:
        b = Browser(a.chromium, a.driver, os.path.join(tmp, "profile"), display=a.display_name)
        try:
            page = Page(b)
            b.open(f"http://127.0.0.1:{port}/")
            row["first_frame"] = first_frame(b)
            if not a.frame_only:
                ok = page.wait("the consent screen's OK", lambda: page.button(CONSENT_OK), 30)
                b.tap(*page.point(ok))
                page.wait("the menu", lambda: page.scene() == MENU_SCENE, SPLASH_WAIT)
                time.sleep(a.settle)
                row["menu_frame"] = frame_cost(b, 2)
                row["menu_cpu"], row["menu_kinds"] = browser_cpu(b, a.cpu_seconds)
                play = page.wait("the Play button", lambda: page.button("OnPlayBtn"), 15)
                b.tap(*page.point(play))
                page.wait("the level", lambda: page.scene() == LEVEL_SCENE, 20)
                time.sleep(a.settle)
                row["level_frame"] = frame_cost(b, 2)
                row["level_cpu"], row["level_kinds"] = browser_cpu(b, a.cpu_seconds)
            row["paced"] = densest_frame(b, port, a.query)
        finally:
            b.close()
        if a.paced:
            row.update(row["paced"])
        else:
            b = Browser(a.chromium, a.driver, os.path.join(tmp, "unlimited"), display=a.display_name, extra=UNLIMITED)
            try:
                row.update(densest_frame(b, port, "&".join(q for q in ("step-every-frame", a.query) if q)))
                if row["clocked"]:
                    print(f"{label}: the page does not take ?step-every-frame: its steps keep to the clock (60 a second), "
                          "so its own frame is not measured", flush=True)
            finally:
                b.close()
        row["load"] = loadavg()
    return row


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--page", action="append", help="a browser build's folder (scripts/web.sh's build/web); give it twice "
                                                    "to measure two builds side by side, round by round (default build/web)")
    ap.add_argument("--runs", type=int, default=5, help="rounds; each opens every page once in a fresh browser")
    ap.add_argument("--native", help="bench_gameplay_bench of a Release build: its densest frame is measured at the start of "
                                     "each round and the pages' frame interval set against it")
    ap.add_argument("--frame-only", action="store_true", help="only the first frame and the densest level's frames (no menu, "
                                                              "level 1, CPU or download)")
    ap.add_argument("--cpu-seconds", type=float, default=10, help="wall time over which the browser's CPU is summed")
    ap.add_argument("--settle", type=float, default=3, help="seconds a screen is left before its figures are taken")
    ap.add_argument("--query", default="", help="more address options for the densest level's page, as a=b&c=d")
    ap.add_argument("--paced", action="store_true", help="the densest level's frame only as the browser shows it, held to "
                                                         "the display's rate (16.7 ms steps), as a player sees it")
    ap.add_argument("--display", choices=("headless", "xvfb"), default="headless",
                    help="headless Chromium, or a Chromium window on an X server of the bench's own (Xvfb)")
    ap.add_argument("--chromium", default=shutil.which("chromium") or "/usr/bin/chromium")
    ap.add_argument("--driver", default=shutil.which("chromedriver") or "/usr/bin/chromedriver")
    a = ap.parse_args()
    xvfb = None
    a.display_name = None
    if a.display == "xvfb":
        xvfb, a.display_name = start_xvfb()
    try:
        run_rounds(a)
    finally:
        if xvfb:
            xvfb.terminate()
            xvfb.wait(10)


def run_rounds(a):
    folders = [os.path.abspath(p) for p in (a.page or [os.path.join(ROOT, "build", "web")])]
    labels = [os.path.relpath(f) if len(folders) == 1 else f"{i + 1}:{os.path.relpath(f)}" for i, f in enumerate(folders)]

    sizes = {}
    if not a.frame_only:
        for label, folder in zip(labels, folders):
            sizes[label] = download_size(folder)
            for name, raw, gz in sizes[label][2]:
                print(f"download: {label}: {name:22s} {raw:6.2f} MB, {gz:6.2f} MB compressed")

    servers, ports = [], []
    for folder in folders:
        ports.append(free_port())
        servers.append(subprocess.Popen([sys.executable, page_server(folder), "--root", folder,
                                         "--port", str(ports[-1])], env=dict(os.environ, VEXLOT_SERVE_QUIET="1"),
                                        stdout=subprocess.DEVNULL))
    if not a.paced:
        print(f"an empty WebGL page in the browser not held to the display: {check_unlimited(a):.0f} frames a second", flush=True)
    rows = {label: [] for label in labels}
    natives, floors = [], []
    try:
        for run in range(a.runs):
            # The desktop's frame at the start of each round, so that it and the pages see much the
            # same load on a shared machine; ratios are taken round by round. The pages take turns
            # going first.
            if a.native:
                natives.append(native_frame(a.native))
            if not a.frame_only:
                floors.append(floor_cpu(a))
                print(f"run {run + 1}: a canvas changed in a box 30 times a second and nothing else: {floors[-1]:.0f} % CPU", flush=True)
            order = list(range(len(folders)))
            if run % 2:
                order.reverse()
            for i in order:
                r = one_run(a, ports[i], labels[i])
                if natives:
                    r["native"] = natives[-1]
                rows[labels[i]].append(r)
                line = (f"run {run + 1}: {labels[i]}: first frame {r['first_frame']:.0f} ms; densest level: at the display's rate "
                        f"one frame every {r['paced']['interval']:.1f} ms; " + ("" if a.paced else "its own frame ") +
                        f"{r['interval']:.1f} ms, CPU {r['cpu']:.1f} ms a frame ({r['drawn']} frames in {r['wall']:.0f} ms, {r['moved']} of {r['cars']} cars moved; "
                        f"callback {r['callback']:.2f} ms: a fixed step {r['step']:.2f} ms x {r['steps_per_frame']:.1f}, drawing "
                        f"{r['draw']:.2f} ms)")
                if natives:
                    line += (f"; native {natives[-1]['frame']:.1f} ms (CPU {natives[-1]['cpu']:.1f} ms), ratio {r['interval'] / natives[-1]['frame']:.2f}"
                             f" (CPU {r['cpu'] / natives[-1]['cpu']:.2f})")
                if not a.frame_only:
                    for screen in ("menu", "level"):
                        kinds = ", ".join(f"{k} {v:.0f}" for k, v in sorted(r[screen + "_kinds"].items(), key=lambda kv: -kv[1]))
                        line += f"; {screen} CPU {r[screen + '_cpu']:.0f} % ({kinds})"
                print(line + f"; load average {r['load']:.1f}", flush=True)
    finally:
        for s in servers:
            s.terminate()
            s.wait(10)

    med = statistics.median
    print(f"medians of {a.runs} rounds" + (f", pages interleaved round by round" if len(folders) > 1 else "") +
          f"; load average {med(r['load'] for rs in rows.values() for r in rs):.1f}:")
    for label in labels:
        rs = rows[label]
        f0 = rs[0]
        print(f"{label}:")
        if label in sizes:
            print(f"  download: {sizes[label][0]:.2f} MB, {sizes[label][1]:.2f} MB compressed")
        print(f"  load: page load to first frame, cold cache: median {med(r['first_frame'] for r in rs):.0f} ms ("
              + ", ".join(f"{r['first_frame']:.0f}" for r in rs) + ")")
        if not a.frame_only:
            for screen, what in (("menu", "idle menu"), ("level", "level 1 at rest")):
                mean = med(r[screen + "_frame"][0] for r in rs)
                print(f"  cpu: {what}, all of Chromium's processes over {a.cpu_seconds:.0f} s: median "
                      f"{med(r[screen + '_cpu'] for r in rs):.0f} % of one core ("
                      + ", ".join(f"{r[screen + '_cpu']:.0f}" for r in rs) + f"); inside the frame callback {mean:.2f} ms a frame")
        print(f"  frame: densest level {f0['level']} ({f0['cars']} cars, {f0['page'][0]} x {f0['page'][1]} page, cars driving): "
              f"one frame every {med(r['paced']['interval'] for r in rs):.1f} ms at the display's rate (frames on 16.7 ms steps)")
        own = [r for r in rs if not r["clocked"]]
        if own:
            print(f"  frame: the same, its own frame (one step a frame, frames back to back, the browser not held to the display): "
                  f"{med(r['interval'] for r in own):.1f} ms; CPU of all of Chromium's processes {med(r['cpu'] for r in own):.1f} ms a frame")
        print(f"  frame: inside the callback {med(r['callback'] for r in rs):.2f} ms (a fixed step {med(r['step'] for r in rs):.2f} ms, "
              f"drawing {med(r['draw'] for r in rs):.2f} ms)")
        if natives and own:
            ratios = [r["interval"] / r["native"]["frame"] for r in own]
            print(f"  frame: page / native BM_DensestLevelDrawnFrame/1 {med(ratios):.2f} (rounds: " +
                  ", ".join(f"{x:.2f}" for x in ratios) + ")")
            ratios = [r["cpu"] / r["native"]["cpu"] for r in own]
            print(f"  frame: the same in CPU a frame (the page's browser, every process; the desktop's cpu_ms, every thread) "
                  f"{med(ratios):.2f} (rounds: " + ", ".join(f"{x:.2f}" for x in ratios) + ")")
    if natives:
        print(f"native BM_DensestLevelDrawnFrame/1: {med(n['frame'] for n in natives):.1f} ms a frame (step "
              f"{med(n['step'] for n in natives):.2f} ms, drawing {med(n['draw'] for n in natives):.2f} ms; CPU "
              f"{med(n['cpu'] for n in natives):.1f} ms)")
    if floors:
        print(f"a canvas changed in a box 30 times a second and nothing else, all of Chromium's processes: median {med(floors):.0f} % of one core ("
              + ", ".join(f"{f:.0f}" for f in floors) + ")")
    if len(labels) == 2 and not a.frame_only:
        base, now = (rows[l] for l in labels)
        for screen in ("menu", "level"):
            print(f"{screen} CPU {labels[1]} / {labels[0]}: {med(r[screen + '_cpu'] for r in now) / med(r[screen + '_cpu'] for r in base):.2f}")


if __name__ == "__main__":
    main()
