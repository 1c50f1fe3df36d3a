"""End-to-end test of sx41kuser: the librarian adds two pupils with continuous entry, opens one again and
changes the seat, all typed key by key into the real window."""
import datetime
import os
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.environ.get("SHELVIX_E2E_DIR", ""))
import shelvix_e2e as e2e  # noqa: E402

CAPTION = "ShelvixV4.1  簡単利用者登録"


def school_year(grade=1):
    """The entry year of a grade as the register reckons it: the school year begins in April."""
    today = datetime.date.today()
    return (today.year if today.month > 3 else today.year - 1) - (grade - 1)


def folder_of(grade):
    return "S%02d" % (school_year(grade) % 100)


def lay_out_demo(tree):
    env = dict(os.environ, SHELVIX_DRIVE_C=tree.drive_c)
    subprocess.run([os.path.join(e2e.bin_dir(), "sx41demotree"), "--", tree.data], check=True, env=env,
                   stdout=subprocess.DEVNULL)
    tree.write("SHELVXGYO/SXI/logenv41.txt", "0,0\r\n51,簡単利用者登録,11111111,3\r\n")
    tree.write("SHELVXGYO/SXI/KYOUKA.csv", "1,国語\r\n2,数学\r\n")


def user_file(tree, number):
    p = tree.path("SHELVXGYO/KASIDASI/%s/%s" % (folder_of(1), number))
    if not os.path.exists(p):
        return None
    with open(p, "rb") as f:
        return f.read().decode("cp932")


def list_lines(list_box):
    lines = []
    for i in range(list_box.childCount):
        item = list_box.getChildAtIndex(i)
        if item is not None and item.name:
            lines.append(item.name)
    return lines


def click_at(acc):
    x, y, w, h = acc.queryComponent().getExtents(0)
    subprocess.run(["xdotool", "mousemove", str(x + min(w // 2, 40)), str(y + h // 2), "click", "1"], check=True)
    time.sleep(0.3)


def type_into(acc, text):
    click_at(acc)
    e2e.type_keys(text)
    time.sleep(0.3)


def register(tree):
    p = tree.path("SHELVXGYO/KIDOU41/kidoumenu0.txt")
    if not os.path.exists(p):
        return None
    with open(p, "rb") as f:
        return f.read().decode("cp932").splitlines()


def test_add_two_pupils():
    tree = e2e.Tree()
    program = None
    shots = os.environ.get("SHELVIX_E2E_SHOTS")
    try:
        lay_out_demo(tree)
        # The demo's pupils of grade 1 go: the year starts with no folder.
        shutil.rmtree(tree.path("SHELVXGYO/KASIDASI/" + folder_of(1)), ignore_errors=True)
        yy = "%02d" % (school_year(1) % 100)
        first_number, second_number = "1001%s0001" % yy, "1001%s0002" % yy
        program = e2e.Program(tree, "sx41kuser", "51")
        window = program.window(CAPTION)
        if register(tree) != ["51,簡単利用者登録"]:
            raise e2e.Failure("register holds %r" % register(tree))
        if shots:
            e2e.screenshot(os.path.join(shots, "sx41kuser-start.png"))
        e2e.click(e2e.find(window, "Bcloseexp"))

        # The entry year of grade 1 has no folder yet: typed and entered, it opens the way to a new number.
        year = e2e.find(window, "CBnnendo")
        type_into(year, str(school_year(1)))
        e2e.press("Return")
        newuser = e2e.find(window, "Bnewuser")
        e2e.wait_for("the new-number button", lambda: newuser.getState().contains(e2e.pyatspi.STATE_ENABLED))
        e2e.click(newuser)
        eid = e2e.find(window, "Eid")
        e2e.wait_for("the first number", lambda: e2e.text_of(eid) == first_number)
        renzoku = e2e.find(window, "CBrenzoku")
        click_at(renzoku)
        e2e.wait_for("continuous entry ticked", lambda: renzoku.getState().contains(e2e.pyatspi.STATE_CHECKED))

        # Class, seat and name as the keyboard gives them; Enter moves on and readies the save.
        type_into(e2e.find(window, "Ekumi"), "2\r")
        e2e.type_keys("7\r")
        e2e.type_keys("Yamada Taro\r")
        add = e2e.find(window, "Badd")
        e2e.click(add)
        e2e.wait_for("the first pupil's file", lambda: user_file(tree, first_number))
        e2e.wait_for("the next number", lambda: e2e.text_of(eid) == second_number)
        seat = e2e.find(window, "Eseki")
        if e2e.text_of(seat) != "8":
            raise e2e.Failure("next seat is %r" % e2e.text_of(seat))
        # The name field has the focus: the second pupil's name and Enter.
        e2e.type_keys("Suzuki Hanako\r")
        e2e.wait_for("the save enabled", lambda: add.getState().contains(e2e.pyatspi.STATE_ENABLED))
        e2e.click(add)
        e2e.wait_for("the second pupil's file", lambda: user_file(tree, second_number))
        users = e2e.find(window, "LBtourokuuser")
        e2e.wait_for("two listed pupils", lambda: len(list_lines(users)) == 2)

        # Open the first pupil again and change the seat.
        click_at(renzoku)
        e2e.wait_for("continuous entry off", lambda: not renzoku.getState().contains(e2e.pyatspi.STATE_CHECKED))
        first = users.getChildAtIndex(0)
        click_at(first)
        e2e.wait_for("the first pupil in the editor", lambda: e2e.text_of(eid) == first_number)
        if e2e.text_of(add) != "更　新" and add.name != "更　新":
            raise e2e.Failure("save button reads %r" % add.name)
        click_at(seat)
        e2e.press("ctrl+a")
        e2e.type_keys("12")
        e2e.click(add)
        e2e.wait_for("the changed seat", lambda: "6,12\r\n" in (user_file(tree, first_number) or ""))
        if shots:
            e2e.screenshot(os.path.join(shots, "sx41kuser-saved.png"))

        expected_first = ("0,1,通常\r\n1," + first_number + "\r\n2,0\r\n3,1\r\n4,1\r\n5,2\r\n6,12\r\n7,Yamada\u3000Taro\r\n"
                          "11,2,12\r\n")
        expected_second = ("0,1,通常\r\n1," + second_number + "\r\n2,0\r\n3,1\r\n4,1\r\n5,2\r\n6,8\r\n"
                           "7,Suzuki\u3000Hanako\r\n11,2,8\r\n")
        if user_file(tree, first_number) != expected_first:
            raise e2e.Failure("first file holds %r" % user_file(tree, first_number))
        if user_file(tree, second_number) != expected_second:
            raise e2e.Failure("second file holds %r" % user_file(tree, second_number))
        folder = sorted(os.listdir(tree.path("SHELVXGYO/KASIDASI/" + folder_of(1))))
        if folder != [first_number, second_number]:
            raise e2e.Failure("the grade-1 folder holds %r" % folder)
        if os.listdir(tree.path("SHELVXGYO/HAITA41")):
            raise e2e.Failure("a lock was left: %r" % os.listdir(tree.path("SHELVXGYO/HAITA41")))

        # "メニュー" > "このメニューを終了する", as a person closes it.
        def menu_item(name):
            return e2e.descendant(window, lambda a: a is not None and a.name == name)
        click_at(e2e.wait_for("the menu", lambda: menu_item("メニュー")))
        end = e2e.wait_for("the end command", lambda: e2e.descendant(
            program.app(), lambda a: a is not None and a.name == "このメニューを終了する"))
        click_at(end)
        program.wait()
        if register(tree) != []:
            raise e2e.Failure("register after close holds %r" % register(tree))
        log = tree.log_lines()
        if not any(",51,102,002,メニュー起動,51," in line for line in log):
            raise e2e.Failure("no start line")
        if not any(",51,106,002,メニュー終了,－," in line for line in log):
            raise e2e.Failure("no end line")
    except e2e.Failure:
        if shots:
            e2e.screenshot(os.path.join(shots, "sx41kuser-failure.png"))
        raise
    finally:
        if program is not None:
            program.kill()
        tree.remove()


def print_data(tree):
    p = os.path.join(tree.drive_c, "SX4FPTMP", "sx4fpkuserdata.$$$")
    if not os.path.exists(p):
        return None
    with open(p, "rb") as f:
        return f.read().decode("cp932")


def showing_windows(program):
    app = program.app()
    count = 0
    for i in range(app.childCount):
        w = app.getChildAtIndex(i)
        if w is not None and w.getState().contains(e2e.pyatspi.STATE_SHOWING):
            count += 1
    return count


def box_saying(program, words):
    """The window of the program that shows a text holding `words` (a message box, say)."""
    def probe():
        app = program.app(20)
        for i in range(app.childCount):
            w = app.getChildAtIndex(i)
            if w is None or not w.getState().contains(e2e.pyatspi.STATE_SHOWING):
                continue
            if e2e.descendant(w, lambda a: a is not None and words in (a.name or "")) is not None:
                return w
        return None
    return e2e.wait_for("a box saying " + words, probe)


def test_list_and_print():
    """The list of the demo's grade-2 pupils: resorted by name, handed to print, and a row opened in the editor."""
    tree = e2e.Tree()
    program = None
    shots = os.environ.get("SHELVIX_E2E_SHOTS")
    try:
        lay_out_demo(tree)
        year = school_year(2)
        yy = "%02d" % (year % 100)
        program = e2e.Program(tree, "sx41kuser", "51")
        window = program.window(CAPTION)
        e2e.click(e2e.find(window, "Bcloseexp"))
        type_into(e2e.find(window, "CBnnendo"), str(year))
        e2e.press("Return")
        users = e2e.find(window, "LBtourokuuser")
        e2e.wait_for("the demo's three pupils", lambda: len(list_lines(users)) == 3)

        e2e.click(e2e.find(window, "Bitiran"))
        dialog = program.window("登録者一覧")
        title = e2e.find(dialog, "Ltitle")
        # A typed year has no grade part: the title is the text and " 年度入学生".
        e2e.wait_for("the list title", lambda: title.name == "%d 年度入学生" % year)
        count = e2e.find(dialog, "Ltourokunum")
        if count.name != "3":
            raise e2e.Failure("the count reads %r" % count.name)
        # By name: 佐藤, 山田, 鈴木 in text order of the stored names.
        click_at(e2e.find(dialog, "LnmS"))
        if shots:
            e2e.screenshot(os.path.join(shots, "sx41kuser-list.png"))
        e2e.click(e2e.find(dialog, "Bprint"))
        # The demo tree holds no print workbook: the only box says where the program looked.
        missing = box_saying(program, "が見つかりません")
        e2e.click(e2e.find_button(missing, "OK"))
        e2e.wait_for("the message closed", lambda: showing_windows(program) == 2)
        today = datetime.date.today()
        date = "%d/%d/%d" % (today.year, today.month, today.day)
        expected = ("0,0,1,利用者一覧：%d 年度入学生,%s\r\n番号,年組席,氏名,ID,状態\r\n" % (year, date) +
                    "1,2年1組3席,佐藤\u3000さくら,1001%s1003,通常\r\n" % yy +
                    "2,2年1組1席,山田\u3000花子,1001%s1001,通常\r\n" % yy +
                    "3,2年1組2席,鈴木\u3000一郎,1001%s1002,通常\r\n" % yy)
        e2e.wait_for("the print data file", lambda: print_data(tree) == expected or None)

        # A click on the second row opens 山田 in the editor and closes the list.
        grid = e2e.find(dialog, "SGsdata")
        x, y, w, h = grid.queryComponent().getExtents(0)
        subprocess.run(["xdotool", "mousemove", str(x + 60), str(y + 18 + 9), "click", "1"], check=True)
        eid = e2e.find(window, "Eid")
        e2e.wait_for("the clicked pupil in the editor", lambda: e2e.text_of(eid) == "1001%s1001" % yy)
        e2e.wait_for("the list closed", lambda: not dialog.getState().contains(e2e.pyatspi.STATE_SHOWING))
    except e2e.Failure:
        if shots:
            e2e.screenshot(os.path.join(shots, "sx41kuser-failure.png"))
        if program is not None and print_data(tree) is not None:
            print("print data: %r" % print_data(tree), file=sys.stderr)
        raise
    finally:
        if program is not None:
            program.kill()
        tree.remove()


CASES = {"add_two_pupils": test_add_two_pupils, "list_and_print": test_list_and_print}

if __name__ == "__main__":
    e2e.main(CASES[sys.argv[1]])
