"""End-to-end test of sx41ktoukei: the librarian opens the statistics on a demo tree with lending files,
switches tabs by their captions and reads the grand total of the class view computed at the first activation."""
import datetime
import os
import struct
import subprocess
import sys

sys.path.insert(0, os.environ.get("SHELVIX_E2E_DIR", ""))
import shelvix_e2e as e2e  # noqa: E402

CAPTION = "ShelvixV4.1  貸出統計"


def school_year():
    today = datetime.date.today()
    return today.year if today.month > 3 else today.year - 1


def lay_out_demo(tree):
    env = dict(os.environ, SHELVIX_DRIVE_C=tree.drive_c)
    subprocess.run([os.path.join(e2e.bin_dir(), "sx41demotree"), "--", tree.data], check=True, env=env,
                   stdout=subprocess.DEVNULL)
    tree.write("SHELVXGYO/SXI/logenv41.txt", "0,0\r\n32,貸出統計,11111111,3\r\n")
    year = school_year()
    # Grade 2 (entry year - 1) lent 4 books of classification 9 in class 1 on 1 May, staff 2 of classification 4.
    day = bytearray(464)
    struct.pack_into("<h", day, 2 + (9 * 21 + 1) * 2, 4)
    folder = tree.path("SHELVXGYO/KASITOUKEI41/%d/S%02d" % (year, (year - 1) % 100))
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "KASI_toukei.31"), "wb") as f:
        f.write(bytes(day))
    staff = bytearray(464)
    struct.pack_into("<h", staff, 2 + (4 * 21 + 0) * 2, 2)
    folder = tree.path("SHELVXGYO/KASITOUKEI41/%d/T" % year)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "KASI_toukei.40"), "wb") as f:
        f.write(bytes(staff))


def test_start_and_tabs():
    tree = e2e.Tree()
    program = None
    shots = os.environ.get("SHELVIX_E2E_SHOTS")
    try:
        lay_out_demo(tree)
        program = e2e.Program(tree, "sx41ktoukei", "32")
        window = program.window(CAPTION)
        total = e2e.find(window, "LkasiGK")
        e2e.wait_for("grade 2's loans in the total", lambda: e2e.text_of(total) == "4" or None)


        # The person tab and the book tab, then back.
        pages = e2e.find(window, "PCtoukei")
        e2e.select_tab(pages, "個人貸出統計　")
        e2e.find(window, "Bksaihyouzi")
        e2e.select_tab(pages, "図書貸出統計　")
        e2e.find(window, "Esiryoubar")
        e2e.select_tab(pages, "クラス別月別分類別統計　")

        # Back on the class tab the view stays as computed.
        if e2e.text_of(total) != "4":
            raise e2e.Failure("total after the tabs %r" % e2e.text_of(total))
    except e2e.Failure:
        if shots:
            e2e.screenshot(os.path.join(shots, "sx41ktoukei-failure.png"))
        raise
    finally:
        if program is not None:
            program.kill()
        tree.remove()


CASES = {"start_and_tabs": test_start_and_tabs}

if __name__ == "__main__":
    e2e.main(CASES[sys.argv[1]])
