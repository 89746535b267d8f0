#!/usr/bin/env python3
"""The include-layer check on small trees: each case's files, its allowed arrows, the problems
the check must report (none: the tree passes) and, where given, the files still allowed Qt. Each tree is checked as a plain folder and as a git
work tree whose files are not yet added."""

import importlib.util
import os
import subprocess
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
spec = importlib.util.spec_from_file_location("check_layers",
                                              os.path.join(HERE, "..", "check-layers.py"))
check_layers = importlib.util.module_from_spec(spec)
spec.loader.exec_module(check_layers)


def inc(*names):
    return "".join(f'#include "{n}"\n' for n in names)


CASES = [
    ("each folder includes lower layers only",
     {"platform/include/platform/gdi.h": "",
      "platform/src/internal.h": "",
      "platform/src/gdi.cpp": inc("internal.h", "platform/gdi.h"),
      "toolkit/forms.h": inc("platform/gdi.h"),
      "engine/Run.cpp": inc("toolkit/forms.h", "platform/gdi.h"),
      "graphics/Draw.cpp": inc("engine/Run.h"), "engine/Run.h": "",
      "screens/Map.cpp": inc("graphics/Draw.h", "message/Box.h", "sound/Play.h"),
      "graphics/Draw.h": "", "message/Box.h": "", "sound/Play.h": "",
      "shell/app/Main.cpp": inc("screens/Map.h", "shell/debug/Debug.h"),
      "screens/Map.h": "", "shell/debug/Debug.h": ""},
     {}, []),
    ("tests, benchmarks, test support, tools and fuzz include anything",
     {"shell/app/Main.h": "", "engine/tests/Fixture.h": "",
      "toolkit/testing/TestMain.cpp": inc("shell/app/Main.h"),
      "platform/tests/raster_test.cpp": inc("shell/app/Main.h"),
      "screens/bench/bench.cpp": inc("engine/tests/Fixture.h", "shell/app/Main.h"),
      "tools/Tool.cpp": inc("shell/app/Main.h"), "fuzz/fuzz_x.cpp": inc("engine/tests/Fixture.h")},
     {}, []),
    ("an include into a higher layer",
     {"toolkit/forms.cpp": inc("engine/Run.h"), "engine/Run.h": ""},
     {}, ["toolkit/forms.cpp:1: includes engine/Run.h, a higher layer (toolkit -> engine)"]),
    ("the same, named from the including file's folder",
     {"engine/Run.cpp": "\n" + inc("../screens/Map.h"), "screens/Map.h": ""},
     {}, ["engine/Run.cpp:2: includes screens/Map.h, a higher layer (engine -> screens)"]),
    ("siblings",
     {"graphics/Draw.cpp": inc("message/Box.h"), "message/Box.h": ""},
     {}, ["graphics/Draw.cpp:1: includes message/Box.h, a sibling (graphics -> message)"]),
    ("program code including test code",
     {"engine/Run.cpp": inc("engine/tests/Fixture.h"), "engine/tests/Fixture.h": ""},
     {}, ["engine/Run.cpp:1: includes engine/tests/Fixture.h, a higher layer"]),
    ("a header that is nowhere",
     {"engine/Run.cpp": inc("Missing.h")},
     {}, ['engine/Run.cpp:1: "Missing.h" is no file of the repository']),
    ("two folders including each other",
     {"toolkit/forms.cpp": inc("engine/Run.h"), "engine/Run.h": "",
      "engine/Run.cpp": inc("toolkit/forms.h"), "toolkit/forms.h": ""},
     {}, ["a higher layer (toolkit -> engine)",
          "folders include each other in a circle: engine -> toolkit -> engine"]),
    ("an allowed arrow, and its circle",
     {"message/Input.cpp": inc("screens/Logo.h"), "screens/Logo.h": "",
      "screens/Map.cpp": inc("message/Input.h"), "message/Input.h": ""},
     {("message/Input.cpp", "screens/Logo.h"): "owner"}, []),
    ("an allowed arrow that is gone",
     {"message/Input.cpp": "", "screens/Logo.h": ""},
     {("message/Input.cpp", "screens/Logo.h"): "owner"},
     ["allowed arrow message/Input.cpp -> screens/Logo.h is gone"]),
    ("an allowed arrow covers only itself",
     {"message/Input.cpp": inc("screens/Logo.h"), "screens/Logo.h": "",
      "message/Box.cpp": inc("screens/Logo.h")},
     {("message/Input.cpp", "screens/Logo.h"): "owner"},
     ["message/Box.cpp:1: includes screens/Logo.h, a higher layer (message -> screens)"]),
    ("Qt headers in the desktop backend, the shell and the folders on top",
     {"toolkit/qt/Window.cpp": "#include <QWidget>\n", "shell/app/Main.cpp": "#include <QtWidgets>\n",
      "engine/tests/RunTest.cpp": "#include <QString>\n", "tools/Tool.cpp": "#include <QFile>\n",
      "toolkit/testing/Main.cpp": "#include <QApplication>\n",
      "engine/Run.cpp": "#include <queue>\n#include <string>\n"},
     {}, []),
    ("a Qt header in the game code, in any of its spellings",
     {"engine/Run.cpp": "#include <string>\n#include <QString>\n",
      "graphics/Draw.cpp": " #  include <QtGui/QImage>\n", "sound/Play.cpp": "#include <qglobal.h>\n"},
     {}, ["engine/Run.cpp:2: includes a Qt header outside the desktop backend",
          "graphics/Draw.cpp:1: includes a Qt header", "sound/Play.cpp:1: includes a Qt header"]),
    ("a file still to be moved off Qt, and one that no longer needs its entry",
     {"engine/Run.cpp": "#include <QString>\n", "engine/Done.cpp": "#include <string>\n",
      "message/Box.cpp": "#include <QString>\n"},
     {}, ["engine/Done.cpp includes no Qt header any more: remove it from QT_REMAINING",
          "message/Box.cpp:1: includes a Qt header"],
     {"engine/Run.cpp", "engine/Done.cpp"}),
    ("the toolkit's core includes only itself and the platform layer",
     {"toolkit/core/String.cpp": inc("toolkit/core/String.h", "platform/include/platform/file.h"),
      "toolkit/core/String.h": "", "platform/include/platform/file.h": "", "toolkit/forms.h": "",
      "toolkit/core/Files.cpp": inc("toolkit/forms.h"),
      "toolkit/core/tests/FilesTest.cpp": inc("toolkit/forms.h")},
     {}, ["toolkit/core/Files.cpp:1: includes toolkit/forms.h: the toolkit's core includes only itself"]),
]


def write_tree(root, files):
    for path, text in files.items():
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as fh:
            fh.write(text)


class CheckLayersTest(unittest.TestCase):
    def test_cases(self):
        for as_git in (False, True):
            for name, files, allowed, expected, *qt_remaining in CASES:
                with self.subTest(case=name, git=as_git), tempfile.TemporaryDirectory() as root:
                    write_tree(root, files)
                    if as_git:
                        subprocess.run(["git", "init", "-q", root], check=True)
                    errors, count = check_layers.check(root, allowed, *qt_remaining)
                    self.assertEqual(count, len(files))
                    self.assertEqual(len(errors), len(expected), errors)
                    for want in expected:
                        self.assertTrue(any(want in e for e in errors), (want, errors))


if __name__ == "__main__":
    unittest.main()
