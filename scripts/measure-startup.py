#!/usr/bin/env python3
"""Start-up and memory of the player against a bare Qt window, under Xvfb.

Builds tiru_demo and bare_window (a Qt Widgets window of our own that shows one 640x480 image, built
with the same flags), then runs both programs interleaved and prints medians and ratios:

  first frame   exec to the first frame shown. Both wait until the X server has put the window on
                the screen, paint their frame at once (a synchronous repaint, handed to the server)
                and end: the player with --exit-on-first-frame, the bare window by itself. The time
                is from before the exec to the end of the process, the same for both.
  peak memory   VmHWM at the first waiting choice of the demo, music playing (a window run on the
                real clock; the trace says when the choice is up), against VmHWM of the bare window
                while it shows its image.
  headless      a headless run to the first choice (virtual time) against the wall time it took.

Usage: scripts/measure-startup.py [--build DIR] [--runs N] [--soundfont FILE] [--no-build]
                                  [--bin DIR] [--skip first,memory,headless]
--soundfont sets TIRU_SOUNDFONT for the player (else it finds its own, as a person's run does).
--bin measures the programs of another build's bin folder (a copy kept from before a change).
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


def start_xvfb():
    read_fd, write_fd = os.pipe()
    xvfb = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
        pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_fd)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(read_fd, 16)
        if not chunk:
            sys.exit("Xvfb did not start")
        number += chunk
    os.close(read_fd)
    return xvfb, ":" + number.decode().strip()


def fresh_env(base, display, soundfont):
    """An environment of folders of its own: no person's settings, saves or caches."""
    home = tempfile.mkdtemp(prefix="measure-", dir=base)
    env = {k: v for k, v in os.environ.items() if not k.startswith("XDG_")}
    env.update(HOME=home, XDG_CONFIG_HOME=home + "/config", XDG_DATA_HOME=home + "/data",
               XDG_CACHE_HOME=home + "/cache", XDG_STATE_HOME=home + "/state",
               XDG_RUNTIME_DIR=home + "/run", DISPLAY=display, SDL_AUDIODRIVER="dummy")
    os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700)
    env.pop("WAYLAND_DISPLAY", None)
    env.pop("QT_QPA_PLATFORM", None)
    env.pop("TIRU_SOUNDFONT", None)
    if soundfont:
        env["TIRU_SOUNDFONT"] = soundfont
    return home, env


def timed_run(argv, env):
    start = time.perf_counter()
    rc = subprocess.run(argv, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode
    elapsed = time.perf_counter() - start
    if rc != 0:
        sys.exit(f"{argv[0]} ended with {rc}")
    return elapsed


def vm_hwm_kb(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return 0


def end(proc):
    proc.send_signal(signal.SIGTERM)
    try:
        proc.wait(timeout=20)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()


def player_memory(demo, env, home):
    """VmHWM of a window run once its first choice waits, music playing."""
    trace = os.path.join(home, "trace.txt")
    proc = subprocess.Popen([demo, "--answers", "OK,Window", "--trace", trace], env=env,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    deadline = time.monotonic() + 600
    playing = False
    try:
        while time.monotonic() < deadline:
            time.sleep(0.2)
            if proc.poll() is not None:
                sys.exit("the player ended before its first choice")
            try:
                with open(trace, encoding="utf-8", errors="replace") as f:
                    text = f.read()
            except FileNotFoundError:
                continue
            playing = playing or " mci play " in text
            if re.search(r"^\d+ cmd SELECT3:", text, re.M):
                time.sleep(1.0)  # the choice window drawn, the runner waiting
                if not playing:
                    sys.exit("no music played before the first choice")
                return vm_hwm_kb(proc.pid)
        with open(trace, encoding="utf-8", errors="replace") as f:
            last = f.readlines()[-5:]
        sys.exit("the first choice did not come within 600 s; the trace ends:\n" + "".join(last))
    finally:
        end(proc)


def bare_memory(bare, env):
    proc = subprocess.Popen([bare, "--hold"], env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                            text=True)
    try:
        if proc.stdout.readline().strip() != "shown":
            sys.exit("the bare window did not show")
        time.sleep(1.0)
        return vm_hwm_kb(proc.pid)
    finally:
        end(proc)


def first_choice_ms(demo, env, home):
    trace = os.path.join(home, "probe.txt")
    subprocess.run([demo, "--headless", "OPEN.SCN", "--run-for", "300", "--trace", trace], env=env,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    with open(trace, encoding="utf-8") as f:
        for line in f:
            m = re.match(r"(\d+) cmd SELECT3:", line)
            if m:
                return int(m.group(1))
    sys.exit("the headless run met no choice")


def med(values):
    return statistics.median(values)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--build", default=os.path.join(ROOT, "build"))
    ap.add_argument("--bin", help="the folder of the programs (default: BUILD/bin)")
    ap.add_argument("--runs", type=int, default=7)
    ap.add_argument("--soundfont")
    ap.add_argument("--no-build", action="store_true")
    ap.add_argument("--skip", default="", help="comma separated: first, memory, headless")
    a = ap.parse_args()
    if a.runs < 7:
        sys.exit("--runs: at least 7")
    skip = set(filter(None, a.skip.split(",")))
    bindir = a.bin or os.path.join(a.build, "bin")
    if not a.no_build:
        subprocess.run(["cmake", "--build", a.build, "-j", "6", "--target", "tiru_demo", "bare_window"],
                       check=True, stdout=subprocess.DEVNULL)
    demo = os.path.join(bindir, "tiru_demo")
    bare = os.path.join(a.build, "bin", "bare_window")
    base = tempfile.mkdtemp(prefix="measure-startup-")
    xvfb, display = start_xvfb()
    try:
        print(f"player {demo}, baseline {bare}, {a.runs} runs each, Xvfb {display}, soundfont "
              f"{a.soundfont or '(found by the player)'}")
        if "first" not in skip:
            player_t, bare_t = [], []
            for i in range(a.runs):
                # Interleaved, the order swapped each round, each run in fresh folders.
                order = [("bare", bare_t), ("player", player_t)]
                if i % 2:
                    order.reverse()
                for name, out in order:
                    home, env = fresh_env(base, display, a.soundfont)
                    if name == "bare":
                        out.append(timed_run([bare], env))
                    else:
                        out.append(timed_run([demo, "--exit-on-first-frame", "--answers", "OK,Window"], env))
            print(f"first frame: player {med(player_t) * 1000:.1f} ms, bare window {med(bare_t) * 1000:.1f} ms,"
                  f" ratio {med(player_t) / med(bare_t):.2f}x")
            print("  player runs ms: " + " ".join(f"{t * 1000:.0f}" for t in player_t))
            print("  bare runs ms:   " + " ".join(f"{t * 1000:.0f}" for t in bare_t))
        if "memory" not in skip:
            player_m, bare_m = [], []
            for i in range(a.runs):
                home, env = fresh_env(base, display, a.soundfont)
                bare_m.append(bare_memory(bare, env))
                home, env = fresh_env(base, display, a.soundfont)
                player_m.append(player_memory(demo, env, home))
            print(f"peak memory at the first choice: player {med(player_m) / 1024:.1f} MB, bare window "
                  f"{med(bare_m) / 1024:.1f} MB, ratio {med(player_m) / med(bare_m):.2f}x")
            print("  player MB: " + " ".join(f"{m / 1024:.1f}" for m in player_m))
        if "headless" not in skip:
            home, env = fresh_env(base, display, a.soundfont)
            choice = first_choice_ms(demo, env, home)
            walls = []
            for _ in range(a.runs):
                home, env = fresh_env(base, display, a.soundfont)
                walls.append(timed_run([demo, "--headless", "OPEN.SCN", "--run-for", f"{choice / 1000:.3f}"], env))
            print(f"headless to the first choice ({choice} ms of play): {med(walls) * 1000:.0f} ms wall, "
                  f"{choice / 1000 / med(walls):.0f}x real time")
            print("  runs ms: " + " ".join(f"{t * 1000:.0f}" for t in walls))
    finally:
        xvfb.terminate()
        xvfb.wait()
        shutil.rmtree(base, ignore_errors=True)


if __name__ == "__main__":
    main()
