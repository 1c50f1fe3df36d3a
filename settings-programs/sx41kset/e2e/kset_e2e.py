"""End-to-end test of the settings hub sx41kset: the lending-rules editor
started from its button, a day and a rule changed there as a person would,
and the files it saved read back byte for byte."""
import calendar
import os
import subprocess
import sys
import time

sys.path.insert(0, os.environ.get("SHELVIX_E2E_DIR", ""))
import shelvix_e2e as e2e  # noqa: E402

HUB = "ShelvixV4.1  環境設定"
EDITOR = "ShelvixV4.1  貸出の環境設定"

NEW_RULES = ("1,3\r\n2,10\r\n3,0\r\n4,3\r\n5,14\r\n6,14\r\n7,14\r\n8,4\r\n9,7/12,8/31\r\n"
             "10,12/12,1/7\r\n11,3/12,4/7\r\n12,0\r\n13,0\r\n14,0\r\n15,0\r\n16,0\r\n17,0\r\n18,0\r\n19,0\r\n")
NEW_DESK = "1,4\r\n2,0,0,0,0\r\n3,0\r\n4,0,0,0,0,0,0\r\n"


def default_year(year):
    """A new return calendar with Saturdays and Sundays closed, built here from the record's layout."""
    b = bytearray(512)
    b[0:2] = year.to_bytes(2, "little")
    b[2:4] = (1 if year % 4 == 0 else 0).to_bytes(2, "little")
    b[4:6] = calendar.weekday(year, 1, 1).to_bytes(2, "little")
    for at in range(8, 8 + 13 * 32):
        b[at] = 100
    for m in range(1, 13):
        for d in range(1, calendar.monthrange(year, m)[1] + 1):
            w = calendar.weekday(year, m, d)
            b[8 + m * 32 + d] = w + 10 if w >= 5 else w
    return bytes(b)


def children_of(pid):
    """(pid, argv) of every process whose parent is pid."""
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry) as f:
                stat = f.read()
            with open("/proc/%s/cmdline" % entry, "rb") as f:
                argv = [a.decode() for a in f.read().split(b"\0") if a]
        except OSError:
            continue
        if int(stat[stat.rindex(")") + 2:].split()[1]) == pid:
            found.append((int(entry), argv))
    return found


class Child(e2e.Program):
    """A program another one started: found by its parent, not started here."""

    def __init__(self, name, pid):
        self.name = name

        class Proc:
            pass
        self.proc = Proc()
        self.proc.pid = pid


def register(tree):
    p = tree.path("SHELVXGYO/KIDOU41/kidoumenu0.txt")
    if not os.path.exists(p):
        return None
    with open(p, "rb") as f:
        return f.read()


def click_at(acc, at=0.5):
    x, y, w, h = acc.queryComponent().getExtents(0)
    subprocess.run(["xdotool", "mousemove", str(x + int(w * at)), str(y + h // 2), "click", "1"], check=True)
    time.sleep(0.3)


def combo_text(combo):
    """The text of an editable combo box: its own, or its edit field's."""
    texts = [e2e.text_of(combo)]
    for i in range(combo.childCount):
        c = combo.getChildAtIndex(i)
        if c is not None and c.getRole() in (e2e.pyatspi.ROLE_TEXT, e2e.pyatspi.ROLE_ENTRY):
            texts.append(e2e.text_of(c))
    shown = [t for t in texts if t]
    return shown[-1] if shown else ""


def grid_cell(grid, text):
    for i in range(grid.childCount):
        c = grid.getChildAtIndex(i)
        if c is not None and c.name == text:
            return c
    return None


def menu_item(window, caption):
    return e2e.wait_for("menu item " + caption, lambda: e2e.descendant(
        window, lambda a: a is not None and a.getRole() == e2e.pyatspi.ROLE_MENU_ITEM and a.name == caption))


def ok_box(program, text_hint):
    try:
        e2e.answer(program, "OK")
    except e2e.Failure:
        raise e2e.Failure("no box after " + text_hint)
    time.sleep(0.3)


def test_lending_rules_from_the_hub():
    tree = e2e.Tree()
    hub = None
    try:
        # Web and build checks off: the start shows no box.
        tree.write("SHELVXGYO/SXI/wsysenv41.txt", "7,1\r\n9,1\r\n")
        with open(os.path.join(tree.drive_c, "SX41LENV", "wtanmatu.txt"), "wb") as f:
            f.write(b"1,0\r\n4,0\r\n")
        hub = e2e.Program(tree, "sx41kset", "17")
        window = hub.window(HUB)
        if register(tree) != "17,環境設定\r\n".encode("cp932"):
            raise e2e.Failure("hub register holds %r" % register(tree))
        e2e.click(e2e.find(window, "BcounterEnv"))

        started = e2e.wait_for("the editor process", lambda: [c for c in children_of(hub.proc.pid)
                                                              if os.path.basename(c[1][0]) == "sx41kasienv"])
        pid, argv = started[0]
        if argv[1:] != ["58", "0"]:
            raise e2e.Failure("the editor was started with %r" % argv)
        editor = Child("sx41kasienv", pid)
        form = editor.window(EDITOR)
        both = sorted([b"", "17,環境設定".encode("cp932"), "58,カウンター環境設定".encode("cp932")])
        try:
            e2e.wait_for("both menus in the register",
                         lambda: sorted((register(tree) or b"").split(b"\r\n")) == both)
        except e2e.Failure:
            raise e2e.Failure("the register holds %r" % register(tree))
        if tree.read("SHELVXGYO/SXI/KASIENV41.txt") != NEW_RULES:
            raise e2e.Failure("new rules file holds %r" % tree.read("SHELVXGYO/SXI/KASIENV41.txt"))

        caption = e2e.text_of(e2e.find(form, "Lcaldate2"))
        year, month = int(caption.split("年")[0]), int(caption.split("年")[1].rstrip("月"))
        calendar_file = "SHELVXGYO/KASIDASI/ENTYOU%d" % year
        expected_year = bytearray(default_year(year))
        if tree_bytes(tree, calendar_file) != bytes(expected_year):
            raise e2e.Failure("the new year file differs from a default year")
        # The first weekday of the shown month becomes a closed day.
        day = next(d for d in range(1, 32) if calendar.weekday(year, month, d) < 5)
        grid = e2e.find(form, "SGentyouCal")
        click_at(e2e.wait_for("day %d" % day, lambda: grid_cell(grid, str(day))))
        e2e.wait_for("the closed mark", lambda: grid_cell(grid, str(day) + " "))
        e2e.click(e2e.find(form, "Bentyousave"))
        ok_box(editor, "the calendar save")
        expected_year[8 + month * 32 + day] += 10
        if tree_bytes(tree, calendar_file) != bytes(expected_year):
            raise e2e.Failure("the saved year is not the default with day %d closed" % day)

        # A typed staff loan period, and a pick that marks the rules as changed.
        staff = e2e.find(form, "CBsyokukikan")
        click_at(staff, 0.3)
        e2e.press("ctrl+a")
        e2e.type_keys("21")
        try:
            e2e.wait_for("the typed period", lambda: combo_text(staff) == "21")
        except e2e.Failure:
            raise e2e.Failure("the staff period reads %r" % combo_text(staff))
        click_at(e2e.find(form, "RBsougoOK"), 0.1)
        time.sleep(0.3)
        e2e.click(e2e.find(form, "Bkasisave"))
        ok_box(editor, "the rules save")
        e2e.wait_for("the editor's end", lambda: not children_of(hub.proc.pid))

        rules = tree.read("SHELVXGYO/SXI/KASIENV41.txt")
        expected_rules = NEW_RULES.replace("\r\n6,14\r\n", "\r\n6,21\r\n").replace("\r\n17,0\r\n", "\r\n17,1\r\n")
        if rules != expected_rules:
            raise e2e.Failure("saved rules hold %r" % rules)
        with open(os.path.join(tree.drive_c, "SX41LENV", "wtanmatu_counter.txt"), "rb") as f:
            desk = f.read()
        if desk != NEW_DESK.encode("cp932"):
            raise e2e.Failure("desk file holds %r" % desk)
        if tree_bytes(tree, calendar_file) != bytes(expected_year):
            raise e2e.Failure("the year file changed after its save")
        if register(tree) != "17,環境設定\r\n".encode("cp932"):
            raise e2e.Failure("after the editor the register holds %r" % register(tree))

        window = hub.window(HUB)
        e2e.click(menu_item(window, "メニュー"))
        e2e.click(menu_item(window, "このメニューを終了する"))
        if hub.wait() != 0:
            raise e2e.Failure("the hub did not end cleanly")
        hub = None
        if register(tree) != b"":
            raise e2e.Failure("after the hub the register holds %r" % register(tree))
    finally:
        if hub is not None:
            hub.kill()
        tree.remove()


def tree_bytes(tree, rel):
    with open(tree.path(rel), "rb") as f:
        return f.read()


TESTS = {
    "lending_rules_from_hub": test_lending_rules_from_the_hub,
}

if __name__ == "__main__":
    e2e.main(TESTS[sys.argv[1]])
