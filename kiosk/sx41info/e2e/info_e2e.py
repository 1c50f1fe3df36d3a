"""End-to-end test of sx41info: a pupil searches on the demo tree with the on-screen keys."""
import os
import subprocess
import sys
import time

sys.path.insert(0, os.environ.get("SHELVIX_E2E_DIR", ""))
import shelvix_e2e as e2e  # noqa: E402

CAPTION = "ShelvixV4.1  インフォメーション"
MISSING = "タイトル不明" + "\u3000" * 8


def lay_out_demo(tree):
    env = dict(os.environ, SHELVIX_DRIVE_C=tree.drive_c)
    subprocess.run([os.path.join(e2e.bin_dir(), "sx41demotree"), "--", tree.data], check=True, env=env,
                   stdout=subprocess.DEVNULL)
    tree.write("SHELVXGYO/SXI/logenv41.txt", "0,0\r\n43,インフォメーション,11111111,3\r\n")
    # Web use on (the demo tree has it off), so the activation shows its mark;
    # the build check stays off (key 9), so nothing is fetched.
    system = tree.path("SHELVXGYO/SXI/wsysenv41.txt")
    with open(system, "rb") as f:
        lines = f.read().decode("cp932").split("\r\n")
    lines = ["7,0," if line.startswith("7,") else line for line in lines]
    with open(system, "wb") as f:
        f.write("\r\n".join(lines).encode("cp932"))


def list_lines(list_box):
    lines = []
    for i in range(list_box.childCount):
        item = list_box.getChildAtIndex(i)
        if item is not None and item.name:
            lines.append(item.name)
    return lines


def register(tree):
    p = tree.path("SHELVXGYO/KIDOU41/kidoumenu0.txt")
    if not os.path.exists(p):
        return None
    with open(p, "rb") as f:
        return f.read().decode("cp932").splitlines()


def test_search_by_screen_keys():
    tree = e2e.Tree()
    program = None
    try:
        lay_out_demo(tree)
        program = e2e.Program(tree, "sx41info", "43")
        window = program.window(CAPTION)
        if register(tree) != ["43,インフォメーション"]:
            raise e2e.Failure("register holds %r" % register(tree))
        # The first showing activates the window whatever the window manager does.
        e2e.wait_for("the activated web mark", lambda: e2e.text_of(e2e.find(window, "Lidhttp")) == "◆")
        hitnum = e2e.find(window, "Lhitnum")
        data = e2e.find(window, "LBdata")
        # う and ち build ウチ and search nothing yet; ゅ makes three characters.
        for caption in ("うｳ", "ちﾁ"):
            e2e.click(e2e.find_button(window, caption))
            time.sleep(0.3)
        if list_lines(data) or e2e.text_of(hitnum) != "0":
            raise e2e.Failure("two characters searched already")
        e2e.click(e2e.find_button(window, "ゅｭ"))
        e2e.wait_for("the hit", lambda: e2e.text_of(hitnum) == "1")
        lines = list_lines(data)
        if lines != ["000006/0500/宇宙のひみつ"]:
            raise e2e.Failure("LBdata shows %r" % lines)
        shots = os.environ.get("SHELVIX_E2E_SHOTS")
        if shots:
            e2e.screenshot(os.path.join(shots, "sx41info-search.png"))

        # Another key: ウチュウ finds the same book; then clear.
        e2e.click(e2e.find_button(window, "うｳ"))
        e2e.wait_for("the hit again", lambda: list_lines(data) == ["000006/0500/宇宙のひみつ"])
        e2e.click(e2e.find_button(window, "再入力"))
        e2e.wait_for("an empty list", lambda: not list_lines(data) and e2e.text_of(hitnum) == "0")

        # The top-right corner closes the kiosk on a double click.
        term = e2e.find(window, "Lterm")
        x, y, w, h = term.queryComponent().getExtents(0)
        subprocess.run(["xdotool", "mousemove", str(x + w // 2), str(y + h // 2), "click", "--repeat", "2", "1"],
                       check=True)
        program.wait()
        if register(tree) != []:
            raise e2e.Failure("register after close holds %r" % register(tree))
        log = tree.log_lines()
        if not any(",43,102,002,メニュー起動,43/," in line for line in log):
            raise e2e.Failure("no start line")
        if not any(",43,107,003,メニュー終了,ー," in line for line in log):
            raise e2e.Failure("no end line")
    finally:
        if program is not None:
            program.kill()
        tree.remove()


def put_loan(tree, n, due):
    """A loan record of book n (1..1000) as the desk writes it: lent, due on `due` (yyyymmdd)."""
    path = tree.path("SHELVXGYO/KASIKIROKU41/Kbook_0")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    data = bytearray(32000)
    if os.path.exists(path):
        with open(path, "rb") as f:
            data[:] = f.read().ljust(32000, b"\0")[:32000]
    record = bytearray(32)
    record[0:8] = (2026000101).to_bytes(8, "little")
    record[8:12] = (20260410).to_bytes(4, "little")
    record[12:16] = due.to_bytes(4, "little")
    record[23] = 1
    data[(n - 1) * 32:n * 32] = record
    with open(path, "wb") as f:
        f.write(bytes(data))


def click_at(acc, dx, dy):
    x, y, w, h = acc.queryComponent().getExtents(0)
    subprocess.run(["xdotool", "mousemove", str(x + dx), str(y + dy), "click", "1"], check=True)


def test_junior_list_and_detail():
    tree = e2e.Tree()
    program = None
    try:
        lay_out_demo(tree)
        tree.write("SHELVXGYO/SXI/logenv41.txt", "0,0\r\n50,インフォメーション,11111111,3\r\n")
        put_loan(tree, 6, 20260424)
        program = e2e.Program(tree, "sx41info", "43", "j")
        window = program.window(CAPTION)
        if register(tree) != ["50,インフォメーション"]:
            raise e2e.Failure("register holds %r" % register(tree))
        hitnum = e2e.find(window, "Lhitnum")
        for caption in ("うｳ", "ちﾁ", "ゅｭ"):
            e2e.click(e2e.find_button(window, caption))
            time.sleep(0.3)
        e2e.wait_for("the hit", lambda: e2e.text_of(hitnum) == "1")
        # The junior texts are on the search page from the start.
        listing = e2e.find_button(window, "さがした本のまとめ")
        if listing is None:
            raise e2e.Failure("no junior caption on BBitiran2")
        e2e.click(listing)

        dialog = program.window("インフォメーション　見つかった本のまとめ")
        count = e2e.find(dialog, "Lhitnum")
        e2e.wait_for("the list's count", lambda: e2e.text_of(count) == "1")
        keyword = e2e.text_of(e2e.find(dialog, "Lkeyword"))
        shots = os.environ.get("SHELVIX_E2E_SHOTS")
        if shots:
            time.sleep(0.5)
            e2e.screenshot(os.path.join(shots, "sx41info-list.png"))
        click_at(e2e.find(dialog, "SGitiran"), 60, 10)

        detail = program.window("インフォメーション　見つかった本のないよう")
        loan = e2e.find(detail, "Lkasidasi")
        e2e.wait_for("the loan state", lambda: e2e.text_of(loan) == "貸し出し中！ 返却予定日：2026/4/24")
        number = e2e.text_of(e2e.find(detail, "Lznum"))
        if number != "6":
            raise e2e.Failure("the detail shows book %r" % number)
        if shots:
            time.sleep(0.5)
            e2e.screenshot(os.path.join(shots, "sx41info-detail.png"))
        if keyword != "":
            # The on-screen keys fill Ekey0, not the typed keyword of Ekey1.
            raise e2e.Failure("the list's key is %r" % keyword)
        e2e.click(e2e.find_button(detail, "もどる"))
        e2e.click(e2e.find_button(dialog, "もどる"))
        time.sleep(0.5)

        term = e2e.find(window, "Lterm")
        x, y, w, h = term.queryComponent().getExtents(0)
        subprocess.run(["xdotool", "mousemove", str(x + w // 2), str(y + h // 2), "click", "--repeat", "2", "1"],
                       check=True)
        program.wait()
        if not any(",50,102,002,メニュー起動,43/j," in line for line in tree.log_lines()):
            raise e2e.Failure("no junior start line")
    finally:
        if program is not None:
            program.kill()
        tree.remove()


CASES = {"search_by_screen_keys": test_search_by_screen_keys, "junior_list_and_detail": test_junior_list_and_detail}

if __name__ == "__main__":
    e2e.main(CASES[sys.argv[1]])
