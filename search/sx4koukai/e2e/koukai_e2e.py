"""End-to-end test of sx4koukai: a keyword typed into the real window lists its books."""
import os
import subprocess
import sys

sys.path.insert(0, os.environ.get("SHELVIX_E2E_DIR", ""))
import shelvix_e2e as e2e  # noqa: E402

CAPTION = "WEB図書検索ページ"
LIST_CAPTION = "インフォメーション・検索一覧"
DETAIL_CAPTION = "インフォメーション・書誌詳細"


def book(number, title, classification):
    return "%d,%s,ヨミ,,,著者,チョシャ,出版社,2019,20200401,%s,,120,21cm,9784000000000" % (number, title, classification)


def lay_out(tree):
    tree.write("koukaiinfo.txt", "3,青葉\r\n5,0\r\n6,0\r\n")
    lines = ["20260401", "header", book(9, "海の本", "452"), book(10, "海と空", "452"), book(11, "山の本", "291")]
    tree.write("webindex.txt", "\r\n".join(lines) + "\r\n")


def click_at(acc, dx, dy):
    x, y, w, h = acc.queryComponent().getExtents(0)
    subprocess.run(["xdotool", "mousemove", str(x + dx), str(y + dy), "click", "1"], check=True)


def test_keyword_search():
    tree = e2e.Tree()
    program = None
    try:
        lay_out(tree)
        program = e2e.Program(tree, "sx4koukai", "1", extra_env={"HOME": tree.base})
        window = program.window(CAPTION)
        if e2e.text_of(e2e.find(window, "Ltitle")) != "青葉図書館":
            raise e2e.Failure("title %r" % e2e.text_of(e2e.find(window, "Ltitle")))
        keyword = e2e.find(window, "Ekeyword")
        e2e.focus(keyword)
        e2e.type_keys("452")
        e2e.press("Return")
        dialog = program.window(LIST_CAPTION)
        hits = e2e.wait_for("two hits", lambda: e2e.text_of(e2e.find(dialog, "Lhitnum")) == "2")
        if not hits:
            raise e2e.Failure("no hits")
        # The grid's first row: both books score alike, so "10" comes before "9".
        click_at(e2e.find(dialog, "SGitiran"), 60, 10)
        detail = program.window(DETAIL_CAPTION)
        number = e2e.wait_for("the detail", lambda: e2e.text_of(e2e.find(detail, "Lznum")))
        if number != "10" or e2e.text_of(e2e.find(detail, "EbookN")) != "海と空":
            raise e2e.Failure("the first row opened book %r" % number)
        e2e.click(e2e.find(detail, "BBclose"))
        e2e.gone(program, DETAIL_CAPTION)
        e2e.click(e2e.find(dialog, "BBclose"))
        e2e.gone(program, LIST_CAPTION)
        e2e.click(e2e.find(window, "BBclose"))
        if program.wait() != 0:
            raise e2e.Failure("exit code not 0")
    finally:
        if program is not None:
            program.kill()
        tree.remove()


TESTS = {"keyword_search": test_keyword_search}

if __name__ == "__main__":
    e2e.main(TESTS[sys.argv[1]])
