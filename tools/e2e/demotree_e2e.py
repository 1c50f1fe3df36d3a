"""End-to-end tests of the demo tree: the launcher started on it as
scripts/demo.sh starts it offers a button for every menu of the suite (and
the stand-ins), each explained as its menu list line says; the kiosk started
on it offers My Page from its first start."""
import os
import subprocess
import sys

sys.path.insert(0, os.environ.get("SHELVIX_E2E_DIR", ""))
import shelvix_e2e as e2e  # noqa: E402

CAPTION = "ShelvixV4.1  簡単起動メニュー"
KIOSK_CAPTION = "ShelvixV4.1  インフォメーション"


def demo_tree():
    tree = e2e.Tree()
    env = dict(os.environ, SHELVIX_DRIVE_C=tree.drive_c)
    # As scripts/demo.sh lays it out.
    subprocess.run([os.path.join(e2e.bin_dir(), "sx41demotree"), "--lending", tree.data], env=env, check=True,
                   stdout=subprocess.DEVNULL)
    return tree


def menu_lines(tree):
    lines = tree.read("SX41/Menu/sx41menulist.csv").split("\r\n")[1:]
    return [line.split(",") for line in lines if line]


def test_launcher_offers_every_menu():
    tree = demo_tree()
    program = None
    try:
        menus = menu_lines(tree)
        numbers = {int(m[1]) for m in menus}
        expected = {1, 3, 10, 17, 18, 32, 38, 42, 43, 45, 48, 49, 50, 51, 52, 53, 58}
        if not expected <= numbers:
            raise e2e.Failure("the menu list lacks %r" % sorted(expected - numbers))
        program = e2e.Program(tree, "sx41kantan")
        window = program.window(CAPTION)
        e2e.wait_for("the buttons", lambda: e2e.pyatspi.findDescendant(
            window, lambda a: a is not None and a.description.startswith("BBmenu") and a.name))
        buttons = {}

        def collect(acc):
            if acc is None:
                return
            if acc.description.startswith("BBmenu") and acc.name:
                buttons[acc.name] = acc
            for i in range(acc.childCount):
                collect(acc.getChildAtIndex(i))

        collect(window)
        # The launcher's own line (menu 1) gets no button; every other menu one.
        wanted = [m[2] for m in menus if m[1] != "1"]
        missing = [name for name in wanted if name not in buttons]
        if missing:
            raise e2e.Failure("no buttons for %r among %r" % (missing, sorted(buttons)))
        # Pointing at a button explains its menu as the list does.
        explanation = e2e.find(window, "Lmenuexp")
        kiosk = next(m for m in menus if m[1] == "43")
        shown = buttons[kiosk[2]]
        x, y, w, h = shown.queryComponent().getExtents(0)
        subprocess.run(["xdotool", "mousemove", str(x + w // 2), str(y + h // 2)], check=True)
        e2e.wait_for("the explanation of menu 43", lambda: kiosk[5] in e2e.text_of(explanation))
        shots = os.environ.get("SHELVIX_E2E_SHOTS")
        if shots:
            e2e.screenshot(os.path.join(shots, "sx41demotree-launcher.png"))
        if program.proc.poll() is not None:
            raise e2e.Failure("the launcher ended")
    finally:
        if program is not None:
            program.kill()
        tree.remove()


def test_kiosk_offers_my_page():
    tree = demo_tree()
    program = None
    try:
        program = e2e.Program(tree, "sx41info", "43")
        window = program.window(KIOSK_CAPTION)
        button = e2e.find(window, "BBmypage")
        e2e.wait_for("the My Page button showing",
                     lambda: button.getState().contains(e2e.pyatspi.STATE_SHOWING) and button.name == "マイページ")
        if program.proc.poll() is not None:
            raise e2e.Failure("the kiosk ended")
    finally:
        if program is not None:
            program.kill()
        tree.remove()


if __name__ == "__main__":
    e2e.main({"launcher_offers_every_menu": test_launcher_offers_every_menu,
              "kiosk_offers_my_page": test_kiosk_offers_my_page}[sys.argv[1]])
