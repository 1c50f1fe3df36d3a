"""End-to-end tests of sx41inport: a catalogue file chosen in the file dialog,
the per-collection panel filled, its start row and columns clicked, imported
with the keyword index, and the records, lists and index checked; and a
termination signal during a long run, which ends the run after its row, with
the catalogue base over every row it registered, then closes the program; and
中止 during a long run, which the dialog answers in a note while the run goes
on to its end."""
import os
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.environ.get("SHELVIX_E2E_DIR", ""))
import pyatspi  # noqa: E402
import shelvix_e2e as e2e  # noqa: E402

CAPTION = "ShelvixV4.1  データインポート"
DIALOG = "データインポート　・　蔵書書誌データのデータの対応設定"
ROW = 16 + 1  # row height and grid line of the preview
COL = 80 + 1
NOTE = "実行中のインポートは中止できません。最後の行まで処理を続け、終了後にこの画面を閉じます。"
ROWS_OF_A_LONG_RUN = 300


def click_at(acc, dx=None, dy=None):
    x, y, w, h = acc.queryComponent().getExtents(0)
    dx = w // 2 if dx is None else dx
    dy = h // 2 if dy is None else dy
    subprocess.run(["xdotool", "mousemove", str(x + dx), str(y + dy), "click", "1"], check=True)
    time.sleep(0.3)


def press_button(window, caption):
    e2e.click(e2e.find_button(window, caption))
    time.sleep(0.5)


def click_cell(grid, col, row):
    # The view's frame is a pixel or two; aim at the middle of the cell.
    click_at(grid, 2 + col * COL + COL // 2, 2 + row * ROW + ROW // 2)


def list_lines(list_box):
    lines = []
    for i in range(list_box.childCount):
        item = list_box.getChildAtIndex(i)
        if item is not None and item.name:
            lines.append(item.name)
    return lines


def register(tree):
    p = tree.path("SHELVXGYO/KIDOU41/kidoumenu0.txt")
    if not os.path.exists(p):
        return None
    with open(p, "rb") as f:
        return f.read().decode("cp932").splitlines()


def record_text(tree, rel, size, n):
    with open(tree.path(rel), "rb") as f:
        f.seek((n - 1) % 1000 * size)
        units = f.read(size).decode("utf-16-le")
    return units.split("\0")[0]


def open_file(program, window, tree, name):
    """Kind 1, "次へ" and the file typed into the file dialog: the import dialog."""
    click_at(e2e.find(window, "L1"), 20)
    e2e.click(e2e.find_button(window, "次へ"))
    # The file dialog starts with its file name field focused.
    e2e.focused_field(program, besides=CAPTION)
    e2e.type_keys(tree.path(name))
    e2e.press("Return")
    return program.window(DIALOG)


def map_number_and_title(dialog, rows):
    """Data from the grid's second row (the first holds the headings): column 0 the number, 1 the title."""
    grid = e2e.find(dialog, "SGtopdata")
    stnum = e2e.find(dialog, "Estnum")
    ednum = e2e.find(dialog, "Eednum")
    e2e.wait_for("the loaded records", lambda: e2e.text_of(ednum) == str(rows + 1))
    click_cell(grid, 0, 2)
    try:
        e2e.wait_for("the start row", lambda: e2e.text_of(stnum) == "2" and e2e.text_of(ednum) == str(rows + 1))
    except e2e.Failure:
        print("the range reads %r to %r" % (e2e.text_of(stnum), e2e.text_of(ednum)), file=sys.stderr)
        raise
    press_button(dialog, "設定開始")
    for col in (0, 1):
        click_cell(grid, col, 3)
    press_button(dialog, "設定終了")


def base_highest(tree):
    try:
        with open(tree.path("SHELVXDAT/Ebase41"), "rb") as f:
            base = f.read()
    except OSError:
        return 0
    return int.from_bytes(base[4:8], "little") if len(base) == 128 else 0


def registered_numbers(tree, last):
    """The numbers 1..last whose holdings records say registered."""
    found = []
    for k in range((last - 1) // 1000 + 1):
        try:
            with open(tree.path("SHELVXDAT/WZFLAG41/WZFLAGn%d" % k), "rb") as f:
                data = f.read()
        except OSError:
            continue
        for slot in range(len(data) // 40):
            n = k * 1000 + slot + 1
            if n <= last and data[slot * 40 + 28] == 1:
                found.append(n)
    return found


def test_signal_during_a_run():
    rows = 3000
    tree = e2e.Tree()
    program = None
    shots = os.environ.get("SHELVIX_E2E_SHOTS")
    try:
        tree.write("SHELVXGYO/SXI/logenv41.txt", "0,0\r\n45,インポート,11111111,3\r\n")
        tree.write("SHELVXGYO/SXI/wsysenv41.txt", "3,2,5\r\n7,1\r\n9,1\r\n")
        tree.write("books.csv", "番号,題\r\n" + "".join("%d,本の題その%d\r\n" % (n, n) for n in range(1, rows + 1)))
        program = e2e.Program(tree, "sx41inport", "45")
        window = program.window(CAPTION)
        dialog = open_file(program, window, tree, "books.csv")
        # Past the per-collection panel, which covers the steps first.
        e2e.click(e2e.find(dialog, "Bnext"))
        time.sleep(0.5)
        map_number_and_title(dialog, rows)
        press_button(dialog, "インポートするデータの個別館情報を検査")
        # The keyword index makes each row slow enough for the signal to come well inside the run.
        click_at(e2e.find(dialog, "CBindex"), 8)
        press_button(dialog, "インポート開始")
        e2e.wait_for("the first rows", lambda: base_highest(tree) >= 20)
        os.kill(program.proc.pid, signal.SIGTERM)
        try:
            status = program.proc.wait(e2e.PATIENCE)
        except subprocess.TimeoutExpired:
            raise e2e.Failure("the program still runs after SIGTERM")
        if status != 0:
            raise e2e.Failure("ended with status %d" % status)

        registered = registered_numbers(tree, rows)
        if not registered or len(registered) == rows:
            raise e2e.Failure("the signal did not cut the run: %d of %d rows registered" % (len(registered), rows))
        if registered != list(range(1, len(registered) + 1)):
            raise e2e.Failure("the registered rows are not the run's first ones: %r" % registered[:50])
        if base_highest(tree) != registered[-1]:
            raise e2e.Failure("the base's highest number is %d, the last registered row %d"
                              % (base_highest(tree), registered[-1]))
        if register(tree) != []:
            raise e2e.Failure("register after the signal holds %r" % register(tree))
        lines = tree.log_lines()

        def at(part):
            found = [i for i, line in enumerate(lines) if part in line]
            if len(found) != 1:
                raise e2e.Failure("%d log lines with %r: %r" % (len(found), part, lines[-6:]))
            return found[0]
        result = at(",005,309,インポート結果,成功＝%d／失敗=0/エラー=0," % len(registered))
        done = at(",201,057,インポート処理完了,書誌データインポート,%d,0," % len(registered))
        end = at(",105,003,メニュー終了,")
        if not result < done < end:
            raise e2e.Failure("the program closed before its run ended: %r" % lines[-6:])
    except e2e.Failure:
        if shots:
            e2e.screenshot(os.path.join(shots, "sx41inport-signal-failure.png"))
        raise
    finally:
        if program is not None:
            program.kill()
        tree.remove()


def test_close_during_a_run():
    """中止 during a long run: the dialog says the run goes on and that it
    closes at the end; every row is imported, the closing box follows, the
    dialog closes; opened again for another file it lists nothing."""
    # Long enough that the click, found and made over the accessibility bus,
    # lands inside the run on an idle machine too.
    rows = 5 * ROWS_OF_A_LONG_RUN
    tree = e2e.Tree()
    program = None
    shots = os.environ.get("SHELVIX_E2E_SHOTS")
    try:
        tree.write("SHELVXGYO/SXI/logenv41.txt", "0,0\r\n45,インポート,11111111,3\r\n")
        tree.write("SHELVXGYO/SXI/wsysenv41.txt", "3,2,5\r\n7,1\r\n9,1\r\n")
        tree.write("books.csv", "番号,題\r\n" + "".join("%d,本の題その%d\r\n" % (n, n) for n in range(1, rows + 1)))
        tree.write("more.csv", "番号,題\r\n5001,次の本\r\n")
        program = e2e.Program(tree, "sx41inport", "45")
        window = program.window(CAPTION)
        dialog = open_file(program, window, tree, "books.csv")
        e2e.click(e2e.find(dialog, "Bnext"))
        time.sleep(0.5)
        map_number_and_title(dialog, rows)
        press_button(dialog, "インポートするデータの個別館情報を検査")
        # The keyword index makes each row slow enough to ask for the close well inside the run.
        click_at(e2e.find(dialog, "CBindex"), 8)
        press_button(dialog, "インポート開始")
        e2e.wait_for("the first rows", lambda: base_highest(tree) >= 20)
        e2e.click(e2e.find_button(dialog, "中止"))
        # Only a row of the run shows the note: the click came during the run.
        note = e2e.find(dialog, "Lkeizoku")
        e2e.wait_for("the note that the run goes on", lambda: e2e.showing(note) and note.name == NOTE)
        if shots:
            e2e.screenshot(os.path.join(shots, "sx41inport-close-during-run.png"))
        # The run goes on to its last row; its closing box comes, then the dialog goes.
        e2e.answer(program, "OK", timeout=10 * e2e.PATIENCE)
        e2e.gone(program, DIALOG)
        if registered_numbers(tree, rows) != list(range(1, rows + 1)):
            raise e2e.Failure("%d of %d rows registered" % (len(registered_numbers(tree, rows)), rows))
        if base_highest(tree) != rows:
            raise e2e.Failure("the base's highest number is %d" % base_highest(tree))
        if not any(",201,057,インポート処理完了,書誌データインポート,%d,0," % rows in line
                   for line in tree.log_lines()):
            raise e2e.Failure("no log line of the whole run: %r" % tree.log_lines()[-4:])

        # Opened again for another file: no line of the last run, no note.
        dialog = open_file(program, window, tree, "more.csv")
        ednum = e2e.find(dialog, "Eednum")
        e2e.wait_for("the other file", lambda: e2e.text_of(ednum) == "2")
        logs = e2e.find(dialog, "CBlogs")
        if list_lines(logs):
            raise e2e.Failure("the dialog opened again lists %r" % list_lines(logs))
        if e2e.showing(e2e.find(dialog, "Lkeizoku")):
            raise e2e.Failure("the note still shows")
        if shots:
            e2e.screenshot(os.path.join(shots, "sx41inport-opened-again.png"))
        e2e.click(e2e.find_button(dialog, "中止"))
        e2e.gone(program, DIALOG)
        e2e.click(e2e.find_button(window, "終　　了"))
        program.wait()
    except e2e.Failure:
        if shots:
            e2e.screenshot(os.path.join(shots, "sx41inport-close-failure.png"))
        raise
    finally:
        if program is not None:
            program.kill()
        tree.remove()


def test_catalogue_by_mapping():
    tree = e2e.Tree()
    program = None
    shots = os.environ.get("SHELVIX_E2E_SHOTS")
    try:
        tree.write("SHELVXGYO/SXI/logenv41.txt", "0,0\r\n45,インポート,11111111,3\r\n")
        tree.write("SHELVXGYO/SXI/wsysenv41.txt", "3,0,5\r\n7,1\r\n9,1\r\n")
        tree.write("books.csv", "番号,題,ヨミ\r\n201,はじめての科学,ハジメテノカガク\r\n202,宇宙のひみつ,ウチュウ\r\n")
        program = e2e.Program(tree, "sx41inport", "45")
        window = program.window(CAPTION)
        if register(tree) != ["45,インポート"]:
            raise e2e.Failure("register holds %r" % register(tree))

        dialog = open_file(program, window, tree, "books.csv")
        # The per-collection panel covers the steps first: fixed values fill
        # what the file lacks.
        click_at(e2e.find(dialog, "CBkoteiKobetu"), 8)
        genbo = e2e.find(dialog, "Egenbo")
        e2e.wait_for("the panel of fixed values", lambda: genbo.getState().contains(pyatspi.STATE_SHOWING))
        click_at(genbo)
        e2e.type_keys("G-77")
        e2e.wait_for("the typed ledger number", lambda: e2e.text_of(genbo) == "G-77")
        e2e.click(e2e.find(dialog, "Bnext"))
        time.sleep(0.5)
        grid = e2e.find(dialog, "SGtopdata")
        stnum = e2e.find(dialog, "Estnum")
        ednum = e2e.find(dialog, "Eednum")
        e2e.wait_for("the loaded records", lambda: e2e.text_of(ednum) == "3")
        click_cell(grid, 0, 2)
        e2e.wait_for("the start row", lambda: e2e.text_of(stnum) == "2" and e2e.text_of(ednum) == "3")

        press_button(dialog, "設定開始")
        for col in (0, 1, 2):
            click_cell(grid, col, 3)
        press_button(dialog, "設定終了")
        press_button(dialog, "インポートするデータの個別館情報を検査")
        click_at(e2e.find(dialog, "CBindex"), 8)
        press_button(dialog, "インポート開始")
        e2e.answer(program, "OK")
        logs = e2e.find(dialog, "CBlogs")
        try:
            e2e.wait_for("the result lines", lambda: list_lines(logs) == ["201:登録成功", "202:登録成功"])
        except e2e.Failure:
            print("CBlogs shows %r" % list_lines(logs), file=sys.stderr)
            raise
        if shots:
            e2e.screenshot(os.path.join(shots, "sx41inport-run.png"))

        full = record_text(tree, "SHELVXDAT/ZBDATA41/BSYOSIn0", 4096, 201)
        if full != "00,000201,$v201,$T1はじめての科学,$t1ハジメテノカガク,$$\r\n":
            raise e2e.Failure("full record 201 holds %r" % full)
        short = record_text(tree, "SHELVXDAT/ZLDATA41/LSYOSIn0", 1024, 202)
        if short != "00,000202,$v202,$T宇宙のひみつ,$GG-77,$o0:可貸,$w0,$E0,$$\r\n":
            raise e2e.Failure("short record 202 holds %r" % short)
        # The keyword index the kiosk searches: one file per first two characters.
        first, second = ord("は"), ord("じ")
        index = tree.path("SHELVXIDX/%d/%d/%d" % (first & 127, (second >> 7) & 127, second & 127))
        if not os.path.exists(index):
            found = [os.path.join(d, n) for d, _, ns in os.walk(tree.path("SHELVXIDX")) for n in ns]
            raise e2e.Failure("no index file %s; the index holds %r" % (index, found))
        with open(index, "rb") as f:
            lines = f.read().decode("cp932").splitlines()
        if "201,はじめての科学,1" not in lines:
            raise e2e.Failure("index file %s holds %r" % (index, lines))
        with open(tree.path("SHELVXDAT/WZFLAG41/WZFLAGn0"), "rb") as f:
            f.seek(200 * 40)
            holdings = f.read(40)
        if int.from_bytes(holdings[0:4], "little") != 201 or holdings[28] != 1:
            raise e2e.Failure("holdings record 201 is %r" % holdings)
        with open(tree.path("SHELVXDAT/Ebase41"), "rb") as f:
            base = f.read()
        if int.from_bytes(base[4:8], "little") != 202:
            raise e2e.Failure("the base's highest number is %d" % int.from_bytes(base[4:8], "little"))

        e2e.click(e2e.find_button(dialog, "閉じる"))
        e2e.click(e2e.find_button(window, "終　　了"))
        program.wait()
        if register(tree) != []:
            raise e2e.Failure("register after close holds %r" % register(tree))
    except e2e.Failure:
        if shots:
            e2e.screenshot(os.path.join(shots, "sx41inport-failure.png"))
        raise
    finally:
        if program is not None:
            program.kill()
        tree.remove()


if __name__ == "__main__":
    # A signal the test runner was told to ignore would stay ignored in the program.
    signal.signal(signal.SIGTERM, signal.SIG_DFL)
    e2e.main({"catalogue_by_mapping": test_catalogue_by_mapping,
              "signal_during_a_run": test_signal_during_a_run,
              "close_during_a_run": test_close_during_a_run}[sys.argv[1]])
