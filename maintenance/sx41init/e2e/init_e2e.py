"""End-to-end test of sx41init: the librarian closes the warning panel, opens the catalogue record reset,
types a range key by key, extracts it, ticks the first row and resets it after both questions."""
import os
import struct
import subprocess
import sys
import time

sys.path.insert(0, os.environ.get("SHELVIX_E2E_DIR", ""))
import shelvix_e2e as e2e  # noqa: E402

CAPTION = "ShelvixV4.1  初期化"
DIALOG = "初期化・蔵書書誌データ"


def record(n, units, text):
    """A record as the catalogue writes it: head, text, CR LF, zeros, CR LF at the end."""
    body = ("00,%06d" % n) + text + "\r\n"
    return (body + "\0" * (units - 2 - len(body)) + "\r\n").encode("utf-16-le")


def blank(n, units):
    return (("00,%06d" % n) + " " * (units - 11) + "\r\n").encode("utf-16-le")


def holdings(n, status):
    return struct.pack("<i", n) + bytes(24) + bytes([status, 0]) + bytes(10)


def lay_out(tree):
    tree.write("SHELVXGYO/SXI/logenv41.txt", "0,0\r\n38,初期化,11111111,3\r\n")
    tree.write("SHELVXGYO/SXI/wsysenv41.txt", "3,0\r\n9,1\r\n")
    tree.write("SHELVXGYO/SXI/school41.txt", "1,7\r\n2,北小学校\r\n3,6\r\n")
    with open(os.path.join(tree.drive_c, "SX41LENV", "wtanmatu.txt"), "wb") as f:
        f.write(b"1,0\r\n")
    files = {
        "SHELVXDAT/ZBDATA41/BSYOSIn0": b"".join(record(n, 2048, ",$T1本その%d,$$" % n) for n in range(1, 4)),
        "SHELVXDAT/ZLDATA41/LSYOSIn0": b"".join(record(n, 512, ",$M北書店,$$") for n in range(1, 4)),
        "SHELVXDAT/WZFLAG41/WZFLAGn0": b"".join(holdings(n, 1) for n in range(1, 4)),
    }
    for rel, data in files.items():
        p = tree.path(rel)
        os.makedirs(os.path.dirname(p), exist_ok=True)
        with open(p, "wb") as f:
            f.write(data)
    return files


def read(tree, rel):
    with open(tree.path(rel), "rb") as f:
        return f.read()


def click_at(x, y):
    subprocess.run(["xdotool", "mousemove", str(x), str(y), "click", "1"], check=True)
    time.sleep(0.3)


def click_control(acc):
    x, y, w, h = acc.queryComponent().getExtents(0)
    click_at(x + min(w // 2, 40), y + h // 2)


def dialog_window(program):
    def probe():
        app = program.app()
        for i in range(app.childCount):
            w = app.getChildAtIndex(i)
            if w is not None and w.name == DIALOG and w.getState().contains(e2e.pyatspi.STATE_SHOWING):
                return w
        return None
    return e2e.wait_for("the record dialog", probe)


def test_reset_one_record():
    tree = e2e.Tree()
    program = None
    shots = os.environ.get("SHELVIX_E2E_SHOTS")
    try:
        before = lay_out(tree)
        program = e2e.Program(tree, "sx41init", "38")
        window = program.window(CAPTION)
        e2e.click(e2e.find(window, "Bpclose"))
        click_control(e2e.find(window, "Label4"))
        dialog = dialog_window(program)

        click_control(e2e.find(dialog, "Estnum"))
        e2e.type_keys("1\r")
        e2e.type_keys("3\r")
        extract = e2e.find(dialog, "Bchdata")
        e2e.wait_for("extraction enabled", lambda: extract.getState().contains(e2e.pyatspi.STATE_ENABLED))
        e2e.click(extract)
        count = e2e.find(dialog, "Lselnum")
        e2e.wait_for("three rows", lambda: e2e.text_of(count) == "3")

        grid = e2e.find(dialog, "SGsyosi")
        x, y, w, h = grid.queryComponent().getExtents(0)
        click_at(x + 60, y + 18 + 9)
        selected = e2e.find(dialog, "LsyosiSel")
        e2e.wait_for("one row ticked", lambda: e2e.text_of(selected) == "1")
        if shots:
            e2e.screenshot(os.path.join(shots, "sx41init-ticked.png"))

        reset = e2e.find(dialog, "Binitsyosi")
        e2e.click(reset)
        e2e.answer(program, "OK")
        e2e.answer(program, "はい")
        done = e2e.find(dialog, "Lkekka")
        e2e.wait_for("one row reset", lambda: e2e.text_of(done) == "1")
        if e2e.text_of(e2e.find(dialog, "Lerr")) != "0":
            raise e2e.Failure("failures: %r" % e2e.text_of(e2e.find(dialog, "Lerr")))

        expected = {
            "SHELVXDAT/ZBDATA41/BSYOSIn0": blank(1, 2048) + before["SHELVXDAT/ZBDATA41/BSYOSIn0"][4096:],
            "SHELVXDAT/ZLDATA41/LSYOSIn0": blank(1, 512) + before["SHELVXDAT/ZLDATA41/LSYOSIn0"][1024:],
            "SHELVXDAT/WZFLAG41/WZFLAGn0": struct.pack("<i", 1) + bytes(36) + before["SHELVXDAT/WZFLAG41/WZFLAGn0"][40:],
        }
        for rel, data in expected.items():
            if read(tree, rel) != data:
                raise e2e.Failure("%s is not as expected" % rel)

        e2e.click(e2e.find(dialog, "Bclose"))
        e2e.wait_for("the dialog closed", lambda: not dialog.getState().contains(e2e.pyatspi.STATE_SHOWING))
        e2e.click(e2e.find(window, "BBclose"))
        program.wait()
        log = tree.log_lines()
        for line in (",38,104,002,メニュー起動,38,", ",38,201,041,データ初期化実行,書誌データ,",
                     ",38,106,003,メニュー終了,－,"):
            if not any(line in entry for entry in log):
                raise e2e.Failure("no log line %s in %r" % (line, log))
    except e2e.Failure:
        if shots:
            e2e.screenshot(os.path.join(shots, "sx41init-failure.png"))
        raise
    finally:
        if program is not None:
            program.kill()
        tree.remove()


CASES = {"reset_one_record": test_reset_one_record}

if __name__ == "__main__":
    e2e.main(CASES[sys.argv[1]])
