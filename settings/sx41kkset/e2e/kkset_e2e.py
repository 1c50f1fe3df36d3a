"""End-to-end tests of sx41kkset: a real window under Xvfb, driven as a person would."""
import os
import sys
import time

sys.path.insert(0, os.environ.get("SHELVIX_E2E_DIR", ""))
import shelvix_e2e as e2e  # noqa: E402

CAPTION = "ShelvixV4.1　簡単環境設定"


def log_everything(tree):
    tree.write("SHELVXGYO/SXI/logenv41.txt", "0,0\r\n53,簡単環境設定,11111111,3\r\n")


def dismiss_boxes(program, until_caption=CAPTION, timeout=e2e.PATIENCE):
    """Answers the start-up boxes of a first start with OK until the main window shows."""
    end = time.time() + timeout
    while time.time() < end:
        app = program.app()
        for i in range(app.childCount):
            w = app.getChildAtIndex(i)
            if w is None:
                continue
            if w.name == until_caption:
                return w
            ok = e2e.find_button(w, "OK", timeout=0.5)
            if ok is not None:
                e2e.click(ok)
        time.sleep(0.3)
    raise e2e.Failure("main window did not show")


def start(tree, *args, **kw):
    program = e2e.Program(tree, "sx41kkset", *args, **kw)
    return program, dismiss_boxes(program)


def register_lines(tree, terminal):
    p = tree.path("SHELVXGYO/KIDOU41/kidoumenu%d.txt" % terminal)
    if not os.path.exists(p):
        return None
    with open(p, "rb") as f:
        return f.read().decode("cp932").splitlines()


def test_start_and_close():
    tree = e2e.Tree()
    try:
        log_everything(tree)
        program, window = start(tree, "53")
        for name in ("PCkkankyou", "TSsystem", "BsaveEnv", "BBclose"):
            e2e.find(window, name)
        e2e.screenshot(os.path.join(os.environ.get("SHELVIX_E2E_SHOTS", tree.base), "kkset-start.png"))
        e2e.click(e2e.find(window, "BBclose"))
        if program.wait() != 0:
            raise e2e.Failure("exit code not 0")
        log = tree.log_lines()
        if not any(",53,102,002,メニュー起動,53," in l for l in log):
            raise e2e.Failure("no start line in " + repr(log))
        if not any(",53,106,003,メニュー終了," in l for l in log):
            raise e2e.Failure("no end line in " + repr(log))
    finally:
        tree.remove()


def test_school_value_saved():
    tree = e2e.Tree()
    try:
        program, window = start(tree, "53")
        page = e2e.find(window, "PCkkankyou")
        e2e.select_tab(page, "学校設定")
        name = e2e.find(window, "Eschoolname")
        e2e.wait_for("the school name field", lambda: e2e.text_of(name) == "学校名未入力")
        e2e.focus(name)
        e2e.press("ctrl+a")
        # Typed while the program is kept from its keys for a moment, as on a busy machine.
        program.hold_up(1.0)
        e2e.type_keys("みなみ小学校", until=lambda: e2e.text_of(name) == "みなみ小学校")
        e2e.click(e2e.find(window, "BsaveEnv"))
        # The saved message is modal: the window behind it takes no click until it is answered.
        e2e.answer(program, "OK")
        time.sleep(0.5)
        e2e.click(e2e.find(window, "BBclose"))
        program.wait()
        text = tree.read("SHELVXGYO/SXI/school41.txt")
        if "2,みなみ小学校\r\n" not in text:
            raise e2e.Failure("school file holds " + repr(text))
    finally:
        tree.remove()


def test_register_on_terminal_2(foreign_lock):
    tree = e2e.Tree()
    try:
        with open(os.path.join(tree.drive_c, "SX41LENV", "wtanmatu.txt"), "wb") as f:
            f.write(b"1,2\r\n")
        # Several terminals, so the register is locked; wait 1 second.
        tree.write("SHELVXGYO/SXI/wsysenv41.txt", "1,0,\r\n2,0,\r\n3,1,1,\r\n7,1,\r\n9,1,\r\n")
        lock = "SHELVXGYO/HAITA41/kidoumenu_H.txt"
        if foreign_lock == "start":
            tree.write(lock, "3\r\n")
        program, window = start(tree, "53")
        lines = register_lines(tree, 2)
        if foreign_lock == "start":
            # The lock mode is read before the register: terminal 3's lock is
            # waited for, never taken or removed, and the line stays out.
            if tree.read(lock) != "3\r\n":
                raise e2e.Failure("terminal 3's register lock was touched at start")
            if lines not in (None, []):
                raise e2e.Failure("register written under a foreign lock: " + repr(lines))
        elif lines != ["53,簡単環境設定"]:
            raise e2e.Failure("register while running: " + repr(lines))
        if foreign_lock == "close":
            tree.write(lock, "3\r\n")
        e2e.click(e2e.find(window, "BBclose"))
        program.wait()
        lines = register_lines(tree, 2)
        if foreign_lock == "close":
            # The close waits for the register lock, gives up and leaves all as it was.
            if lines != ["53,簡単環境設定"] or tree.read(lock) != "3\r\n":
                raise e2e.Failure("after a close against a foreign lock: " + repr(lines))
        elif foreign_lock == "start":
            if lines not in (None, []) or tree.read(lock) != "3\r\n":
                raise e2e.Failure("after a close under a foreign lock: " + repr(lines))
        elif lines != []:
            raise e2e.Failure("register after close: " + repr(lines))
    finally:
        tree.remove()


def test_refusals():
    tree = e2e.Tree()
    try:
        def snapshot():
            return sorted(list(os.walk(tree.data)) + list(os.walk(tree.drive_c)))
        before = snapshot()
        wrong = e2e.Program(tree, "sx41kkset", "49")
        dismiss = e2e.find_button_anywhere(wrong, "OK")
        e2e.click(dismiss)
        wrong.wait()
        if snapshot() != before:
            raise e2e.Failure("a refused start wrote into the tree")
        first, window = start(tree, "53")
        second = e2e.Program(tree, "sx41kkset", "53")
        e2e.answer(second, "OK")
        code = second.wait()
        if code != 255:   # -1 as a process exit status
            raise e2e.Failure("second start ended with %d" % code)
        e2e.find(window, "BBclose")   # the first one is untouched
        e2e.click(e2e.find(window, "BBclose"))
        first.wait()
    finally:
        tree.remove()


TESTS = {
    "start_close": test_start_and_close,
    "school_saved": test_school_value_saved,
    "register": lambda: test_register_on_terminal_2(None),
    "register_foreign_lock_at_start": lambda: test_register_on_terminal_2("start"),
    "register_foreign_lock_at_close": lambda: test_register_on_terminal_2("close"),
    "refusals": test_refusals,
}

if __name__ == "__main__":
    e2e.main(TESTS[sys.argv[1]])
