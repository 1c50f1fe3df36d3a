"""What the demo tree holds, read from its files: every program of the suite
in the menu list (and each program built), a log-settings line for every
menu, an explanation for every log code the programs write, the kiosk's
message timer, My Page switched on, the master lists, the pupils' My Page
accounts and pages, the user name index of every user, a shelf of catalogued
books (most on the shelf, each found by the first kana of its reading, about
a quarter on loan) and lending that agrees with itself: histories, book
records, the library's counters, the per-user and per-book counts and the
day statistics.

Usage: demotree_content.py PATH-TO-sx41demotree SOURCE-ROOT

The tree is laid out for fixed days (--today): one in December, and one in
March, whose weeks before it cross a calendar year inside one school year.
"""
import collections
import glob
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile

SUITE = {1: "sx41kantan.exe", 3: "sx41kensakumenu.exe", 10: "sx41kidoutanmatu.exe", 17: "sx41kset.exe",
         18: "sx41kobetuenv.exe", 32: "sx41ktoukei.exe", 38: "sx41init.exe", 42: "sx41logeturan.exe",
         43: "sx41info.exe", 45: "sx41inport.exe", 48: "sx41kztou.exe", 49: "sx41kcounter.exe",
         50: "sx41info.exe", 51: "sx41kuser.exe", 52: "sx41ktien.exe", 53: "sx41kkset.exe",
         58: "sx41kasienv.exe"}

# Where the programs name the event code of a log line: WriteLogLine's third
# argument, the code after a place in a LendingLogSpec or a call, a named code constant.
CODE_PATTERNS = [re.compile(r'u"\d{3}"\s*,\s*u"(\d{3})"\s*,'),
                 re.compile(r'WriteLogLine\(\s*[^,()]+,\s*[^,()]+,\s*u"(\d{3})"'),
                 re.compile(r'\{\s*\d+\s*,\s*[^,{}"]+,\s*u"(\d{3})"\s*,'),
                 re.compile(r'k\w*Code\s*=\s*u"(\d{3})"'),
                 re.compile(r'\.code\s*=\s*u"(\d{3})"')]
NOT_PROGRAMS = {"build", ".git", "tests", "e2e", "tools", "bench", "outside", "testing"}

failures = []
laid_out_for = [None]


def check(ok, what):
    if not ok:
        failures.append("(today %s) %s" % (laid_out_for[0], what))


def written_codes(root):
    codes = collections.defaultdict(set)
    for folder, dirs, files in os.walk(root):
        dirs[:] = [d for d in dirs if d not in NOT_PROGRAMS and not d.startswith("build")]
        for name in files:
            if name.endswith((".cpp", ".h")):
                path = os.path.join(folder, name)
                with open(path, encoding="utf-8", errors="replace") as f:
                    text = f.read()
                for pattern in CODE_PATTERNS:
                    for m in pattern.finditer(text):
                        codes[m.group(1)].add(os.path.relpath(path, root))
    return codes


def record_text(data, n, size):
    """Record n of a file of UTF-16LE text records: its text up to the first U+0000."""
    return data[(n - 1) * size:n * size].decode("utf-16-le").split("\x00")[0]


def index_numbers(data_root, key):
    """The book numbers the keyword index files under the key (its first two characters
    name the file), as the kiosk's search reads them: every line whose keyword holds the key."""
    place = "SHELVXIDX/" + index_place(key)
    path = os.path.join(data_root, *place.split("/"))
    if not os.path.isfile(path):
        return set()
    return {int(f[0]) for f in (line.split(",") for line in cp932_lines(path)) if len(f) == 3 and key in f[1]}


def index_place(key):
    """The file of a key under an index folder: its first two characters name it."""
    return "%d/%d/%d" % (ord(key[0]) % 128, ord(key[1]) // 128 % 128, ord(key[1]) % 128)


def cp932_lines(path):
    with open(path, "rb") as f:
        return f.read().decode("cp932").split("\r\n")[:-1]


def main():
    tool, source = sys.argv[1], sys.argv[2]
    codes = written_codes(source)
    for today in (20261216, 20270310):
        check_tree(tool, source, codes, today)
    for f in failures:
        print("FAIL:", f, file=sys.stderr)
    if failures:
        sys.exit(1)
    print("all checks passed")


def check_tree(tool, source, codes, today):
    bin_dir = os.path.dirname(tool)
    laid_out_for[0] = today
    base = tempfile.mkdtemp(prefix="shelvix-demotree-")
    try:
        data = os.path.join(base, "data")
        env = dict(os.environ, SHELVIX_DRIVE_C=os.path.join(base, "C"))
        laid_out = [tool, "--lending", "--today", str(today), data]
        out = subprocess.run(laid_out, env=env, check=True, capture_output=True, text=True).stdout
        check("lending:" in out, "no lending summary in %r" % out)
        p = lambda rel: os.path.join(data, *rel.split("/"))

        # The menu list: the suite's programs first, each built, then the stand-ins.
        menus = [line.split(",") for line in cp932_lines(p("SX41/Menu/sx41menulist.csv"))[1:]]
        numbers = [int(m[1]) for m in menus]
        check(numbers[:len(SUITE)] == sorted(SUITE), "the suite's menus come first: %r" % numbers)
        for m in menus:
            check(len(m) == 8 and m[7] == "1", "a menu line of eight fields, on a button: %r" % m)
            check(" " not in ",".join(m), "a blank would split a field: %r" % m)
            number = int(m[1])
            if number in SUITE:
                check(m[3] == SUITE[number], "menu %d runs %s, not %s" % (number, SUITE[number], m[3]))
                check("代役" not in m[2] + m[5], "menu %d is a real program: %r" % (number, m))
            else:
                check(m[5].startswith("代役"), "menu %d is a stand-in and says so: %r" % (number, m))
            check(os.path.exists(os.path.join(bin_dir, m[3][:-4])), "no program %s is built" % m[3])

        # The log settings: a line of every field for each menu of the list.
        log_settings = {int(line.split(",")[0]): line.split(",")
                        for line in cp932_lines(p("SHELVXGYO/SXI/logenv41.txt"))[1:]}
        for m in menus:
            line = log_settings.get(int(m[1]))
            check(line == [m[1], m[2], "11111111", "3"], "menu %s logs as %r" % (m[1], line))

        # The code list explains every code a program writes, and the code files hold the same lines.
        listed = {}
        for line in cp932_lines(p("SHELVXGYO/SXLGS41/logcode.csv")):
            code, words = line.split(",", 1)
            check(re.fullmatch(r"\d{3}", code) and words and not re.search(r"[ ,]", words),
                  "a code line the viewer reads whole: %r" % line)
            listed[code] = words
        for code, where in sorted(codes.items()):
            check(code in listed, "code %s (%s) is not explained" % (code, ", ".join(sorted(where))))

        # The master lists the books' codes come from.
        for name in ("MISE", "HIMOKU", "SYUBETU", "SIRYOU", "KYOUKA", "TANA", "BETU"):
            entries = cp932_lines(p("SHELVXGYO/SXI/%s.csv" % name))
            check(entries and entries[0].startswith("1,"), "master list %s holds %r" % (name, entries))

        # The kiosk's lending page shows its message for 5 s.
        kiosk = cp932_lines(os.path.join(base, "C", "SX41LENV", "wtanmatu_infoC.txt"))
        check("2,1" in kiosk, "the message timer is not 5 s: %r" % kiosk[:5])
        # My Page is on (key 5 of the kiosk's own file), so its buttons show from the first start.
        whole_path = os.path.join(base, "C", "SX41LENV", "wtanmatu_infoB.txt")
        whole = cp932_lines(whole_path) if os.path.isfile(whole_path) else []
        check([line for line in whole if line.startswith("5,")] == ["5,1"], "My Page is not on: %r" % whole)

        # The shelf: every catalogued book (a short record in use) found by the
        # first three kana of its reading, as the junior kiosk's kana keys search.
        short = open(p("SHELVXDAT/ZLDATA41/LSYOSIn0"), "rb").read()
        bib = open(p("SHELVXDAT/ZBDATA41/BSYOSIn0"), "rb").read()
        catalogued = [n for n in range(1, len(short) // 1024 + 1) if ",$v" in record_text(short, n, 1024)]
        check(len(catalogued) >= 60, "only %d books catalogued" % len(catalogued))
        for n in catalogued:
            reading = re.search(r",\$t1([^,]*)", record_text(bib, n, 4096))
            check(reading and re.fullmatch(r"[ァ-ヶー]{3,}", reading.group(1)),
                  "book %d has no kana reading: %r" % (n, reading and reading.group(1)))
            if reading:
                key = reading.group(1)[:3]
                check(n in index_numbers(data, key), "book %d is not found by %s" % (n, key))

        # Pupils: an account line (key 81) and a page each; staff none.
        pupils = {}
        for path in glob.glob(p("SHELVXGYO/KASIDASI/*/*")):
            lines = cp932_lines(path)
            number = os.path.basename(path)
            accounts = [line.split(",")[1] for line in lines if line.startswith("81,")]
            if number.startswith("1"):
                pupils[number] = lines
                check(len(accounts) == 1, "pupil %s has accounts %r" % (number, accounts))
                page = p("SHELVXMYPG/%d/%s%s" % (ord(accounts[0][0]) % 512, accounts[0], number)) if accounts else ""
                check(accounts and os.path.isfile(page), "pupil %s has no My Page" % number)
                if accounts and os.path.isfile(page):
                    with open(page, "rb") as f:
                        raw = f.read()
                    # Two lines of UTF-16LE, each ended by one LF unit.
                    check(len(raw) % 2 == 0 and raw.endswith(b"\n\x00") and raw.count(b"\n\x00") == 2,
                          "pupil %s's page is not two lines" % number)
            else:
                check(not accounts, "staff %s has a My Page account" % number)
        check(len(pupils) >= 9, "only %d pupils" % len(pupils))

        # The user name index, as the desk's name search reads it (the search
        # itself is tried by tools/tests/DemoTreeNameIndexTest.cpp): CP932
        # lines of user number, name and kind, each in a file its name's
        # characters choose, every user of the tree in it.
        users = {os.path.basename(path): path for path in glob.glob(p("SHELVXGYO/KASIDASI/*/*"))}
        check(os.path.isdir(p("WUSERIDX/127")), "no WUSERIDX/127: the desk opens no search panel")
        indexed = set()
        for path in glob.glob(p("WUSERIDX/*/*/*")):
            place = os.path.relpath(path, p("WUSERIDX")).replace(os.sep, "/")
            for line in cp932_lines(path):
                fields = line.split(",")
                check(len(fields) == 3 and fields[0] in users and fields[2] == fields[0][0],
                      "index line %r in %s: a user of the tree and its kind" % (line, place))
                if len(fields) == 3:
                    name = fields[1]
                    pairs = [name[i:i + 2] for i in range(len(name) - 1)]
                    check(place in {index_place(pair) for pair in pairs},
                          "index line %r stands in %s, no file of its name" % (line, place))
                    indexed.add(fields[0])
        check(indexed == set(users), "users not in the name index: %r" % sorted(set(users) - indexed))

        # The lending, read back from every file it wrote.
        events = []
        for path in sorted(glob.glob(p("SHELVXGYO/KASIKIROKU_A/*/kasikirokuA.*"))):
            with open(path, "rb") as f:
                for line in f.read().decode("utf-16-le").split("\r\n"):
                    if line:
                        f8 = line.split(",")
                        events.append((int(f8[0]), int(f8[1]) % 1000000, int(f8[2]), int(f8[3]), f8[4]))
        history_b = b"".join(open(path, "rb").read()
                             for path in sorted(glob.glob(p("SHELVXGYO/KASIKIROKU_B/*/kasikirokuB.*"))))
        check(len(history_b) == 32 * len(events), "history B holds %d records for %d lines"
              % (len(history_b) // 32, len(events)))
        loans = [e for e in events if e[0] == 1]
        summary = re.search(r"lending: (\d+) loans \((\d+) at the kiosk\), (\d+) returns, (\d+) on loan, "
                            r"(\d+) of them overdue; (\d+) of (\d+) books on the shelf", out)
        check(summary is not None, "no lending summary in %r" % out)
        kiosk_loans = int(summary.group(2)) if summary else 0
        check(summary and int(summary.group(1)) == len(loans) and int(summary.group(3)) == len(events) - len(loans),
              "the summary %r against %d loans and %d returns" % (out, len(loans), len(events) - len(loans)))
        check(len(loans) >= 30 and kiosk_loans >= 5 and len(events) > len(loans),
              "%d loans, %d at the kiosk, %d returns" % (len(loans), kiosk_loans, len(events) - len(loans)))
        on_loan = collections.Counter()
        holder = {}
        for event, book, date, day, user in events:
            if event == 1:
                check(book not in holder, "book %d lent twice" % book)
                holder[book] = user
                on_loan[user] += 1
            else:
                check(holder.pop(book, None) == user, "book %d returned by another" % book)
                on_loan[user] -= 1

        with open(p("SHELVXGYO/KASIKIROKU41/Kbook_0"), "rb") as f:
            records = f.read()
        lent = {}
        overdue = 0
        for n in range(1, len(records) // 32 + 1):
            user, loan_date, due, _ = struct.unpack_from("<Qiii", records, (n - 1) * 32)
            if records[(n - 1) * 32 + 23] == 1:
                lent[n] = str(user)
                overdue += due < today
        check(lent == holder, "the book records hold %r, the histories %r" % (lent, holder))
        check(2 <= overdue < len(lent), "%d of %d on loan overdue" % (overdue, len(lent)))
        # Most books stand on the shelf, about a quarter are out.
        check(set(lent) <= set(catalogued), "books on loan %r, catalogued %r" % (sorted(lent), catalogued))
        check(len(catalogued) / 6 <= len(lent) <= len(catalogued) / 3,
              "%d of %d books on loan" % (len(lent), len(catalogued)))
        check(summary and [int(summary.group(i)) for i in (4, 5, 6, 7)] ==
              [len(lent), overdue, len(catalogued) - len(lent), len(catalogued)],
              "the summary %r against %d on loan, %d overdue, %d catalogued" % (out, len(lent), overdue,
                                                                             len(catalogued)))

        years = glob.glob(p("SHELVXGYO/KASITOUKEI41/kasi_info.*"))
        check(len(years) == 1, "counters files %r" % years)
        counters = open(years[0], "rb").read()
        year_loans, _, items_on_loan = struct.unpack_from("<hhh", counters, 0)
        check(year_loans == len(loans), "counters: %d loans this year, histories %d" % (year_loans, len(loans)))
        check(items_on_loan == len(holder), "counters: %d on loan, records %d" % (items_on_loan, len(holder)))
        per_day = collections.Counter(e[3] for e in loans)
        for day in range(400):
            shown = struct.unpack_from("<h", counters, 8 + 2 * day)[0]
            check(shown == per_day[day], "day %d: %d loans counted, %d made" % (day, shown, per_day[day]))

        def user_file(kind_folder, number, suffix, year=""):
            folder = ("S" + number[4:6]) if number.startswith("1") else "T"
            return p("SHELVXGYO/KASIKOZIN41/" + (year + "/" if year else "") + folder + "/" + number[4:] + suffix)

        year = os.path.basename(years[0]).split(".")[1]
        user_loans = collections.Counter(e[4] for e in loans)
        for number in set(user_loans) | set(on_loan):
            zan = open(user_file("", number, "_zan"), "rb").read()
            check(struct.unpack_from("<h", zan, 0)[0] == on_loan[number],
                  "user %s: count %d, on loan %d" % (number, struct.unpack_from("<h", zan, 0)[0], on_loan[number]))
            nendo = open(user_file("", number, "_nendo", year), "rb").read()
            check(sum(struct.unpack_from("<12h", nendo, 0)) == user_loans[number],
                  "user %s: year count %d, loans %d" % (number, sum(struct.unpack_from("<12h", nendo, 0)),
                                                        user_loans[number]))
        book_loans = collections.Counter(e[1] for e in loans)
        tbook = open(p("SHELVXGYO/KASITOUKEI41/%s/Tbook_0" % year), "rb").read()
        for n in catalogued:
            counted = sum(struct.unpack_from("<12h", tbook, (n - 1) * 28))
            check(counted == book_loans[n], "book %d: counted %d, lent %d" % (n, counted, book_loans[n]))

        # The day statistics count every desk loan of its day (and the kiosk's
        # where the kiosk writes them there too).
        day_stats = collections.Counter()
        for path in glob.glob(p("SHELVXGYO/KASITOUKEI41/%s/*/KASI_toukei.*" % year)):
            day_stats[int(path.rsplit(".", 1)[1])] += struct.unpack_from("<h", open(path, "rb").read(), 0)[0]
        check(all(day_stats[d] <= per_day[d] for d in day_stats), "day statistics %r, loans %r" % (day_stats, per_day))
        check(sum(day_stats.values()) in (len(loans) - kiosk_loans, len(loans)),
              "day statistics count %d of %d loans (%d at the kiosk)" % (sum(day_stats.values()), len(loans),
                                                                       kiosk_loans))

        # A second run on the tree keeps every file as it is and lends nothing more.
        def snapshot():
            files = {}
            for folder, _, names in os.walk(base):
                for name in names:
                    with open(os.path.join(folder, name), "rb") as f:
                        files[os.path.relpath(os.path.join(folder, name), base)] = f.read()
            return files
        before = snapshot()
        again = subprocess.run(laid_out, env=env, check=True, capture_output=True, text=True).stdout
        check("lending:" not in again, "a second run lent again: %r" % again)
        check(snapshot() == before, "a second run changed the tree")
        # Without --lending a tree holds no loans (the other programs' tests start from it).
        bare = os.path.join(base, "bare")
        subprocess.run([tool, bare], env=dict(env, SHELVIX_DRIVE_C=os.path.join(base, "bareC")), check=True,
                       capture_output=True)
        check(not os.path.exists(os.path.join(bare, "SHELVXGYO", "KASIKIROKU41")) and
              not glob.glob(os.path.join(bare, "SHELVXGYO", "SXLGS41", "*.log")),
              "a tree without --lending holds loans or day logs")

        # The day logs: the desk and the kiosk started and ended on each lending day.
        logs = glob.glob(p("SHELVXGYO/SXLGS41/*.log"))
        check(len(logs) >= len(per_day), "%d day logs for %d lending days" % (len(logs), len(per_day)))
        for path in logs:
            for line in cp932_lines(path):
                check(line.split(",")[1] in ("49", "43") and all(line.split(",")[:6]),
                      "a day-log line of empty fields: %r" % line)
    finally:
        shutil.rmtree(base, ignore_errors=True)


if __name__ == "__main__":
    main()
