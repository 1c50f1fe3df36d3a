"""End-to-end test of sx41kensakumenu: a real menu window under Xvfb, its catalogue-search button pressed."""
import os
import sys
import time

sys.path.insert(0, os.environ.get("SHELVIX_E2E_DIR", ""))
import shelvix_e2e as e2e  # noqa: E402

CAPTION = "ShelvixV4.1・検索端末メニュー"


def lay_out(tree):
    tree.write("SHELVXGYO/SXI/logenv41.txt", "0,0\r\n3,検索メニュー,11111111,3\r\n")
    tree.write("SHELVXGYO/SXI/school41.txt", "1,7\r\n2,青葉小学校\r\n")
    tree.write("SHELVXGYO/SXI/wsysenv41.txt", "3,0,5\r\n")
    with open(os.path.join(tree.drive_c, "SX41LENV", "wtanmatu.txt"), "wb") as f:
        f.write(b"1,0\r\n4,0\r\n")
    with open(os.path.join(tree.drive_c, "SX41LENV", "wtanmatu_kensakumenu.txt"), "wb") as f:
        f.write(b"2,16777215\r\n")


def main_window(program, timeout=e2e.PATIENCE):
    """Answers the start's boxes (the new shortcut's) with OK until the menu shows."""
    end = time.time() + timeout
    while time.time() < end:
        app = program.app()
        for i in range(app.childCount):
            w = app.getChildAtIndex(i)
            if w is None:
                continue
            if w.name == CAPTION:
                return w
            ok = e2e.find_button(w, "OK", timeout=0.3)
            if ok is not None:
                e2e.click(ok)
        time.sleep(0.3)
    raise e2e.Failure("the menu window did not show")


def register(tree):
    p = tree.path("SHELVXGYO/KIDOU41/kidoumenu0.txt")
    if not os.path.exists(p):
        return None
    with open(p, "rb") as f:
        return f.read().decode("cp932").splitlines()


def test_start_catalogue_search():
    tree = e2e.Tree()
    program = None
    try:
        lay_out(tree)
        child_out = os.path.join(tree.base, "child.txt")
        env = {"HOME": tree.base, "XDG_CONFIG_HOME": os.path.join(tree.base, "config"),
               "SHELVIX_CHILD_OUT": child_out}
        program = e2e.Program(tree, "sx41kensakumenu", extra_env=env)
        window = main_window(program)
        if register(tree) != ["3,検索メニュー"]:
            raise e2e.Failure("register holds %r" % register(tree))
        if e2e.text_of(e2e.find(window, "Lschool")) != "007：青葉小学校":
            raise e2e.Failure("school line %r" % e2e.text_of(e2e.find(window, "Lschool")))
        if not os.path.exists(os.path.join(tree.base, "Desktop", "Shelvix検索.desktop")):
            raise e2e.Failure("no desktop shortcut")

        # A second start ends at once and says nothing.
        second = e2e.Program(tree, "sx41kensakumenu", extra_env=env)
        if second.wait() != 255:
            raise e2e.Failure("the second start did not end silently")

        e2e.click(e2e.find_button(window, "蔵書書誌検索"))
        e2e.wait_for("the stand-in's note", lambda: os.path.exists(child_out))
        with open(child_out) as f:
            words = f.read().split("\n")
        if words[:2] != ["23", "3"]:
            raise e2e.Failure("the stand-in was given %r" % words)
        window = main_window(program)
        e2e.click(e2e.find(window, "BBclose"))
        if program.wait() != 0:
            raise e2e.Failure("exit code not 0")
        if register(tree) not in (None, []):
            raise e2e.Failure("register left %r" % register(tree))
    finally:
        if program is not None:
            program.kill()
        tree.remove()


TESTS = {"start_catalogue_search": test_start_catalogue_search}

if __name__ == "__main__":
    e2e.main(TESTS[sys.argv[1]])
