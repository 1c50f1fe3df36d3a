"""End-to-end tests of sx41ktien: started as the launcher starts it on a small tree, it lists the books out on
loan; the staff member switches the class display to names only and closes the window; or sorts the list by title,
ticks both rows, prints the dunning notices through the spreadsheet program and saves the list as CSV."""
import datetime
import os
import shutil
import stat
import struct
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.environ.get("SHELVIX_E2E_DIR", ""))
import shelvix_e2e as e2e  # noqa: E402

CAPTION = "ShelvixV4.1  簡単貸出状況"
COLUMNS = 25


def school_year():
    today = datetime.date.today()
    return today.year if today.month > 3 else today.year - 1


def loan_record(user, kind, due, reserved=0, loan_date=20260401):
    """The desk's 32-byte loan record of a lent book."""
    return struct.pack("<QiiihBbbbb5x", user, loan_date, due, 0, 0, 0, 1, reserved, 0, kind)


def short_record(n, fields):
    """One 1024-byte short catalogue record (UTF-16LE), blank-padded and ended by CR LF."""
    text = "00,%06d,$v%06d%s,$$" % (n, n, fields)
    return (text + " " * (510 - len(text)) + "\r\n").encode("utf-16-le")


def lay_out(tree):
    tree.write("SHELVXGYO/SXI/logenv41.txt", "0,0\r\n52,簡単貸出状況,11111111,3\r\n")
    tree.write("SHELVXGYO/SXI/wsysenv41.txt", "3,0,5\r\n7,1\r\n9,1\r\n")
    tree.write("SHELVXGYO/SXI/school41.txt", "1,5\r\n2,しぇるびっくす小学校\r\n3,6\r\n")
    tree.write("SHELVXGYO/SXI/SIRYOU.csv", "1,図書\r\n2,絵本\r\n")
    with open(os.path.join(tree.drive_c, "SX41LENV", "wtanmatu.txt"), "wb") as f:
        f.write(b"1,0\r\n4,0\r\n9,0\r\n")
    tree.write("SHELVXGYO/KASIDASI/S26/1005260001",
               "0,1\r\n1,1005260001\r\n2,0\r\n3,1\r\n4,1\r\n5,2:さくら\r\n6,3\r\n7,山田太郎／ヤマダタロウ\r\n")
    tree.write("SHELVXGYO/KASIDASI/T00/2005000001", "0,1\r\n1,2005000001\r\n2,0\r\n3,2\r\n4,1\r\n7,鈴木先生\r\n")
    today = int(datetime.date.today().strftime("%Y%m%d"))
    records = bytearray(32000)
    records[4 * 32:5 * 32] = loan_record(1005260001, 1, 20200101, reserved=1)  # accession 5, overdue
    records[10 * 32:11 * 32] = loan_record(2005000001, 2, today)  # accession 11, due today
    os.makedirs(tree.path("SHELVXGYO/KASIKIROKU41"))
    with open(tree.path("SHELVXGYO/KASIKIROKU41/Kbook_0"), "wb") as f:
        f.write(bytes(records))
    catalogue = bytearray()
    for n in range(1, 1001):
        fields = {5: ",$q1,$b913,$Tはらぺこあおむし", 11: ",$q1,$b726,$Tぐりとぐら"}.get(n, "")
        catalogue += short_record(n, fields)
    os.makedirs(tree.path("SHELVXDAT/ZLDATA41"))
    with open(tree.path("SHELVXDAT/ZLDATA41/LSYOSIn0"), "wb") as f:
        f.write(bytes(catalogue))


def register(tree):
    p = tree.path("SHELVXGYO/KIDOU41/kidoumenu0.txt")
    if not os.path.exists(p):
        return None
    with open(p, "rb") as f:
        return f.read().decode("cp932").splitlines()


def cell(grid, col, row):
    """A cell of the grid as assistive tools read it: its children are the rows in sight, column by column."""
    child = grid.getChildAtIndex(row * COLUMNS + col)
    return child.name if child is not None else None


def click_at(acc):
    x, y, w, h = acc.queryComponent().getExtents(0)
    subprocess.run(["xdotool", "mousemove", str(x + min(w // 2, 40)), str(y + h // 2), "click", "1"], check=True)
    time.sleep(0.3)


def test_list_and_class_mode():
    tree = e2e.Tree()
    program = None
    shots = os.environ.get("SHELVIX_E2E_SHOTS")
    try:
        lay_out(tree)
        program = e2e.Program(tree, "sx41ktien", "52")
        window = program.window(CAPTION)
        grid = e2e.find(window, "SGdata")
        e2e.wait_for("the first loan", lambda: cell(grid, 2, 1) == "000005")
        row1 = [cell(grid, c, 1) for c in range(1, 10)]
        expected = ["0001", "000005", "はらぺこあおむし", "1005260001", "1年2:さくら組3席", "山田太郎",
                    "貸出中/遅延/予約", "2026/04/01", "2020/01/01"]
        if row1 != expected:
            raise e2e.Failure("row 1 reads %r" % row1)
        if [cell(grid, c, 2) for c in (2, 3, 5, 7)] != ["000011", "ぐりとぐら", "職員", "貸出中"]:
            raise e2e.Failure("row 2 reads %r" % [cell(grid, c, 2) for c in range(1, 10)])
        if cell(grid, 1, 3) != "":
            raise e2e.Failure("a third row: %r" % cell(grid, 1, 3))
        counter = e2e.find(window, "Lckasinum")
        if e2e.text_of(counter) != "2":
            raise e2e.Failure("貸出残 shows %r" % e2e.text_of(counter))
        if register(tree) != ["52,簡単貸出状況"]:
            raise e2e.Failure("register holds %r" % register(tree))
        if shots:
            e2e.screenshot(os.path.join(shots, "sx41ktien-start.png"))

        # "メニュー" > "生徒の組表示" > "クラス名のみ": the list is scanned again with class names.
        def named(name):
            return e2e.descendant(program.app(), lambda a: a is not None and a.name == name)
        click_at(e2e.wait_for("the menu", lambda: e2e.descendant(
            window, lambda a: a is not None and a.name == "メニュー")))
        click_at(e2e.wait_for("the class display item", lambda: named("生徒の組表示")))
        click_at(e2e.wait_for("the name-only item", lambda: named("クラス名のみ")))
        e2e.wait_for("the class name alone", lambda: cell(grid, 5, 1) == "1年さくら組3席")
        if cell(grid, 5, 2) != "職員":
            raise e2e.Failure("row 2's affiliation reads %r" % cell(grid, 5, 2))

        e2e.click(e2e.find(window, "BBclose"))
        program.wait()
        if register(tree) != []:
            raise e2e.Failure("register after close holds %r" % register(tree))
        with open(tree.path("SHELVXGYO/SXLGS41/%s.log" % datetime.date.today().strftime("%Y%m%d")), "rb") as f:
            log = f.read().decode("cp932")
        for part in (",52,103,002,メニュー起動,52,", ",52,106,003,メニュー終了,－,"):
            if part not in log:
                raise e2e.Failure("no %r in the log %r" % (part, log))
    except e2e.Failure:
        if shots:
            e2e.screenshot(os.path.join(shots, "sx41ktien-failure.png"))
        raise
    finally:
        if program is not None:
            program.kill()
        tree.remove()


def menu_item(program, window, caption):
    return e2e.wait_for("the menu item " + caption, lambda: e2e.descendant(
        window, lambda a: a is not None and a.name == caption))


def dismiss(program):
    e2e.answer(program, "OK")
    time.sleep(0.3)


def read_bytes(path):
    if not os.path.exists(path):
        return None
    with open(path, "rb") as f:
        return f.read()


def test_print_and_save():
    tree = e2e.Tree()
    program = None
    shots = os.environ.get("SHELVIX_E2E_SHOTS")
    stubs = tempfile.mkdtemp(prefix="shelvix-e2e-office-")
    opened = os.path.join(stubs, "opened.txt")
    try:
        lay_out(tree)
        # The site's macro workbook in the start folder, and an office program that notes what it is asked to open.
        tree.write("SX4fptoku.xls", "")
        office = os.path.join(stubs, "soffice")
        with open(office, "w") as f:
            f.write("#!/bin/sh\nprintf '%%s\\n' \"$@\" >> '%s'\n" % opened)
        os.chmod(office, stat.S_IRWXU)
        path = stubs + os.pathsep + e2e.bin_dir() + os.pathsep + os.environ.get("PATH", "")
        program = e2e.Program(tree, "sx41ktien", "52", extra_env={"PATH": path})
        window = program.window(CAPTION)
        grid = e2e.find(window, "SGdata")
        e2e.wait_for("the first loan", lambda: cell(grid, 2, 1) == "000005")

        # By title: ぐりとぐら comes first, and the rows are numbered anew.
        click_at(e2e.find(window, "CBssort"))
        e2e.press("End")
        e2e.press("Return")
        e2e.wait_for("the list by title", lambda: cell(grid, 2, 1) == "000011")
        click_at(grid.getChildAtIndex(1 * COLUMNS + 3))
        click_at(grid.getChildAtIndex(2 * COLUMNS + 3))
        e2e.wait_for("both rows ticked", lambda: cell(grid, 0, 1) != "" and cell(grid, 0, 2) != "")

        click_at(menu_item(program, window, "一覧出力"))
        box = e2e.find(window, "CBtokusoku2")
        click_at(box)
        e2e.wait_for("the notices ticked", lambda: box.getState().contains(e2e.pyatspi.STATE_CHECKED))
        e2e.click(e2e.find(window, "Bprint1"))
        dismiss(program)
        today = datetime.date.today()
        date = "%d/%d/%d" % (today.year, today.month, today.day)
        notices = ("1,0,\r\nしぇるびっくす小学校,%s\r\n\r\n" % date +
                   "1,2005000001,職員,鈴木先生,1,1,000011,ぐりとぐら,726\r\n"
                   "2,1005260001,1年2:さくら組3席,山田太郎,1,1,000005,はらぺこあおむし,913\r\n").encode("cp932")
        data = os.path.join(tree.drive_c, "SX4FPTMP", "sx4fptokudata.$$$")
        e2e.wait_for("the notices file", lambda: read_bytes(data) == notices or None)
        workbook = os.path.join(tree.data, "SX4fptoku.xls")
        e2e.wait_for("the workbook opened", lambda: read_bytes(opened) == (workbook + "\n").encode() or None)
        if shots:
            e2e.screenshot(os.path.join(shots, "sx41ktien-print.png"))

        # The whole list saved where the user types in the save dialog (the notices choice off again).
        year_loans = e2e.text_of(e2e.find(window, "Lnkasinum"))
        current_loans = e2e.text_of(e2e.find(window, "Lckasinum"))
        click_at(menu_item(program, window, "一覧出力"))
        click_at(box)
        e2e.wait_for("the notices off", lambda: not box.getState().contains(e2e.pyatspi.STATE_CHECKED))
        file_button = e2e.find(window, "Bfile1")
        e2e.wait_for("the file button", lambda: file_button.getState().contains(e2e.pyatspi.STATE_ENABLED))
        click_at(file_button)
        e2e.wait_for("the save dialog", lambda: program.app().childCount > 1)
        time.sleep(0.5)
        target = os.path.join(tree.base, "loans.csv")
        e2e.type_keys(target)
        e2e.press("Return")
        dismiss(program)
        saved = ("貸出・遅延図書一覧\r\n%s\r\n貸出累計：,年度内貸出累計：,貸出残：\r\n%s,%s\r\n全ての貸出状況\r\n"
                 "全利用者\r\n全資料\r\nタイトル順 昇順\r\n\r\n番号,資料番号,タイトル,利用者ID,所属,利用者名,貸出日,状態,\r\n"
                 "1,000011,ぐりとぐら,2005000001,職員,鈴木先生,2026/04/01,貸出中,726\r\n"
                 "2,000005,はらぺこあおむし,1005260001,1年2:さくら組3席,山田太郎,2026/04/01,貸出中/遅延/予約,913\r\n"
                 % (date, year_loans, current_loans)).encode("cp932")
        e2e.wait_for("the saved list", lambda: read_bytes(target) == saved or None)

        e2e.click(e2e.find(window, "BBclose"))
        program.wait()
    except e2e.Failure:
        if shots:
            e2e.screenshot(os.path.join(shots, "sx41ktien-failure.png"))
        for name in (os.path.join(tree.drive_c, "SX4FPTMP", "sx4fptokudata.$$$"), os.path.join(tree.base, "loans.csv"),
                     opened):
            print("%s: %r" % (name, read_bytes(name)), file=sys.stderr)
        raise
    finally:
        if program is not None:
            program.kill()
        tree.remove()
        shutil.rmtree(stubs, ignore_errors=True)


CASES = {"list_and_class_mode": test_list_and_class_mode, "print_and_save": test_print_and_save}

if __name__ == "__main__":
    e2e.main(CASES[sys.argv[1]])
