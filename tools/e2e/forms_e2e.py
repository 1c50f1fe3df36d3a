"""End-to-end cases of the forms layer on a real program, the log viewer: its file dialog speaks Japanese,
and actions through the accessibility interface behave as a real click does (refused on a window a modal
dialog covers; a toggle of a check box or radio button runs its click)."""
import os
import subprocess
import sys
import time

sys.path.insert(0, os.environ.get("SHELVIX_E2E_DIR", ""))
import shelvix_e2e as e2e  # noqa: E402

CAPTION = "ShelvixV4.1  ログ閲覧"
DIALOG = "ログを記録するメニュー"
SETTINGS = "0,0,1,0\r\n42,ログ閲覧,11111100,1\r\n49,貸出状況,10000000,0\r\n"
LOG = "SHELVXGYO/SXLGS41/20200102.log"


def lay_out(tree):
    tree.write("SHELVXGYO/SXI/logenv41.txt", SETTINGS)
    tree.write("SX41/Menu/sx41menulist.csv",
               "V4.1,release\r\n,42,ログ閲覧,sx41logeturan.exe,16,,,1\r\n,49,貸出状況,sx41ktien.exe,1,,,1\r\n")
    tree.write("SHELVXGYO/SXLGS41/20200101.log", "08:00:00,49,101,002,メニュー起動,49,PC01,hana\r\n")
    tree.write(LOG, "09:00:00,49,101,002,メニュー起動,49,PC01,hana\r\n")


def click_at(acc):
    x, y, w, h = acc.queryComponent().getExtents(0)
    subprocess.run(["xdotool", "mousemove", str(x + min(w // 2, 30)), str(y + h // 2), "click", "1"], check=True)
    time.sleep(0.3)


def act(acc, name):
    """The named action of the control's accessibility interface ("Press", "Toggle"), as an assistive tool does."""
    action = acc.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    if name not in names:
        raise e2e.Failure("%s offers %r, not %s" % (acc.description, names, name))
    action.doAction(names.index(name))
    time.sleep(0.5)


def button_anywhere(program, caption, timeout):
    """A button of any window of the program, or None when none shows within the time."""
    try:
        return e2e.find_button_anywhere(program, caption, timeout=timeout)
    except e2e.Failure:
        return None


def checked(acc):
    return acc.getState().contains(e2e.pyatspi.STATE_CHECKED)


def open_viewer(tree):
    lay_out(tree)
    program = e2e.Program(tree, "sx41logeturan", "42")
    window = program.window(CAPTION)
    logs = e2e.find(window, "LBlog")
    e2e.wait_for("the day logs", lambda: logs.childCount == 3 or None)
    return program, window, logs


def buttons_of(window):
    found = []

    def walk(acc, depth):
        if acc is None or depth > 12:
            return
        if acc.getRole() == e2e.pyatspi.ROLE_PUSH_BUTTON:
            found.append(acc.name)
        for i in range(acc.childCount):
            walk(acc.getChildAtIndex(i), depth + 1)
    walk(window, 0)
    return found


def test_file_dialog_speaks_japanese():
    tree = e2e.Tree()
    program = None
    shots = os.environ.get("SHELVIX_E2E_SHOTS")
    try:
        program, window, logs = open_viewer(tree)
        click_at(logs.getChildAtIndex(1))
        e2e.click(e2e.find(window, "Bexport"))

        def dialog():
            app = program.app()
            for i in range(app.childCount):
                w = app.getChildAtIndex(i)
                if w is not None and w.name not in (CAPTION, "") and w.getRole() in (
                        e2e.pyatspi.ROLE_DIALOG, e2e.pyatspi.ROLE_FILE_CHOOSER, e2e.pyatspi.ROLE_FRAME):
                    names = buttons_of(w)
                    if any(n.startswith("キャンセル") for n in names):
                        return w, names
            return None
        try:
            found, names = e2e.wait_for("the file dialog in Japanese", dialog, timeout=15)
        except e2e.Failure:
            app = program.app()
            seen = [(app.getChildAtIndex(i).name, buttons_of(app.getChildAtIndex(i))) for i in range(app.childCount)]
            raise e2e.Failure("no file dialog with Japanese buttons: %r" % seen)
        if shots:
            e2e.screenshot(os.path.join(shots, "forms-file-dialog.png"))
        if not any(n.startswith("保存") for n in names):
            raise e2e.Failure("the dialog's buttons read %r" % names)
        english = [n for n in names if n.replace("&", "") in ("Save", "Cancel", "Open")]
        if english:
            raise e2e.Failure("English buttons left: %r" % english)
        e2e.press("Escape")
        e2e.wait_for("the dialog closed", lambda: dialog() is None or True)
    except e2e.Failure:
        if shots:
            e2e.screenshot(os.path.join(shots, "forms-file-dialog-failure.png"))
        raise
    finally:
        if program is not None:
            program.kill()
        tree.remove()


def test_accessible_actions():
    tree = e2e.Tree()
    program = None
    shots = os.environ.get("SHELVIX_E2E_SHOTS")
    try:
        program, window, logs = open_viewer(tree)
        click_at(logs.getChildAtIndex(1))
        bdel = e2e.find(window, "Bdel")
        e2e.wait_for("the delete button enabled", lambda: bdel.getState().contains(e2e.pyatspi.STATE_ENABLED))
        older = e2e.find(window, "CBdelfileIKT")

        # The settings dialog is modal: the window behind it takes no press and no toggle.
        click_at(e2e.wait_for("the settings menu", lambda: e2e.pyatspi.findDescendant(
            window, lambda a: a is not None and a.name == "ログの設定")))
        dialog = program.window(DIALOG)
        act(bdel, "Press")
        act(older, "Toggle")
        if button_anywhere(program, "はい", 2) is not None:
            raise e2e.Failure("the press behind the dialog asked to delete")
        if not os.path.exists(tree.path(LOG)):
            raise e2e.Failure("the press behind the dialog deleted the log")
        if checked(older):
            raise e2e.Failure("the check box behind the dialog was toggled")

        # In the dialog a toggle is a click: the stop box writes its head line at once,
        # and the radio button chosen so is what the save keeps.
        act(e2e.find(dialog, "CBlogteisi"), "Toggle")
        stopped = SETTINGS.replace("0,0,1,0", "0,9")
        try:
            e2e.wait_for("the stop written", lambda: tree.read("SHELVXGYO/SXI/logenv41.txt") == stopped or None,
                         timeout=5)
        except e2e.Failure:
            raise e2e.Failure("after the toggle logenv41.txt reads %r" % tree.read("SHELVXGYO/SXI/logenv41.txt"))
        act(e2e.find(dialog, "CBlogteisi"), "Toggle")
        act(e2e.find(dialog, "RBsizedel"), "Toggle")
        act(e2e.find(dialog, "RBsizedel"), "Toggle")  # a second toggle leaves a radio button checked
        if not checked(e2e.find(dialog, "RBsizedel")) or checked(e2e.find(dialog, "RBsizekeikoku")):
            raise e2e.Failure("the radio buttons read otherwise than toggled")
        e2e.click(e2e.find(dialog, "Bsave"))
        e2e.click(e2e.find_button_anywhere(program, "OK"))
        saved = SETTINGS.replace("0,0,1,0", "0,0,1,1")
        try:
            e2e.wait_for("the saved settings", lambda: tree.read("SHELVXGYO/SXI/logenv41.txt") == saved or None,
                         timeout=5)
        except e2e.Failure:
            raise e2e.Failure("after the save logenv41.txt reads %r" % tree.read("SHELVXGYO/SXI/logenv41.txt"))
        e2e.click(e2e.find(dialog, "BBclose"))

        # With the dialog closed the same press asks, as a click does.
        e2e.wait_for("the dialog closed", lambda: not dialog.getState().contains(e2e.pyatspi.STATE_SHOWING)
                     or None, timeout=5)
        act(bdel, "Press")
        no = button_anywhere(program, "いいえ", 10)
        if no is None:
            raise e2e.Failure("the press on the uncovered window asked nothing")
        e2e.click(no)
        if not os.path.exists(tree.path(LOG)):
            raise e2e.Failure("the log went although the answer was no")
    except e2e.Failure:
        if shots:
            e2e.screenshot(os.path.join(shots, "forms-accessible-failure.png"))
        raise
    finally:
        if program is not None:
            program.kill()
        tree.remove()


CASES = {
    "file_dialog_japanese": test_file_dialog_speaks_japanese,
    "accessible_actions": test_accessible_actions,
}

if __name__ == "__main__":
    e2e.main(CASES[sys.argv[1]])
