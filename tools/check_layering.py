#!/usr/bin/env python3
"""Fails when logic code includes Qt or the forms layer, or when code outside a
program's subsystem library includes that library.

Logic is what must build and run without a display: the libraries platform/,
common/ (but common/forms/), settings/, catalogue/ and the subsystem libraries
that follow (their own folder, tests/ and testing/), and every program's logic
target (the sources listed in the file given with --logic, one per line, as
the build writes it). A header beside a listed source is checked too.

A program's subsystem library (desk/, cataloguing/, kiosk/, import/, ...) is
linked only by its own programs: no file outside its folder includes it (the
benchmarks and tools aside). What two programs share lives in a shared
library (settings/, catalogue/, users/, lending/, web/, common/).

  check_layering.py ROOT [--logic FILE]   check a source tree
  check_layering.py --self-test           show that a planted include fails
"""
import os
import re
import sys
import tempfile

PROGRAM_LIBRARIES = ["desk", "cataloguing", "kiosk", "import", "statistics",
                     "overdue", "launcher", "search", "settings-programs",
                     "maintenance"]
LIBRARIES = ["platform", "common", "settings", "catalogue", "users", "lending",
             "web"] + PROGRAM_LIBRARIES
# Folders whose code may reach into any program library.
UNRESTRICTED = {"bench", "tools", "build", ".git"}
SUBFOLDERS = ["", "tests", "testing"]
SOURCE = re.compile(r".*\.(h|hpp|cpp|cc)$")
FORBIDDEN = re.compile(r'^\s*#\s*include\s*[<"]\s*(Q[A-Za-z0-9_]*(/[^>"]*)?|vcl/[^>"]*)\s*[>"]')
PROJECT_INCLUDE = re.compile(r'^\s*#\s*include\s*"([A-Za-z0-9_-]+)/')


def library_files(root):
    for lib in LIBRARIES:
        for sub in SUBFOLDERS:
            folder = os.path.join(root, lib, sub)
            if not os.path.isdir(folder):
                continue
            for name in sorted(os.listdir(folder)):
                path = os.path.join(folder, name)
                if os.path.isfile(path) and SOURCE.match(name):
                    yield path


def logic_files(listing):
    seen = set()
    with open(listing, encoding="utf-8") as f:
        for line in f:
            path = line.strip()
            if not path:
                continue
            base, _ = os.path.splitext(path)
            for candidate in (path, base + ".h"):
                if candidate not in seen and os.path.isfile(candidate):
                    seen.add(candidate)
                    yield candidate


def violations(paths):
    found = []
    for path in paths:
        with open(path, encoding="utf-8", errors="replace") as f:
            for number, line in enumerate(f, 1):
                if FORBIDDEN.match(line):
                    found.append("%s:%d: %s" % (path, number, line.strip()))
    return found


def cross_program_includes(root):
    found = []
    for top in sorted(os.listdir(root)):
        if top in UNRESTRICTED or not os.path.isdir(os.path.join(root, top)):
            continue
        for folder, dirs, names in os.walk(os.path.join(root, top)):
            dirs[:] = [d for d in dirs if d not in UNRESTRICTED]
            for name in sorted(names):
                if not SOURCE.match(name):
                    continue
                path = os.path.join(folder, name)
                with open(path, encoding="utf-8", errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        m = PROJECT_INCLUDE.match(line)
                        if m and m.group(1) in PROGRAM_LIBRARIES and m.group(1) != top:
                            found.append("%s:%d: %s (a program library of another program)"
                                         % (path, number, line.strip()))
    return found


def check(root, listing=None):
    paths = list(library_files(root))
    if listing:
        paths += [p for p in logic_files(listing) if p not in paths]
    return violations(paths) + cross_program_includes(root)


def self_test():
    with tempfile.TemporaryDirectory() as root:
        def write(rel, text):
            path = os.path.join(root, rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
            return path

        write("common/Clean.cpp", '#include "platform/FileIO.h"\n#include <string>\n')
        write("common/forms/Bridge.cpp", '#include "vcl/Forms.h"\n#include <QWidget>\n')
        logic = write("prog/Logic.cpp", '#include "common/Clean.h"\n')
        write("desk/Desk.cpp", '#include "desk/Desk.h"\n#include "lending/Loans.h"\n')
        write("bench/b.cpp", '#include "desk/Desk.h"\n')
        write("prog/MainForm.cpp", '#include "vcl/Forms.h"\n')
        listing = write("logic.txt", logic + "\n")
        if check(root, listing):
            print("self-test: a clean tree was refused")
            return 1
        planted = [
            ("common/Clean.cpp", '#include <QString>\n'),
            ("catalogue/tests/T.cpp", '#include <QtCore/QDir>\n'),
            ("prog/Logic.h", '#include "vcl/StdCtrls.h"\n'),
            ("settings/S.h", '  #  include "QObject"\n'),
            ("cataloguing/sx41kztou/MainForm.cpp", '#include "desk/CounterDesk.h"\n'),
            ("lending/L.cpp", '#include "kiosk/KioskLending.h"\n'),
            ("settings/Store.cpp", '#include "settings-programs/sx41kset/KsetCommon.h"\n'),
        ]
        for rel, line in planted:
            path = os.path.join(root, rel)
            old = open(path, encoding="utf-8").read() if os.path.exists(path) else None
            write(rel, (old or "") + line)
            if not check(root, listing):
                print("self-test: a planted include was not found: %s %s" % (rel, line.strip()))
                return 1
            if old is None:
                os.remove(path)
            else:
                write(rel, old)
        print("self-test: passed")
        return 0


def main(argv):
    if len(argv) == 2 and argv[1] == "--self-test":
        return self_test()
    if len(argv) not in (2, 4) or (len(argv) == 4 and argv[2] != "--logic"):
        print(__doc__.strip().splitlines()[-2].strip())
        return 2
    found = check(argv[1], argv[3] if len(argv) == 4 else None)
    for line in found:
        print(line)
    if found:
        print("logic code must not include Qt or vcl/ headers, nor code another program's library")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
