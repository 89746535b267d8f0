#!/usr/bin/env python3
"""Fails when a source folder includes a folder of a higher layer, or when folders include each
other in a circle. Reads the #include "..." lines of every C and C++ source of the work tree that
git does not ignore.

Layers, bottom up; a folder includes only its own folder and folders of lower layers:

  platform < effects < toolkit < engine < graphics | message | sound < screens < shell

graphics, message and sound are siblings on one layer and include none of each other: what two of
them share belongs to the engine or the toolkit below them. shell/app and shell/debug are one
folder here. Tests, benchmarks and test support (any tests/, bench/ or testing/ folder), tools/
and fuzz/ stand on top and may include anything, but nothing of the program includes them.

Qt stays in the desktop backends: a Qt header (#include <Q...>, <Qt...>, <q....h>) is refused
outside toolkit/qt/, shell/ and the folders on top, except in the files of QT_REMAINING, the
files still to be moved off Qt. That list only shrinks: a listed file that no longer includes Qt
fails the check until it is taken off. Only direct includes count: a file off the list can
still reach Qt through a header on it (toolkit/frmMain.h through toolkit/forms.h), which the
build's link of the core without Qt settles. The toolkit's core (toolkit/core/) includes only
itself and the platform layer.

Usage: check-layers.py [REPO_ROOT]   (default: the repository this script is in)
"""

import os
import re
import subprocess
import sys

RANK = {
    "platform": 0,
    "effects": 1,
    "toolkit": 2,
    "engine": 3,
    "graphics": 4,
    "message": 4,
    "sound": 4,
    "screens": 5,
    "shell": 6,
}
TOP = 7  # tests, benchmarks, test support, tools, fuzz
TOP_FOLDERS = {"tools", "fuzz"}
TEST_PARTS = {"tests", "bench", "testing"}

# Wrong-way arrows that are known and owned: (including file, included file) -> who removes it.
# An entry that no longer matches an include fails the check, so the list only shrinks.
ALLOWED = {
}

# Program files that still include a Qt header, and so still need the desktop build.
# An entry whose file includes no Qt header any more fails the check: take it off.
QT_REMAINING = {
    # the scenario engine
    "engine/TextLoad.h",
    # the message window
    "message/DatePlate.cpp",
    "message/MessageWindow.h",
    # the forms services, until they split into the core and toolkit/qt/
    "toolkit/EscapeControls.h",
    "toolkit/Gamepads.cpp",
    "toolkit/InputServices.cpp",
    "toolkit/NativeControls.h",
    "toolkit/Services.cpp",
    "toolkit/forms.h",
}
# Where Qt may be included: the desktop backend and shell (and everything on top).
QT_FOLDERS = ("toolkit/qt/", "shell/")
QT_INCLUDE = re.compile(r'^\s*#\s*include\s*<(Q[A-Za-z0-9_]*|q[a-z0-9_]+\.h)[/>]')
CORE = "toolkit/core/"
CORE_MAY_INCLUDE = (CORE, "platform/")

SOURCE_EXT = (".c", ".cc", ".cpp", ".h", ".hpp", ".inc")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
# Where the build finds headers that are not named from the repository root.
EXTRA_DIRS = ("platform/include", "effects", "platform/tests")


def tracked_sources(root):
    try:
        out = subprocess.run(["git", "-C", root, "ls-files", "--cached", "--others",
                              "--exclude-standard"], check=True, capture_output=True,
                             text=True).stdout.split("\n")
    except (OSError, subprocess.CalledProcessError):
        # An unpacked source tree: every folder but hidden ones and build trees.
        out = []
        for d, dirs, names in os.walk(root):
            dirs[:] = [x for x in dirs if not x.startswith((".", "build"))]
            out += [os.path.relpath(os.path.join(d, n), root) for n in names]
    return sorted(f for f in out if f.endswith(SOURCE_EXT) and "/" in f
                  and os.path.isfile(os.path.join(root, f)))  # not deleted but not yet staged


def unit(path):
    """The folder a file belongs to and its rank, or None for files outside the layers."""
    parts = path.split("/")
    if TEST_PARTS.intersection(parts[:-1]) or parts[0] in TOP_FOLDERS:
        return "/".join(parts[:-1]), TOP
    if parts[0] in RANK:
        return parts[0], RANK[parts[0]]
    return None


def resolve(root, including, name, files):
    here = os.path.dirname(including)
    for base in (here, "") + EXTRA_DIRS:
        cand = os.path.normpath(os.path.join(base, name))
        if cand in files:
            return cand
    return None


def find_circle(graph):
    """One circle of folders as a list, or None."""
    state = {}
    stack = []

    def visit(node):
        state[node] = 1
        stack.append(node)
        for nxt in sorted(graph.get(node, ())):
            if state.get(nxt) == 1:
                return stack[stack.index(nxt):] + [nxt]
            if nxt not in state:
                found = visit(nxt)
                if found:
                    return found
        stack.pop()
        state[node] = 2
        return None

    for node in sorted(graph):
        if node not in state:
            found = visit(node)
            if found:
                return found
    return None


def check(root, allowed, qt_remaining=frozenset()):
    """The problems found under root, as lines to print, and the number of sources read."""
    sources = tracked_sources(root)
    files = set(sources)
    errors = []
    used_allowances = set()
    qt_seen = set()
    graph = {}  # folder -> folders it includes: program code only, allowed arrows left out
    for src in sources:
        here = unit(src)
        if here is None:
            continue
        with open(os.path.join(root, src), encoding="utf-8", errors="replace") as fh:
            lines = fh.readlines()
        qt_allowed = here[1] == TOP or src.startswith(QT_FOLDERS)
        for lineno, line in enumerate(lines, 1):
            if not qt_allowed and QT_INCLUDE.match(line):
                if src in qt_remaining:
                    qt_seen.add(src)
                else:
                    errors.append(f"{src}:{lineno}: includes a Qt header outside the desktop backend "
                                  "(toolkit/qt/, shell/)")
            m = INCLUDE.match(line)
            if not m:
                continue
            target = resolve(root, src, m.group(1), files)
            if target is None:
                errors.append(f'{src}:{lineno}: "{m.group(1)}" is no file of the repository')
                continue
            if (src.startswith(CORE) and here[1] != TOP
                    and not target.startswith(CORE_MAY_INCLUDE)):
                errors.append(f"{src}:{lineno}: includes {target}: the toolkit's core includes "
                              "only itself and the platform layer")
            there = unit(target)
            if there is None or there[0] == here[0] or here[1] == TOP:
                continue
            if (src, target) in allowed:
                used_allowances.add((src, target))
                continue
            graph.setdefault(here[0], set()).add(there[0])
            if there[1] < here[1]:
                continue
            kind = "a sibling" if there[1] == here[1] else "a higher layer"
            errors.append(f"{src}:{lineno}: includes {target}, {kind} ({here[0]} -> {there[0]})")
    for stale in sorted(set(allowed) - used_allowances):
        errors.append(f"allowed arrow {stale[0]} -> {stale[1]} is gone: remove it from ALLOWED "
                      "in scripts/check-layers.py")
    for stale in sorted(set(qt_remaining) - qt_seen):
        errors.append(f"{stale} includes no Qt header any more: remove it from QT_REMAINING "
                      "in scripts/check-layers.py")
    circle = find_circle(graph)
    if circle:
        errors.append("folders include each other in a circle: " + " -> ".join(circle))
    return errors, len(sources)


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    errors, count = check(os.path.abspath(root), ALLOWED, QT_REMAINING)
    for e in errors:
        print(e)
    if errors:
        print(f"check-layers: {len(errors)} problem(s)")
        return 1
    print(f"check-layers: {count} sources, layers hold")
    return 0


if __name__ == "__main__":
    sys.exit(main())
