"""sx41kkset closed as a person closes it: a page's option button clicked, the pointer left resting on it,
then the window closed by its close button, by the window manager or by the end of the desktop session
(also with a modal dialog up), the save box answered. The program must end by itself with status 0, say
nothing about its heap on stderr, and leave no lock-take source in the lock folder. The allocator fills freed memory (MALLOC_PERTURB_) and checks its heap (MALLOC_CHECK_),
so a handler that reaches a freed control makes the program abort instead of getting away with it."""
import ctypes
import ctypes.util
import os
import select
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.environ.get("SHELVIX_E2E_DIR", ""))
import shelvix_e2e as e2e  # noqa: E402

from kkset_e2e import CAPTION, dismiss_boxes  # noqa: E402

DIALOG_CAPTION = "システム設定・このメニューの説明"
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


class SessionManager:
    """The smallest X session manager: it takes the program on as a client of the session (the program
    finds it through SESSION_MANAGER) and, at end_session, ends the session as a desktop's manager does at
    a log-out: "save yourself" with shutdown, interaction allowed, then "die" once the client is done.
    The ICE traffic runs in a thread of its own; the session-manager libraries are the system's own."""

    _Sms = ctypes.c_void_p
    _Ptr = ctypes.c_void_p
    _REGISTER = ctypes.CFUNCTYPE(ctypes.c_int, _Sms, _Ptr, ctypes.c_char_p)
    _INTERACT_REQUEST = ctypes.CFUNCTYPE(None, _Sms, _Ptr, ctypes.c_int)
    _INTERACT_DONE = ctypes.CFUNCTYPE(None, _Sms, _Ptr, ctypes.c_int)
    _SAVE_REQUEST = ctypes.CFUNCTYPE(None, _Sms, _Ptr, ctypes.c_int, ctypes.c_int, ctypes.c_int, ctypes.c_int,
                                     ctypes.c_int)
    _PHASE2_REQUEST = ctypes.CFUNCTYPE(None, _Sms, _Ptr)
    _SAVE_DONE = ctypes.CFUNCTYPE(None, _Sms, _Ptr, ctypes.c_int)
    _CLOSE = ctypes.CFUNCTYPE(None, _Sms, _Ptr, ctypes.c_int, ctypes.c_void_p)
    _SET_PROPS = ctypes.CFUNCTYPE(None, _Sms, _Ptr, ctypes.c_int, ctypes.c_void_p)
    _DELETE_PROPS = ctypes.CFUNCTYPE(None, _Sms, _Ptr, ctypes.c_int, ctypes.c_void_p)
    _GET_PROPS = ctypes.CFUNCTYPE(None, _Sms, _Ptr)
    _AUTH = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_char_p)
    _IO_ERROR = ctypes.CFUNCTYPE(None, ctypes.c_void_p)

    class _Callbacks(ctypes.Structure):
        _fields_ = [(name, ctypes.c_void_p) for pair in (
            "register", "interact_request", "interact_done", "save_request", "phase2_request", "save_done",
            "close", "set_props", "delete_props", "get_props") for name in (pair, pair + "_data")]

    _NEW_CLIENT = ctypes.CFUNCTYPE(ctypes.c_int, _Sms, _Ptr, ctypes.POINTER(ctypes.c_ulong),
                                   ctypes.POINTER(_Callbacks), ctypes.c_void_p)

    def __init__(self):
        sm = self._sm = ctypes.CDLL(ctypes.util.find_library("SM"))
        ice = self._ice = ctypes.CDLL(ctypes.util.find_library("ICE"))
        for name, res, args in (
                ("SmsGenerateClientID", ctypes.c_void_p, [ctypes.c_void_p]),
                ("SmsRegisterClientReply", ctypes.c_int, [ctypes.c_void_p, ctypes.c_void_p]),
                ("SmsSaveYourself", None, [ctypes.c_void_p] + [ctypes.c_int] * 4),
                ("SmsSaveYourselfPhase2", None, [ctypes.c_void_p]),
                ("SmsInteract", None, [ctypes.c_void_p]),
                ("SmsDie", None, [ctypes.c_void_p]),
                ("SmsShutdownCancelled", None, [ctypes.c_void_p]),
                ("SmsReturnProperties", None, [ctypes.c_void_p, ctypes.c_int, ctypes.c_void_p]),
                ("SmsCleanUp", None, [ctypes.c_void_p])):
            getattr(sm, name).restype = res
            getattr(sm, name).argtypes = args
        sm.SmsInitialize.argtypes = [ctypes.c_char_p, ctypes.c_char_p, self._NEW_CLIENT, ctypes.c_void_p,
                                     self._AUTH, ctypes.c_int, ctypes.c_char_p]
        ice.IceListenForConnections.argtypes = [ctypes.POINTER(ctypes.c_int),
                                                ctypes.POINTER(ctypes.POINTER(ctypes.c_void_p)),
                                                ctypes.c_int, ctypes.c_char_p]
        ice.IceComposeNetworkIdList.restype = ctypes.c_char_p
        ice.IceComposeNetworkIdList.argtypes = [ctypes.c_int, ctypes.POINTER(ctypes.c_void_p)]
        ice.IceGetListenConnectionNumber.argtypes = [ctypes.c_void_p]
        ice.IceSetHostBasedAuthProc.argtypes = [ctypes.c_void_p, self._AUTH]
        ice.IceAcceptConnection.restype = ctypes.c_void_p
        ice.IceAcceptConnection.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int)]
        ice.IceProcessMessages.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_void_p]
        ice.IceConnectionNumber.argtypes = [ctypes.c_void_p]
        ice.IceCloseConnection.argtypes = [ctypes.c_void_p]

        self.clients = []
        self.log = []
        self._ending = False
        self._stop = False
        # The library keeps these pointers: they live as long as the manager.
        self._auth = self._AUTH(lambda host: 1)
        # A client that goes away is no reason to end the manager (the library's own handler exits).
        self._io_error = self._IO_ERROR(lambda conn: self.log.append("io error"))
        ice.IceSetIOErrorHandler.argtypes = [self._IO_ERROR]
        ice.IceSetIOErrorHandler(self._io_error)
        self._new_client_cb = self._NEW_CLIENT(self._new_client)
        self._procs = [
            self._REGISTER(self._register), self._INTERACT_REQUEST(self._interact_request),
            self._INTERACT_DONE(self._interact_done), self._SAVE_REQUEST(lambda *a: None),
            self._PHASE2_REQUEST(lambda conn, data: sm.SmsSaveYourselfPhase2(conn)),
            self._SAVE_DONE(self._save_done), self._CLOSE(self._closed), self._SET_PROPS(lambda *a: None),
            self._DELETE_PROPS(lambda *a: None),
            self._GET_PROPS(lambda conn, data: sm.SmsReturnProperties(conn, 0, None))]
        error = ctypes.create_string_buffer(256)
        if not sm.SmsInitialize(b"shelvix-e2e", b"1", self._new_client_cb, None, self._auth, 256, error):
            raise e2e.Failure("no session manager: " + error.value.decode())
        count = ctypes.c_int()
        objs = ctypes.POINTER(ctypes.c_void_p)()
        if not ice.IceListenForConnections(ctypes.byref(count), ctypes.byref(objs), 256, error):
            raise e2e.Failure("the session manager cannot listen: " + error.value.decode())
        self._listen = [objs[i] for i in range(count.value)]
        for obj in self._listen:
            ice.IceSetHostBasedAuthProc(obj, self._auth)
        self.address = ice.IceComposeNetworkIdList(count, objs).decode()
        self._thread = threading.Thread(target=self._run, daemon=True)
        self._thread.start()

    def env(self):
        return {"SESSION_MANAGER": self.address}

    def end_session(self, timeout=e2e.PATIENCE):
        e2e.wait_for("the program to join the session", lambda: self.clients, timeout)
        self._ending = True

    def stop(self):
        self._stop = True
        self._thread.join(5)

    def _new_client(self, conn, data, mask, callbacks, failure):
        cb = callbacks.contents
        names = ("register", "interact_request", "interact_done", "save_request", "phase2_request", "save_done",
                 "close", "set_props", "delete_props", "get_props")
        for name, proc in zip(names, self._procs):
            setattr(cb, name, ctypes.cast(proc, ctypes.c_void_p))
            setattr(cb, name + "_data", None)
        mask[0] = (1 << len(names)) - 1
        return 1

    def _register(self, conn, data, previous):
        self._sm.SmsRegisterClientReply(conn, self._sm.SmsGenerateClientID(conn))
        self.clients.append(conn)
        self.log.append("registered")
        return 1

    def _interact_request(self, conn, data, dialog):
        self.log.append("interact")
        self._sm.SmsInteract(conn)

    def _interact_done(self, conn, data, cancel):
        self.log.append("interact done")
        if cancel:
            self._sm.SmsShutdownCancelled(conn)

    def _save_done(self, conn, data, success):
        self.log.append("saved")
        self._sm.SmsDie(conn)

    def _closed(self, conn, data, count, reasons):
        self.log.append("closed")
        if conn in self.clients:
            self.clients.remove(conn)
        self._sm.SmsCleanUp(conn)

    def _run(self):
        ice = self._ice
        listen = {ice.IceGetListenConnectionNumber(obj): obj for obj in self._listen}
        conns = {}
        asked = False
        while not self._stop:
            if self._ending and not asked and self.clients:
                asked = True
                for conn in list(self.clients):
                    # Local save, shutdown, any interaction, not fast: a desktop's log-out.
                    self._sm.SmsSaveYourself(conn, 1, 1, 2, 0)
            ready, _, _ = select.select(list(listen) + list(conns), [], [], 0.1)
            for fd in ready:
                if fd in listen:
                    status = ctypes.c_int()
                    conn = ice.IceAcceptConnection(listen[fd], ctypes.byref(status))
                    if conn:
                        conns[ice.IceConnectionNumber(conn)] = conn
                    continue
                conn = conns[fd]
                if ice.IceProcessMessages(conn, None, None) != 0:
                    del conns[fd]
                    ice.IceCloseConnection(conn)


def rest_pointer_on(acc):
    """Clicks the control with the mouse and leaves the pointer on it."""
    x, y, w, h = acc.queryComponent().getExtents(e2e.pyatspi.DESKTOP_COORDS)
    subprocess.run(["xdotool", "mousemove", str(x + w // 2), str(y + h // 2), "click", "1"], check=True)
    time.sleep(0.5)


def open_dialog(window, menu_caption):
    """Clicks a menu bar item that shows a modal dialog (its accessible action would answer only once the
    dialog has gone)."""
    item = e2e.descendant(window, lambda a: a.name == menu_caption and a.getRole() == e2e.pyatspi.ROLE_MENU_ITEM,
                          items=True)
    if item is None:
        raise e2e.Failure("no menu item " + menu_caption)
    x, y, w, h = item.queryComponent().getExtents(e2e.pyatspi.DESKTOP_COORDS)
    subprocess.run(["xdotool", "mousemove", str(x + w // 2), str(y + h // 2), "click", "1"], check=True)


def sources(tree):
    folder = tree.path(LOCKS)
    return [n for n in os.listdir(folder) if n.startswith(".sxtmp-src-")]


def close_resting_on_a_page(how):
    tree = e2e.Tree()
    session = SessionManager() if how.startswith("session") else None
    try:
        # Several terminals: the running menus' register is locked, so the program takes a lock at start
        # and holds a lock-take source in the lock folder while it runs.
        with open(os.path.join(tree.drive_c, "SX41LENV", "wtanmatu.txt"), "wb") as f:
            f.write(b"1,2\r\n")
        tree.write("SHELVXGYO/SXI/wsysenv41.txt", "1,0,\r\n2,0,\r\n3,1,1,\r\n7,1,\r\n9,1,\r\n")
        env = {"MALLOC_PERTURB_": "165", "MALLOC_CHECK_": "3"}
        if session:
            env.update(session.env())
        program = ClosingProgram(tree, "53", extra_env=env)
        try:
            window = dismiss_boxes(program)
            if not sources(tree):
                raise e2e.Failure("no lock was taken at start: the source check would see nothing")
            e2e.select_tab(e2e.find(window, "PCkkankyou"), "カウンターの設定")
            option = e2e.find(window, "RBzassinewOK")
            rest_pointer_on(option)
            if how == "button":
                # Pressed from the keyboard: the pointer stays where it rests.
                e2e.focus(e2e.find(window, "BBclose"))
                e2e.press("space")
                answer = "いいえ"
            elif how == "wm":
                send_wm_delete(program.proc.pid, CAPTION)
                answer = "はい"
            elif how == "session":
                session.end_session()
                answer = "いいえ"
            else:
                # A modal dialog up, the pointer resting on it, when the session ends.
                open_dialog(window, "登録番号について")
                dialog = e2e.wait_for("the dialog", lambda: next(
                    (w for w in e2e.windows(program) if w.name == DIALOG_CAPTION and e2e.showing(w)), None))
                x, y, w, h = dialog.queryComponent().getExtents(e2e.pyatspi.DESKTOP_COORDS)
                subprocess.run(["xdotool", "mousemove", str(x + w // 2), str(y + h // 2)], check=True)
                time.sleep(0.5)
                session.end_session()
                answer = "いいえ"
            # The click changed a setting, so the close asks whether to save it; a save is then reported.
            e2e.answer(program, answer)
            if answer == "はい":
                e2e.answer(program, "OK")
            status = program.wait()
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
        if session:
            session.stop()
        tree.remove()


CASES = {
    "button_over_control": lambda: close_resting_on_a_page("button"),
    "wm_close_over_control": lambda: close_resting_on_a_page("wm"),
    "session_end_over_control": lambda: close_resting_on_a_page("session"),
    "session_end_under_a_dialog": lambda: close_resting_on_a_page("session_dialog"),
}

if __name__ == "__main__":
    e2e.main(CASES[sys.argv[1]])
