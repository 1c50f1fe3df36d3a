"""End-to-end test of sx41ktoukei: the librarian opens the statistics on a demo tree with lending files,
switches tabs and choices by their control names, reads grid cells and writes a CSV by typing its name."""
import datetime
import os
import struct
import subprocess
import sys
import time

sys.path.insert(0, os.environ.get("SHELVIX_E2E_DIR", ""))
import shelvix_e2e as e2e  # noqa: E402

CAPTION = "ShelvixV4.1  貸出統計"


def school_year():
    today = datetime.date.today()
    return today.year if today.month > 3 else today.year - 1


def lay_out_demo(tree):
    env = dict(os.environ, SHELVIX_DRIVE_C=tree.drive_c)
    subprocess.run([os.path.join(e2e.bin_dir(), "sx41demotree"), "--", tree.data], check=True, env=env,
                   stdout=subprocess.DEVNULL)
    tree.write("SHELVXGYO/SXI/logenv41.txt", "0,0\r\n32,貸出統計,11111111,3\r\n")
    year = school_year()
    # Grade 2 (entry year - 1) lent 4 books of classification 9 in class 1 on 1 May, staff 2 of classification 4.
    day = bytearray(464)
    struct.pack_into("<h", day, 2 + (9 * 21 + 1) * 2, 4)
    folder = tree.path("SHELVXGYO/KASITOUKEI41/%d/S%02d" % (year, (year - 1) % 100))
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "KASI_toukei.31"), "wb") as f:
        f.write(bytes(day))
    staff = bytearray(464)
    struct.pack_into("<h", staff, 2 + (4 * 21 + 0) * 2, 2)
    folder = tree.path("SHELVXGYO/KASITOUKEI41/%d/T" % year)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "KASI_toukei.40"), "wb") as f:
        f.write(bytes(staff))


def cell(grid, col, row):
    table = grid.queryTable()
    acc = table.getAccessibleAt(row, col)
    return e2e.text_of(acc) if acc is not None else None


def menu_item(root, caption):
    """Opens a menu or chooses one of its items, found by its caption."""
    roles = (e2e.pyatspi.ROLE_MENU, e2e.pyatspi.ROLE_MENU_ITEM)
    item = e2e.wait_for("menu " + caption, lambda: e2e.pyatspi.findDescendant(
        root, lambda a: a is not None and a.getRole() in roles and a.name == caption))
    e2e.click(item)
    time.sleep(0.5)


def choose(window, name, index):
    combo = e2e.find(window, name)
    e2e.focus(combo)
    e2e.press("Home")
    for _ in range(index):
        e2e.press("Down")
    time.sleep(0.5)


def test_tabs_and_csv():
    tree = e2e.Tree()
    program = None
    shots = os.environ.get("SHELVIX_E2E_SHOTS")
    try:
        lay_out_demo(tree)
        program = e2e.Program(tree, "sx41ktoukei", "32")
        window = program.window(CAPTION)
        grid = e2e.find(window, "SGctoukei")
        e2e.wait_for("the class grid's title", lambda: cell(grid, 0, 0) == "全生徒" or None)
        e2e.wait_for("grade 2's loans", lambda: cell(grid, 10, 2) == "4" or None)
        total = e2e.find(window, "LkasiGK")
        if e2e.text_of(total) != "4":
            raise e2e.Failure("grand total reads %r" % e2e.text_of(total))

        # All users: the staff's two loans join.
        choose(window, "CBcuser", 0)
        e2e.wait_for("all users", lambda: cell(grid, 0, 0) == "全貸出" or None)
        e2e.wait_for("the total of all users", lambda: e2e.text_of(total) == "6" or None)

        # The person tab and the book tab, then back.
        pages = e2e.find(window, "PCtoukei")
        e2e.select_tab(pages, "個人貸出統計　")
        persons = e2e.find(window, "SGktoukei")
        e2e.wait_for("the person grid's titles", lambda: cell(persons, 4, 0) == "冊数" or None)
        e2e.select_tab(pages, "図書貸出統計　")
        books = e2e.find(window, "SGtuusan")
        e2e.wait_for("the book grid's titles", lambda: cell(books, 1, 0) == "登録番号" or None)
        e2e.select_tab(pages, "クラス別月別分類別統計　")

        # ファイル出力: the save dialog takes the typed name.
        out = tree.path("toukei.csv")
        menu_item(window, "印刷・出力")
        menu_item(program.app(), "ファイル出力")
        time.sleep(1.5)
        e2e.type_keys(out)
        e2e.press("Return")
        e2e.wait_for("the CSV file", lambda: os.path.exists(out) or None)
        ok = e2e.find_button_anywhere(program, "OK")
        e2e.click(ok)
        with open(out, "rb") as f:
            lines = f.read().decode("cp932").split("\r\n")
        today = datetime.date.today()
        if lines[0] != "月別分類別貸出統計,%d/%d/%d" % (today.year, today.month, today.day):
            raise e2e.Failure("title line %r" % lines[0])
        if lines[1] != "年間,全利用者":
            raise e2e.Failure("selection line %r" % lines[1])
        if lines[3].split(",")[12] != "6":
            raise e2e.Failure("data line %r" % lines[3])
    except e2e.Failure:
        if shots:
            e2e.screenshot(os.path.join(shots, "sx41ktoukei-failure.png"))
        raise
    finally:
        if program is not None:
            program.kill()
        tree.remove()


CASES = {"tabs_and_csv": test_tabs_and_csv}

if __name__ == "__main__":
    e2e.main(CASES[sys.argv[1]])
