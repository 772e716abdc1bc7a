#!/usr/bin/env python3
"""The game's memory: the headless runs' peak RSS (the densest level, the menu); in the window under
Xvfb and the software GL driver, its peak RSS and what of the font files it holds mapped once the
first screens are drawn; and the heap at its peak as heaptrack sees it, split into the game's own
and what the GL driver, X and SDL's video allocate.

  python3 bench/memory_bench.py [--game build/release/app/vexlot] [--game OTHER/vexlot ...] [--runs 5]
                                [--no-heap]

Several --game programs are measured interleaved (round by round), so a shared machine's load
falls on all of them alike; each RSS and font figure is the median of the rounds (the heap is measured once
a program, heaptrack being slow and the heap the same from run to run).

Peak RSS is the kernel's high-water mark of the process (wait4's ru_maxrss): the heap, the stacks
and every page of the shared libraries the run touched. The heap split: heaptrack (Debian:
heaptrack; scripts/install-deps.sh with VEXLOT_WITH_HEAPTRACK=1) records each allocation with its
stack; of what is allocated at the moment of the heap's peak, an allocation whose stack passes
through the GL driver (libGL*, Mesa's DRI driver, LLVM), X (libX*, libxcb*), SDL, Wayland or D-Bus
(SDL's) is the driver's; every other one is the game's own (OpenAL's, SQLite's and the C
library's included). The font files: the .ttf mappings of /proc/PID/smaps, their resident pages
(Rss) and their size, 3 s into a window run (a build that reads the files into the heap maps none).
"""
import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from window_bench import ROOT, start_xvfb  # noqa: E402

# name, the game's arguments
HEADLESS = [
    ("level 35", ["--headless", "--level", "35", "--seconds", "10"]),
    ("menu", ["--headless", "--scene", "scenes/menu.json", "--seconds", "30"]),
]
WINDOW = [
    ("window, menu", ["--scene", "scenes/menu.json", "--seconds", "4"]),
    ("window, level 35", ["--level", "35", "--seconds", "4"]),
]
DRIVER = re.compile(r"(^|/)(libGL|libGLX|libGLdispatch|libglapi|libEGL|libgbm|libdrm|libLLVM|libX|libxcb|libxkbcommon|"
                    r"libwayland|libdecor|libSDL2|libdbus)|/dri/")
UNITS = {"B": 1, "K": 1e3, "M": 1e6, "G": 1e9}


def peak_rss_mb(game, args):
    data = tempfile.mkdtemp(prefix="vexlot_memory_bench_")
    try:
        proc = subprocess.Popen([game, "--data-dir", data] + args, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                env=dict(os.environ, ALSOFT_DRIVERS="null"))
        _, status, usage = os.wait4(proc.pid, 0)
        if os.waitstatus_to_exitcode(status) != 0:
            sys.exit(f"{game} {' '.join(args)} failed")
        return usage.ru_maxrss / 1024.0
    finally:
        shutil.rmtree(data, ignore_errors=True)


def font_mappings_kb(pid):
    """(resident, mapped) KB of the process's .ttf mappings now."""
    rss = mapped = 0
    in_font = False
    with open(f"/proc/{pid}/smaps") as f:
        for line in f:
            head = line.split()
            if re.match(r"^[0-9a-f]+-[0-9a-f]+ ", line):
                in_font = head[-1].endswith(".ttf")
            elif in_font and head[0] == "Rss:":
                rss += int(head[1])
            elif in_font and head[0] == "Size:":
                mapped += int(head[1])
    return rss, mapped


def window_memory(game, display, args):
    """(peak RSS MB, font resident KB, font mapped KB) of one window run, the font 3 s in."""
    data = tempfile.mkdtemp(prefix="vexlot_memory_bench_")
    try:
        proc = subprocess.Popen([game, "--data-dir", data, "--width", "540", "--height", "960"] + args,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                env=dict(os.environ, DISPLAY=display, ALSOFT_DRIVERS="null"))
        time.sleep(3)
        font = font_mappings_kb(proc.pid)
        _, status, usage = os.wait4(proc.pid, 0)
        if os.waitstatus_to_exitcode(status) != 0:
            sys.exit(f"{game} {' '.join(args)} failed in the window")
        return usage.ru_maxrss / 1024.0, font[0], font[1]
    finally:
        shutil.rmtree(data, ignore_errors=True)


def size(text):
    return float(text[:-1]) * UNITS[text[-1]] if text[-1] in UNITS else float(text)


def heap_split_mb(game, display, args):
    """(peak heap, the driver's part of it, the game's own) in MB, from one heaptrack run."""
    work = tempfile.mkdtemp(prefix="vexlot_memory_bench_")
    try:
        env = dict(os.environ, DISPLAY=display, ALSOFT_DRIVERS="null")
        subprocess.run(["heaptrack", "-o", os.path.join(work, "trace"), game, "--data-dir", os.path.join(work, "data"),
                        "--width", "540", "--height", "960"] + args, env=env, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, check=True)
        trace = next(os.path.join(work, f) for f in os.listdir(work) if f.startswith("trace"))
        # Every stack apart (-m 0), each with what it held at the heap's peak (-p).
        out = subprocess.run(["heaptrack_print", "-m", "0", "-p", "1", "-a", "0", "-T", "0", "-l", "0", "-n", "100000000", trace],
                             capture_output=True, text=True, check=True).stdout
    finally:
        shutil.rmtree(work, ignore_errors=True)
    total = size(re.search(r"peak heap memory consumption: (\S+)", out).group(1))
    driver = 0.0
    held, through = 0.0, False
    for line in out.split("\n"):
        m = re.match(r"(\S+) peak memory consumed over \d+ calls from", line)
        if m or line.startswith("MOST TEMPORARY") or line.startswith("total runtime"):
            if through:
                driver += held
            held, through = (size(m.group(1)) if m else 0.0), False
            continue
        dso = re.match(r"\s+in (\S+)", line)
        if dso and DRIVER.search(dso.group(1)):
            through = True
    return total / 1e6, driver / 1e6, (total - driver) / 1e6


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--game", action="append", help="a vexlot program (repeatable; default build/release/app/vexlot)")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--no-heap", action="store_true", help="leave out the window's heap (heaptrack)")
    parser.add_argument("--no-window", action="store_true", help="leave out the window's RSS and fonts (and its heap)")
    opts = parser.parse_args()
    games = opts.game or [os.path.join(ROOT, "build", "release", "app", "vexlot")]
    rss = {(g, name): [] for g in games for name, _ in HEADLESS}
    win = {(g, name): [] for g in games for name, _ in WINDOW}
    xvfb, display = (None, None) if opts.no_window else start_xvfb()
    try:
        for r in range(opts.runs):
            for name, args in HEADLESS:
                for g in games:
                    rss[(g, name)].append(peak_rss_mb(g, args))
            for name, args in WINDOW if display else []:
                for g in games:
                    win[(g, name)].append(window_memory(g, display, args))
            print(f"round {r + 1} of {opts.runs} done (load average {os.getloadavg()[0]:.1f})", file=sys.stderr)
    finally:
        if xvfb:
            xvfb.terminate()
            xvfb.wait()
    heap = {}
    if not opts.no_heap and not opts.no_window:
        if not shutil.which("heaptrack"):
            sys.exit("heaptrack is not installed (apt-get install heaptrack), or pass --no-heap")
        xvfb, display = start_xvfb()
        try:
            for name, args in WINDOW:
                for g in games:
                    heap[(g, name)] = heap_split_mb(g, display, args)
        finally:
            xvfb.terminate()
            xvfb.wait()
    print(f"load average at the end: {' '.join(f'{x:.1f}' for x in os.getloadavg())}")
    print(f"{'run':<17} {'program':<50} {'peak RSS MB':>12} {'(min-max)':>13}")
    for name, _ in HEADLESS:
        for g in games:
            v = rss[(g, name)]
            print(f"{name:<17} {g:<50} {statistics.median(v):12.1f} {f'({min(v):.1f}-{max(v):.1f})':>13}")
    if display:
        print(f"{'run':<17} {'program':<50} {'peak RSS MB':>12} {'(min-max)':>13} {'font Rss KB':>12} {'mapped KB':>10}")
        for name, _ in WINDOW:
            for g in games:
                v = win[(g, name)]
                peak = [x[0] for x in v]
                print(f"{name:<17} {g:<50} {statistics.median(peak):12.1f} {f'({min(peak):.1f}-{max(peak):.1f})':>13} "
                      f"{statistics.median(x[1] for x in v):12.0f} {statistics.median(x[2] for x in v):10.0f}")
    if heap:
        print(f"{'run':<17} {'program':<50} {'peak heap MB':>12} {'driver MB':>10} {'own MB':>8}")
        for name, _ in WINDOW:
            for g in games:
                total, driver, own = heap[(g, name)]
                print(f"{name:<17} {g:<50} {total:12.1f} {driver:10.1f} {own:8.1f}")


if __name__ == "__main__":
    main()
