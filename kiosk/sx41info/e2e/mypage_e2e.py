"""End-to-end tests of My Page on the demo tree: a page made on the administration's tab ("43 9") and
used by its pupil, and a first-use page that already holds reading records."""
import os
import subprocess
import sys
import time

import pyatspi

sys.path.insert(0, os.environ.get("SHELVIX_E2E_DIR", ""))
import shelvix_e2e as e2e  # noqa: E402
from mypage_tree import demo_tree_with_account, page_bytes, page_lines  # noqa: E402

CAPTION = "ShelvixV4.1  インフォメーション"


def page_path(tree, pupil):
    return tree.path("SHELVXMYPG/104/hanako" + pupil)


def read_page(tree, pupil):
    with open(page_path(tree, pupil), "rb") as f:
        return page_lines(f.read())


def showing(acc):
    return acc.getState().contains(pyatspi.STATE_SHOWING)


def mouse_click(acc):
    """A click of the mouse in the middle of the control, as a person clicks."""
    x, y, w, h = acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    subprocess.run(["xdotool", "mousemove", str(x + w // 2), str(y + h // 2), "click", "1"], check=True)
    time.sleep(0.3)


def ok_box(program):
    e2e.answer(program, "OK")
    time.sleep(0.3)


def log_in(window, pupil, password):
    e2e.click(e2e.find(window, "BBmypage"))
    e2e.focus(e2e.find(window, "Emyid"))
    e2e.type_keys(pupil)
    e2e.press("Return")
    e2e.type_keys("hanako")
    e2e.press("Return")
    e2e.type_keys(password)
    e2e.press("Return")


def first_use_login(program, pupil):
    """The first login, with the account name as password: the password panel is up."""
    log_in(program.window(CAPTION), pupil, "hanako")
    dialog = program.window("マイページ")
    password_panel = e2e.find(dialog, "Ppass")
    e2e.wait_for("the first-use password panel", lambda: showing(password_panel))
    return dialog, password_panel


def add_book(program, dialog, number):
    """A record added as a pupil does: the number, "この資料を採用", "今日", "追加・変更"."""
    e2e.focus(e2e.find(dialog, "Eznum"))
    e2e.type_keys(number)
    e2e.press("Return")
    found = e2e.find(dialog, "Psyosi")
    e2e.wait_for("the book found", lambda: showing(found))
    e2e.click(e2e.find(dialog, "BsyosiOK"))
    e2e.click(e2e.find(dialog, "Btoday"))
    e2e.click(e2e.find(dialog, "Bmemook"))
    time.sleep(0.3)


def records(lines):
    return [line for line in lines if line.startswith("9,")]


def make_page_on_the_tab(tree, pupil):
    program = e2e.Program(tree, "sx41info", "43", "9")
    try:
        dialog = program.window("インフォメーションの設定")
        e2e.select_tab(e2e.find(dialog, "PCenv"), "マイページ")
        mouse_click(e2e.find(dialog, "CBmymake"))
        e2e.focus(e2e.find(dialog, "Emyid"))
        e2e.type_keys(pupil)
        e2e.press("Return")
        account = e2e.find(dialog, "Eacount")
        e2e.wait_for("the account looked up", lambda: e2e.text_of(account) == "hanako")
        e2e.click(e2e.find(dialog, "BmypageMK"))
        e2e.wait_for("the page made", lambda: os.path.exists(page_path(tree, pupil)))
        ok_box(program)
        shots = os.environ.get("SHELVIX_E2E_SHOTS")
        if shots:
            e2e.screenshot(os.path.join(shots, "sx41info-mypage-tab.png"))
        e2e.click(e2e.find(dialog, "BBclose"))
        program.wait()
    finally:
        program.kill()


def test_page_made_on_the_tab_and_used_by_its_pupil():
    tree = e2e.Tree()
    program = None
    try:
        pupil = demo_tree_with_account(e2e, tree, "43,インフォメーション,11111111,3")
        make_page_on_the_tab(tree, pupil)
        made = read_page(tree, pupil)
        if len(made) != 2 or made[0] != "0,0" or not made[1].startswith("1,%s,hanako," % pupil):
            raise e2e.Failure("the page made: %r" % made)

        program = e2e.Program(tree, "sx41info", "43")
        dialog, password_panel = first_use_login(program, pupil)
        if not showing(e2e.find(dialog, "Pfirst")):
            raise e2e.Failure("no first-use notice")
        shots = os.environ.get("SHELVIX_E2E_SHOTS")
        if shots:
            e2e.screenshot(os.path.join(shots, "sx41info-mypage-first-use.png"))
        for name, text in (("Eoldpass", "hanako"), ("Enewpass1", "hana7"), ("Enewpass2", "hana7")):
            e2e.focus(e2e.find(dialog, name))
            e2e.type_keys(text)
        e2e.click(e2e.find(dialog, "Bpassok"))
        ok_box(program)
        e2e.wait_for("the password panel closed", lambda: not showing(password_panel))

        add_book(program, dialog, "6")
        # The pupil comes back to the list: the focus alone opens nothing.
        e2e.focus(e2e.find(dialog, "LBkiroku"))
        if showing(e2e.find(dialog, "Pmemo")) and e2e.text_of(e2e.find(dialog, "Ltitle")):
            raise e2e.Failure("record 1 opened by the focus alone")
        add_book(program, dialog, "1")
        e2e.click(e2e.find(dialog, "Bsaveexit"))
        e2e.wait_for("the page saved", lambda: len(records(read_page(tree, pupil))) >= 1)
        time.sleep(0.5)
        saved = read_page(tree, pupil)
        kept = [line.split(",")[2] for line in records(saved)]
        if kept != ["000006", "000001"]:
            raise e2e.Failure("reading records after the save: %r" % saved)
        if saved[0] != "0,1":
            raise e2e.Failure("state line %r" % saved[0])
    finally:
        if program is not None:
            program.kill()
        tree.remove()


def test_first_use_page_keeps_its_records():
    tree = e2e.Tree()
    program = None
    try:
        pupil = demo_tree_with_account(e2e, tree, "43,インフォメーション,11111111,3")
        os.makedirs(tree.path("SHELVXMYPG/104"), exist_ok=True)
        with open(page_path(tree, pupil), "wb") as f:
            f.write(page_bytes(["0,0", "1,%s,hanako,hanako" % pupil, "2,はなこ",
                                "9,2026/4/1,000001,昆虫のふしぎ,", "9,2026/4/2,000006,宇宙のひみつ,とても/よい"]))
        program = e2e.Program(tree, "sx41info", "43")
        dialog, password_panel = first_use_login(program, pupil)
        # The focus lands in the record list (the password panel is up).
        e2e.focus(e2e.find(dialog, "LBkiroku"))
        time.sleep(0.3)
        if showing(e2e.find(dialog, "Pmemo")):
            raise e2e.Failure("record 1 opened for editing by the focus alone")
        add_book(program, dialog, "4")
        e2e.click(e2e.find(dialog, "Bsaveexit"))
        e2e.wait_for("the page saved", lambda: read_page(tree, pupil)[0] == "0,1")
        saved = read_page(tree, pupil)
        kept = [line.split(",")[2] for line in records(saved)]
        if kept != ["000001", "000006", "000004"]:
            raise e2e.Failure("reading records after the save: %r" % saved)
    finally:
        if program is not None:
            program.kill()
        tree.remove()


CASES = {
    "page_made_on_the_tab_and_used_by_its_pupil": test_page_made_on_the_tab_and_used_by_its_pupil,
    "first_use_page_keeps_its_records": test_first_use_page_keeps_its_records,
}

if __name__ == "__main__":
    e2e.main(CASES[sys.argv[1]])
