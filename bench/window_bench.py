#!/usr/bin/env python3
"""The desktop window's figures under Xvfb and the software GL driver: the CPU the game's process
takes on screens at rest (the menu with its road cars, level selection past its loading bar, a
level with nothing moving, the paused level), the frames it draws a second there, and how long after start its first frame comes. It
runs real windows for seconds of wall time, so it lives here beside the Google Benchmark programs
rather than among them.

  python3 bench/window_bench.py [--game build/release/app/vexlot] [--game OTHER/vexlot ...] [--runs 5]
                                [--screen "level at rest" ...]

Several --game programs are measured interleaved (round by round), so a shared machine's load
falls on all of them alike; each figure is the median of the rounds. CPU is the process's user and
system time (every thread, the GL driver's included) over a stretch of wall time after the screen
settled, in percent of one core. Xvfb is started once on a free display and stopped at the end.
"""
import argparse
import os
import re
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TICKS = os.sysconf("SC_CLK_TCK")

# name, the game's arguments, seconds to settle, seconds measured
SCREENS = [
    ("menu", ["--scene", "scenes/menu.json"], 3.0, 6.0),
    # Its loading bar fills for some 8 s after the click at 1 s.
    ("level selection", ["--scene", "scenes/menu.json", "--replay", os.path.join(ROOT, "docs", "replays", "level_select.json")], 12.0, 6.0),
    ("level at rest", ["--level", "5"], 4.0, 6.0),
    # Level 1 on a fresh store: the tutorial's hand taps the first car over and over.
    ("level 1 at rest", ["--level", "1"], 4.0, 6.0),
    ("paused", ["--scene", "scenes/level.json", "--replay", os.path.join(ROOT, "docs", "replays", "level_pause.json")], 4.0, 6.0),
]


def start_xvfb():
    for display in range(140, 400):
        if os.path.exists(f"/tmp/.X11-unix/X{display}") or os.path.exists(f"/tmp/.X{display}-lock"):
            continue
        proc = subprocess.Popen(["Xvfb", f":{display}", "-screen", "0", "720x1280x24", "-nolisten", "tcp"],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for _ in range(50):
            if os.path.exists(f"/tmp/.X11-unix/X{display}"):
                return proc, f":{display}"
            if proc.poll() is not None:
                break
            time.sleep(0.1)
        if proc.poll() is None:
            proc.terminate()
            proc.wait()
    sys.exit("no free X display for Xvfb")


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICKS


def run(game, display, args, settle, measure):
    """CPU percent of one core, frames drawn a second over the run, first frame ms after start."""
    data = tempfile.mkdtemp(prefix="vexlot_window_bench_")
    env = dict(os.environ, DISPLAY=display, ALSOFT_DRIVERS="null")
    try:
        proc = subprocess.Popen([game, "--data-dir", data, "--width", "540", "--height", "960"] + args, env=env,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(settle)
        c0, t0 = cpu_seconds(proc.pid), time.monotonic()
        time.sleep(measure)
        c1, t1 = cpu_seconds(proc.pid), time.monotonic()
        proc.send_signal(signal.SIGTERM)
        proc.wait(timeout=30)
        log = open(os.path.join(data, "vexlot.log"), errors="replace").read()
        first = re.search(r"window: first frame (\d+) ms after start", log)
        drawn = re.search(r"window: (\d+) frames in ([\d.]+) s", log)
        fps = int(drawn.group(1)) / float(drawn.group(2)) if drawn and float(drawn.group(2)) > 0 else 0.0
        return 100.0 * (c1 - c0) / (t1 - t0), fps, int(first.group(1)) if first else float("nan")
    finally:
        shutil.rmtree(data, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--game", action="append", help="a vexlot program (repeatable; default build/release/app/vexlot)")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--screen", action="append", choices=[s[0] for s in SCREENS], help="only this screen (repeatable; default all)")
    opts = parser.parse_args()
    screens = [s for s in SCREENS if not opts.screen or s[0] in opts.screen]
    games = opts.game or [os.path.join(ROOT, "build", "release", "app", "vexlot")]
    xvfb, display = start_xvfb()
    results = {(g, s[0]): [] for g in games for s in screens}
    try:
        for r in range(opts.runs):
            for name, args, settle, measure in screens:
                for g in games:
                    results[(g, name)].append(run(g, display, args, settle, measure))
            print(f"round {r + 1} of {opts.runs} done (load average {os.getloadavg()[0]:.1f})", file=sys.stderr)
    finally:
        xvfb.terminate()
        xvfb.wait()
    print(f"load average at the end: {' '.join(f'{x:.1f}' for x in os.getloadavg())}")
    print(f"{'screen':<15} {'program':<50} {'CPU %':>7} {'frames/s':>9} {'first frame ms':>15}")
    for name, *_ in screens:
        for g in games:
            rows = results[(g, name)]
            med = [statistics.median(x[i] for x in rows) for i in range(3)]
            print(f"{name:<15} {g:<50} {med[0]:7.1f} {med[1]:9.1f} {med[2]:15.0f}")


if __name__ == "__main__":
    main()
