"""End-to-end test of sx41logeturan: a librarian opens the log viewer on a folder of day logs, reads the list
and the newest log, clicks a menu cell to narrow the grid, then sets the size limit in the log settings dialog
and saves logenv41.txt."""
import os
import subprocess
import sys
import time

sys.path.insert(0, os.environ.get("SHELVIX_E2E_DIR", ""))
import shelvix_e2e as e2e  # noqa: E402

CAPTION = "ShelvixV4.1  ログ閲覧"
DIALOG = "ログを記録するメニュー"
COLUMNS = 10
SETTINGS = "0,0,1,0\r\n42,ログ閲覧,11111100,1\r\n49,貸出状況,10000000,0\r\n"


def lay_out(tree):
    tree.write("SHELVXGYO/SXI/logenv41.txt", SETTINGS)
    tree.write("SX41/Menu/sx41menulist.csv",
               "V4.1,release\r\n,42,ログ閲覧,sx41logeturan.exe,16,,,1\r\n,49,貸出状況,sx41ktien.exe,1,,,1\r\n")
    # Two earlier days; the viewer's own start line makes today's log the newest.
    tree.write("SHELVXGYO/SXLGS41/20200101.log", "08:00:00,49,101,002,メニュー起動,49,PC01,hana\r\n")
    tree.write("SHELVXGYO/SXLGS41/20200102.log",
               "09:00:00,49,101,002,メニュー起動,49,PC01,hana\r\n"
               "09:30:00,42,102,002,メニュー起動,42,PC02,taro\r\n"
               "10:00:00,49,106,003,メニュー終了,x,PC01,hana\r\n")
    tree.write("SHELVXGYO/SXLGS41/SETUP_install.log", "07:00:00,install,ok,PC01,admin\r\n")


def cell(grid, col, row):
    """A cell as assistive tools read it: the children are the rows in sight, column by column."""
    child = grid.getChildAtIndex(row * COLUMNS + col)
    return child.name if child is not None else None


def click_at(acc):
    x, y, w, h = acc.queryComponent().getExtents(0)
    subprocess.run(["xdotool", "mousemove", str(x + min(w // 2, 30)), str(y + h // 2), "click", "1"], check=True)
    time.sleep(0.3)


def items(acc):
    return [acc.getChildAtIndex(i).name for i in range(acc.childCount)]


def test_read_narrow_and_settings():
    tree = e2e.Tree()
    program = None
    shots = os.environ.get("SHELVIX_E2E_SHOTS")
    try:
        lay_out(tree)
        program = e2e.Program(tree, "sx41logeturan", "42")
        window = program.window(CAPTION)
        logs = e2e.find(window, "LBlog")
        listed = e2e.wait_for("the day logs", lambda: items(logs) if len(items(logs)) == 3 else None)
        if listed[1:] != ["20200102.log", "20200101.log"]:
            raise e2e.Failure("the list reads %r" % listed)

        # The earlier day, sorted by time, with the menu names.
        click_at(logs.getChildAtIndex(1))
        grid = e2e.find(window, "SGlogs")
        e2e.wait_for("the day of 2 January", lambda: cell(grid, 0, 1) == "09:00:00")
        if [cell(grid, 1, r) for r in (1, 2, 3)] != ["49:貸出状況", "42:ログ閲覧", "49:貸出状況"]:
            raise e2e.Failure("the menu column reads %r" % [cell(grid, 1, r) for r in (1, 2, 3)])

        # A click on a menu cell narrows the grid to that menu's lines.
        click_at(grid.getChildAtIndex(1 * COLUMNS + 1))
        e2e.wait_for("the narrowed grid", lambda: cell(grid, 0, 3) == "" or None)
        if [cell(grid, 0, r) for r in (1, 2)] != ["09:00:00", "10:00:00"] or cell(grid, 7, 2) != "hana":
            raise e2e.Failure("the narrowed rows read %r" % [[cell(grid, c, r) for c in range(8)] for r in (1, 2)])

        # "ログの設定": 10 MB, 自動削除, 設定を保存.
        click_at(e2e.wait_for("the settings menu", lambda: e2e.descendant(
            window, lambda a: a is not None and a.name == "ログの設定")))
        dialog = program.window(DIALOG)
        click_at(e2e.find(dialog, "CBlogsize"))  # the choices drop down, "1  MB" chosen
        for _ in range(3):
            e2e.press("Down")
            time.sleep(0.2)
        e2e.press("Return")
        time.sleep(0.3)
        click_at(e2e.find(dialog, "RBsizedel"))
        e2e.click(e2e.find(dialog, "Bsave"))
        e2e.answer(program, "OK")
        expected = SETTINGS.replace("0,0,1,0", "0,0,4,1")
        try:
            e2e.wait_for("the saved settings",
                         lambda: tree.read("SHELVXGYO/SXI/logenv41.txt") == expected or None)
        except e2e.Failure:
            raise e2e.Failure("logenv41.txt reads %r" % tree.read("SHELVXGYO/SXI/logenv41.txt"))
        e2e.click(e2e.find(dialog, "BBclose"))
        e2e.click(e2e.find(window, "BBterm"))
        program.wait()
    except e2e.Failure:
        if shots:
            e2e.screenshot(os.path.join(shots, "sx41logeturan-failure.png"))
        raise
    finally:
        if program is not None:
            program.kill()
        tree.remove()


CASES = {"read_narrow_and_settings": test_read_narrow_and_settings}

if __name__ == "__main__":
    e2e.main(CASES[sys.argv[1]])
