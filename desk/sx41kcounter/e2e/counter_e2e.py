"""End-to-end test of sx41kcounter: a user card and two books typed fast as a barcode reader
types them, F5, a return on the return page, and the command code that closes the desk; then
the lending records, histories and counters byte for byte."""
import datetime
import glob
import os
import struct
import subprocess
import sys
import time

sys.path.insert(0, os.environ.get("SHELVIX_E2E_DIR", ""))
import shelvix_e2e as e2e  # noqa: E402

CAPTION = "ShelvixV4.1  簡単カウンター"


def lay_out(tree):
    env = dict(os.environ, SHELVIX_DRIVE_C=tree.drive_c)
    subprocess.run([os.path.join(e2e.bin_dir(), "sx41lendtree"), "--titles", "30", "--users", "20", "--",
                    tree.data], check=True, env=env, stdout=subprocess.DEVNULL)
    tree.write("SHELVXGYO/SXI/logenv41.txt", "0,0\r\n49,簡単カウンター,011111000,3\r\n")
    with open(os.path.join(tree.drive_c, "SX41LENV", "wtanmatu.txt"), "wb") as f:
        f.write(b"1,1\r\n")


def school_year(today):
    return today.year - 1 if today.month < 4 else today.year


def day_index(today):
    return today.day + 31 * today.month - 125 + (372 if today.month < 4 else 0)


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


def type_scan(code):
    """Digits then Enter, fast, as a reader sends them."""
    e2e.type_keys(code, delay_ms=5)
    e2e.press("Return")
    time.sleep(0.4)


def click_into(acc):
    x, y, w, h = acc.queryComponent().getExtents(0)
    subprocess.run(["xdotool", "mousemove", str(x + w // 2), str(y + h // 2), "click", "1"], check=True)
    time.sleep(0.3)


def test_lend_and_return():
    tree = e2e.Tree()
    program = None
    try:
        lay_out(tree)
        today = datetime.date.today()
        year = school_year(today)
        pupil = "1123%02d0001" % (year % 100)
        ymd = int(today.strftime("%Y%m%d"))
        index = day_index(today)

        program = e2e.Program(tree, "sx41kcounter", "49")
        window = program.window(CAPTION)
        e2e.wait_for("today in the header", lambda: e2e.text_of(e2e.find(window, "Ltday")) == str(today.day))
        user_field = e2e.find(window, "Ekasiuserbar")
        click_into(user_field)
        type_scan(pupil)
        info = e2e.find(window, "Lkasiuserinfo")
        e2e.wait_for("the user", lambda: e2e.text_of(info).startswith("1年1組1席："))
        # The focus is in the book field now: two books, one after the other.
        type_scan("0123000001")
        type_scan("0123000002")
        e2e.wait_for("two loans", lambda: e2e.text_of(e2e.find(window, "Luszan")) == "2")
        shots = os.environ.get("SHELVIX_E2E_SHOTS")
        if shots:
            e2e.screenshot(os.path.join(shots, "sx41kcounter-lending.png"))
        e2e.press("F5")
        time.sleep(0.3)
        e2e.press("F2")
        time.sleep(0.3)
        click_into(e2e.find(window, "Ehensiryoubar"))
        type_scan("0123000001")
        e2e.wait_for("the return", lambda: e2e.text_of(e2e.find(window, "Lckasinum")) == "1")
        if shots:
            e2e.screenshot(os.path.join(shots, "sx41kcounter-return.png"))
        type_scan("9999999999")
        program.wait()
        program = None

        a = "".join("%d,%06d,%d,%d,%s,1,1,%d\r\n" % (event, n, ymd, index, pupil, group)
                    for event, n, group in ((1, 1, 7), (1, 2, 9), (0, 1, 7)))
        history_a = read_bytes(tree.path("SHELVXGYO/KASIKIROKU_A/%d/kasikirokuA.%d" % (year, today.month)))
        if history_a != a.encode("utf-16-le"):
            raise e2e.Failure("history A holds %r" % history_a.decode("utf-16-le"))
        b = b"".join(struct.pack("<iiQhhhhh6x", n, ymd, int(pupil), event, index, 1, 1, group)
                     for event, n, group in ((1, 1, 7), (1, 2, 9), (0, 1, 7)))
        history_b = read_bytes(tree.path("SHELVXGYO/KASIKIROKU_B/%d/kasikirokuB.%d" % (year, today.month)))
        if history_b != b:
            raise e2e.Failure("history B holds %r" % history_b)

        kbook = read_bytes(tree.path("SHELVXGYO/KASIKIROKU41/Kbook_0"))
        returned, lent = kbook[0:32], kbook[32:64]
        due = struct.unpack_from("<i", lent, 12)[0]
        if returned != struct.pack("<Qiiihbbbbb5x", 0, 0, 0, ymd, 0, 0, 0, 0, 0, 0):
            raise e2e.Failure("the returned book's record is %r" % returned)
        if lent != struct.pack("<Qiiihbbbbb5x", int(pupil), ymd, due, ymd, 0, 0, 1, 0, 0, 1) or due <= ymd:
            raise e2e.Failure("the lent book's record is %r" % lent)
        if len(kbook) != 32000 or kbook[64:] != bytes(32000 - 64):
            raise e2e.Failure("Kbook_0 holds more than the two records")

        counters = read_bytes(tree.path("SHELVXGYO/KASITOUKEI41/kasi_info.%d" % year))
        expected = bytearray(808)
        struct.pack_into("<h", expected, 0, 2)
        struct.pack_into("<h", expected, 4, 1)
        struct.pack_into("<h", expected, 8 + 2 * index, 2)
        if counters != bytes(expected):
            raise e2e.Failure("the lending counters are %r" % counters)
        zan = glob.glob(tree.path("SHELVXGYO/KASIKOZIN41/S%02d/*_zan" % (year % 100)))
        if len(zan) != 1 or read_bytes(zan[0]) != struct.pack("<h6x", 1):
            raise e2e.Failure("the pupil's count is %r" % [read_bytes(p) for p in zan])
        register = tree.read("SHELVXGYO/KIDOU41/kidoumenu1.txt")
        if register != "":
            raise e2e.Failure("the register after close holds %r" % register)
    finally:
        if program is not None:
            program.kill()
        tree.remove()


def test_second_pupil():
    """A loan to one pupil, then a click into the user field, which still holds that pupil's number,
    and the next pupil's card: the card replaces the number and the next pupil is shown."""
    tree = e2e.Tree()
    program = None
    try:
        lay_out(tree)
        year = school_year(datetime.date.today())
        first = "1123%02d0001" % (year % 100)
        second = "1123%02d0001" % ((year - 1) % 100)

        program = e2e.Program(tree, "sx41kcounter", "49")
        window = program.window(CAPTION)
        user_field = e2e.find(window, "Ekasiuserbar")
        info = e2e.find(window, "Lkasiuserinfo")
        click_into(user_field)
        type_scan(first)
        e2e.wait_for("the first pupil", lambda: e2e.text_of(info).startswith("1年1組1席："))
        type_scan("0123000001")
        e2e.wait_for("the first loan", lambda: e2e.text_of(e2e.find(window, "Luszan")) == "1")
        if e2e.text_of(user_field) != first:
            raise e2e.Failure("the user field holds %r after the loan" % e2e.text_of(user_field))

        click_into(user_field)
        type_scan(second)
        e2e.wait_for("the second pupil", lambda: e2e.text_of(info).startswith("2年1組1席："))
        if e2e.text_of(user_field) != second:
            raise e2e.Failure("the user field holds %r" % e2e.text_of(user_field))
        if e2e.text_of(e2e.find(window, "Luszan")) != "0":
            raise e2e.Failure("the second pupil's count reads %r" % e2e.text_of(e2e.find(window, "Luszan")))
        shots = os.environ.get("SHELVIX_E2E_SHOTS")
        if shots:
            e2e.screenshot(os.path.join(shots, "sx41kcounter-second-pupil.png"))
        type_scan("0123000002")
        e2e.wait_for("the second loan", lambda: e2e.text_of(e2e.find(window, "Luszan")) == "1")
        type_scan("9999999999")
        program.wait()
        program = None

        kbook = read_bytes(tree.path("SHELVXGYO/KASIKIROKU41/Kbook_0"))
        borrowers = [struct.unpack_from("<Q", kbook, 32 * i)[0] for i in range(3)]
        if borrowers != [int(first), int(second), 0]:
            raise e2e.Failure("books 1 to 3 are lent to %r" % borrowers)
    finally:
        if program is not None:
            program.kill()
        tree.remove()


CASES = {"lend_and_return": test_lend_and_return, "second_pupil": test_second_pupil}

if __name__ == "__main__":
    e2e.main(CASES[sys.argv[1]])
