#!/usr/bin/env python3
"""Tests keep away from the folders of the person who runs them. HOME and every XDG folder name
sentinel folders that hold a person's settings, saves and a Python start-up file; then
  - every test CTest knows is started in folders of its own: through the launcher, or as a test
    binary that carries the start-up code that gives it its own (the mark of its folder names);
  - tests of each kind run side by side, as `ctest -j` runs them: program runs headless and in a
    window, tests that set their own folders, scripts through the launcher; and a program run
    through the launcher as a script test makes one;
and every run passes, none of them shows the sentinel settings' name, the sentinel folders are as
they were, byte for byte, to the nanosecond of their times, and no test binary left its temporary
folders behind (a death test's child included).

  own_folders_test.py BUILD_DIR WORK_DIR LAUNCHER PROGRAM
"""

import concurrent.futures
import hashlib
import json
import mmap
import os
import shutil
import stat
import subprocess
import sys
import tempfile
import unittest

BUILD, WORK, LAUNCHER, PROGRAM = (os.path.abspath(a) for a in sys.argv[1:5])
MARK = b"tiru-own-test-folders"
NAME = "SentinelsName"

# What runs side by side: the tests that shared the person's settings folder and met each other's
# instance lock, a window run, tests that set folders of their own, and scripts.
SAMPLE = [
    "ReplayRun.AChoicePickedWithTheMouse",
    "ReplayRun.AChoicePickedWithTheKeys",
    "HeadlessTest.ABatchOfRandomScenariosEachEndsByItself",
    "HeadlessTest.StopsAtTheTimeLimit",
    "HistoryRun.OpeningAndClosingOnlyDelaysTheStory",
    "ProgramRunTest.ASignalDuringTheNameDialogEndsTheProgram",
    "Screenshot.IsTheFrameShownAtThatMoment",
    "BookmarkScreenTest.AClosedProgramDirectorySendsSlotsToTheDataDirectory",
    "InstalledContentTest.AScrambledScenarioIsDescrambledIntoTheCacheOnce",
    "layers.the_check_on_small_trees",
    "tiru_check.demo_is_clean",
    # A death test: its child, a test binary again, ends by _exit.
    "QuitSignals.ASignalFindingTheProgramStuckStillEndsIt",
]


def settings(name):
    return f"[tiru]\r\nName={name}\r\nMidi=False\r\nWave=False\r\nFontName=Sentinel\r\n".encode()


def make_sentinels(root):
    """The person's folders, the way a desktop session names them, each with something in it."""
    shutil.rmtree(root, ignore_errors=True)
    env = {
        "HOME": f"{root}/home", "XDG_CONFIG_HOME": f"{root}/config", "XDG_DATA_HOME": f"{root}/data",
        "XDG_CACHE_HOME": f"{root}/cache", "XDG_STATE_HOME": f"{root}/state",
        "XDG_RUNTIME_DIR": f"{root}/runtime", "XDG_PICTURES_DIR": f"{root}/pictures",
        "XDG_CONFIG_DIRS": f"{root}/config-dirs", "XDG_DATA_DIRS": f"{root}/data-dirs:/usr/share",
    }
    files = {
        "config/tiru_demo/KESTREL.INI": settings(NAME),
        "config/tiru_demo/tiru_demo.ini": b"[tiru]\nWindowScale=2\nMute=True\n",
        "config/user-dirs.dirs": f'XDG_PICTURES_DIR="{root}/pictures"\n'.encode(),
        "config-dirs/tiru_demo/KESTREL.INI": settings(NAME),
        "home/.config/tiru_demo/KESTREL.INI": settings(NAME),
        "home/.local/share/tiru_demo/SAVE1.DAT": b"\x01" * 257,
        "data/tiru_demo/SAVE1.DAT": b"\x01" * 257,
        "cache/tiru_demo/OPEN.SCN": b"EXIT:\r\n",
        "state/tiru_demo/history": b"sentinel\n",
        "pictures/tiru_demo/shot.png": b"sentinel\n",
        "home/Pictures/tiru_demo/shot.png": b"sentinel\n",
    }
    for path, data in files.items():
        os.makedirs(os.path.dirname(f"{root}/{path}"), exist_ok=True)
        with open(f"{root}/{path}", "wb") as f:
            f.write(data)
    os.makedirs(f"{root}/runtime", mode=0o700)
    os.makedirs(f"{root}/data-dirs")
    # A Python started with this HOME reads this: it leaves a trace in the sentinels.
    user_site = subprocess.run([sys.executable, "-c", "import site; print(site.getusersitepackages())"],
                               env=dict(os.environ, HOME=env["HOME"]), capture_output=True, text=True,
                               check=True).stdout.strip()
    os.makedirs(user_site)
    with open(f"{user_site}/usercustomize.py", "w") as f:
        f.write(f"open({root + '/home/python-was-here'!r}, 'w').close()\n")
    return env


def snapshot(root):
    """Every entry below ROOT: kind, rights, size, times to the nanosecond and the bytes."""
    out = {}
    for d, dirs, names in os.walk(root):
        for n in sorted(dirs + names):
            p = os.path.join(d, n)
            st = os.lstat(p)
            entry = (stat.filemode(st.st_mode), st.st_size, st.st_mtime_ns, st.st_ctime_ns)
            if stat.S_ISREG(st.st_mode):
                with open(p, "rb") as f:
                    entry += (hashlib.sha256(f.read()).hexdigest(),)
            out[os.path.relpath(p, root)] = entry
    return out


def ctest_tests(env):
    listing = subprocess.run(["ctest", "--test-dir", BUILD, "--show-only=json-v1"], env=env,
                             capture_output=True, text=True, check=True).stdout
    return {t["name"]: t for t in json.loads(listing)["tests"]}


def prop(test, name, default=None):
    for p in test.get("properties", []):
        if p["name"] == name:
            return p["value"]
    return default


def is_launcher(path):
    return os.path.exists(path) and os.path.samefile(path, LAUNCHER)


def carries_mark(path, cache={}):
    if path not in cache:
        with open(path, "rb") as f, mmap.mmap(f.fileno(), 0, access=mmap.ACCESS_READ) as m:
            cache[path] = m.find(MARK) >= 0
    return cache[path]


class OwnFolders(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.root = os.path.join(WORK, "sentinel")
        sentinel = make_sentinels(cls.root)
        cls.env = dict(os.environ, **sentinel)
        # Where the test binaries of the sample make their folders, and must leave none.
        cls.tmp = tempfile.mkdtemp(prefix="own-folders-test.")
        cls.before = snapshot(cls.root)
        cls.tests = ctest_tests(cls.env)
        missing = [name for name in SAMPLE if name not in cls.tests]
        if missing:
            raise AssertionError(f"tests of the sample that CTest does not know: {missing}")
        jobs = []
        for name in SAMPLE:
            t = cls.tests[name]
            env = dict(cls.env)
            env.update(v.split("=", 1) for v in prop(t, "ENVIRONMENT", []))
            command = t["command"]
            if is_launcher(command[0]):
                # Not the folder of the same test that CTest may be running beside this one.
                command = [LAUNCHER, os.path.join(WORK, "folders", name)] + command[2:]
            else:
                env["TMPDIR"] = cls.tmp
            jobs.append((name, command, prop(t, "WORKING_DIRECTORY", BUILD), env))
        # A program run as a script test makes one: through the launcher.
        jobs.append(("program", [LAUNCHER, os.path.join(WORK, "program-run"), PROGRAM, "--headless", "OPEN.SCN",
                                 "--run-for", "3", "--trace", "-"],
                     WORK, dict(cls.env, QT_QPA_PLATFORM="offscreen", SDL_AUDIODRIVER="dummy")))

        def run(job):
            name, command, cwd, env = job
            p = subprocess.run(command, cwd=cwd, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                               timeout=600)
            return name, (p.returncode, p.stdout.decode(errors="replace"))

        with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
            cls.results = dict(pool.map(run, jobs))
        cls.after = snapshot(cls.root)

    def test_every_test_is_started_in_folders_of_its_own(self):
        self.assertGreater(len(self.tests), len(SAMPLE))
        outside, folders = [], {}
        for name, t in self.tests.items():
            command = t["command"]
            if is_launcher(command[0]):
                folders.setdefault(command[1], []).append(name)
            elif not os.path.isfile(command[0]) or not carries_mark(command[0]):
                outside.append(f"{name} ({command[0]})")
        self.assertEqual(outside, [], "tests in the caller's folders")
        self.assertEqual([n for n in folders.values() if len(n) > 1], [], "tests that share a folder")

    def test_the_runs_pass(self):
        for name, (code, out) in self.results.items():
            with self.subTest(run=name):
                self.assertEqual(code, 0, out[-3000:])
        trace = self.results["program"][1]
        self.assertRegex(trace, r"(?m)^\d+ settings read Name=")
        self.assertRegex(trace, r"(?m)^\d+ end timeout$")

    def test_nothing_of_the_sentinels_is_read(self):
        for name, (_, out) in self.results.items():
            with self.subTest(run=name):
                self.assertEqual([line for line in out.splitlines() if NAME in line][:5], [])

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp, ignore_errors=True)

    def test_test_binaries_leave_no_folders_behind(self):
        self.assertEqual([n for n in os.listdir(self.tmp) if n.startswith(MARK.decode())], [])

    def test_nothing_in_the_sentinels_changes(self):
        changed = sorted(p for p in self.before.keys() | self.after.keys()
                         if self.before.get(p) != self.after.get(p))
        self.assertEqual(changed, [])


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
