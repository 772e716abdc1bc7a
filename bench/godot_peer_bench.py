#!/usr/bin/env python3
"""The timed frame beside its peer: the game's `BM_FrameDensestLevelAllCarsDriving` (argument 0,
no log file) and the same level logic ported to Godot 3 (bench/godot_peer), run headless with each
of Godot's two 3D physics engines, Bullet and GodotPhysics. Prints each frame and the ratio of the
game's frame to Godot's (below 1: the game's frame is cheaper).

  python3 bench/godot_peer_bench.py [--bench build/bench/bench/bench_gameplay_bench] [--bench OTHER ...]
                                    [--rounds 5] [--peer-runs 200] [--levels DIR]

Every --bench is a Release build of bench_gameplay_bench (several may be given: an older build's
beside the current one). Each is measured against the peer driving the level file of its own
checkout (the assets/levels folder above the program; --levels names one folder for all), since
the densest level's gates and routes change from build to build. Round by round every program and
both engines run once, in turn, so a shared machine's load falls on all alike; each figure is the
median of the rounds, each ratio the median of the rounds' ratios. The game's figure is the median
of its benchmark's five repetitions, a repetition the mean time of a frame; the peer's is the mean
time of a frame over all its timed frames (30 a lot, the lot built afresh outside them), with the
median frame beside it. Both are wall times (the game's CPU time is shown too; both run on one
thread). The load average is shown for each round.

Godot's headless run-time comes from Debian (godot3-server, 3.2.3): installed with apt-get when
absent, as root; nothing else is fetched. Neither program makes a connection; as root each run is
also kept in a network namespace of its own with no interface up (unshare --net), so nothing
could leave the machine whatever it tried.
"""
import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PEER = os.path.join(ROOT, "bench", "godot_peer")
GODOT = "godot3-server"
# The benchmark's name: "/0/repeats:5" now, "/repeats:5" in builds from before its log-file case.
FILTER = "^BM_FrameDensestLevelAllCarsDriving(/0)?/repeats"
ENGINES = [("Bullet", "BulletPhysicsServer"), ("GodotPhysics", "PhysicsServerSW")]


def ensure_godot():
    if shutil.which(GODOT):
        return
    if os.geteuid() != 0:
        sys.exit(f"{GODOT} is not installed: apt-get install godot3-server (as root), or run this as root")
    print(f"installing {GODOT} from Debian ...", flush=True)
    subprocess.run(["apt-get", "install", "-y", "--no-install-recommends", GODOT], check=True,
                   env=dict(os.environ, DEBIAN_FRONTEND="noninteractive"), stdout=subprocess.DEVNULL)
    if not shutil.which(GODOT):
        sys.exit(f"{GODOT} is still missing after apt-get")


def isolated_prefix():
    """The command prefix that runs a program with no network at all, when this user may."""
    if os.geteuid() == 0 and shutil.which("unshare"):
        if subprocess.run(["unshare", "--net", "true"], stderr=subprocess.DEVNULL).returncode == 0:
            return ["unshare", "--net"]
    return []


def levels_of(bench):
    """The assets/levels folder of the checkout a bench program was built in."""
    d = os.path.dirname(os.path.abspath(bench))
    while d != os.path.dirname(d):
        if os.path.isdir(os.path.join(d, "assets", "levels")):
            return os.path.join(d, "assets", "levels")
        d = os.path.dirname(d)
    sys.exit(f"no assets/levels above {bench}: give --levels")


def densest_level(folder):
    """The first level file with the most cars, as the game's benchmark picks it."""
    best, most = None, 0
    for name in sorted(n for n in os.listdir(folder) if n.startswith("level_") and n.endswith(".json")):
        with open(os.path.join(folder, name)) as f:
            cars = len(json.load(f)["cars"])
        if cars > most:
            best, most = os.path.abspath(os.path.join(folder, name)), cars
    return best, most


def run_ours(bench, prefix):
    # The benchmark writes its scene into the temporary folder under a fixed name: a folder of its
    # own keeps other runs of it on the machine from writing the same file meanwhile.
    work = tempfile.mkdtemp(prefix="vexlot_godot_peer_")
    try:
        out = subprocess.run(prefix + [bench, f"--benchmark_filter={FILTER}", "--benchmark_format=json"], capture_output=True,
                             text=True, env=dict(os.environ, ALSOFT_DRIVERS="null", TMPDIR=work))
    finally:
        shutil.rmtree(work, ignore_errors=True)
    if out.returncode != 0:
        sys.exit(f"{bench} failed:\n{out.stderr[-2000:]}")
    rows = [b for b in json.loads(out.stdout)["benchmarks"] if b.get("aggregate_name") == "median"]
    if len(rows) != 1:
        sys.exit(f"{bench}: expected one median of BM_FrameDensestLevelAllCarsDriving, got {len(rows)}")
    scale = {"ns": 1e-3, "us": 1.0, "ms": 1e3}[rows[0]["time_unit"]]
    return {"wall_us": rows[0]["real_time"] * scale, "cpu_us": rows[0]["cpu_time"] * scale, "label": rows[0].get("label", "")}


def run_peer(engine, server, level, peer_runs, prefix):
    work = tempfile.mkdtemp(prefix="vexlot_godot_peer_")
    try:
        project = os.path.join(work, "project")
        shutil.copytree(PEER, project, ignore=shutil.ignore_patterns("README.md"))
        with open(os.path.join(project, "override.cfg"), "w") as f:
            f.write(f'[physics]\n\n3d/physics_engine="{engine}"\n')
        # Godot's user folders (settings, logs) go to the temporary folder too.
        env = dict(os.environ, HOME=work, XDG_DATA_HOME=os.path.join(work, "data"), XDG_CONFIG_HOME=os.path.join(work, "config"),
                   XDG_CACHE_HOME=os.path.join(work, "cache"), LC_ALL="C.UTF-8")
        out = subprocess.run(prefix + [GODOT, "--path", project, "-s", "res://main.gd", "--fixed-fps", "60",
                                       f"--peer-level={level}", f"--peer-runs={peer_runs}"],
                             capture_output=True, text=True, env=env, timeout=600)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    lines = [l for l in out.stdout.splitlines() if l.startswith("{")]
    if out.returncode != 0 or not lines:
        sys.exit(f"the peer ({engine}) failed:\n{out.stdout[-2000:]}\n{out.stderr[-2000:]}")
    result = json.loads(lines[-1])
    if result["physics_server"] != server:
        sys.exit(f"the peer ran {result['physics_server']}, not {engine}")
    return result


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--bench", action="append", help="a bench_gameplay_bench program (repeatable)")
    ap.add_argument("--rounds", type=int, default=5)
    ap.add_argument("--peer-runs", type=int, default=200, help="lots the peer drives for 30 frames each, a round")
    ap.add_argument("--levels", help="the folder of level files for every program (default: each one's own checkout's)")
    args = ap.parse_args()
    benches = args.bench or [os.path.join(ROOT, "build", "bench", "bench", "bench_gameplay_bench")]
    for b in benches:
        if not os.access(b, os.X_OK):
            sys.exit(f"{b}: no such program (a Release build: cmake -B build/bench -DCMAKE_BUILD_TYPE=Release)")
    ensure_godot()
    version = subprocess.run([GODOT, "--version"], capture_output=True, text=True).stdout.strip().split(".stable")[0]
    prefix = isolated_prefix()
    level_of = {b: densest_level(args.levels or levels_of(b))[0] for b in benches}
    levels = sorted(set(level_of.values()))

    ours = {b: [] for b in benches}
    peer = {(level, e): [] for level in levels for e, _ in ENGINES}
    loads = []
    for r in range(args.rounds):
        load_from = os.getloadavg()[0]
        for b in benches:
            ours[b].append(run_ours(b, prefix))
            for e, server in ENGINES:
                key = (level_of[b], e)
                if len(peer[key]) == r:  # once a round for each level
                    peer[key].append(run_peer(e, server, level_of[b], args.peer_runs, prefix))
        loads.append((load_from, os.getloadavg()[0]))
        print(f"round {r + 1}/{args.rounds} done, load {loads[-1][0]:.1f} -> {loads[-1][1]:.1f}", file=sys.stderr, flush=True)

    med = statistics.median
    all_loads = [x for pair in loads for x in pair]
    print(f"{args.rounds} rounds interleaved, load average {min(all_loads):.1f}-{max(all_loads):.1f} "
          f"(median {med(all_loads):.1f}){'' if prefix else '; not in a network namespace (not root)'}")
    for level in levels:
        for e, _ in ENGINES:
            rs = peer[(level, e)]
            work = rs[-1]["per_run"]
            print(f"peer, Godot {version} {e:<12} {os.path.relpath(level, ROOT)} ({rs[-1]['cars']} cars):"
                  f" frame {med(x['mean_us'] for x in rs):7.1f} us (median frame {med(x['median_us'] for x in rs):.1f} us,"
                  f" its scripts {med(x['scripts_mean_us'] for x in rs):.1f} us,"
                  f" empty loop {med(x['empty_mean_us'] for x in rs):.1f} us;"
                  f" a lot: {work['reverse_starts']:.0f} reversals, {work['front_hits']:.0f} front hits,"
                  f" {work['probe_car_hits']:.0f} probes seeing a car, {work['exits']:.0f} exits)")
    for b in benches:
        rs = ours[b]
        print(f"ours {os.path.relpath(b, ROOT)} [{rs[-1]['label']}]: frame {med(x['wall_us'] for x in rs):.1f} us"
              f" (CPU {med(x['cpu_us'] for x in rs):.1f} us)")
        for e, _ in ENGINES:
            ratios = [o["wall_us"] / p["mean_us"] for o, p in zip(rs, peer[(level_of[b], e)])]
            print(f"  ours / Godot with {e:<12}: {med(ratios):.3f}x (rounds {min(ratios):.3f}-{max(ratios):.3f})")


if __name__ == "__main__":
    main()
