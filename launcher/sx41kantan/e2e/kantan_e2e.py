"""End-to-end tests of sx41kantan: the first start on a fresh tree without a
terminal file; a guarded menu started after the login; the hand-over to the
category menu from the menu bar."""
import os
import subprocess
import sys
import time

sys.path.insert(0, os.environ.get("SHELVIX_E2E_DIR", ""))
import shelvix_e2e as e2e  # noqa: E402

CAPTION = "ShelvixV4.1  簡単起動メニュー"


def lay_out(tree):
    tree.write("SHELVXGYO/SXI/logenv41.txt", "0,0\r\n1,簡単起動メニュー,11111111,3\r\n")
    tree.write("SHELVXGYO/SXI/school41.txt", "1,7\r\n2,北小学校\r\n")
    tree.write("SHELVXGYO/SXI/wsysenv41.txt", "1,0\r\n2,3\r\n3,3,5\r\n4,0,10,1,5,2,3,5,6\r\n7,1\r\n")
    tree.write("SX41/Menu/sx41menulist.csv",
               "R4.1050,リリース\r\n,49,簡単カウンター,sx41kcounter.exe,80,貸出と返却,81,1\r\n")


def lines(tree, rel):
    p = tree.path(rel)
    if not os.path.exists(p):
        return None
    with open(p, "rb") as f:
        return f.read().decode("cp932").splitlines()


def test_first_start():
    tree = e2e.Tree()
    program = None
    try:
        lay_out(tree)
        terminal = os.path.join(tree.drive_c, "SX41LENV", "wtanmatu.txt")
        if os.path.exists(terminal):
            raise e2e.Failure("the tree has a terminal file already")
        program = e2e.Program(tree, "sx41kantan")
        # The terminal file is created with the defaults and the message tells so.
        e2e.answer(program, "OK")
        window = program.window(CAPTION)
        expected = {
            "Lschool": "00007：北小学校",
            "Lhaita": "排他制御有効",
            "Lrelver": "R4.1050",
            "Lsetupdrive": "セットアップドライブ　" + os.path.realpath(tree.data),
        }
        for name, text in expected.items():
            e2e.wait_for(name, lambda n=name, t=text: e2e.text_of(e2e.find(window, n)) == t)
        if lines(tree, "SHELVXGYO/KIDOU41/kidoumenu0.txt") != ["1,簡単起動メニュー"]:
            raise e2e.Failure("register holds %r" % lines(tree, "SHELVXGYO/KIDOU41/kidoumenu0.txt"))
        shots = os.environ.get("SHELVIX_E2E_SHOTS")
        if shots:
            e2e.screenshot(os.path.join(shots, "sx41kantan-start.png"))

        e2e.click(e2e.find(window, "BBclose"))
        program.wait()
        if lines(tree, "SHELVXGYO/KIDOU41/kidoumenu0.txt") != []:
            raise e2e.Failure("register after close holds %r" % lines(tree, "SHELVXGYO/KIDOU41/kidoumenu0.txt"))
        start_log = lines(tree, "SHELVXGYO/kidoutanmatu.txt") or []
        if len(start_log) != 1 or not start_log[0].endswith(",0,1") or len(start_log[0].split(",")[0]) != 6:
            raise e2e.Failure("start log holds %r" % start_log)
        with open(terminal, "rb") as f:
            if f.read() != b"1,0\r\n2,1\r\n3,0\r\n4,0\r\n5,0\r\n6,0\r\n7,0\r\n8,0\r\n9,0\r\n":
                raise e2e.Failure("terminal file is not the defaults")
        log = []
        folder = tree.path("SHELVXGYO/SXLGS41")
        for name in sorted(os.listdir(folder)):
            with open(os.path.join(folder, name), "rb") as f:
                log += f.read().decode("cp932").splitlines()
        for part in (",1,002,501,", ",1,101,002,メニュー起動,0,", ",1,113,008,終了,－,"):
            if not any(part in line for line in log):
                raise e2e.Failure("no log line with %r in %r" % (part, log))
    finally:
        if program is not None:
            program.kill()
        tree.remove()


def click_at(acc):
    x, y, w, h = acc.queryComponent().getExtents(0)
    # The pointer rests on the control before the press, as a person's does.
    subprocess.run(["xdotool", "mousemove", str(x + min(w // 2, 40)), str(y + h // 2)], check=True)
    time.sleep(0.3)
    subprocess.run(["xdotool", "click", "1"], check=True)
    time.sleep(0.4)


def records(path):
    if not os.path.exists(path):
        return []
    with open(path, "r", encoding="utf-8") as f:
        return f.read().splitlines()


def menu_button(window, caption):
    """A menu button by its caption (the buttons are made at start, BBmenu0 upward)."""
    return e2e.wait_for("button " + caption, lambda: e2e.descendant(
        window, lambda a: a is not None and a.name == caption and a.description.startswith("BBmenu")))


def showing(acc):
    return acc.getState().contains(e2e.pyatspi.STATE_SHOWING)


def lay_out_menus(tree, menu_lines):
    lay_out(tree)
    # The launcher's own line comes first, as in the delivered list; it gets no button.
    menu_lines = [",1,簡単起動メニュー,sx41kantan.exe,48,起動,48,1"] + menu_lines
    tree.write("SX41/Menu/sx41menulist.csv", "R4.1050,リリース\r\n" + "".join(l + "\r\n" for l in menu_lines))
    # A terminal file as the settings program leaves it; key 5 asks for the menu login.
    with open(os.path.join(tree.drive_c, "SX41LENV", "wtanmatu.txt"), "wb") as f:
        f.write(b"1,0\r\n2,1\r\n3,0\r\n4,0\r\n5,1\r\n6,0\r\n7,0\r\n8,0\r\n9,0\r\n")


def log_in(window, user, password):
    user_field = e2e.find(window, "Euser")
    e2e.wait_for("the login panel", lambda: showing(user_field))
    click_at(user_field)
    e2e.type_keys(user)
    e2e.press("Return")
    time.sleep(0.3)
    e2e.type_keys(password)
    e2e.press("Return")
    time.sleep(0.3)


def test_login():
    tree = e2e.Tree()
    program = None
    record = os.path.join(tree.base, "record.txt")
    try:
        lay_out_menus(tree, [",23,蔵書検索,sx41skensaku.exe,10,本を探す,10,1",
                             ",47,バーコード印刷,sx41barcode.exe,10,ラベル,10,1"])
        # The menu login is on; the login files come from the account program.
        tree.write("SHELVXGYO/SXI/wsysenv41.txt", "1,1\r\n2,3\r\n3,3,5\r\n4,0,10,1,5,2,3,5,6\r\n7,1\r\n")
        env = dict(os.environ, SHELVIX_DRIVE_C=tree.drive_c)
        for words in (["59", "add", "5", "librarian", "secret7"], ["59", "level", "23", "3"]):
            subprocess.run([os.path.join(e2e.bin_dir(), "sx41ninsyou")] + words, cwd=tree.data, env=env, check=True)

        program = e2e.Program(tree, "sx41kantan", extra_env={"SHELVIX_STANDIN_RECORD": record})
        window = program.window(CAPTION)
        e2e.wait_for("the login mark", lambda: e2e.text_of(e2e.find(window, "Lninsyou")) == "認証有効")
        e2e.click(menu_button(window, "蔵書検索"))
        log_in(window, "librarian", "secret7")
        e2e.wait_for("the search stand-in", lambda: records(record) == ["sx41skensaku 23"])

        # Back from a guarded menu the launcher asks again; the pass starts nothing.
        log_in(window, "librarian", "secret7")
        panel = e2e.find(window, "Pninsyou")
        e2e.wait_for("the panel to close", lambda: not showing(panel))
        e2e.click(menu_button(window, "バーコード印刷"))
        e2e.wait_for("the barcode stand-in", lambda: records(record) == ["sx41skensaku 23", "sx41barcode 47"])
        if program.proc.poll() is not None:
            raise e2e.Failure("the launcher ended")
    finally:
        if program is not None:
            program.kill()
        tree.remove()


def test_category():
    tree = e2e.Tree()
    program = None
    record = os.path.join(tree.base, "record.txt")
    try:
        lay_out_menus(tree, [",49,簡単カウンター,sx41kcounter.exe,80,貸出と返却,81,1"])
        with open(os.path.join(tree.drive_c, "SX41LENV", "wtanmatu.txt"), "wb") as f:
            f.write(b"1,0\r\n2,1\r\n3,0\r\n4,0\r\n5,0\r\n6,0\r\n7,0\r\n8,0\r\n9,0\r\n")
        program = e2e.Program(tree, "sx41kantan", extra_env={"SHELVIX_STANDIN_RECORD": record})
        window = program.window(CAPTION)
        e2e.wait_for("the register line",
                     lambda: lines(tree, "SHELVXGYO/KIDOU41/kidoumenu0.txt") == ["1,簡単起動メニュー"])
        item = e2e.wait_for("the category menu", lambda: e2e.descendant(
            window, lambda a: a is not None and a.name == "*カテゴリーメニュー"))
        click_at(item)
        # The launcher's process becomes the stand-in's: it records its start and ends.
        if program.wait() != 0:
            raise e2e.Failure("the process did not end as the category stand-in")
        if records(record) != ["sx41category 0"]:
            raise e2e.Failure("record holds %r" % records(record))
        if lines(tree, "SHELVXGYO/KIDOU41/kidoumenu0.txt") != []:
            raise e2e.Failure("register holds %r" % lines(tree, "SHELVXGYO/KIDOU41/kidoumenu0.txt"))
        log = []
        folder = tree.path("SHELVXGYO/SXLGS41")
        for name in sorted(os.listdir(folder)):
            with open(os.path.join(folder, name), "rb") as f:
                log += f.read().decode("cp932").splitlines()
        if not any(",1,119,207,外部メニューコール,sx41category.exe," in line for line in log):
            raise e2e.Failure("no call line in %r" % log)
        if any(",1,113,008," in line for line in log):
            raise e2e.Failure("the launcher ran its close: %r" % log)
    finally:
        if program is not None:
            program.kill()
        tree.remove()


def raw(tree, path):
    with open(path, "rb") as f:
        return f.read()


def test_layout_and_terminal():
    tree = e2e.Tree()
    program = None
    try:
        lay_out(tree)
        tree.write("SX41/Menu/sx41menulist.csv",
                   "R4.1050,リリース\r\n,49,簡単カウンター,sx41kcounter.exe,80,貸出と返却,81,1\r\n"
                   ",52,簡単貸出状況,sx41ktien.exe,5,延滞,6,1\r\n")
        terminal = os.path.join(tree.drive_c, "SX41LENV", "wtanmatu.txt")
        with open(terminal, "wb") as f:
            f.write(b"1,0\r\n2,1\r\n3,0\r\n4,0\r\n5,0\r\n6,0\r\n7,0\r\n8,0\r\n9,0\r\n")
        folder = os.path.join(tree.drive_c, "SX41WARITUKE")
        os.makedirs(folder)
        with open(os.path.join(folder, "sx41warituke.txt"), "wb") as f:
            f.write("0,3,4,\r\n1,49,カウンター,sx41kcounter\r\n".encode("cp932"))
        program = e2e.Program(tree, "sx41kantan")
        window = program.window(CAPTION)

        # "▽", the third button, the list's entry of menu 52, "変更を保存".
        click_at(e2e.find(window, "Lwariopen"))
        e2e.wait_for("the edit panel", lambda: e2e.find(window, "LBmenulist").getState().contains(
            e2e.pyatspi.STATE_SHOWING))
        e2e.click(e2e.find(window, "BBmenu2"))
        e2e.wait_for("the selected button", lambda: e2e.text_of(e2e.find(window, "Lselected")) == "ボタン 3")
        entries = e2e.find(window, "LBmenulist")
        entry = e2e.wait_for("the entry of menu 52", lambda: e2e.descendant(
            entries, lambda a: a is not None and a.name == "52　簡単貸出状況", items=True))
        click_at(entry)
        shots = os.environ.get("SHELVIX_E2E_SHOTS")
        if shots:
            e2e.screenshot(os.path.join(shots, "sx41kantan-edit.png"))
        e2e.wait_for("the new caption", lambda: e2e.find(window, "BBmenu2").name == "簡単貸出状況")
        e2e.click(e2e.find(window, "Bsavewari"))
        e2e.answer(program, "OK")
        expected = "0,3,4,\r\n1,49,カウンター,sx41kcounter\r\n2,,,\r\n3,52,簡単貸出状況,sx41ktien.bmp\r\n"
        assignment = os.path.join(folder, "sx41warituke.txt")
        e2e.wait_for("the saved assignment", lambda: raw(tree, assignment) == expected.encode("cp932"))
        positions = raw(tree, os.path.join(folder, "sx41warituke2.txt"))
        if positions != b"0,0,0,0\r\n1,0,0,0\r\n2,0,0,0\r\n3,0,0,0\r\n":
            raise e2e.Failure("position file holds %r" % positions)

        # "メニュー" > "スタートメニューの端末設定": terminal number 1, "設定を保存".
        def named(name):
            return e2e.descendant(program.app(), lambda a: a is not None and a.name == name)
        click_at(e2e.wait_for("the menu", lambda: e2e.descendant(
            window, lambda a: a is not None and a.name == "メニュー")))
        click_at(e2e.wait_for("the terminal item", lambda: named("スタートメニューの端末設定")))
        click_at(e2e.find(window, "CBtannum"))
        e2e.press("Down")
        e2e.press("Return")
        time.sleep(0.3)
        e2e.click(e2e.find(window, "BsaveTanmatu"))
        e2e.answer(program, "OK")
        e2e.wait_for("the saved terminal file", lambda: raw(tree, terminal) ==
                     b"1,1\r\n2,1\r\n3,0\r\n4,0\r\n5,0\r\n6,0\r\n7,0\r\n8,0\r\n9,0\r\n")

        e2e.click(e2e.find(window, "BBclose"))
        program.wait()
    finally:
        if program is not None:
            program.kill()
        tree.remove()


TESTS = {"first_start": test_first_start, "login": test_login, "category": test_category,
         "layout_and_terminal": test_layout_and_terminal}

if __name__ == "__main__":
    e2e.main(TESTS[sys.argv[1]])
