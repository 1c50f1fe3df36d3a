"""End-to-end cases of the forms layer on a real program, the log viewer: its file dialog speaks Japanese,
and actions through the accessibility interface behave as a real click does (refused on a window a modal
dialog covers; a toggle of a check box or radio button runs its click)."""
import os
import sys
import time

sys.path.insert(0, os.environ.get("SHELVIX_E2E_DIR", ""))
# The log viewer's own end-to-end module lays out its tree and clicks as a person does.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "maintenance",
                                "sx41logeturan", "e2e"))
import shelvix_e2e as e2e  # noqa: E402
import logeturan_e2e as viewer  # noqa: E402

CAPTION = viewer.CAPTION
SETTINGS = viewer.SETTINGS
LOG = "SHELVXGYO/SXLGS41/20200102.log"
click_at = viewer.click_at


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


def settings_become(tree, text, when):
    try:
        e2e.wait_for("logenv41.txt " + when, lambda: tree.read("SHELVXGYO/SXI/logenv41.txt") == text or None)
    except e2e.Failure:
        raise e2e.Failure("%s logenv41.txt reads %r" % (when, tree.read("SHELVXGYO/SXI/logenv41.txt")))


def checked(acc):
    return acc.getState().contains(e2e.pyatspi.STATE_CHECKED)


def on_viewer(name, body):
    """Runs body(tree, program, window) on the log viewer with the earlier day's log chosen."""
    tree = e2e.Tree()
    program = None
    shots = os.environ.get("SHELVIX_E2E_SHOTS")
    try:
        viewer.lay_out(tree)
        program = e2e.Program(tree, "sx41logeturan", "42")
        window = program.window(CAPTION)
        logs = e2e.find(window, "LBlog")
        e2e.wait_for("the day logs", lambda: logs.childCount == 3 or None)
        click_at(logs.getChildAtIndex(1))
        body(tree, program, window)
    except e2e.Failure:
        if shots:
            e2e.screenshot(os.path.join(shots, "forms-%s-failure.png" % name))
        raise
    finally:
        if program is not None:
            program.kill()
        tree.remove()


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


def file_dialog(tree, program, window):
    e2e.click(e2e.find(window, "Bexport"))

    def dialog():
        app = program.app()
        for i in range(app.childCount):
            w = app.getChildAtIndex(i)
            if w is not None and w.name not in (CAPTION, "") and w.getRole() in (
                    e2e.pyatspi.ROLE_DIALOG, e2e.pyatspi.ROLE_FILE_CHOOSER, e2e.pyatspi.ROLE_FRAME):
                names = buttons_of(w)
                if any(n.startswith("キャンセル") for n in names):
                    return names
        return None
    try:
        names = e2e.wait_for("the file dialog in Japanese", dialog)
    except e2e.Failure:
        app = program.app()
        seen = [(app.getChildAtIndex(i).name, buttons_of(app.getChildAtIndex(i))) for i in range(app.childCount)]
        raise e2e.Failure("no file dialog with Japanese buttons: %r" % seen)
    shots = os.environ.get("SHELVIX_E2E_SHOTS")
    if shots:
        e2e.screenshot(os.path.join(shots, "forms-file-dialog.png"))
    if not any(n.startswith("保存") for n in names):
        raise e2e.Failure("the dialog's buttons read %r" % names)
    english = [n for n in names if n.replace("&", "") in ("Save", "Cancel", "Open")]
    if english:
        raise e2e.Failure("English buttons left: %r" % english)
    e2e.press("Escape")


def accessible_actions(tree, program, window):
    bdel = e2e.find(window, "Bdel")
    e2e.wait_for("the delete button enabled", lambda: bdel.getState().contains(e2e.pyatspi.STATE_ENABLED))
    older = e2e.find(window, "CBdelfileIKT")

    # The settings dialog is modal: the window behind it takes no press and no toggle.
    click_at(e2e.wait_for("the settings menu", lambda: e2e.descendant(
        window, lambda a: a is not None and a.name == "ログの設定")))
    dialog = program.window(viewer.DIALOG)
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
    settings_become(tree, stopped, "after the toggle")
    act(e2e.find(dialog, "CBlogteisi"), "Toggle")
    act(e2e.find(dialog, "RBsizedel"), "Toggle")
    act(e2e.find(dialog, "RBsizedel"), "Toggle")  # a second toggle leaves a radio button checked
    if not checked(e2e.find(dialog, "RBsizedel")) or checked(e2e.find(dialog, "RBsizekeikoku")):
        raise e2e.Failure("the radio buttons read otherwise than toggled")
    e2e.click(e2e.find(dialog, "Bsave"))
    e2e.answer(program, "OK")
    saved = SETTINGS.replace("0,0,1,0", "0,0,1,1")
    settings_become(tree, saved, "after the save")
    e2e.click(e2e.find(dialog, "BBclose"))

    # With the dialog closed the same press asks, as a click does.
    e2e.wait_for("the dialog closed", lambda: not dialog.getState().contains(e2e.pyatspi.STATE_SHOWING)
                 or None)
    act(bdel, "Press")
    no = button_anywhere(program, "いいえ", e2e.PATIENCE)
    if no is None:
        raise e2e.Failure("the press on the uncovered window asked nothing")
    e2e.click(no)
    if not os.path.exists(tree.path(LOG)):
        raise e2e.Failure("the log went although the answer was no")


CASES = {
    "file_dialog_japanese": lambda: on_viewer("file-dialog", file_dialog),
    "accessible_actions": lambda: on_viewer("accessible", accessible_actions),
}

if __name__ == "__main__":
    e2e.main(CASES[sys.argv[1]])
