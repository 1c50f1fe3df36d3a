"""How a running program ends when no one closes it: a termination signal (a PC shut down with the
programs open) closes it as its close button does, asking what it asks, also under a box or a modal
dialog; one that comes while a box of the program's start is up answers the box as its close button
would and the program then ends through its close; an X server that goes away under it ends it too.
Either way its line leaves the running-menu register. While the close question is up, a further signal
or the end of the desktop session asks nothing more. A signal under a start-up box that announces a
hand-over (another program started in the program's place or waited for, a page opened) starts and
opens nothing, and the program ends within seconds as when the hand-over cannot be made. Every wait
polls with a deadline a busy machine keeps."""
import http.server
import os
import select
import signal
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.environ.get("SHELVIX_E2E_DIR", ""))
here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "..", "maintenance", "sx41logeturan", "e2e"))
sys.path.insert(0, os.path.join(here, "..", "..", "settings", "sx41kkset", "e2e"))
for program_dir in ("search/sx41kensakumenu", "cataloguing/sx41kztou", "kiosk/sx41info", "desk/sx41kcounter",
                    "launcher/sx41kantan", "search/sx4koukai"):
    sys.path.insert(0, os.path.join(here, "..", "..", *program_dir.split("/"), "e2e"))
import shelvix_e2e as e2e  # noqa: E402
import logeturan_e2e as viewer  # noqa: E402
import kkset_close_e2e as closing  # noqa: E402
from kkset_e2e import dismiss_boxes, log_everything, register_lines  # noqa: E402
import kensakumenu_e2e as search_menu  # noqa: E402
import kztou_e2e as cataloguing  # noqa: E402
import lending_e2e as kiosk_lending  # noqa: E402
import counter_e2e as desk  # noqa: E402
import kantan_e2e as launcher  # noqa: E402
import koukai_e2e as published  # noqa: E402

LOG_OF_DAY = "SHELVXGYO/SXLGS41/20200102.log"
QUESTION = "保存の確認"


TERMINAL = 0  # no terminal settings file: the programs run as terminal 0


def lines_of(tree, menu):
    return [line for line in register_lines(tree, TERMINAL) or [] if line.startswith("%d," % menu)]


def wait_registered(tree, menu):
    e2e.wait_for("menu %d in the register" % menu, lambda: lines_of(tree, menu))


def ended(program, how):
    """The exit status once the program has ended by itself."""
    try:
        return program.proc.wait(e2e.PATIENCE)
    except subprocess.TimeoutExpired:
        raise e2e.Failure("the program still runs %s" % how)


def expect_out_of_register(tree, menu, how):
    left = register_lines(tree, TERMINAL)
    if left is None or lines_of(tree, menu):
        raise e2e.Failure("after %s the register reads %r" % (how, left))


def end_lines(tree, menu):
    """The close's end lines of the menu (the search-terminal menu writes kind 002 there, the rest 003)."""
    folder = tree.path("SHELVXGYO/SXLGS41")
    found = []
    for name in sorted(n for n in os.listdir(folder) if n.endswith(".log")):
        with open(os.path.join(folder, name), "rb") as f:
            found += [line for line in f.read().decode("cp932").splitlines()
                      if ",%d," % menu in line and ("002,メニュー終了," in line or "003,メニュー終了," in line)]
    return found


def start_viewer(tree, extra_env=None):
    viewer.lay_out(tree)
    # Every level logged, so the close's end line shows whether the close ran.
    tree.write("SHELVXGYO/SXI/logenv41.txt", "0,0,1,0\r\n42,ログ閲覧,11111111,3\r\n")
    return e2e.Program(tree, "sx41logeturan", "42", extra_env=extra_env)


def round_trips(program, count=2):
    """Asks the program's window thread something over the accessibility bus `count` times: a signal
    written before the first question has been read by the loop once the last answer comes."""
    for _ in range(count):
        e2e.windows(program)


def showing_boxes(program, caption):
    return [w for w in e2e.windows(program) if w.name == caption and e2e.showing(w)]


def on_tree(name, body):
    tree = e2e.Tree()
    programs = []
    shots = os.environ.get("SHELVIX_E2E_SHOTS")
    try:
        body(tree, programs)
    except e2e.Failure:
        if shots:
            e2e.screenshot(os.path.join(shots, "program-end-%s-failure.png" % name))
        raise
    finally:
        for program in programs:
            program.kill()
        tree.remove()


def signal_ends_with_the_close(tree, programs):
    for signo in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT):
        how = signal.Signals(signo).name
        # Each signal on a tree of its own making: no end line or register line of the last.
        for d in ("SHELVXGYO/SXLGS41", "SHELVXGYO/KIDOU41"):
            for entry in os.scandir(tree.path(d)):
                if entry.is_file():
                    os.remove(entry.path)
        program = start_viewer(tree)
        programs.append(program)
        program.window(viewer.CAPTION)
        wait_registered(tree, 42)
        os.kill(program.proc.pid, signo)
        status = ended(program, "after " + how)
        if status != 0:
            raise e2e.Failure("ended by %s with status %d" % (how, status))
        expect_out_of_register(tree, 42, how)
        if len(end_lines(tree, 42)) != 1:
            raise e2e.Failure("the close's end line after %s: %r" % (how, end_lines(tree, 42)))


def signal_under_a_box(tree, programs):
    program = start_viewer(tree)
    programs.append(program)
    window = program.window(viewer.CAPTION)
    wait_registered(tree, 42)
    logs = e2e.find(window, "LBlog")
    e2e.wait_for("the day logs", lambda: logs.childCount == 3 or None)
    viewer.click_at(logs.getChildAtIndex(1))
    bdel = e2e.find(window, "Bdel")
    e2e.wait_for("the delete button enabled", lambda: bdel.getState().contains(e2e.pyatspi.STATE_ENABLED))
    # A click, not the accessible action: that would answer only once the box has gone.
    viewer.click_at(bdel)
    e2e.find_button_anywhere(program, "はい")
    os.kill(program.proc.pid, signal.SIGTERM)
    status = ended(program, "with the delete question up")
    if status != 0:
        raise e2e.Failure("ended with status %d" % status)
    if not os.path.exists(tree.path(LOG_OF_DAY)):
        raise e2e.Failure("the end took the unanswered question for a yes: the log was deleted")
    expect_out_of_register(tree, 42, "SIGTERM under a box")


def set_lock_mode(tree, mode):
    """Key 3 of the system settings at `mode`, the rest as the tree has it."""
    system = tree.path("SHELVXGYO/SXI/wsysenv41.txt")
    with open(system, "rb") as f:
        lines = f.read().decode("cp932").split("\r\n")
    lines = ["3,%d,5," % mode if line.startswith("3,") else line for line in lines]
    with open(system, "wb") as f:
        f.write("\r\n".join(lines).encode("cp932"))


def search_menu_start(tree):
    """The search-terminal menu's start makes its desktop shortcut and says so in a box."""
    search_menu.lay_out(tree)
    env = {"HOME": tree.base, "XDG_CONFIG_HOME": os.path.join(tree.base, "config")}
    return e2e.Program(tree, "sx41kensakumenu", extra_env=env)


def cataloguing_start(tree):
    """The cataloguing program's start offers a newer build listed for it, asking yes or no."""
    cataloguing.lay_out_demo(tree)
    tree.write("SHELVXGYO/SXI/wsysenv41.txt", "\r\n".join(
        line for line in tree.read("SHELVXGYO/SXI/wsysenv41.txt").split("\r\n")
        if not line.startswith(("7,", "9,"))))
    tree.write("SX41/Menu/sx41bldlist.txt", "48,99\r\n")
    return e2e.Program(tree, "sx41kztou", "48")


def junior_kiosk_start(tree):
    """The junior kiosk's start tells that its terminal number runs on another PC too: the register holds
    the line of a desk that no program of this PC runs."""
    kiosk_lending.lay_out(tree)
    set_lock_mode(tree, 1)
    tree.write("SHELVXGYO/KIDOU41/kidoumenu%d.txt" % TERMINAL, "49,簡単カウンター\r\n")
    return e2e.Program(tree, "sx41info", "43", "j")


# The start-up boxes: how the program is started, its menu in the register, a button and words of its box.
START_BOXES = {
    "search_menu": (search_menu_start, 3, "OK", "ショートカットを作成しました"),
    "cataloguing": (cataloguing_start, 48, "いいえ", "このメニューは最新版ではありません"),
    "junior_kiosk": (junior_kiosk_start, 50, "OK", "起動中のメニュー：49,簡単カウンター"),
}


def box_saying(program, words):
    """The shown window of the program with a text that holds `words`."""
    def probe():
        for w in e2e.windows(program):
            if e2e.showing(w) and e2e.descendant(w, lambda a: words in (a.name or "")) is not None:
                return w
        return None
    return e2e.wait_for("the box saying " + words, probe)


def signal_under_a_start_box(which):
    start, menu, button, words = START_BOXES[which]

    def body(tree, programs):
        program = start(tree)
        programs.append(program)
        # The box is up with the start-up under it: the program is registered and has no window yet.
        e2e.find_button_anywhere(program, button)
        box_saying(program, words)
        wait_registered(tree, menu)
        os.kill(program.proc.pid, signal.SIGTERM)
        status = ended(program, "with its start-up box up")
        if status != 0:
            raise e2e.Failure("ended with status %d" % status)
        expect_out_of_register(tree, menu, "SIGTERM under the start-up box")
        if len(end_lines(tree, menu)) != 1:
            raise e2e.Failure("the close's end line: %r" % end_lines(tree, menu))
    return body


# How long a program may take to end after a signal under a hand-over box, on a machine loaded to
# several times its cores: it has nothing left to do but end.
FEW_SECONDS = 15.0


def recording_env(tree):
    """The stand-ins' record, and in place of xdg-open (the opener of every page and document) one that
    writes its arguments there too: whatever the program starts or opens leaves a line."""
    record = os.path.join(tree.base, "started.txt")
    folder = os.path.join(tree.base, "opener")
    os.makedirs(folder, exist_ok=True)
    opener = os.path.join(folder, "xdg-open")
    with open(opener, "w") as f:
        f.write('#!/bin/sh\necho "xdg-open $*" >> "$SHELVIX_STANDIN_RECORD"\n')
    os.chmod(opener, 0o755)
    path = os.pathsep.join([folder, e2e.bin_dir(), os.environ.get("PATH", "")])
    return record, {"SHELVIX_STANDIN_RECORD": record, "PATH": path}


def registered_anywhere(tree, menu):
    """The lines of the menu in the register of any terminal (a tree may give its PC another number)."""
    folder = tree.path("SHELVXGYO/KIDOU41")
    found = []
    for name in sorted(os.listdir(folder)):
        if name.startswith("kidoumenu"):
            with open(os.path.join(folder, name), "rb") as f:
                found += [line for line in f.read().decode("cp932").splitlines() if line.startswith("%d," % menu)]
    return found


def recorded(record):
    if not os.path.exists(record):
        return []
    with open(record, encoding="utf-8") as f:
        return f.read().splitlines()


def without_lines(tree, rel, keys):
    """The settings file with the lines of these keys left out (the newer-build check switched on)."""
    kept = [line for line in tree.read(rel).split("\r\n") if not line.startswith(tuple(k + "," for k in keys))]
    tree.write(rel, "\r\n".join(kept))


def desk_start(missing):
    def start(tree, env, cleanups):
        desk.lay_out(tree)
        os.remove(tree.path("SHELVXGYO/SXI/" + missing))
        return e2e.Program(tree, "sx41kcounter", "49", extra_env=env)
    return start


def desk_newer_build_start(tree, env, cleanups):
    desk.lay_out(tree)
    without_lines(tree, "SHELVXGYO/SXI/wsysenv41.txt", ("7", "9"))
    tree.write("SX41/Menu/sx41bldlist.txt", "49,999\r\n")
    return e2e.Program(tree, "sx41kcounter", "49", extra_env=env)


def launcher_start(missing):
    def start(tree, env, cleanups):
        launcher.lay_out(tree)
        # This PC's terminal file stands: the first start says nothing of it.
        with open(os.path.join(tree.drive_c, "SX41LENV", "wtanmatu.txt"), "wb") as f:
            f.write(b"1,0\r\n2,1\r\n3,0\r\n4,0\r\n5,0\r\n6,0\r\n7,0\r\n8,0\r\n9,0\r\n")
        os.remove(tree.path(missing))
        return e2e.Program(tree, "sx41kantan", extra_env=env)
    return start


def cataloguing_system_start(tree, env, cleanups):
    """The cataloguing program notes a missing system file at its start and hands over at its close."""
    cataloguing.lay_out_demo(tree)
    os.remove(tree.path("SHELVXGYO/SXI/wsysenv41.txt"))
    return e2e.Program(tree, "sx41kztou", "48", extra_env=env)


def kiosk_newer_build_start(tree, env, cleanups):
    kiosk_lending.lay_out(tree)
    without_lines(tree, "SHELVXGYO/SXI/wsysenv41.txt", ("7", "9"))
    tree.write("SHELVXGYO/SXI/menubldlist41.txt", "043,インフォメーション,99,1\r\n")
    return e2e.Program(tree, "sx41info", "43", extra_env=env)


class CatalogueServer:
    """The library's web folder on a loopback port, with a published catalogue newer than the local one."""

    def __init__(self):
        lines = ["20990101", "header"] + [published.book(n, "本%d" % n, "452") for n in range(1, 11)]
        body = ("\r\n".join(lines) + "\r\n").encode("cp932")

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_GET(self):
                found = self.path.endswith("/webindex.txt")
                self.send_response(200 if found else 404)
                self.send_header("Content-Length", str(len(body) if found else 0))
                self.end_headers()
                if found:
                    self.wfile.write(body)

            def log_message(self, *args):
                pass

        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        threading.Thread(target=self.server.serve_forever, daemon=True).start()
        self.base = "http://127.0.0.1:%d/" % self.server.server_address[1]

    def stop(self):
        self.server.shutdown()
        self.server.server_close()


def published_restart_start(tree, env, cleanups):
    """The published-catalogue search downloads the newer catalogue at its first activation and says it
    starts itself anew: the restart is an overlay of the same process."""
    server = CatalogueServer()
    cleanups.append(server.stop)
    published.lay_out(tree)
    tree.write("koukaiinfo.txt", "0,%s\r\n3,青葉\r\n5,1\r\n6,0\r\n" % server.base)
    tree.write("koukailocal.txt", "0,1\r\n1,0\r\n2,1\r\n3,2\r\n4,0\r\n")
    return e2e.Program(tree, "sx4koukai", "1", extra_env=dict(env, HOME=tree.base))


# Each hand-over box of a program's start: how the program is started (on the tree, with the
# environment, a list to put what must be stopped at the end in), the boxes before it answered
# with a button each (words of the box, button), the words of the box the signal comes under, the menu
# that must not stand in the register afterwards (None: the program has none), and a log line's words
# that show the start ended as its failure does.
HAND_OVER_BOXES = {
    "desk_school": (desk_start("school41.txt"), [], "学校設定ファイルが見つかりません", 49, "学校設定ファイル不在エラー"),
    "desk_system": (desk_start("wsysenv41.txt"), [], "システム設定ファイルが見つかりません", 49,
                    "システム設定ファイル不在エラー"),
    "desk_newer_build": (desk_newer_build_start, [("このメニューは最新版ではありません", "はい")],
                         "実行中のメニューを更新する事はできません", 49, None),
    "launcher_school": (launcher_start("SHELVXGYO/SXI/school41.txt"), [], "学校設定ファイルが見つかりません", 1,
                        "学校設定・失敗"),
    "launcher_system": (launcher_start("SHELVXGYO/SXI/wsysenv41.txt"), [], "システム設定ファイルが見つかりません",
                        1, "システム設定・失敗"),
    "launcher_menu_list": (launcher_start("SX41/Menu/sx41menulist.csv"), [], "最新のメニューリストをダウンロードします",
                           1, "メニュー一覧の再構成"),
    "cataloguing_system": (cataloguing_system_start, [], "｛システム設定｝メニューを起動します", 48, "メニュー終了"),
    "kiosk_newer_build": (kiosk_newer_build_start, [("このメニューは最新版ではありません", "はい")],
                          "実行中のメニューを更新する事はできません", 43, None),
    "published_restart": (published_restart_start, [("新しい公開書誌データが見つかりました", "OK")],
                          "このメニューを起動し直します", None, None),
}


def signal_under_a_hand_over_box(which):
    start, before, words, menu, logged = HAND_OVER_BOXES[which]

    def body(tree, programs):
        record, env = recording_env(tree)
        cleanups = []
        try:
            program = start(tree, env, cleanups)
            programs.append(program)
            for box_words, button in before:
                box_saying(program, box_words)
                e2e.answer(program, button)
            box = box_saying(program, words)
            e2e.find_button(box, "OK")
            signalled = time.time()
            os.kill(program.proc.pid, signal.SIGTERM)
            try:
                status = program.proc.wait(FEW_SECONDS)
            except subprocess.TimeoutExpired:
                raise e2e.Failure("the program still runs %.0f s after the signal (started anew?)" % FEW_SECONDS)
            if status != 0:
                raise e2e.Failure("ended with status %d" % status)
            if recorded(record):
                raise e2e.Failure("started or opened after the signal: %r" % recorded(record))
            if menu is not None and registered_anywhere(tree, menu):
                raise e2e.Failure("the register still holds %r" % registered_anywhere(tree, menu))
            if logged and not any(logged in line for line in tree.log_lines()):
                raise e2e.Failure("no log line with %r: %r" % (logged, tree.log_lines()))
            print("ended %.1f s after the signal" % (time.time() - signalled))
        finally:
            for cleanup in cleanups:
                cleanup()
    return body


def signal_during_the_close_question(tree, programs):
    session = closing.SessionManager()
    try:
        log_everything(tree)
        program = e2e.Program(tree, "sx41kkset", "53", extra_env=session.env())
        programs.append(program)
        window = dismiss_boxes(program)
        wait_registered(tree, 53)
        # A setting changed, so the close asks whether to save it.
        e2e.select_tab(e2e.find(window, "PCkkankyou"), "カウンターの設定")
        closing.rest_pointer_on(e2e.find(window, "RBzassinewOK"))
        closing.open_dialog(window, "登録番号について")
        e2e.wait_for("the dialog", lambda: any(
            w.name == closing.DIALOG_CAPTION and e2e.showing(w) for w in e2e.windows(program)))

        os.kill(program.proc.pid, signal.SIGTERM)
        e2e.find_button_anywhere(program, "いいえ")
        # While the question is up: another signal, then the end of the desktop session.
        os.kill(program.proc.pid, signal.SIGTERM)
        round_trips(program)
        session.end_session(timeout=e2e.PATIENCE)
        e2e.wait_for("the session manager's die", lambda: "saved" in session.log)
        round_trips(program)
        asked = showing_boxes(program, QUESTION)
        if len(asked) != 1:
            raise e2e.Failure("%d close questions up at once" % len(asked))
        if program.proc.poll() is not None:
            raise e2e.Failure("the program ended with its question unanswered")

        e2e.answer(program, "いいえ")
        status = ended(program, "after the close question was answered")
        if status != 0:
            raise e2e.Failure("ended with status %d" % status)
        expect_out_of_register(tree, 53, "the answered close question")
        if len(end_lines(tree, 53)) != 1:
            raise e2e.Failure("end lines: %r" % end_lines(tree, 53))
    finally:
        session.stop()


class XServer:
    """A virtual X server of the case's own, so the case can take it away under a program. As in
    run-under-x.sh, a server that lost the race for a display and names none is started again."""

    def __init__(self):
        self._log = tempfile.TemporaryFile()
        for _ in range(4):
            read_end, write_end = os.pipe()
            self.proc = subprocess.Popen(
                ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
                 "-noreset"], pass_fds=(write_end,), stdout=self._log, stderr=self._log)
            os.close(write_end)
            with os.fdopen(read_end) as displayfd:
                named = select.select([displayfd], [], [], e2e.PATIENCE / 4)[0]
                number = displayfd.readline().strip() if named else ""
            if number:
                self.display = ":" + number
                return
            self.kill()
        raise e2e.Failure("the case's own X server did not start")

    def window_named(self, caption):
        env = dict(os.environ, DISPLAY=self.display)
        return subprocess.run(["xdotool", "search", "--name", caption], env=env, capture_output=True,
                              text=True).stdout.split()

    def kill(self):
        if self.proc.poll() is None:
            self.proc.kill()
        self.proc.wait()


def lost_display_takes_the_line_out(tree, programs):
    server = XServer()
    try:
        program = start_viewer(tree, extra_env={"DISPLAY": server.display})
        programs.append(program)
        e2e.wait_for("the viewer's window", lambda: server.window_named(viewer.CAPTION))
        wait_registered(tree, 42)
        server.kill()
        status = ended(program, "with its X server gone")
        # Qt's own end is status 1; a signal (a broken pipe, a crash) would be negative.
        if status != 1:
            raise e2e.Failure("ended with status %d" % status)
        expect_out_of_register(tree, 42, "the X server went away")
        if end_lines(tree, 42):
            raise e2e.Failure("no close ran, yet the log has %r" % end_lines(tree, 42))
    finally:
        server.kill()


CASES = {
    "signal_ends_with_the_close": lambda: on_tree("signal", signal_ends_with_the_close),
    "signal_under_a_box": lambda: on_tree("under-a-box", signal_under_a_box),
    "signal_during_the_close_question": lambda: on_tree("close-question", signal_during_the_close_question),
    "lost_display_takes_the_line_out": lambda: on_tree("lost-display", lost_display_takes_the_line_out),
}
for _which in START_BOXES:
    CASES["signal_under_the_start_box_of_" + _which] = (
        lambda which=_which: on_tree("start-box-" + which, signal_under_a_start_box(which)))
for _which in HAND_OVER_BOXES:
    CASES["signal_under_the_hand_over_box_of_" + _which] = (
        lambda which=_which: on_tree("hand-over-" + which, signal_under_a_hand_over_box(which)))

if __name__ == "__main__":
    # A signal the test runner was told to ignore would stay ignored in the program.
    for signo in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT):
        signal.signal(signo, signal.SIG_DFL)
    e2e.main(CASES[sys.argv[1]])
