"""End-to-end tests of sx41kcounter with a return whose record another terminal's lock refuses: the
finish code scanned while it waits tries it and, still refused, keeps it waiting and says so; once the
lock is free F5 records it, once. A termination signal while it waits ends the desk within the lock wait
and a few seconds, with no box up, the return logged as not recorded with its book, borrower and
reason, and the desk out of the running-menu register. One that lands inside the lock wait of F5's try
ends the desk within one lock wait and a second of it, the return logged once, with no later try
promised."""
import datetime
import os
import signal
import struct
import subprocess
import sys
import time

sys.path.insert(0, os.environ.get("SHELVIX_E2E_DIR", ""))
import shelvix_e2e as e2e  # noqa: E402

CAPTION = "ShelvixV4.1  簡単カウンター"
LOCK = "SHELVXGYO/HAITA41/BKkasi0_H.txt"
LOCK_WAIT = 5  # the tree's lock wait, in seconds
WAITS = "この返却は保留されています。"


def lay_out(tree):
    env = dict(os.environ, SHELVIX_DRIVE_C=tree.drive_c)
    subprocess.run([os.path.join(e2e.bin_dir(), "sx41lendtree"), "--titles", "10", "--users", "10",
                    "--lock-mode", "3", "--", tree.data], check=True, env=env, stdout=subprocess.DEVNULL)
    tree.write("SHELVXGYO/SXI/logenv41.txt", "0,0\r\n49,簡単カウンター,011111000,3\r\n")
    with open(os.path.join(tree.drive_c, "SX41LENV", "wtanmatu.txt"), "wb") as f:
        f.write(b"1,1\r\n")


def pupil_of_today():
    today = datetime.date.today()
    year = today.year - 1 if today.month < 4 else today.year
    return "1123%02d0001" % (year % 100)


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


def borrower_of_book_one(tree):
    return struct.unpack_from("<Q", read_bytes(tree.path("SHELVXGYO/KASIKIROKU41/Kbook_0")), 0)[0]


def type_scan(code):
    e2e.type_keys(code, delay_ms=5)
    e2e.press("Return")
    time.sleep(0.4)


def click_into(acc):
    x, y, w, h = acc.queryComponent().getExtents(0)
    subprocess.run(["xdotool", "mousemove", str(x + w // 2), str(y + h // 2), "click", "1"], check=True)
    time.sleep(0.3)


def box_saying(program, words, timeout=e2e.PATIENCE):
    """The shown window of the program, other than the desk, with a text that holds `words`."""
    def probe():
        app = program.app(20)
        for i in range(app.childCount):
            w = app.getChildAtIndex(i)
            if w is None or w.name == CAPTION or not e2e.showing(w):
                continue
            if e2e.descendant(w, lambda a: a is not None and words in (a.name or "")) is not None:
                return w
        return None
    return e2e.wait_for("a box saying " + words, probe, timeout)


def lend_book_one_then_refuse_its_return(tree, program, window):
    """Book 1 lent to the pupil, then its return scanned while terminal 2 holds the record's lock: the
    refusal's box, which says the return waits, answered."""
    click_into(e2e.find(window, "Ekasiuserbar"))
    type_scan(pupil_of_today())
    e2e.wait_for("the pupil", lambda: e2e.text_of(e2e.find(window, "Lkasiuserinfo")).startswith("1年1組1席："))
    type_scan("0123000001")
    e2e.wait_for("the loan", lambda: e2e.text_of(e2e.find(window, "Luszan")) == "1")
    e2e.press("F5")
    time.sleep(0.3)
    tree.write(LOCK, "2\r\n")
    e2e.press("F2")
    time.sleep(0.3)
    click_into(e2e.find(window, "Ehensiryoubar"))
    type_scan("0123000001")
    box_saying(program, WAITS, timeout=e2e.PATIENCE + LOCK_WAIT)
    e2e.answer(program, "OK")
    info = e2e.find(window, "Lhenuserinfo")
    e2e.wait_for("the waiting return's line", lambda: pupil_of_today() in e2e.text_of(info))
    return info


def returns_of_book_one(tree):
    today = datetime.date.today()
    year = today.year - 1 if today.month < 4 else today.year
    b = read_bytes(tree.path("SHELVXGYO/KASIKIROKU_B/%d/kasikirokuB.%d" % (year, today.month)))
    events = [struct.unpack_from("<iiQh", b, at) for at in range(0, len(b) - len(b) % 32, 32)]
    return sum(1 for n, _, _, event in events if n == 1 and event == 0)


def test_finish_code_while_refused():
    tree = e2e.Tree()
    program = None
    try:
        lay_out(tree)
        program = e2e.Program(tree, "sx41kcounter", "49")
        window = program.window(CAPTION)
        info = lend_book_one_then_refuse_its_return(tree, program, window)
        line = e2e.text_of(info)

        # The finish code tries the return first; still refused, the return waits and the code is not taken.
        click_into(e2e.find(window, "Ehensiryoubar"))
        type_scan("8888888888")
        box_saying(program, "処理終了のコードは処理されていません", timeout=e2e.PATIENCE + LOCK_WAIT)
        e2e.answer(program, "OK")
        time.sleep(0.5)
        if e2e.text_of(info) != line:
            raise e2e.Failure("after the finish code the return line reads %r" % e2e.text_of(info))
        status = e2e.text_of(e2e.find(window, "SBhelp"))
        if not status.startswith("000001の返却は保留されています："):
            raise e2e.Failure("the status line reads %r" % status)
        if borrower_of_book_one(tree) != int(pupil_of_today()):
            raise e2e.Failure("book 1 is no longer lent to the pupil")

        # The lock free: F5 records the return, once.
        os.remove(tree.path(LOCK))
        e2e.press("F5")
        e2e.wait_for("the return recorded", lambda: borrower_of_book_one(tree) == 0)
        e2e.wait_for("the return line cleared", lambda: e2e.text_of(info) == "")
        type_scan("8888888888")
        type_scan("9999999999")
        program.wait()
        program = None
        if returns_of_book_one(tree) != 1:
            raise e2e.Failure("history B holds %d returns of book 1" % returns_of_book_one(tree))
    finally:
        if program is not None:
            program.kill()
        tree.remove()


def end_by_signal(program, within):
    """Sends SIGTERM and waits up to `within` seconds: the status and how long the end took."""
    start = time.monotonic()
    os.kill(program.proc.pid, signal.SIGTERM)
    try:
        status = program.proc.wait(within)
    except subprocess.TimeoutExpired:
        raise e2e.Failure("the desk still runs %.0f s after the signal" % (time.monotonic() - start))
    return status, time.monotonic() - start


def check_still_lent_and_unregistered(tree, pupil):
    """Book 1 stays lent to the pupil with no return recorded, and the desk left the register."""
    if borrower_of_book_one(tree) != int(pupil):
        raise e2e.Failure("book 1 is no longer lent to the pupil")
    if returns_of_book_one(tree) != 0:
        raise e2e.Failure("a return of book 1 was recorded")
    register = tree.read("SHELVXGYO/KIDOU41/kidoumenu1.txt")
    if register != "":
        raise e2e.Failure("the register after the signal holds %r" % register)


def test_signal_while_refused():
    tree = e2e.Tree()
    program = None
    try:
        lay_out(tree)
        program = e2e.Program(tree, "sx41kcounter", "49")
        window = program.window(CAPTION)
        lend_book_one_then_refuse_its_return(tree, program, window)
        status, took = end_by_signal(program, LOCK_WAIT + 1 + 10)
        program = None
        if status != 0:
            raise e2e.Failure("ended with status %d" % status)
        pupil = pupil_of_today()
        logged = [line for line in tree.log_lines() if ",156,905,返却未記録,000001/%s/" % pupil in line]
        if len(logged) != 1 or "BKkasi0" not in logged[0]:
            raise e2e.Failure("the day log holds %r" % tree.log_lines())
        check_still_lent_and_unregistered(tree, pupil)
        print("ended %.1f s after the signal" % took)
    finally:
        if program is not None:
            program.kill()
        tree.remove()


def sleeps_in_a_pause(pid):
    """Whether the program's window thread sleeps in a pause (a lock wait's), not in its event loop."""
    try:
        with open("/proc/%d/task/%d/wchan" % (pid, pid)) as f:
            return "nanosleep" in f.read()
    except OSError:
        return False


def test_signal_during_retry():
    tree = e2e.Tree()
    program = None
    try:
        lay_out(tree)
        program = e2e.Program(tree, "sx41kcounter", "49")
        window = program.window(CAPTION)
        lend_book_one_then_refuse_its_return(tree, program, window)
        pid = program.proc.pid
        # F5 tries the return again: the lock is still held, so its try waits for it.
        e2e.press("F5")
        e2e.wait_for("F5's try inside its lock wait", lambda: sleeps_in_a_pause(pid), step=0.05)
        time.sleep(1.5)
        status, took = end_by_signal(program, 2 * LOCK_WAIT + 10)
        program = None
        print("ended %.2f s after the signal, %.1f s into F5's lock wait of %d s" % (took, 1.5, LOCK_WAIT))
        if status != 0:
            raise e2e.Failure("ended with status %d" % status)
        if took > LOCK_WAIT + 1:
            raise e2e.Failure("the desk ended %.1f s after the signal" % took)
        pupil = pupil_of_today()
        lines = tree.log_lines()
        told = [line for line in lines if ",905,返却未記録," in line]
        if len(told) != 1 or ",156,905,返却未記録,000001/%s/" % pupil not in told[0] or "BKkasi0" not in told[0] \
                or "000001の返却は記録されていません。" not in told[0] or "起動し直して" not in told[0]:
            raise e2e.Failure("the day log tells the return as %r" % told)
        if any("もう一度記録します" in line for line in lines):
            raise e2e.Failure("the day log promises a later try: %r" % lines)
        check_still_lent_and_unregistered(tree, pupil)
    finally:
        if program is not None:
            program.kill()
        tree.remove()


CASES = {"finish_code_while_refused": test_finish_code_while_refused,
         "signal_while_refused": test_signal_while_refused,
         "signal_during_retry": test_signal_during_retry}

if __name__ == "__main__":
    e2e.main(CASES[sys.argv[1]])
