"""End-to-end test of sx41ktoukei: the librarian opens the statistics on a demo tree with lending files,
switches tabs by their captions, reads the class grid's cells computed at the first activation, changes the
user choice and writes the view to a CSV file named in the save dialog."""
import datetime
import os
import struct
import subprocess
import sys
import time

sys.path.insert(0, os.environ.get("SHELVIX_E2E_DIR", ""))
import shelvix_e2e as e2e  # noqa: E402

CAPTION = "ShelvixV4.1  貸出統計"
COLUMNS = 15  # the class grid's columns


def cell(grid, col, row):
    """A cell of the grid as assistive tools read it: its children are the rows in sight, column by column."""
    child = grid.getChildAtIndex(row * COLUMNS + col)
    return child.name if child is not None else None


def click_at(acc):
    x, y, w, h = acc.queryComponent().getExtents(0)
    subprocess.run(["xdotool", "mousemove", str(x + min(w // 2, 40)), str(y + h // 2), "click", "1"], check=True)
    time.sleep(0.3)


def choose_one_up(combo):
    """Opens the list with the mouse and takes the entry above the chosen one, as a user would."""
    click_at(combo)
    time.sleep(0.5)
    e2e.press("Up")
    e2e.press("Return")
    time.sleep(0.3)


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


def test_start_and_tabs():
    tree = e2e.Tree()
    program = None
    shots = os.environ.get("SHELVIX_E2E_SHOTS")
    try:
        lay_out_demo(tree)
        program = e2e.Program(tree, "sx41ktoukei", "32")
        window = program.window(CAPTION)
        total = e2e.find(window, "LkasiGK")
        e2e.wait_for("grade 2's loans in the total", lambda: e2e.text_of(total) == "4" or None)


        # The person tab and the book tab, then back.
        pages = e2e.find(window, "PCtoukei")
        e2e.select_tab(pages, "個人貸出統計　")
        e2e.find(window, "Bksaihyouzi")
        e2e.select_tab(pages, "図書貸出統計　")
        e2e.find(window, "Esiryoubar")
        e2e.select_tab(pages, "クラス別月別分類別統計　")

        # Back on the class tab the view stays as computed: all pupils by grade, grade 2's
        # loans under classification 9 and in the row's total.
        if e2e.text_of(total) != "4":
            raise e2e.Failure("total after the tabs %r" % e2e.text_of(total))
        grid = e2e.find(window, "SGctoukei")
        e2e.wait_for("the grid's title", lambda: cell(grid, 0, 0) == "全生徒" or None)
        row2 = [cell(grid, c, 2) for c in (0, 10, 12)]
        if row2 != ["2年生", "4", "4"]:
            raise e2e.Failure("grade 2's row reads %r" % row2)
        if cell(grid, 10, 1) not in ("", "0"):
            raise e2e.Failure("grade 1 lent %r" % cell(grid, 10, 1))

        # The user choice one up is the staff: their 2 loans of classification 4.
        choose_one_up(e2e.find(window, "CBcuser"))
        e2e.wait_for("the staff's view", lambda: cell(grid, 0, 0) == "職員" or None)
        e2e.wait_for("the staff's total", lambda: e2e.text_of(total) == "2" or None)
        if cell(grid, 5, 1) != "2":
            raise e2e.Failure("the staff's classification 4 reads %r" % cell(grid, 5, 1))

        # 印刷・出力 > ファイル出力, the file named in the save dialog.
        def named(name):
            return e2e.descendant(program.app(), lambda a: a is not None and a.name == name)
        click_at(e2e.wait_for("the output menu", lambda: e2e.descendant(
            window, lambda a: a is not None and a.name == "印刷・出力")))
        click_at(e2e.wait_for("the file output item", lambda: named("ファイル出力")))
        # The save dialog starts with its file name field focused.
        e2e.focused_field(program, besides=CAPTION)
        out = tree.path("toukei.csv")
        e2e.type_keys(out)
        e2e.press("Return")
        e2e.answer(program, "OK")
        e2e.wait_for("the CSV file", lambda: os.path.exists(out) or None)
        with open(out, "rb") as f:
            lines = f.read().decode("cp932").split("\r\n")
        today = datetime.date.today()
        if lines[0] != "月別分類別貸出統計,%d/%d/%d" % (today.year, today.month, today.day):
            raise e2e.Failure("the CSV begins %r" % lines[:3])
        if lines[1] != "年間,職員":
            raise e2e.Failure("the CSV's selection line is %r" % lines[1])
        if not lines[2].startswith("職員,0:総記,"):
            raise e2e.Failure("the CSV's title line is %r" % lines[2])
        staff = lines[3].split(",")
        if len(staff) != 13 or staff[5] != "2" or staff[12] != "2":
            raise e2e.Failure("the staff's line is %r" % lines[3])
    except e2e.Failure:
        if shots:
            e2e.screenshot(os.path.join(shots, "sx41ktoukei-failure.png"))
        raise
    finally:
        if program is not None:
            program.kill()
        tree.remove()


def counters(tree, year):
    with open(tree.path("SHELVXGYO/KASITOUKEI41/kasi_info.%d" % year), "rb") as f:
        return f.read()


def test_rebuild_and_swap():
    tree = e2e.Tree()
    program = None
    shots = os.environ.get("SHELVIX_E2E_SHOTS")
    try:
        lay_out_demo(tree)
        year = school_year()
        # The text history: one staff loan on 1 May, day index 30.
        history = tree.path("SHELVXGYO/KASIKIROKU_A/%d" % year)
        os.makedirs(history, exist_ok=True)
        with open(os.path.join(history, "kasikirokuA.5"), "wb") as f:
            f.write(("1,000003,%d0501,30,2123000002,0,0,2\r\n" % year).encode("utf-16-le"))
        os.makedirs(tree.path("SHELVXGYO/KASIKOZIN41/T"), exist_ok=True)
        # The desk's counters: 40 loans this year, 9 books on loan, 1 reserved.
        record = bytearray(808)
        struct.pack_into("<hhhh", record, 0, 40, 0, 9, 1)
        with open(tree.path("SHELVXGYO/KASITOUKEI41/kasi_info.%d" % year), "wb") as f:
            f.write(bytes(record))
        program = e2e.Program(tree, "sx41ktoukei", "32")
        window = program.window(CAPTION)
        total = e2e.find(window, "LkasiGK")
        e2e.wait_for("the live total", lambda: e2e.text_of(total) == "4" or None)

        def named(name):
            return e2e.descendant(program.app(), lambda a: a is not None and a.name == name)
        click_at(e2e.wait_for("the rebuild menu", lambda: e2e.descendant(
            window, lambda a: a is not None and a.name == "統計値の再構成（仮ﾃﾞｰﾀ作成・保存）")))
        click_at(e2e.wait_for("the text history item", lambda: named("貸出記録データＡ（テキストデータ）で集計")))
        e2e.answer(program, "はい")
        rebuilt_day = "SHELVXGYO/k_KASITOUKEI41/%d/T/KASI_toukei.30" % year
        e2e.wait_for("the rebuilt day file", lambda: os.path.exists(tree.path(rebuilt_day)) or None)
        if shots:
            time.sleep(0.5)
            e2e.screenshot(os.path.join(shots, "sx41ktoukei-rebuilt.png"))

        # The provisional view: no pupil's loan, the staff's one loan.
        e2e.click(e2e.find(window, "BstartKari"))
        e2e.wait_for("the provisional pupils' total", lambda: e2e.text_of(total) == "0" or None)
        if shots:
            e2e.screenshot(os.path.join(shots, "sx41ktoukei-provisional.png"))
        grid = e2e.find(window, "SGctoukei")
        choose_one_up(e2e.find(window, "CBcuser"))
        e2e.wait_for("the staff's view", lambda: cell(grid, 0, 0) == "職員" or None)
        e2e.wait_for("the provisional staff total", lambda: e2e.text_of(total) == "1" or None)
        if cell(grid, 12, 1) != "1":
            raise e2e.Failure("the staff's provisional total reads %r" % cell(grid, 12, 1))

        # Swap, then swap back.
        live_day = "SHELVXGYO/KASITOUKEI41/%d/T/KASI_toukei.40" % year
        for swapped in (True, False):
            e2e.click(e2e.find(window, "BhenkouKariToukei"))
            e2e.answer(program, "はい")
            e2e.answer(program, "OK")
            live = "SHELVXGYO/KASITOUKEI41/%d/T/KASI_toukei.30" % year
            if os.path.exists(tree.path(live)) != swapped or os.path.exists(tree.path(live_day)) == swapped:
                raise e2e.Failure("after the swap (%r) the live folder holds %r" % (
                    swapped, os.listdir(tree.path("SHELVXGYO/KASITOUKEI41/%d/T" % year))))
        if os.path.exists(tree.path("SHELVXGYO/t_KASITOUKEI41")):
            raise e2e.Failure("a temporary folder was left")

        # Back in the live view, a typed correction of the books on loan is written on Enter.
        e2e.click(e2e.find(window, "BstopKari"))
        e2e.wait_for("the live total again", lambda: e2e.text_of(total) == "2" or None)
        edit = e2e.find(window, "Eckasinum")
        click_at(edit)
        e2e.press("ctrl+a")
        e2e.type_keys("12")
        if e2e.text_of(edit) != "12":
            raise e2e.Failure("the edit holds %r" % e2e.text_of(edit))
        e2e.press("Return")
        e2e.wait_for("the message of the change", lambda: named("変更しました。") or named("変更できませんでした！"))
        if named("変更しました。") is None:
            raise e2e.Failure("the correction was refused")
        e2e.answer(program, "OK")
        e2e.wait_for("the corrected counters",
                     lambda: struct.unpack_from("<hhhh", counters(tree, year), 0) == (40, 0, 12, 1) or None)
    except e2e.Failure:
        if shots:
            e2e.screenshot(os.path.join(shots, "sx41ktoukei-rebuild-failure.png"))
        raise
    finally:
        if program is not None:
            program.kill()
        tree.remove()


PERSON_COLUMNS = 10  # the person grid's columns, the hidden ones too


def test_person_ranking_default_school():
    """The demo's school settings are the defaults ("1,1"): the pupils' numbers carry the school as 001, and
    the person tab ranks a pupil with loans under her number and name."""
    tree = e2e.Tree()
    program = None
    shots = os.environ.get("SHELVIX_E2E_SHOTS")
    try:
        lay_out_demo(tree)
        with open(tree.path("SHELVXGYO/SXI/school41.txt"), "rb") as f:
            if not f.read().decode("cp932").startswith("1,1\r\n"):
                raise e2e.Failure("the demo's school number is not the default")
        year = school_year()
        yy = "%02d" % (year % 100)  # grade 1 entered this school year
        number = "1001%s1001" % yy
        if not os.path.exists(tree.path("SHELVXGYO/KASIDASI/S%s/%s" % (yy, number))):
            raise e2e.Failure("the demo has no pupil %s" % number)
        # Her year count: 50 loans in May, over whatever the demo lent her.
        path = tree.path("SHELVXGYO/KASIKOZIN41/%d/S%s/%s1001_nendo" % (year, yy, yy))
        os.makedirs(os.path.dirname(path), exist_ok=True)
        counts = bytearray(32)
        if os.path.exists(path):
            with open(path, "rb") as f:
                counts[:] = f.read(32).ljust(32, b"\0")
        total = sum(struct.unpack_from("<12h", counts, 0)) + 50
        struct.pack_into("<h", counts, 4 * 2, struct.unpack_from("<h", counts, 4 * 2)[0] + 50)
        with open(path, "wb") as f:
            f.write(bytes(counts))

        program = e2e.Program(tree, "sx41ktoukei", "32")
        window = program.window(CAPTION)
        e2e.select_tab(e2e.find(window, "PCtoukei"), "個人貸出統計　")
        grid = e2e.find(window, "SGktoukei")

        def person_cell(col, row):
            child = grid.getChildAtIndex(row * PERSON_COLUMNS + col)
            return child.name if child is not None else None
        e2e.wait_for("the ranked pupil", lambda: person_cell(1, 1) == number or None)
        row = [person_cell(c, 1) for c in range(5)]
        if row[0] != "1" or row[3].replace("\u3000", " ") != "山田 花子" or row[4] != str(total):
            raise e2e.Failure("the person ranking's first row reads %r" % row)
        if shots:
            e2e.screenshot(os.path.join(shots, "sx41ktoukei-person-ranking.png"))
    except e2e.Failure:
        if shots:
            e2e.screenshot(os.path.join(shots, "sx41ktoukei-person-failure.png"))
        raise
    finally:
        if program is not None:
            program.kill()
        tree.remove()


CASES = {"start_and_tabs": test_start_and_tabs, "rebuild_and_swap": test_rebuild_and_swap,
         "person_ranking_default_school": test_person_ranking_default_school}

if __name__ == "__main__":
    e2e.main(CASES[sys.argv[1]])
