"""End-to-end test of sx41kidoutanmatu: started on the main terminal with registers of terminals 0 and 3, the staff
member moves to terminal 3's menu with the arrow keys, sends it a stop request, then removes that entry from the
register and closes the window."""
import os
import subprocess
import sys
import time

sys.path.insert(0, os.environ.get("SHELVIX_E2E_DIR", ""))
import shelvix_e2e as e2e  # noqa: E402

CAPTION = "ShelvixV4.1  起動メニュー一覧"
COLUMNS = 50


def lay_out(tree):
    tree.write("SHELVXGYO/SXI/logenv41.txt", "0,0\r\n10,起動端末管理,11111111,3\r\n")
    tree.write("SHELVXGYO/SXI/wsysenv41.txt", "3,0,5\r\n7,1\r\n9,1\r\n")
    tree.write("SX41/Menu/sx41menulist.csv",
               ",10,起動端末管理,sx41kidoutanmatu.exe,1,a,1,1\r\n,31,蔵書検索,sx41kensaku.exe,1,a,1,1\r\n"
               ",52,簡単貸出状況,sx41ktien.exe,1,a,1,1\r\n")
    with open(os.path.join(tree.drive_c, "SX41LENV", "wtanmatu.txt"), "wb") as f:
        f.write(b"1,0\r\n4,0\r\n9,0\r\n")
    tree.write("SHELVXGYO/KIDOU41/kidoumenu0.txt", "")
    tree.write("SHELVXGYO/KIDOU41/kidoumenu3.txt", "31,蔵書検索\r\n52,簡単貸出状況\r\n")


def read(tree, rel):
    p = tree.path(rel)
    if not os.path.exists(p):
        return None
    with open(p, "rb") as f:
        return f.read()


def cell(grid, col, row):
    """A cell of the grid as assistive tools read it: its children are the cells in sight, row by row."""
    child = grid.getChildAtIndex(row * COLUMNS + col)
    return child.name if child is not None else None


def click_cell(grid, col, row):
    x, y, w, h = grid.getChildAtIndex(row * COLUMNS + col).queryComponent().getExtents(0)
    subprocess.run(["xdotool", "mousemove", str(x + min(w // 2, 40)), str(y + h // 2), "click", "1"], check=True)
    time.sleep(0.3)


def dismiss(program):
    e2e.answer(program, "OK")
    time.sleep(0.3)


def test_stop_and_clean_up():
    tree = e2e.Tree()
    program = None
    shots = os.environ.get("SHELVIX_E2E_SHOTS")
    try:
        lay_out(tree)
        program = e2e.Program(tree, "sx41kidoutanmatu", "10")
        window = program.window(CAPTION)
        grid = e2e.find(window, "SGdata")
        e2e.wait_for("terminal 3's column", lambda: cell(grid, 1, 0) == "端末 3")
        if [cell(grid, 0, r) for r in (0, 1, 2)] != ["端末 0", "起動中", "10:起動端末管理"]:
            raise e2e.Failure("terminal 0 reads %r" % [cell(grid, 0, r) for r in (0, 1, 2)])
        if [cell(grid, 1, r) for r in (1, 2, 3)] != ["起動中", "31:蔵書検索", "52:簡単貸出状況"]:
            raise e2e.Failure("terminal 3 reads %r" % [cell(grid, 1, r) for r in (1, 2, 3)])
        if read(tree, "SHELVXGYO/KIDOU41/kidoumenu0.txt") != "10,起動端末管理\r\n".encode("cp932"):
            raise e2e.Failure("register 0 holds %r" % read(tree, "SHELVXGYO/KIDOU41/kidoumenu0.txt"))

        # The manager's own entry, then one key to the right: terminal 3's first menu.
        click_cell(grid, 0, 2)
        e2e.press("Right")
        time.sleep(0.3)
        stop = e2e.find(window, "Bclosetan")
        e2e.wait_for("the stop button", lambda: stop.getState().contains(e2e.pyatspi.STATE_ENABLED))
        e2e.click(stop)
        dismiss(program)
        expected = "31,蔵書検索,蔵書検索\r\n".encode("cp932")
        e2e.wait_for("the stop request", lambda: read(tree, "SHELVXGYO/KIDOU41/CLWIN_3.txt") == expected)
        if shots:
            e2e.screenshot(os.path.join(shots, "sx41kidoutanmatu-request.png"))

        # The same entry marked for removal, then the update.
        click_cell(grid, 1, 2)
        delete = e2e.find(window, "BclsKidou")
        e2e.wait_for("the delete button", lambda: delete.getState().contains(e2e.pyatspi.STATE_ENABLED))
        e2e.click(delete)
        e2e.wait_for("the emptied entry", lambda: cell(grid, 1, 2) == "")
        e2e.click(e2e.find(window, "Bagain"))
        expected3 = "52,簡単貸出状況\r\n".encode("cp932")
        e2e.wait_for("register 3 without menu 31", lambda: read(tree, "SHELVXGYO/KIDOU41/kidoumenu3.txt") == expected3)
        if read(tree, "SHELVXGYO/KIDOU41/kidoumenu0.txt") != "10,起動端末管理\r\n".encode("cp932"):
            raise e2e.Failure("register 0 after the update holds %r" % read(tree, "SHELVXGYO/KIDOU41/kidoumenu0.txt"))

        e2e.click(e2e.find(window, "BBclose"))
        program.wait()
        if read(tree, "SHELVXGYO/KIDOU41/kidoumenu0.txt") != b"":
            raise e2e.Failure("register 0 after close holds %r" % read(tree, "SHELVXGYO/KIDOU41/kidoumenu0.txt"))
    except e2e.Failure:
        if shots:
            e2e.screenshot(os.path.join(shots, "sx41kidoutanmatu-failure.png"))
        raise
    finally:
        if program is not None:
            program.kill()
        tree.remove()


CASES = {"stop_and_clean_up": test_stop_and_clean_up}

if __name__ == "__main__":
    e2e.main(CASES[sys.argv[1]])
