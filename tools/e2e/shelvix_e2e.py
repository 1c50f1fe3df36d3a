"""Drives a real Shelvix window over AT-SPI and xdotool, as a person would.

Controls are found by their system names, which the forms layer puts into
each widget's accessible description; captions are their accessible names.
Run under tools/e2e/run-under-x.sh with Debian's /usr/bin/python3 (pyatspi).
"""
import ctypes
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

import pyatspi


class Failure(Exception):
    pass


# How long a step waits for the program by default: a start, a window or a written file can take this
# long on a machine loaded to several times its cores. A wait ends as soon as what it waits for holds.
PATIENCE = 45.0


def wait_for(what, probe, timeout=PATIENCE, step=0.2):
    end = time.time() + timeout
    while time.time() < end:
        found = probe()
        if found:
            return found
        time.sleep(step)
    raise Failure("timed out waiting for " + what)


class Tree:
    """A fresh data drive and drive C in a temporary folder."""

    def __init__(self):
        self.base = tempfile.mkdtemp(prefix="shelvix-e2e-")
        self.data = os.path.join(self.base, "data")
        self.drive_c = os.path.join(self.base, "C")
        for d in ("SHELVXGYO/SXI", "SHELVXGYO/SXLGS41", "SHELVXGYO/HAITA41", "SHELVXGYO/KIDOU41"):
            os.makedirs(os.path.join(self.data, d))
        os.makedirs(os.path.join(self.drive_c, "SX41LENV"))

    def path(self, rel):
        return os.path.join(self.data, *rel.split("/"))

    def write(self, rel, text, encoding="cp932"):
        p = self.path(rel)
        os.makedirs(os.path.dirname(p), exist_ok=True)
        with open(p, "wb") as f:
            f.write(text.encode(encoding))

    def read(self, rel, encoding="cp932"):
        with open(self.path(rel), "rb") as f:
            return f.read().decode(encoding)

    def log_lines(self):
        """Every line of the tree's day logs, oldest day first."""
        folder = self.path("SHELVXGYO/SXLGS41")
        lines = []
        for name in sorted(os.listdir(folder)):
            with open(os.path.join(folder, name), "rb") as f:
                lines += f.read().decode("cp932").splitlines()
        return lines

    def remove(self):
        shutil.rmtree(self.base, ignore_errors=True)


def bin_dir():
    d = os.environ.get("SHELVIX_BIN_DIR")
    if not d:
        raise Failure("SHELVIX_BIN_DIR is not set")
    return d


class Program:
    def __init__(self, tree, name, *args, extra_env=None):
        env = dict(os.environ)
        env.update({
            "SHELVIX_DRIVE_C": tree.drive_c,
            "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
            "QT_ACCESSIBILITY": "1",
            "QT_QPA_PLATFORM": "xcb",
            "PATH": bin_dir() + os.pathsep + env.get("PATH", ""),
            "XDG_RUNTIME_DIR": os.path.join(tree.base, "run"),
        })
        os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700, exist_ok=True)
        env.update(extra_env or {})
        self.name = name
        self.proc = subprocess.Popen([os.path.join(bin_dir(), name), *args], cwd=tree.data, env=env)

    def app(self, timeout=PATIENCE):
        """The program's application object, found once. The process number, which the bus itself knows,
        is asked before the name: another program that is busy (a hub waiting for the program it started)
        answers nothing until the library's time for an answer runs out, 15 s for a program just started."""
        cached = getattr(self, "_app", None)
        if cached is not None:
            return cached

        def probe():
            desktop = pyatspi.Registry.getDesktop(0)
            for i in range(desktop.childCount):
                a = desktop.getChildAtIndex(i)
                if a is None:
                    continue
                pid = self._pid_of(a)
                if pid not in (None, self.proc.pid):
                    continue
                if a.name == self.name:
                    return a
            return None
        self._app = wait_for("application " + self.name, probe, timeout)
        return self._app

    @staticmethod
    def _pid_of(acc):
        try:
            return acc.get_process_id()
        except Exception:
            return None

    def window(self, caption, timeout=PATIENCE):
        def probe():
            app = self.app(timeout)
            for i in range(app.childCount):
                w = app.getChildAtIndex(i)
                if w is not None and w.name == caption:
                    return w
            return None
        return wait_for("window " + caption, probe, timeout)

    def wait(self, timeout=PATIENCE):
        try:
            return self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            raise Failure(self.name + " did not end")

    def kill(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()

    def hold_up(self, seconds):
        """Keeps the program from running for `seconds` from now, as a busy machine keeps it from its
        events: what is typed meanwhile waits in its queue."""
        os.kill(self.proc.pid, signal.SIGSTOP)
        resume = threading.Timer(seconds, lambda: self.proc.poll() is None and os.kill(self.proc.pid, signal.SIGCONT))
        resume.start()


# Item views hold a child for every cell or entry and never a named control: a search that went into them
# would ask the program for thousands of objects, one round trip each, and a busy machine makes every
# round trip slow.
_ITEM_VIEWS = {getattr(pyatspi, r) for r in (
    "ROLE_TABLE", "ROLE_TREE_TABLE", "ROLE_TREE", "ROLE_LIST", "ROLE_LIST_BOX") if hasattr(pyatspi, r)}


def _children(acc, items):
    try:
        n = acc.childCount
    except Exception:
        return []
    if n > 0 and not items:
        try:
            if acc.getRole() in _ITEM_VIEWS:
                return []
        except Exception:
            return []
    out = []
    for i in range(n):
        try:
            c = acc.getChildAtIndex(i)
        except Exception:
            continue
        if c is not None:
            out.append(c)
    return out


def descendant(root, pred, items=False):
    """The first descendant of root, breadth first, for which pred holds; None when there is none.
    Each object is asked once (the library's own search walks a subtree again for every child of the
    root); the entries and cells of item views are looked at only when items is true."""
    level = _children(root, items)
    while level:
        below = []
        for acc in level:
            try:
                if pred(acc):
                    return acc
            except Exception:
                pass
            below.extend(_children(acc, items))
        level = below
    return None


# System names found under a window, kept so that a control is looked up once rather than at every step.
_controls = {}


def _still(acc, system_name):
    try:
        return acc.description == system_name
    except Exception:
        return False


def find(root, system_name, timeout=PATIENCE):
    """The control whose system name (accessible description) is system_name. Every system name met on
    the way is kept for root; a kept control is checked to still be there before it is handed out."""
    known = _controls.setdefault(root, {})

    def probe():
        acc = known.get(system_name)
        if acc is not None and _still(acc, system_name):
            return acc
        seen = set()

        def note(a):
            d = a.description
            if d and d not in seen:
                seen.add(d)
                known[d] = a
            return d == system_name
        return descendant(root, note)
    return wait_for("control " + system_name, probe, timeout)


def showing(acc):
    try:
        return acc.getState().contains(pyatspi.STATE_SHOWING)
    except Exception:
        return False


def _is_button(caption):
    return lambda a: a.name == caption and a.getRole() == pyatspi.ROLE_PUSH_BUTTON


def find_button(root, caption, timeout=PATIENCE):
    """A push button by its caption; None when none shows within the time."""
    try:
        return wait_for("button " + caption, lambda: descendant(root, _is_button(caption)), timeout)
    except Failure:
        return None


def windows(program, timeout=PATIENCE):
    """The program's windows, the latest first (a message box before the window it covers)."""
    app = program.app(timeout)
    out = []
    for i in range(app.childCount):
        try:
            w = app.getChildAtIndex(i)
        except Exception:
            continue
        if w is not None:
            out.append(w)
    return out[::-1]


def find_button_anywhere(program, caption, timeout=PATIENCE):
    """A button in any window of the program that shows (a message box, say): a box already answered can
    linger hidden with the same buttons."""
    def probe():
        for w in windows(program, timeout):
            if not showing(w):
                continue
            b = descendant(w, _is_button(caption))
            if b is not None and showing(b):
                return b
        return None
    return wait_for("button " + caption, probe, timeout)


def _window_of(acc):
    """The window that holds acc: the ancestor right under the application."""
    w = acc
    try:
        while True:
            parent = w.parent
            if parent is None or parent.getRole() == pyatspi.ROLE_APPLICATION:
                return w
            w = parent
    except Exception:
        return None


def answer(program, caption, timeout=PATIENCE):
    """Clicks a button of a box (OK, はい) and sees the box go before the next step, as a person does: a
    click on the window beneath could come while the box still holds it."""
    button = find_button_anywhere(program, caption, timeout)
    box = _window_of(button)
    click(button)
    if box is not None:
        try:
            wait_for("the box to close", lambda: not showing(box), timeout=PATIENCE)
        except Failure:
            pass  # a box that stays (shown anew, say) is the next step's to judge


def gone(program, caption, timeout=PATIENCE):
    """Waits until no window of the program with this caption shows."""
    wait_for("window " + caption + " to close", lambda: not any(
        w.name == caption and showing(w) for w in windows(program, timeout)), timeout)


def focused_field(program, besides, timeout=PATIENCE):
    """Waits for a shown window of the program other than the one captioned besides to put the focus in
    a text field (a file dialog's name field, say), so that keys typed next land there."""
    def focused(a):
        return a.getRole() in (pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY) and a.getState().contains(
            pyatspi.STATE_FOCUSED)

    def probe():
        for w in windows(program, timeout):
            if w.name != besides and showing(w):
                found = descendant(w, focused)
                if found is not None:
                    return found
        return None
    return wait_for("a focused text field", probe, timeout)


def select_tab(page_control, caption):
    """Chooses a tab as a user would, by its caption."""
    tab = wait_for("tab " + caption, lambda: descendant(
        page_control, lambda a: a.name == caption and a.getRole() == pyatspi.ROLE_PAGE_TAB))
    comp = tab.queryComponent()
    x, y, w, h = comp.getExtents(pyatspi.DESKTOP_COORDS)
    subprocess.run(["xdotool", "mousemove", str(x + w // 2), str(y + h // 2), "click", "1"], check=True)
    time.sleep(0.3)


def click(acc):
    """Runs the control's own action, as a click would: a press or a toggle
    before a mere focus (Qt names a check box's actions "Toggle" and "SetFocus")."""
    action = acc.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    for wanted in (("press", "click", "Press", "toggle", "Toggle"), ("SetFocus",)):
        for i, name in enumerate(names):
            if name in wanted:
                action.doAction(i)
                return
    action.doAction(0)


def text_of(acc):
    try:
        t = acc.queryText()
        return t.getText(0, t.characterCount)
    except NotImplementedError:
        return acc.name


def focus(acc):
    acc.queryComponent().grabFocus()
    time.sleep(0.2)


class _Keyboard:
    """The X keyboard, spoken to directly (libX11 and its XTEST extension, which xdotool itself uses):
    spare keys mapped to characters the keyboard lacks and pressed by their key codes."""

    def __init__(self):
        x = ctypes.CDLL("libX11.so.6")
        xt = ctypes.CDLL("libXtst.so.6")
        vp, c_int, c_uint, c_ulong = ctypes.c_void_p, ctypes.c_int, ctypes.c_uint, ctypes.c_ulong
        x.XOpenDisplay.restype = vp
        x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x.XCloseDisplay.argtypes = [vp]
        x.XSync.argtypes = [vp, c_int]
        x.XFree.argtypes = [vp]
        x.XDisplayKeycodes.argtypes = [vp, ctypes.POINTER(c_int), ctypes.POINTER(c_int)]
        x.XGetKeyboardMapping.restype = ctypes.POINTER(c_ulong)
        x.XGetKeyboardMapping.argtypes = [vp, c_uint, c_int, ctypes.POINTER(c_int)]
        x.XChangeKeyboardMapping.argtypes = [vp, c_int, c_int, ctypes.POINTER(c_ulong), c_int]
        x.XGetModifierMapping.restype = ctypes.POINTER(_ModifierKeymap)
        x.XGetModifierMapping.argtypes = [vp]
        x.XFreeModifiermap.argtypes = [ctypes.POINTER(_ModifierKeymap)]
        xt.XTestFakeKeyEvent.argtypes = [vp, c_uint, c_int, c_ulong]
        self.x, self.xt = x, xt
        self.display = x.XOpenDisplay(None)
        if not self.display:
            raise Failure("the X display cannot be opened")

    def close(self):
        self.x.XCloseDisplay(self.display)

    def spare_keys(self, count):
        """Key codes that carry no symbol and no modifier; `count` of them."""
        low, high = ctypes.c_int(), ctypes.c_int()
        self.x.XDisplayKeycodes(self.display, ctypes.byref(low), ctypes.byref(high))
        per = ctypes.c_int()
        syms = self.x.XGetKeyboardMapping(self.display, low.value, high.value - low.value + 1, ctypes.byref(per))
        modifiers = self.x.XGetModifierMapping(self.display)
        held = {modifiers.contents.modifiermap[i] for i in range(8 * modifiers.contents.max_keypermod)}
        self.x.XFreeModifiermap(modifiers)
        spare = []
        for code in range(high.value, low.value - 1, -1):
            at = (code - low.value) * per.value
            if code not in held and not any(syms[at + i] for i in range(per.value)):
                spare.append(code)
        self.x.XFree(syms)
        self.per = per.value
        if len(spare) < count:
            raise Failure("the keyboard has %d spare keys for %d characters" % (len(spare), count))
        return spare[:count]

    def map(self, code, keysym):
        """One key to one symbol, shifted or not (0: no symbol)."""
        syms = (ctypes.c_ulong * self.per)(*([keysym, keysym] + [0] * (self.per - 2))[:self.per])
        self.x.XChangeKeyboardMapping(self.display, code, self.per, syms, 1)

    def sync(self):
        self.x.XSync(self.display, 0)

    def stroke(self, code):
        self.xt.XTestFakeKeyEvent(self.display, code, 1, 0)
        self.xt.XTestFakeKeyEvent(self.display, code, 0, 0)
        self.sync()


class _ModifierKeymap(ctypes.Structure):
    _fields_ = [("max_keypermod", ctypes.c_int), ("modifiermap", ctypes.POINTER(ctypes.c_ubyte))]


def _keysym(ch):
    code = ord(ch)
    return code if code < 0x100 else 0x1000000 | code


def type_keys(text, delay_ms=20, until=None, timeout=PATIENCE):
    """Key by key, as a barcode reader types; `until`, when given, is waited for (the program has taken
    the text: its field shows it) before this returns. Characters the keyboard lacks (kana, kanji) are
    each mapped onto a spare key of their own before the first stroke and the keys are put back only
    once `until` holds, which such text therefore needs: no stroke depends on the map staying put
    until a busy program has read it. Nothing is typed twice: a program that drops a key fails."""
    lacking = sorted({ch for ch in text if ord(ch) >= 128})
    if not lacking:
        subprocess.run(["xdotool", "type", "--delay", str(delay_ms), text], check=True)
        if until is not None:
            wait_for("the typed text " + repr(text), until, timeout)
        return
    if until is None:
        raise Failure("typing %r needs a check of what the program took" % text)
    keyboard = _Keyboard()
    codes = {}
    try:
        for ch, code in zip(lacking, keyboard.spare_keys(len(lacking))):
            keyboard.map(code, _keysym(ch))
            codes[ch] = code
        keyboard.sync()
        at = 0
        while at < len(text):
            if text[at] in codes:
                keyboard.stroke(codes[text[at]])
                time.sleep(delay_ms / 1000.0)
                at += 1
                continue
            run = at
            while run < len(text) and text[run] not in codes:
                run += 1
            subprocess.run(["xdotool", "type", "--delay", str(delay_ms), text[at:run]], check=True)
            at = run
        wait_for("the typed text " + repr(text), until, timeout)
    finally:
        for code in codes.values():
            keyboard.map(code, 0)
        keyboard.sync()
        keyboard.close()


def press(key):
    subprocess.run(["xdotool", "key", key], check=True)


def screenshot(path):
    if shutil.which("import"):
        subprocess.run(["import", "-window", "root", path], check=False)


def main(test):
    """Runs test() and exits non-zero with the reason on failure."""
    try:
        test()
    except Failure as e:
        print("FAILED:", e, file=sys.stderr)
        sys.exit(1)
    print("passed")
