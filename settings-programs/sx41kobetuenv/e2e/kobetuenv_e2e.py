"""End-to-end test of sx41kobetuenv: the shelf list chosen in the kind list, a
name typed into its grid and saved, under a real window as a person would."""
import os
import subprocess
import sys
import time

sys.path.insert(0, os.environ.get("SHELVIX_E2E_DIR", ""))
import shelvix_e2e as e2e  # noqa: E402

CAPTION = "ShelvixV4.1  個別館データ設定"
COLUMNS = 10


def register(tree):
    p = tree.path("SHELVXGYO/KIDOU41/kidoumenu0.txt")
    if not os.path.exists(p):
        return None
    with open(p, "rb") as f:
        return f.read()


def click_at(acc):
    x, y, w, h = acc.queryComponent().getExtents(0)
    subprocess.run(["xdotool", "mousemove", str(x + w // 2), str(y + h // 2), "click", "1"], check=True)
    time.sleep(0.4)


def cell(grid, col, row):
    """A cell of the grid as assistive tools see it: the rows in sight, column by column."""
    return grid.getChildAtIndex(row * COLUMNS + col)


def choose(program, combo, caption):
    """Opens the drop-down list and clicks the entry, as a user picks one."""
    click_at(combo)

    def entry(a):
        return a.name == caption and a.getRole() in (e2e.pyatspi.ROLE_LIST_ITEM, e2e.pyatspi.ROLE_MENU_ITEM) \
            and a.getState().contains(e2e.pyatspi.STATE_SHOWING)

    def probe():
        # The list that drops down is a window of its own, the latest.
        for w in e2e.windows(program):
            found = e2e.descendant(w, entry, items=True)
            if found is not None:
                return found
        return None
    click_at(e2e.wait_for("entry " + caption, probe))


def test_shelf_name_saved():
    tree = e2e.Tree()
    program = None
    try:
        tree.write("SHELVXGYO/SXI/wsysenv41.txt", "3,3,5,\r\n7,1,\r\n9,1,\r\n")
        tree.write("SHELVXGYO/SXI/school41.txt", "1,1234\r\n2,みなみ小学校\r\n")
        with open(os.path.join(tree.drive_c, "SX41LENV", "wtanmatu.txt"), "wb") as f:
            f.write(b"1,0\r\n")
        program = e2e.Program(tree, "sx41kobetuenv", "18")
        window = program.window(CAPTION)
        if register(tree) != "18,個別館環境設定\r\n".encode("cp932"):
            raise e2e.Failure("register holds %r" % register(tree))

        choose(program, e2e.find(window, "CBkoumoku"), "書棚の設定")
        title = e2e.find(window, "Ltitle")
        e2e.wait_for("the shelf list", lambda: e2e.text_of(title) == "書棚の設定")
        if not any("tana" in name for name in os.listdir(tree.path("SHELVXGYO/HAITA41"))):
            raise e2e.Failure("the shelf list is open without its lock")

        grid = e2e.find(window, "SGdata")
        click_at(cell(grid, 1, 1))
        # Typed while the program is kept from its keys for a moment, as on a busy machine; the name
        # is taken once Return has put it into the cell.
        program.hold_up(1.0)
        e2e.type_keys("えほんのたな\r", until=lambda: cell(grid, 1, 1).name == "えほんのたな")
        e2e.wait_for("the next code", lambda: cell(grid, 0, 2).name == "2")
        e2e.click(e2e.find(window, "Bsave"))
        e2e.answer(program, "OK")
        e2e.wait_for("the list closed", lambda: e2e.text_of(title) == "個別館設定")

        with open(tree.path("SHELVXGYO/SXI/TANA.csv"), "rb") as f:
            saved = f.read()
        if saved != "1,えほんのたな,\r\n".encode("cp932"):
            raise e2e.Failure("TANA.csv holds %r" % saved)
        left = [n for n in os.listdir(tree.path("SHELVXGYO/HAITA41")) if "tana" in n]
        if left:
            raise e2e.Failure("lock files left: %r" % left)

        e2e.click(e2e.find(window, "BBclose"))
        if program.wait() != 0:
            raise e2e.Failure("exit code not 0")
        program = None
        if register(tree) != b"":
            raise e2e.Failure("register after close holds %r" % register(tree))
    finally:
        if program is not None:
            program.kill()
        tree.remove()


TESTS = {
    "shelf_name_saved": test_shelf_name_saved,
}

if __name__ == "__main__":
    e2e.main(TESTS[sys.argv[1]])
