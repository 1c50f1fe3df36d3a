"""End-to-end test of the kiosk's self lending and My Page on the demo tree, started as "43 j"."""
import datetime
import os
import sys
import time

sys.path.insert(0, os.environ.get("SHELVIX_E2E_DIR", ""))
import shelvix_e2e as e2e  # noqa: E402
from mypage_tree import demo_tree_with_account, page_bytes  # noqa: E402

CAPTION = "ShelvixV4.1  インフォメーション"


def lay_out(tree):
    pupil = demo_tree_with_account(e2e, tree, "50,インフォメーション,11111111,3")
    # The lending page's timers at "5秒".
    with open(os.path.join(tree.drive_c, "SX41LENV", "wtanmatu_infoC.txt"), "wb") as f:
        f.write("1,1\r\n2,1\r\n3,0\r\n4,0\r\n5,0\r\n".encode("cp932"))
    # The lending folders of the school year, as the desk's start lays them out.
    today = datetime.date.today()
    year = str(today.year if today.month >= 4 else today.year - 1)
    for folder in ("KASIKIROKU41", "KASIKIROKU_A/" + year, "KASIKIROKU_B/" + year, "KASITOUKEI41/" + year,
                   "KASIKOZIN41/" + year):
        os.makedirs(tree.path("SHELVXGYO/" + folder), exist_ok=True)
    # The page the pupil's account opens.
    os.makedirs(tree.path("SHELVXMYPG/104"), exist_ok=True)
    with open(tree.path("SHELVXMYPG/104/hanako" + pupil), "wb") as f:
        f.write(page_bytes(["0,1", "1,%s,hanako,hanako" % pupil, "2,はなこ", "9,2026/4/1,000001,昆虫のふしぎ,"]))
    return pupil


def loan_record(tree, n):
    with open(tree.path("SHELVXGYO/KASIKIROKU41/Kbook_0"), "rb") as f:
        data = f.read()
    return data[(n - 1) * 32:n * 32]


def scan(field, code):
    e2e.focus(field)
    e2e.type_keys(code)
    e2e.press("Return")


def test_lend_and_return_then_my_page():
    tree = e2e.Tree()
    program = None
    try:
        pupil = lay_out(tree)
        program = e2e.Program(tree, "sx41info", "43", "j")
        window = program.window(CAPTION)
        e2e.click(e2e.find(window, "BBkasi"))
        field = e2e.find(window, "Ebarcode")
        userinfo = e2e.find(window, "Luserinfo")
        bookinfo = e2e.find(window, "Lbookinfo")

        scan(field, pupil)
        e2e.wait_for("the chosen pupil", lambda: "ばん ・ 山田" in e2e.text_of(userinfo))
        scan(field, "6")
        e2e.wait_for("the book line", lambda: "宇宙のひみつ" in e2e.text_of(bookinfo))
        e2e.wait_for("the loan record", lambda: loan_record(tree, 6)[23] == 1)
        if int.from_bytes(loan_record(tree, 6)[0:8], "little") != int(pupil):
            raise e2e.Failure("book 6 lent to %r" % loan_record(tree, 6)[0:8])
        shots = os.environ.get("SHELVIX_E2E_SHOTS")
        if shots:
            e2e.screenshot(os.path.join(shots, "sx41info-lending.png"))
        # A tap on the due-date panel clears the page; the book alone is a return.
        e2e.click(e2e.find(window, "Btorikesi"))
        e2e.wait_for("the cleared page", lambda: e2e.text_of(userinfo) == "")
        scan(field, "6")
        e2e.wait_for("the return", lambda: loan_record(tree, 6)[23] == 0)
        e2e.wait_for("the returned book line", lambda: e2e.text_of(bookinfo).startswith("000006//"))
        e2e.click(e2e.find(window, "Btorikesi"))

        e2e.click(e2e.find(window, "BBmypage2"))
        e2e.focus(e2e.find(window, "Emyid"))
        e2e.type_keys(pupil)
        e2e.press("Return")
        e2e.type_keys("hanako")
        e2e.press("Return")
        e2e.type_keys("hanako")
        e2e.press("Return")
        dialog = program.window("マイページ")
        nickname = e2e.find(dialog, "Lusername")
        e2e.wait_for("the nickname", lambda: e2e.text_of(nickname) == "はなこ")
        e2e.click(e2e.find(dialog, "BBclose"))
        time.sleep(0.5)
        e2e.wait_for("the dialog closed", lambda: e2e.text_of(nickname) == "")
    finally:
        if program is not None:
            program.kill()
        tree.remove()


CASES = {"lend_and_return_then_my_page": test_lend_and_return_then_my_page}

if __name__ == "__main__":
    e2e.main(CASES[sys.argv[1]])
