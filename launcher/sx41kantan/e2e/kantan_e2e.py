"""End-to-end test of sx41kantan: the first start on a fresh tree without a terminal file."""
import os
import sys

sys.path.insert(0, os.environ.get("SHELVIX_E2E_DIR", ""))
import shelvix_e2e as e2e  # noqa: E402

CAPTION = "ShelvixV4.1  簡単起動メニュー"


def lay_out(tree):
    tree.write("SHELVXGYO/SXI/logenv41.txt", "0,0\r\n1,簡単起動メニュー,11111111,3\r\n")
    tree.write("SHELVXGYO/SXI/school41.txt", "1,7\r\n2,北小学校\r\n")
    tree.write("SHELVXGYO/SXI/wsysenv41.txt", "1,0\r\n2,3\r\n3,3,5\r\n4,0,10,1,5,2,3,5,6\r\n7,1\r\n")
    tree.write("SX41/Menu/sx41menulist.csv",
               "R4.1050,リリース\r\n,49,簡単カウンター,sx41kcounter.exe,80,貸出と返却,81,1\r\n")


def lines(tree, rel):
    p = tree.path(rel)
    if not os.path.exists(p):
        return None
    with open(p, "rb") as f:
        return f.read().decode("cp932").splitlines()


def test_first_start():
    tree = e2e.Tree()
    program = None
    try:
        lay_out(tree)
        terminal = os.path.join(tree.drive_c, "SX41LENV", "wtanmatu.txt")
        if os.path.exists(terminal):
            raise e2e.Failure("the tree has a terminal file already")
        program = e2e.Program(tree, "sx41kantan")
        # The terminal file is created with the defaults and the message tells so.
        e2e.click(e2e.find_button_anywhere(program, "OK"))
        window = program.window(CAPTION)
        expected = {
            "Lschool": "00007：北小学校",
            "Lhaita": "排他制御有効",
            "Lrelver": "R4.1050",
            "Lsetupdrive": "セットアップドライブ　" + os.path.realpath(tree.data),
        }
        for name, text in expected.items():
            e2e.wait_for(name, lambda n=name, t=text: e2e.text_of(e2e.find(window, n)) == t)
        if lines(tree, "SHELVXGYO/KIDOU41/kidoumenu0.txt") != ["1,簡単起動メニュー"]:
            raise e2e.Failure("register holds %r" % lines(tree, "SHELVXGYO/KIDOU41/kidoumenu0.txt"))
        shots = os.environ.get("SHELVIX_E2E_SHOTS")
        if shots:
            e2e.screenshot(os.path.join(shots, "sx41kantan-start.png"))

        e2e.click(e2e.find(window, "BBclose"))
        program.wait()
        if lines(tree, "SHELVXGYO/KIDOU41/kidoumenu0.txt") != []:
            raise e2e.Failure("register after close holds %r" % lines(tree, "SHELVXGYO/KIDOU41/kidoumenu0.txt"))
        start_log = lines(tree, "SHELVXGYO/kidoutanmatu.txt") or []
        if len(start_log) != 1 or not start_log[0].endswith(",0,1") or len(start_log[0].split(",")[0]) != 6:
            raise e2e.Failure("start log holds %r" % start_log)
        with open(terminal, "rb") as f:
            if f.read() != b"1,0\r\n2,1\r\n3,0\r\n4,0\r\n5,0\r\n6,0\r\n7,0\r\n8,0\r\n9,0\r\n":
                raise e2e.Failure("terminal file is not the defaults")
        log = []
        folder = tree.path("SHELVXGYO/SXLGS41")
        for name in sorted(os.listdir(folder)):
            with open(os.path.join(folder, name), "rb") as f:
                log += f.read().decode("cp932").splitlines()
        for part in (",1,002,501,", ",1,101,002,メニュー起動,0,", ",1,113,008,終了,－,"):
            if not any(part in line for line in log):
                raise e2e.Failure("no log line with %r in %r" % (part, log))
    finally:
        if program is not None:
            program.kill()
        tree.remove()


TESTS = {"first_start": test_first_start}

if __name__ == "__main__":
    e2e.main(TESTS[sys.argv[1]])
