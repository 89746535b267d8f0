#!/usr/bin/env python3
"""How fast headless runs of the bundled demo write their frames, against real time.

Each run plays SECONDS of virtual time with --frames into a fresh folder; the wall time of the
whole run is taken, and the rate is SECONDS / wall time ("30x": 30 s of play per second). With
several programs (an older build's and this one) their runs take turns, so the machine's load
falls on both alike. Prints every run, then per program the median wall time and rate, the frame
count, the folder's size and the median peak memory (resident) of the runs.

usage: frames-rate.py [--seconds N] [--runs R] [--keep DIR] [PROGRAM ...]
PROGRAM defaults to build/bin/tiru_demo; the content is the one beside each program. --keep
leaves the last run's frames of program i in DIR/i (to compare two programs' frames).
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time


def run(program, seconds, frames, home):
    env = dict(os.environ)
    env.update({"HOME": home, "XDG_CONFIG_HOME": os.path.join(home, "config"),
                "XDG_DATA_HOME": os.path.join(home, "data"), "XDG_CACHE_HOME": os.path.join(home, "cache"),
                "XDG_STATE_HOME": os.path.join(home, "state"), "XDG_RUNTIME_DIR": os.path.join(home, "run")})
    os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700, exist_ok=True)
    start = time.monotonic()
    child = subprocess.Popen([program, "--headless", "OPEN.SCN", "--run-for", str(seconds), "--frames", frames],
                             env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(child.pid, 0)
    wall = time.monotonic() - start
    child.returncode = os.waitstatus_to_exitcode(status)
    if child.returncode != 0:
        sys.exit(f"{program} ended with {child.returncode}")
    return wall, usage.ru_maxrss / 1024  # MB


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--seconds", type=float, default=60)
    ap.add_argument("--runs", type=int, default=7)
    ap.add_argument("--keep")
    ap.add_argument("programs", nargs="*", default=[os.path.join(root, "build", "bin", "tiru_demo")])
    a = ap.parse_args()
    walls = {p: [] for p in a.programs}
    peaks = {p: [] for p in a.programs}
    sizes = {}
    with tempfile.TemporaryDirectory(prefix="frames-rate-") as work:
        for r in range(a.runs):
            for i, p in enumerate(a.programs):
                frames = os.path.join(work, f"frames{i}")
                shutil.rmtree(frames, ignore_errors=True)
                home = os.path.join(work, f"home{i}")
                shutil.rmtree(home, ignore_errors=True)
                os.makedirs(home)
                wall, peak = run(p, a.seconds, frames, home)
                walls[p].append(wall)
                peaks[p].append(peak)
                names = os.listdir(frames)
                sizes[p] = (len(names), sum(os.path.getsize(os.path.join(frames, n)) for n in names))
                print(f"run {r + 1} {p}: {wall:.2f} s wall, {a.seconds / wall:.1f}x real time, peak {peak:.0f} MB",
                      flush=True)
                if a.keep and r == a.runs - 1:
                    target = os.path.join(a.keep, str(i))
                    shutil.rmtree(target, ignore_errors=True)
                    shutil.copytree(frames, target)
    for p in a.programs:
        m = statistics.median(walls[p])
        count, size = sizes[p]
        print(f"{p}: median {m:.2f} s for {a.seconds:g} s of play = {a.seconds / m:.1f}x real time; "
              f"peak memory {statistics.median(peaks[p]):.0f} MB; {count} frames, {size / 1e6:.1f} MB of files")


if __name__ == "__main__":
    main()
