"""End-to-end test of the desk's registration of an unknown book: a pupil's
card, the ISBN barcode of a book without a catalogue record, the panel
filled from the replay server of the web services, registered and lent."""
import datetime
import os
import struct
import subprocess
import sys
import time

sys.path.insert(0, os.environ.get("SHELVIX_E2E_DIR", ""))
import shelvix_e2e as e2e  # noqa: E402

CAPTION = "ShelvixV4.1  簡単カウンター"
DIALOG_CAPTION = "〈カウンター〉　個別館書誌"
ROUTES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "web", "tests", "web", "demo-routes.txt")
UNKNOWN = 100  # the lending tree registers books 1 to 30


def pupil_number():
    today = datetime.date.today()
    school_year = today.year if today.month >= 4 else today.year - 1
    return "1123%02d0001" % (school_year % 100)


def lay_out_tree(tree):
    env = dict(os.environ, SHELVIX_DRIVE_C=tree.drive_c)
    subprocess.run([os.path.join(e2e.bin_dir(), "sx41lendtree"), "--titles", "30", "--users", "20", "--",
                    tree.data], check=True, env=env, stdout=subprocess.DEVNULL)
    tree.write("SHELVXGYO/SXI/logenv41.txt", "0,0\r\n49,簡単カウンター,011111000,3\r\n")
    with open(os.path.join(tree.drive_c, "SX41LENV", "wtanmatu.txt"), "wb") as f:
        f.write(b"1,1\r\n4,0\r\n5,0\r\n9,0\r\n")


def start_web_fixture():
    server = subprocess.Popen([os.path.join(e2e.bin_dir(), "shelvix_web_fixture"), ROUTES],
                              stdout=subprocess.PIPE, text=True)
    server.stdout.readline()  # its own address
    hosts = server.stdout.readline().strip()
    if not hosts.startswith("SHELVIX_HTTP_HOSTS="):
        raise e2e.Failure("the web fixture said %r" % hosts)
    return server, hosts.split("=", 1)[1]


def utf16_record(tree, rel, size, n):
    with open(tree.path(rel), "rb") as f:
        f.seek((n - 1) % 1000 * size)
        text = f.read(size).decode("utf-16-le")
    return text.split("\0", 1)[0]


def holdings_status(tree, n):
    with open(tree.path("SHELVXDAT/WZFLAG41/WZFLAGn0"), "rb") as f:
        f.seek((n - 1) * 40 + 28)
        return f.read(1)[0]


def book_loan(tree, n):
    for folder, _, names in os.walk(tree.data):
        for name in names:
            if name.lower() == "kbook_%d" % ((n - 1) // 1000):
                with open(os.path.join(folder, name), "rb") as f:
                    f.seek((n - 1) % 1000 * 32)
                    record = f.read(32)
                return struct.unpack_from("<Q", record, 0)[0], record[23]
    return None, None


def visible(acc):
    import pyatspi
    try:
        return acc.getState().contains(pyatspi.STATE_SHOWING)
    except Exception:
        return False


def test_register_unknown_book_and_lend():
    tree = e2e.Tree()
    program = None
    server = None
    try:
        lay_out_tree(tree)
        server, hosts = start_web_fixture()
        program = e2e.Program(tree, "sx41kcounter", "49", extra_env={"SHELVIX_HTTP_HOSTS": hosts})
        window = program.window(CAPTION)

        user_field = e2e.find(window, "Ekasiuserbar")
        e2e.focus(user_field)
        e2e.type_keys(pupil_number())
        e2e.press("Return")
        e2e.wait_for("the pupil", lambda: "山田" in e2e.text_of(e2e.find(window, "Lkasiuserinfo")))

        book_field = e2e.find(window, "Ekasisiryoubar")
        e2e.focus(book_field)
        e2e.type_keys("0123%06d" % UNKNOWN)
        e2e.press("Return")
        panel = e2e.find(window, "Pbooktouroku")
        e2e.wait_for("the registration panel", lambda: visible(panel))
        if e2e.text_of(e2e.find(window, "Lopcsiryoubar")) != "%06d" % UNKNOWN:
            raise e2e.Failure("the panel shows %r" % e2e.text_of(e2e.find(window, "Lopcsiryoubar")))
        shots = os.environ.get("SHELVIX_E2E_SHOTS")

        # The per-collection defaults behind the panel's link, shown and closed.
        link = e2e.find(window, "Lkobetukan")
        x, y, w, h = link.queryComponent().getExtents(0)
        subprocess.run(["xdotool", "mousemove", str(x + w // 2), str(y + h // 2), "click", "1"], check=True)
        dialog = program.window(DIALOG_CAPTION)
        e2e.find(dialog, "CBmise")
        if shots:
            e2e.screenshot(os.path.join(shots, "sx41kcounter-kobetu.png"))
        e2e.click(e2e.find_button(dialog, "閉じる"))
        e2e.wait_for("the dialog to close", lambda: not visible(dialog))

        isbn = e2e.find(window, "Eisbn")
        e2e.focus(isbn)
        e2e.type_keys("9784101010014")
        if shots:
            e2e.screenshot(os.path.join(shots, "sx41kcounter-registration.png"))
        e2e.press("Return")
        e2e.wait_for("the panel to close", lambda: not visible(panel), timeout=30)
        confirm = e2e.find(window, "Bkasisyori")
        e2e.wait_for("the pending loan", lambda: visible(confirm))
        info = e2e.text_of(e2e.find(window, "Lkasisiryouinfo"))
        if "吾輩は猫である" not in info:
            raise e2e.Failure("Lkasisiryouinfo shows %r" % info)
        e2e.click(confirm)
        time.sleep(1.0)
        if shots:
            e2e.screenshot(os.path.join(shots, "sx41kcounter-registered.png"))

        full = utf16_record(tree, "SHELVXDAT/ZBDATA41/BSYOSIn0", 4096, UNKNOWN)
        if not full.startswith("00,%06d,$v%d,$T1吾輩は猫である," % (UNKNOWN, UNKNOWN)) or ",$j9784101010014," not in full:
            raise e2e.Failure("the full record reads %r" % full[:120])
        brief = utf16_record(tree, "SHELVXDAT/ZLDATA41/LSYOSIn0", 1024, UNKNOWN)
        if ",$T吾輩は猫である," not in brief or ",$C750," not in brief:
            raise e2e.Failure("the short record reads %r" % brief[:120])
        if holdings_status(tree, UNKNOWN) != 1:
            raise e2e.Failure("the holdings status is %d" % holdings_status(tree, UNKNOWN))

        def lent():
            user, flag = book_loan(tree, UNKNOWN)
            return user == int(pupil_number()) and flag == 1
        e2e.wait_for("the loan record", lent)
        time.sleep(0.3)
    finally:
        if program is not None:
            program.kill()
        if server is not None:
            server.terminate()
            server.wait()
        tree.remove()


CASES = {"register_and_lend": test_register_unknown_book_and_lend}

if __name__ == "__main__":
    e2e.main(CASES[sys.argv[1]])
