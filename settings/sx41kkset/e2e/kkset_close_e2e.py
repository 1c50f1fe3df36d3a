"""sx41kkset closed as a person closes it: a page's option button clicked, the pointer left resting on it,
then the window closed by its close button or by the window manager, the save box answered. The program
must end by itself with status 0, say nothing about its heap on stderr, and leave no lock-take source in
the lock folder. The allocator fills freed memory (MALLOC_PERTURB_) and checks its heap (MALLOC_CHECK_),
so a handler that reaches a freed control makes the program abort instead of getting away with it."""
import ctypes
import ctypes.util
import os
import subprocess
import sys
import time

sys.path.insert(0, os.environ.get("SHELVIX_E2E_DIR", ""))
import shelvix_e2e as e2e  # noqa: E402

CAPTION = "ShelvixV4.1　簡単環境設定"
LOCKS = "SHELVXGYO/HAITA41"
HEAP_WORDS = ("free(", "double free", "malloc", "corrupt", "AddressSanitizer", "runtime error", "Segmentation")


class ClosingProgram(e2e.Program):
    """The program with its stderr kept in a file, to be read after it ends."""

    def __init__(self, tree, *args, extra_env=None):
        self.stderr_path = os.path.join(tree.base, "stderr.txt")
        self._stderr = open(self.stderr_path, "wb")
        real_popen = subprocess.Popen

        def popen(argv, **kw):
            return real_popen(argv, stderr=self._stderr, **kw)
        subprocess.Popen = popen
        try:
            super().__init__(tree, "sx41kkset", *args, extra_env=extra_env)
        finally:
            subprocess.Popen = real_popen

    def stderr(self):
        self._stderr.flush()
        with open(self.stderr_path, "rb") as f:
            return f.read().decode("utf-8", "replace")


def send_wm_delete(pid, caption):
    """Asks the program's window to close as a window manager does: the WM_DELETE_WINDOW message of the
    window's WM_PROTOCOLS (no window manager runs under the test's X server)."""
    found = subprocess.run(["xdotool", "search", "--all", "--pid", str(pid), "--name", caption],
                           capture_output=True, text=True).stdout.split()
    if not found:
        raise e2e.Failure("no X window named " + caption)

    class ClientMessage(ctypes.Structure):
        _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                    ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                    ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]

    class Event(ctypes.Union):
        _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]

    x = ctypes.CDLL(ctypes.util.find_library("X11"))
    x.XOpenDisplay.restype = ctypes.c_void_p
    x.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x.XInternAtom.restype = ctypes.c_ulong
    x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.POINTER(Event)]
    x.XFlush.argtypes = [ctypes.c_void_p]
    x.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = x.XOpenDisplay(None)
    if not display:
        raise e2e.Failure("cannot open the X display")
    try:
        for window in found:
            event = Event()
            event.xclient.type = 33  # ClientMessage
            event.xclient.window = int(window)
            event.xclient.message_type = x.XInternAtom(display, b"WM_PROTOCOLS", 0)
            event.xclient.format = 32
            event.xclient.data[0] = x.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
            event.xclient.data[1] = 0  # CurrentTime
            x.XSendEvent(display, int(window), 0, 0, ctypes.byref(event))
        x.XFlush(display)
    finally:
        x.XCloseDisplay(display)


def dismiss_boxes(program, timeout=20.0):
    """Answers the start-up boxes of a first start with OK until the main window shows."""
    end = time.time() + timeout
    while time.time() < end:
        for w in e2e.windows(program):
            if w.name == CAPTION:
                return w
            ok = e2e.find_button(w, "OK", timeout=0.5)
            if ok is not None:
                e2e.click(ok)
        time.sleep(0.3)
    raise e2e.Failure("main window did not show")


def rest_pointer_on(acc):
    """Clicks the control with the mouse and leaves the pointer on it."""
    x, y, w, h = acc.queryComponent().getExtents(e2e.pyatspi.DESKTOP_COORDS)
    subprocess.run(["xdotool", "mousemove", str(x + w // 2), str(y + h // 2), "click", "1"], check=True)
    time.sleep(0.5)


def sources(tree):
    folder = tree.path(LOCKS)
    return [n for n in os.listdir(folder) if n.startswith(".sxtmp-src-")]


def close_resting_on_a_page(how):
    tree = e2e.Tree()
    try:
        # Several terminals: the running menus' register is locked, so the program takes a lock at start
        # and holds a lock-take source in the lock folder while it runs.
        with open(os.path.join(tree.drive_c, "SX41LENV", "wtanmatu.txt"), "wb") as f:
            f.write(b"1,2\r\n")
        tree.write("SHELVXGYO/SXI/wsysenv41.txt", "1,0,\r\n2,0,\r\n3,1,1,\r\n7,1,\r\n9,1,\r\n")
        program = ClosingProgram(tree, "53", extra_env={"MALLOC_PERTURB_": "165", "MALLOC_CHECK_": "3"})
        try:
            window = dismiss_boxes(program)
            if not sources(tree):
                raise e2e.Failure("no lock was taken at start: the source check would see nothing")
            e2e.select_tab(e2e.find(window, "PCkkankyou"), "カウンターの設定")
            option = e2e.find(window, "RBzassinewOK")
            rest_pointer_on(option)
            if how == "button":
                # Its own action: the pointer stays where it rests.
                e2e.click(e2e.find(window, "BBclose"))
                answer = "はい"
            else:
                send_wm_delete(program.proc.pid, CAPTION)
                answer = "いいえ"
            # The click changed a setting, so the close asks whether to save it.
            e2e.answer(program, answer)
            status = program.wait(timeout=30)
            err = program.stderr()
            if status != 0:
                raise e2e.Failure("exit status %d closing by %s; stderr: %r" % (status, how, err[-2000:]))
            heap = [line for line in err.splitlines() if any(w in line for w in HEAP_WORDS)]
            if heap:
                raise e2e.Failure("the heap spoke at the close: %r" % heap)
            left = sources(tree)
            if left:
                raise e2e.Failure("lock-take sources left in the lock folder: %r" % left)
        finally:
            program.kill()
    finally:
        tree.remove()


CASES = {
    "button_over_control": lambda: close_resting_on_a_page("button"),
    "wm_close_over_control": lambda: close_resting_on_a_page("wm"),
}

if __name__ == "__main__":
    e2e.main(CASES[sys.argv[1]])
