"""End-to-end test of the ISBN look-up of sx41kztou: a new book is catalogued
from its scanned ISBN against a local fixture server and registered."""
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.environ.get("SHELVIX_E2E_DIR", ""))
sys.path.insert(0, HERE)
import shelvix_e2e as e2e  # noqa: E402
import kztou_e2e as kz  # noqa: E402

CAPTION = kz.CAPTION
NUMBER = 900
# This PC: the look-up panel on (key 2), nothing else asked of the operator.
LOOKUP_TERMINAL = b"1,0\r\n2,1\r\n3,0\r\n4,1\r\n5,0\r\n6,0\r\n7,0\r\n8,11\r\n9,3\r\n10,2\r\n11,1\r\n"
CASES_DIR = os.path.join(HERE, "..", "..", "tests", "web")
TITLE = "吾輩は猫である"
ROUTES = """/api/openurl?isbn=9784101010013 kz-ndl-one.http
/books/R100000002-I000001234-00 kz-ndl-record.http
/webcatplus/details/book/nbn/20123456.html kz-nii-book.http
/creator/DA00000001.html kz-nii-person.http
"""


def start_fixture_server(tree):
    routes = os.path.join(tree.base, "routes.txt")
    with open(routes, "w", encoding="utf-8") as f:
        f.write(ROUTES)
    server = subprocess.Popen([os.path.join(e2e.bin_dir(), "shelvix_web_fixture"), routes, CASES_DIR],
                              stdout=subprocess.PIPE, text=True)
    server.stdout.readline()  # its own address
    hosts = server.stdout.readline().strip()
    if not hosts.startswith("SHELVIX_HTTP_HOSTS="):
        raise e2e.Failure("fixture server said %r" % hosts)
    return server, hosts.split("=", 1)[1]


def test_scan_isbn_and_register():
    tree = e2e.Tree()
    program = None
    server = None
    try:
        kz.lay_out_demo(tree, LOOKUP_TERMINAL)
        server, hosts = start_fixture_server(tree)
        program = e2e.Program(tree, "sx41kztou", "48", extra_env={"SHELVIX_HTTP_HOSTS": hosts})
        window = program.window(CAPTION)
        number = e2e.find(window, "Eznum")
        e2e.focus(number)
        e2e.type_keys(str(NUMBER))
        e2e.press("Return")
        jan = e2e.find(window, "Ejan")
        e2e.wait_for("the search box", lambda: jan.getState().contains(e2e.pyatspi.STATE_ENABLED))
        e2e.focus(jan)
        e2e.type_keys("978-4-10-101001-3")
        e2e.press("Return")
        title = e2e.find(window, "EbookN")
        e2e.wait_for("the fetched title", lambda: e2e.text_of(title) == TITLE)
        if e2e.text_of(e2e.find(window, "Ebunrui")) != "913.6":
            raise e2e.Failure("class %r" % e2e.text_of(e2e.find(window, "Ebunrui")))
        shots = os.environ.get("SHELVIX_E2E_SHOTS")
        if shots:
            e2e.screenshot(os.path.join(shots, "sx41kztou-lookup.png"))
        e2e.click(e2e.find(window, "Btouroku"))
        e2e.wait_for("the registered status", lambda: kz.status_of(tree, NUMBER) == (NUMBER, 1))
        text = kz.full_record(tree, NUMBER)
        if ",$T1" + TITLE not in text or ",$b913.6" not in text:
            raise e2e.Failure("full record holds %r" % text[:120])
    finally:
        if program is not None:
            program.kill()
        if server is not None:
            server.terminate()
            server.wait()
        tree.remove()


CASES = {"scan_isbn_and_register": test_scan_isbn_and_register}

if __name__ == "__main__":
    e2e.main(CASES[sys.argv[1]])
