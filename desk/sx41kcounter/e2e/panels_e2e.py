"""End-to-end test of the desk's side panels: F6 opens the user search, a family
name typed key by key and Enter list the user from the name index, a click on
the line puts the user into the user field, and a book is lent to that user."""
import datetime
import os
import sys
import time

sys.path.insert(0, os.environ.get("SHELVIX_E2E_DIR", ""))
import pyatspi  # noqa: E402
import shelvix_e2e as e2e  # noqa: E402

from counter_e2e import CAPTION, click_into, day_index, school_year  # noqa: E402
from counter_e2e import lay_out as lay_out_desk  # noqa: E402


def index_file(key):
    """The name index file of a key, as the index writer names it."""
    u1, u2 = ord(key[0]), ord(key[1])
    return "WUSERIDX/%d/%d/%d" % (u1 % 128, (u2 // 128) % 128, u2 % 128)


def lay_out(tree, pupil):
    lay_out_desk(tree)
    os.makedirs(tree.path("WUSERIDX/127"), exist_ok=True)
    # A name in the same file that does not hold the key, and a line that names no user.
    tree.write(index_file("山田"), "%s,山田太郎,1\r\n1123000002,山本,1\r\n..\\..\\x,山田,1\r\n" % pupil)


def list_items(list_box):
    items = []
    for i in range(list_box.childCount):
        child = list_box.getChildAtIndex(i)
        if child is not None and child.getRole() == pyatspi.ROLE_LIST_ITEM:
            items.append(child)
    return items


def test_name_search_and_lend():
    tree = e2e.Tree()
    program = None
    today = datetime.date.today()
    year = school_year(today)
    pupil = "1123%02d0001" % (year % 100)
    try:
        lay_out(tree, pupil)
        program = e2e.Program(tree, "sx41kcounter", "49")
        window = program.window(CAPTION)
        e2e.wait_for("today in the header", lambda: e2e.text_of(e2e.find(window, "Ltday")) == str(today.day))
        click_into(e2e.find(window, "Ekasiuserbar"))

        e2e.press("F6")
        panel = e2e.find(window, "Puskensaku")
        name = e2e.find(panel, "Eusname")
        e2e.wait_for("the search panel", lambda: name.getState().contains(pyatspi.STATE_SHOWING))
        click_into(name)
        e2e.type_keys("山田", until=lambda: e2e.text_of(name) == "山田")
        e2e.press("Return")
        results = e2e.find(panel, "LBkensakudata")
        items = e2e.wait_for("one user listed", lambda: list_items(results) if len(list_items(results)) == 1 else None)
        line = items[0].name
        if line != pupil + ",山田　太郎／ヤマダ,生徒,1年1組1席,":
            raise e2e.Failure("the result line is %r" % line)
        shots = os.environ.get("SHELVIX_E2E_SHOTS")
        if shots:
            e2e.screenshot(os.path.join(shots, "sx41kcounter-user-search.png"))

        click_into(items[0])
        user_field = e2e.find(window, "Ekasiuserbar")
        e2e.wait_for("the user in the user field", lambda: e2e.text_of(user_field) == pupil)
        e2e.press("Return")
        time.sleep(0.4)
        info = e2e.find(window, "Lkasiuserinfo")
        e2e.wait_for("the user", lambda: e2e.text_of(info).startswith("1年1組1席："))
        e2e.type_keys("0123000003", delay_ms=5)
        e2e.press("Return")
        time.sleep(0.4)
        e2e.press("F5")
        e2e.wait_for("the loan", lambda: e2e.text_of(e2e.find(window, "Luszan")) == "1")
        # The focus stays in the empty book field; the command code closes the desk.
        e2e.type_keys("9999999999", delay_ms=5)
        e2e.press("Return")
        program.wait()
        program = None

        ymd = int(today.strftime("%Y%m%d"))
        expected = "1,000003,%d,%d,%s,1,1," % (ymd, day_index(today), pupil)
        with open(tree.path("SHELVXGYO/KASIKIROKU_A/%d/kasikirokuA.%d" % (year, today.month)), "rb") as f:
            history = f.read().decode("utf-16-le")
        if not history.startswith(expected) or history.count("\r\n") != 1:
            raise e2e.Failure("history A holds %r" % history)
    finally:
        if program is not None:
            program.kill()
        tree.remove()


CASES = {"name_search_and_lend": test_name_search_and_lend}

if __name__ == "__main__":
    e2e.main(CASES[sys.argv[1]])
