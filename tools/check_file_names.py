#!/usr/bin/env python3
"""Fails when one file or folder name of the data tree or a PC's folders is
spelled two ways in the code ("KASIENV41.txt" and "kasienv41.txt").

Names are matched without regard to case when a file is there, but two PCs
that create one file at once under two spellings make two files on a share
that tells case apart. So every name has one spelling in the code.

A name is a piece of a string literal that is a system path
("\\SHELVXGYO\\SXI\\x.txt", "C:\\SX41LENV"), a path in the data tree as a
script writes it ("SHELVXGYO/SXI/x.csv") or a file name with a data file's
extension ("MISE.csv"); Linux paths of the build are none. Looked at: the programs' and libraries' sources (not
their tests, which spell names every way on purpose) and the Python and shell
scripts that lay out trees for the programs.

  check_file_names.py ROOT      check a source tree
  check_file_names.py --self-test   show that a second spelling fails
"""
import collections
import os
import re
import sys
import tempfile

SKIPPED_FOLDERS = {"build", ".git", "tests", "testing"}
CODE = re.compile(r".*\.(h|cpp)$")
SCRIPT = re.compile(r".*\.(py|sh)$")
LITERAL = re.compile(r'(?:u8|u|U|L|r|b)?"((?:[^"\\\n]|\\.)*)"' + r"|'((?:[^'\\\n]|\\.)*)'")
PIECE = re.compile(r"[A-Za-z][A-Za-z0-9_\-]*(\.[A-Za-z0-9$]{1,4})?")
DATA_FILE = re.compile(r".*\.(txt|csv|dat|log|lck|ini)$", re.IGNORECASE)
TREE_PATH = re.compile(r"^(SHELVX[A-Z]*|SX4[0-9A-Z]*)/", re.IGNORECASE)
# Web addresses are not files of the tree: each keeps the spelling its site has.
WEB = re.compile(r"https?:|UpdateMenu/|Manual41/|manual41/", re.IGNORECASE)


def sources(root):
    for folder, subfolders, names in os.walk(root):
        subfolders[:] = sorted(d for d in subfolders if d not in SKIPPED_FOLDERS)
        for name in sorted(names):
            path = os.path.join(folder, name)
            if (CODE.match(name) or SCRIPT.match(name)) and os.path.abspath(path) != os.path.abspath(__file__):
                yield path


def names_in(text, code):
    if code:
        text = re.sub(r"//[^\n]*", "", text)
    for match in LITERAL.finditer(text):
        raw = match.group(1) or match.group(2) or ""
        literal = raw.replace("\\\\", "\\")
        if WEB.search(literal):
            continue
        whole = (code and "\\\\" in raw) or TREE_PATH.match(literal)
        for piece in re.split(r"[\\/]", literal):
            if len(piece) >= 3 and PIECE.fullmatch(piece) and (whole or DATA_FILE.match(piece)):
                yield piece


def spellings(root):
    found = collections.defaultdict(lambda: collections.defaultdict(set))
    for path in sources(root):
        with open(path, encoding="utf-8", errors="replace") as f:
            text = f.read()
        for name in names_in(text, CODE.match(path) is not None):
            found[name.lower()][name].add(os.path.relpath(path, root))
    return {key: forms for key, forms in found.items() if len(forms) > 1}


def check(root):
    clashes = spellings(root)
    for key in sorted(clashes):
        print("%s is spelled %d ways:" % (key, len(clashes[key])))
        for spelling, files in sorted(clashes[key].items()):
            print("    %-28s %s" % (spelling, " ".join(sorted(files))))
    return 1 if clashes else 0


def self_test():
    with tempfile.TemporaryDirectory() as root:
        os.makedirs(os.path.join(root, "common"))
        os.makedirs(os.path.join(root, "settings", "tests"))
        with open(os.path.join(root, "common", "Rules.h"), "w") as f:
            f.write('inline constexpr const char16_t* kRules = u"\\\\SHELVXGYO\\\\SXI\\\\KASIENV41.txt";\n'
                    'inline constexpr const char16_t* kFolder = u"C:\\\\SX41LENV";\n')
        with open(os.path.join(root, "settings", "tests", "RulesTest.cpp"), "w") as f:
            f.write('tree.Write(u"C:\\\\SX41Lenv\\\\x.txt", "");  // a test may spell it another way\n')
        if check(root) != 0:
            print("self-test: one spelling each, yet the check failed")
            return 1
        with open(os.path.join(root, "settings", "Store.cpp"), "w") as f:
            f.write('const char16_t* path = u"\\\\SHELVXGYO\\\\SXI\\\\kasienv41.txt";\n')
        if check(root) == 0:
            print("self-test: a second spelling of KASIENV41.txt passed")
            return 1
    print("self-test: a second spelling fails the check")
    return 0


def main(argv):
    if argv[1:] == ["--self-test"]:
        return self_test()
    if len(argv) != 2:
        print(__doc__)
        return 2
    return check(argv[1])


if __name__ == "__main__":
    sys.exit(main(sys.argv))
