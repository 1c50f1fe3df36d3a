"""End-to-end test of sx41kztou: a librarian catalogues a book by hand on the demo tree."""
import os
import struct
import subprocess
import sys

sys.path.insert(0, os.environ.get("SHELVIX_E2E_DIR", ""))
import shelvix_e2e as e2e  # noqa: E402

CAPTION = "ShelvixV4.1  簡単書誌登録"
NUMBER = 901
TITLE = "Hand Catalogued Book"


# This PC catalogues by hand: no look-up panel, no missing-data question.
HAND_TERMINAL = b"1,0\r\n2,0\r\n3,0\r\n4,1\r\n5,0\r\n6,1\r\n7,0\r\n8,11\r\n9,3\r\n10,2\r\n11,1\r\n"


def lay_out_demo(tree, terminal=HAND_TERMINAL):
    env = dict(os.environ, SHELVIX_DRIVE_C=tree.drive_c)
    subprocess.run([os.path.join(e2e.bin_dir(), "sx41demotree"), "--", tree.data], check=True, env=env,
                   stdout=subprocess.DEVNULL)
    tree.write("SHELVXGYO/SXI/logenv41.txt", "0,0\r\n48,簡単書誌登録,111111111,9\r\n")
    # Locking on, so the book's lock file shows while it is edited.
    system = tree.path("SHELVXGYO/SXI/wsysenv41.txt")
    with open(system, "rb") as f:
        lines = f.read().decode("cp932").split("\r\n")
    lines = ["3,3,5," if line.startswith("3,") else line for line in lines]
    with open(system, "wb") as f:
        f.write("\r\n".join(lines).encode("cp932"))
    os.makedirs(os.path.join(tree.drive_c, "SX41LENV"), exist_ok=True)
    with open(os.path.join(tree.drive_c, "SX41LENV", "wtanmatu_zousyo.txt"), "wb") as f:
        f.write(terminal)


def register(tree):
    p = tree.path("SHELVXGYO/KIDOU41/kidoumenu0.txt")
    if not os.path.exists(p):
        return None
    with open(p, "rb") as f:
        return f.read().decode("cp932").splitlines()


def full_record(tree, n):
    with open(tree.path("SHELVXDAT/ZBDATA41/BSYOSIn%d" % ((n - 1) // 1000)), "rb") as f:
        f.seek(((n - 1) % 1000) * 4096)
        return f.read(4096).decode("utf-16-le").split("\0")[0]


def status_of(tree, n):
    with open(tree.path("SHELVXDAT/WZFLAG41/WZFLAGn%d" % ((n - 1) // 1000)), "rb") as f:
        f.seek(((n - 1) % 1000) * 40)
        record = f.read(40)
    return struct.unpack_from("<i", record, 0)[0], record[28]


def lock_file(tree, n):
    return tree.path("SHELVXGYO/HAITA41/ZN%d_H.txt" % n)


def test_register_typed_number():
    tree = e2e.Tree()
    program = None
    try:
        lay_out_demo(tree)
        program = e2e.Program(tree, "sx41kztou", "48")
        window = program.window(CAPTION)
        if register(tree) != ["48,簡単書誌登録"]:
            raise e2e.Failure("register holds %r" % register(tree))
        eznum = e2e.find(window, "Eznum")
        e2e.focus(eznum)
        e2e.type_keys(str(NUMBER))
        e2e.press("Return")
        e2e.wait_for("the six-digit number", lambda: e2e.text_of(eznum) == "%06d" % NUMBER)
        e2e.wait_for("the book's lock", lambda: os.path.exists(lock_file(tree, NUMBER)))
        title = e2e.find(window, "EbookN")
        e2e.focus(title)
        e2e.type_keys(TITLE)
        e2e.press("Return")
        e2e.wait_for("the typed title", lambda: e2e.text_of(title) == TITLE)
        shots = os.environ.get("SHELVIX_E2E_SHOTS")
        if shots:
            e2e.screenshot(os.path.join(shots, "sx41kztou-entry.png"))
        e2e.click(e2e.find(window, "Btouroku"))
        e2e.wait_for("the registered status", lambda: status_of(tree, NUMBER) == (NUMBER, 1))
        text = full_record(tree, NUMBER)
        # The record builder widens blanks, so no half-width blank enters a record.
        if ",$T1" + TITLE.replace(" ", "\u3000") not in text or not text.startswith("00,%06d" % NUMBER):
            raise e2e.Failure("full record holds %r" % text[:80])
        e2e.wait_for("the lock released", lambda: not os.path.exists(lock_file(tree, NUMBER)))
        e2e.wait_for("number entry again", lambda: e2e.text_of(eznum) == "")
        program.kill()
        program = None
    finally:
        if program is not None:
            program.kill()
        tree.remove()


CASES = {"register_typed_number": test_register_typed_number}

if __name__ == "__main__":
    e2e.main(CASES[sys.argv[1]])
