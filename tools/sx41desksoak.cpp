// The two-desk soak's driver (run by tools/desk-soak.sh, not a test).
//
//   sx41desksoak desk TERMINAL ROUNDS BOOKS JOURNAL [--wait S] [--pause-ms MS] [--sync DIR --base B]
//     In the current folder (a data drive made by sx41lendtree --lock-mode 3),
//     with $SHELVIX_DRIVE_C a drive C of its own: the desk's flow as terminal
//     TERMINAL, the first pupil scanned once, then each round lends BOOKS
//     books of its own to that pupil and takes them back. Every scan goes into
//     JOURNAL: what the desk's lists gained and the boxes it showed. With
//     --sync both desks start together (files in DIR), the library's items
//     on loan and the pupil's books on loan raised by B first.
//   sx41desksoak account ROUNDS BOOKS BASE JOURNAL...
//     Reads the tree and the journals and accounts for every unit of every
//     count the loans and returns change: what the journals say was recorded
//     (a follow-up box names what was not) against what the files hold.
//     A missing count file holds 0, as the programs read it; one that cannot
//     be read is named. Exit 0 when every count agrees, 1 when one does not,
//     2 when none disagrees but one could not be read.
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "common/FixedRecordFile.h"
#include "common/LockFiles.h"
#include "common/LockOwnership.h"
#include "common/MenuIdentity.h"
#include "common/MenuLogin.h"
#include "common/UiHooks.h"
#include "desk/CounterDesk.h"
#include "desk/CounterStartUp.h"
#include "lending/BookLoanRecords.h"
#include "lending/DeskLending.h"
#include "lending/LendingCounters.h"
#include "lending/LendingHistories.h"
#include "lending/tools/LendingTree.h"
#include "platform/ByteOrder.h"
#include "platform/Clock.h"
#include "platform/Encoding.h"
#include "platform/FileIO.h"
#include "platform/Paths.h"
#include "platform/Process.h"

using namespace sx;
using namespace sx::lending;

namespace {

constexpr const char* kUsage =
    "usage: sx41desksoak desk TERMINAL ROUNDS BOOKS JOURNAL [--wait S] [--pause-ms MS] [--sync DIR --base B]\n"
    "       sx41desksoak account ROUNDS BOOKS BASE JOURNAL...\n";

// Desk t's book i of round r: the two desks' books never meet.
int BookOf(int terminal, int round, int books, int i)
{
    return 1 + round * 2 * books + (terminal - 1) + 2 * i;
}

UnicodeString ScanCode(int n)
{
    return u"0123" + plat::IntToStrZ(n, 6);
}

long long MonotonicUs()
{
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

std::string OneLine(UnicodeStringView text)
{
    std::string s = plat::ToUtf8(text);
    std::replace(s.begin(), s.end(), '\n', ' ');
    std::replace(s.begin(), s.end(), '\t', ' ');
    return s;
}

// The accession at the end of a line of the desk's lists ("...,user,001234").
int AccessionOf(UnicodeStringView line)
{
    const std::size_t comma = line.rfind(u',');
    return comma == UnicodeStringView::npos ? 0 : plat::LeadingInt(line.substr(comma + 1));
}

UnicodeString ExtractFilePathOf(const UnicodeString& path)
{
    return path.substr(0, path.rfind(u'\\'));
}

// The desk's start-up as terminal `terminal` of the tree in the current
// folder, with a drive C of its own ($SHELVIX_DRIVE_C).
bool StartDesk(int terminal)
{
    plat::ForceDirectories(u"C:\\SX41LENV");
    plat::WriteWholeFile(u"C:\\SX41LENV\\wtanmatu.txt", "1," + std::to_string(terminal) + "\r\n");
    static char name[] = "sx41kcounter";
    static char menu[] = "49";
    static char* args[] = {name, menu, nullptr};
    plat::SetCommandLine(2, args);
    InitMenuIdentity(desk::CounterIdentity());
    MenuLogin login;
    return desk::CounterStartUp(login, {}).outcome == desk::CounterStartOutcome::Run;
}

// Adds `base` to the library's items on loan and to the pupil's books on loan.
bool RaiseBase(int base)
{
    const UnicodeString counters = DeskLending().files.countersFile;
    const UnicodeString zan = UserRemainingCountPath(1, TreePupilNumber(0));
    for (const auto& [path, bytes, at] : {std::tuple{counters, kLendingCountersBytes, 4},
                                          std::tuple{zan, kUserRemainingBytes, 0}}) {
        std::string b;
        if (const int err = plat::ReadAt(path, 0, static_cast<std::size_t>(bytes), b); err != 0 && err != ENOENT)
            return false;
        plat::ForceDirectories(ExtractFilePathOf(path));
        b.resize(static_cast<std::size_t>(bytes), '\0');
        plat::PutI16(b, static_cast<std::size_t>(at), static_cast<std::int16_t>(plat::GetI16(b, at) + base));
        if (plat::WriteAt(path, 0, b, true) != 0)
            return false;
    }
    return true;
}

int DeskMain(int argc, char** argv)
{
    if (argc < 7)
        return std::fputs(kUsage, stderr), 2;
    const int terminal = std::atoi(argv[2]);
    const int rounds = std::atoi(argv[3]);
    const int books = std::atoi(argv[4]);
    const char* journalPath = argv[5];
    int wait = 5, pauseMs = 1000, base = 0;
    std::string sync;
    for (int i = 6; i + 1 < argc; i += 2) {
        const std::string opt = argv[i];
        if (opt == "--wait")
            wait = std::atoi(argv[i + 1]);
        else if (opt == "--pause-ms")
            pauseMs = std::atoi(argv[i + 1]);
        else if (opt == "--sync")
            sync = argv[i + 1];
        else if (opt == "--base")
            base = std::atoi(argv[i + 1]);
        else
            return std::fputs(kUsage, stderr), 2;
    }
    std::ofstream journal(journalPath, std::ios::trunc);
    if (!journal)
        return std::fprintf(stderr, "sx41desksoak: cannot write %s\n", journalPath), 2;

    std::vector<std::string> boxes;
    desk::CounterDesk* shown = nullptr;
    // The book of the scan under way, and the lengths of the desk's lists when it began.
    int scanning = 0;
    std::size_t loansAtScan = 0, returnsAtScan = 0;
    Ui().messageBox = [&](UnicodeStringView text, UnicodeStringView, int flags) {
        // A follow-up box comes right after its loan or return joined the
        // desk's list: it is tagged with that book, as one scan may commit
        // two (a return left waiting, then its own). One of a loan or return
        // that joined no list (a refused loan whose count could not be taken
        // back) is the scanned book's.
        std::string tag;
        if (shown && text.find(u"の記録に失敗したものがあります") != UnicodeStringView::npos) {
            const bool loans = plat::StartsWith(text, u"貸出");
            const auto& list = loans ? shown->view.loans : shown->view.returns;
            const bool joined = list.size() > (loans ? loansAtScan : returnsAtScan);
            tag = "@" + std::to_string(joined ? AccessionOf(list.back().text) : scanning) + " ";
        }
        boxes.push_back(tag + OneLine(text));
        return (flags & plat::MB_YESNO) == plat::MB_YESNO ? plat::IDNO : plat::IDOK;
    };
    plat::SetPauseHook([pauseMs](int) { std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs)); });
    if (!StartDesk(terminal) || Locking().mode != 3) {
        std::fprintf(stderr, "sx41desksoak: the desk did not start in lock mode 3 (mode %d)\n", Locking().mode);
        for (const std::string& box : boxes)
            std::fprintf(stderr, "  %s\n", box.c_str());
        return 2;
    }
    Locking().wait = wait;
    Locking().showWaitMark = false;

    desk::CounterDesk desk;
    shown = &desk;
    desk.view.userField = TreePupilNumber(0);
    desk.UserFieldEnter();
    journal << "user " << boxes.size() << "\n";
    boxes.clear();

    // Both desks have their pupil; desk 1 raises the counts that never go
    // below 0 by the base (so that no failure can meet that floor and the
    // account does not hang on the order of the two desks' writes), then both go.
    if (!sync.empty()) {
        const std::string mine = sync + "/ready" + std::to_string(terminal);
        std::ofstream(mine.c_str()).put('\n');
        const std::string other = sync + (terminal == 1 ? "/ready2" : "/go");
        for (int waited = 0; ::access(other.c_str(), F_OK) != 0; ++waited) {
            if (waited > 12000)
                return std::fputs("sx41desksoak: the other desk did not come\n", stderr), 2;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        if (terminal == 1) {
            if (base > 0 && !RaiseBase(base))
                return std::fputs("sx41desksoak: the base could not be written\n", stderr), 2;
            std::ofstream((sync + "/go").c_str()).put('\n');
        }
    }

    // One journal line a scan: time, L or R, the book, the books the desk's
    // list gained (recorded), then each box shown, tab-separated.
    auto note = [&](char what, int n, const std::vector<int>& gained) {
        journal << MonotonicUs() << '\t' << what << '\t' << n << '\t';
        for (std::size_t i = 0; i < gained.size(); ++i)
            journal << (i ? "," : "") << gained[i];
        if (gained.empty())
            journal << '-';
        for (const std::string& box : boxes)
            journal << '\t' << box;
        journal << '\n';
        boxes.clear();
    };
    // A scan of book n on one page, noted with the books its list gained,
    // and "#mended" when the desk mended the pupil's count it had noted to
    // mend (it then holds the books the records show lent to the pupil).
    const UnicodeString pupilLock = UserRemainingCountLockName(1, TreePupilNumber(0));
    auto scan = [&](char what, int n) {
        const bool loan = what == 'L';
        const bool noted = GuardedToMend().count(pupilLock) > 0;
        const auto& list = loan ? desk.view.loans : desk.view.returns;
        const std::size_t before = list.size();
        scanning = n;
        loansAtScan = desk.view.loans.size();
        returnsAtScan = desk.view.returns.size();
        desk.currentPage = loan ? desk::kPageLending : desk::kPageReturn;
        (loan ? desk.view.lendingBookField : desk.view.returnBookField) = ScanCode(n);
        if (loan)
            desk.LendingBookEnter();
        else
            desk.ReturnBookEnter();
        std::vector<int> gained;
        for (std::size_t k = before; k < list.size(); ++k)
            gained.push_back(AccessionOf(list[k].text));
        if (noted && GuardedToMend().count(pupilLock) == 0)
            boxes.push_back("#mended");
        note(what, n, gained);
    };
    for (int round = 0; round < rounds; ++round) {
        for (const char what : {'L', 'R'})
            for (int i = 0; i < books; ++i)
                scan(what, BookOf(terminal, round, books, i));
        journal.flush();
    }
    // A return still waiting for its confirmation is committed as the desk's next scan would.
    const std::size_t before = desk.view.returns.size();
    desk.ConfirmKey();
    std::vector<int> gained;
    for (std::size_t k = before; k < desk.view.returns.size(); ++k)
        gained.push_back(AccessionOf(desk.view.returns[k].text));
    note('C', 0, gained);
    return 0;
}

// ---- the account -----------------------------------------------------------

struct Event {
    long long at = 0;
    int terminal = 0;
    char what = 0; // L, R, C
    int n = 0;
    std::vector<int> gained;
    std::vector<std::string> boxes;
    bool mended = false; // the desk mended the pupil's count during the scan, before its commit
};

std::vector<std::string> Split(const std::string& line, char sep)
{
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(line);
    while (std::getline(in, part, sep))
        parts.push_back(part);
    return parts;
}

// The follow-up items a box of book n names as not recorded ("貸出数(-999)" ...).
bool Names(const std::vector<std::string>& boxes, int n, const char* item)
{
    const std::string tag = "@" + std::to_string(n) + " ";
    for (const std::string& box : boxes) {
        if (box.compare(0, tag.size(), tag) != 0 || box.find("の記録に失敗したものがあります：") == std::string::npos)
            continue;
        // The list ends with its line: the notes after it ("\n（…）", a line
        // break made a blank by OneLine) are no items.
        std::string list = box.substr(box.find("：") + std::strlen("："));
        list = list.substr(0, list.find(" （"));
        // Items are joined by "、"; each is the name then "(" or the end.
        std::size_t at = 0;
        while (at <= list.size()) {
            std::size_t end = list.find("、", at);
            if (end == std::string::npos)
                end = list.size();
            const std::string one = list.substr(at, end - at);
            const std::string head = one.substr(0, one.find('('));
            if (head == item)
                return true;
            at = end + std::strlen("、");
        }
    }
    return false;
}

// A count as the programs read it: a missing file holds 0; one that is there
// but cannot be read tells nothing, and is named so rather than counted.
struct Found {
    long long value = 0;
    bool readable = true;
};

// The int16 at `at` of record n, read as the lending layer's writers keep it.
Found CountAt(const FixedRecordFile& file, int n, std::size_t at)
{
    std::string b;
    switch (file.Read(n, b)) {
    case RecordResult::Done: return {plat::GetI16(b, at), true};
    case RecordResult::NoFile: return {0, true};
    default: return {0, false};
    }
}

Found CountAt(int bytes, const UnicodeString& path, std::size_t at)
{
    return CountAt(SingleRecordFile(bytes, path, {}), 1, at);
}

// The pupil's books on loan, read as the desk reads it for the user's page.
Found UserOnLoan(const UnicodeString& pupil)
{
    if (UpdateUserRemainingCount(1, pupil, 2) != 0)
        return {0, false};
    return {DeskLending().shown.userOnLoan, true};
}

struct Line {
    const char* what;
    long long expected = 0;
    Found found;
};

int AccountMain(int argc, char** argv)
{
    if (argc < 6)
        return std::fputs(kUsage, stderr), 2;
    const int rounds = std::atoi(argv[2]);
    const int books = std::atoi(argv[3]);
    const int base = std::atoi(argv[4]);
    std::vector<Event> events;
    int boxesShown = 0;
    std::map<std::string, int> boxKinds;
    for (int j = 5; j < argc; ++j) {
        std::ifstream in(argv[j]);
        std::string line;
        while (std::getline(in, line)) {
            const std::vector<std::string> f = Split(line, '\t');
            if (f.size() < 4)
                continue;
            Event e;
            e.at = std::atoll(f[0].c_str());
            e.terminal = j - 4;
            e.what = f[1][0];
            e.n = std::atoi(f[2].c_str());
            if (f[3] != "-")
                for (const std::string& g : Split(f[3], ','))
                    e.gained.push_back(std::atoi(g.c_str()));
            for (auto it = f.begin() + 4; it != f.end(); ++it) {
                if (*it == "#mended")
                    e.mended = true;
                else
                    e.boxes.push_back(*it);
            }
            boxesShown += static_cast<int>(e.boxes.size());
            for (const std::string& box : e.boxes)
                ++boxKinds[box.substr(box[0] == '@' ? box.find(' ') + 1 : 0, 60)];
            events.push_back(std::move(e));
        }
    }
    std::sort(events.begin(), events.end(), [](const Event& a, const Event& b) { return a.at < b.at; });

    // Read as a third desk would: the same tree, today's names.
    Ui().messageBox = [](UnicodeStringView, UnicodeStringView, int) { return plat::IDOK; };
    if (!StartDesk(9))
        return std::fputs("sx41desksoak: the tree could not be read\n", stderr), 2;
    const DeskLendingState& state = DeskLending();
    const TodayValues& today = Today();
    const UnicodeString pupil = TreePupilNumber(0);

    // What the journals say: a recorded loan or return moves every count its
    // follow-up box does not name; an unrecorded one moves none. Counts that
    // never go below 0 are replayed in time order.
    long long onLoan = base, userOnLoan = base, loans = 0, yearCount = 0, dayCount = 0, bookCounts = 0;
    long long historyLoans = 0, historyReturns = 0;
    std::map<int, int> lent; // book -> 1 lent, 0 returned, by the journals
    int loansRecorded = 0, returnsRecorded = 0, scans = 0;
    for (const Event& e : events) {
        ++scans;
        const bool loan = e.what == 'L';
        // The desk mended the pupil's count it had noted: it holds the books
        // the records show lent to the pupil (the one pupil of the soak).
        if (e.mended) {
            userOnLoan = 0;
            for (const auto& [book, state] : lent)
                userOnLoan += state == 1 ? 1 : 0;
        }
        // A loan not recorded whose raised count could not be taken back
        // leaves that count one up (its box names it, tagged with the book).
        if (loan && std::find(e.gained.begin(), e.gained.end(), e.n) == e.gained.end() &&
            Names(e.boxes, e.n, "利用者貸出数"))
            ++userOnLoan;
        for (int n : e.gained) {
            // A gained line of a return scan may be a pending return committed by this scan.
            if (loan) {
                ++loansRecorded;
                lent[n] = 1;
                if (!Names(e.boxes, n, "貸出数")) {
                    ++loans;
                    ++onLoan;
                }
                if (!Names(e.boxes, n, "利用者貸出数"))
                    ++userOnLoan;
                if (!Names(e.boxes, n, "利用者個人貸出統計"))
                    ++yearCount;
                if (!Names(e.boxes, n, "貸出統計"))
                    ++dayCount;
                if (!Names(e.boxes, n, "資料貸出統計"))
                    ++bookCounts;
                if (!Names(e.boxes, n, "貸出履歴"))
                    ++historyLoans;
            } else {
                ++returnsRecorded;
                lent[n] = 0;
                if (!Names(e.boxes, n, "貸出数"))
                    onLoan = std::max(0LL, onLoan - 1);
                if (!Names(e.boxes, n, "利用者貸出数"))
                    userOnLoan = std::max(0LL, userOnLoan - 1);
                if (!Names(e.boxes, n, "返却履歴"))
                    ++historyReturns;
            }
        }
    }

    // What the files hold.
    const UnicodeString& counters = state.files.countersFile;
    std::vector<Line> lines;
    lines.push_back({"library: loans of the year", loans, CountAt(kLendingCountersBytes, counters, 0)});
    lines.push_back({"library: items on loan", onLoan, CountAt(kLendingCountersBytes, counters, 4)});
    lines.push_back({"library: loans today", loans,
                     CountAt(kLendingCountersBytes, counters, static_cast<std::size_t>(8 + 2 * today.dayIndex))});
    lines.push_back({"pupil: books on loan", userOnLoan, UserOnLoan(pupil)});
    lines.push_back(
        {"pupil: loans this month", yearCount,
         CountAt(kUserYearBytes, UserYearCountPath(1, pupil), static_cast<std::size_t>((today.month - 1) * 2))});
    // Sums over files, each read by the same rule: one unreadable file makes the sum unknown.
    const auto add = [](Found& sum, const Found& one) {
        sum.value += one.value;
        sum.readable = sum.readable && one.readable;
    };
    Found day;
    std::vector<UnicodeString> groups;
    plat::ListDirectory(state.files.statisticsFolder, u"S*", groups, plat::EntryKind::Folders);
    for (const UnicodeString& g : groups)
        add(day,
            CountAt(kDayStatisticsBytes,
                    state.files.statisticsFolder + u"\\" + g + u"\\KASI_toukei." + plat::IntToStr(today.dayIndex), 0));
    lines.push_back({"day statistics: loans", dayCount, day});
    FixedRecordFormat bookCountFormat;
    bookCountFormat.recordBytes = kBookCountBytes;
    bookCountFormat.pathPrefix = state.files.bookCountPrefix;
    bookCountFormat.locking = RecordLocking::Never;
    const FixedRecordFile bookCountFile(bookCountFormat);
    Found itemCounts;
    long long lentFound = 0, lentExpected = 0;
    for (int n = 1; n <= rounds * 2 * books; ++n) {
        add(itemCounts, CountAt(bookCountFile, n, static_cast<std::size_t>((today.month - 1) * 2)));
        LoanValues v;
        lentFound += ReadBookLendingRecord(n, v) == kLent ? 1 : 0;
        auto it = lent.find(n);
        lentExpected += it != lent.end() && it->second == 1 ? 1 : 0;
    }
    lines.push_back({"item loan counts", bookCounts, itemCounts});
    lines.push_back({"book records lent", lentExpected, {lentFound}});
    long long hbLoans = 0, hbReturns = 0, haLoans = 0, haReturns = 0;
    // The histories by the same rule: none yet is empty, one unreadable unknown.
    const auto history = [](const UnicodeString& path, std::string& bytes) {
        const int err = plat::ReadWholeFile(path, bytes);
        return err == 0 || err == ENOENT;
    };
    std::string hb;
    const bool hbReadable = history(state.files.historyB, hb);
    for (std::size_t at = 0; at + kLendingLogRecordBytes <= hb.size(); at += kLendingLogRecordBytes)
        (plat::GetI16(hb, at + 16) == 1 ? hbLoans : hbReturns) += 1;
    std::string ha;
    const bool haReadable = history(state.files.historyA, ha);
    const UnicodeString haText = plat::Utf16LeToUtf16(ha);
    for (std::size_t at = 0; at < haText.size();) {
        std::size_t end = haText.find(u"\r\n", at);
        if (end == UnicodeString::npos)
            end = haText.size();
        LendingEvent e;
        if (DecodeLendingLogLine(UnicodeStringView(haText).substr(at, end - at), e))
            (e.event == 1 ? haLoans : haReturns) += 1;
        at = end + 2;
    }
    lines.push_back({"history A: loans", historyLoans, {haLoans, haReadable}});
    lines.push_back({"history A: returns", historyReturns, {haReturns, haReadable}});
    lines.push_back({"history B: loans", historyLoans, {hbLoans, hbReadable}});
    lines.push_back({"history B: returns", historyReturns, {hbReturns, hbReadable}});

    std::printf("%d scans, %d loans and %d returns recorded by the desks' lists, %d boxes shown\n", scans,
                loansRecorded, returnsRecorded, boxesShown);
    for (const auto& [kind, count] : boxKinds)
        std::printf("  %5d x %s\n", count, kind.c_str());
    int off = 0, unreadable = 0;
    std::printf("%-28s %9s %9s %9s\n", "count", "expected", "found", "drift");
    for (const Line& l : lines) {
        if (!l.found.readable) {
            std::printf("%-28s %9lld %9s %9s   <- unreadable: its file cannot be read\n", l.what, l.expected, "?", "?");
            ++unreadable;
            continue;
        }
        const long long drift = l.found.value - l.expected;
        std::printf("%-28s %9lld %9lld %9lld%s\n", l.what, l.expected, l.found.value, drift,
                    drift == 0 ? "" : "   <- not explained by the boxes");
        off += drift == 0 ? 0 : 1;
    }
    if (off)
        std::printf("%d counts do not agree with what the desks reported\n", off);
    if (unreadable)
        std::printf("%d counts could not be read\n", unreadable);
    if (!off && !unreadable)
        std::printf("every unit is accounted for\n");
    return off ? 1 : unreadable ? 2 : 0;
}

} // namespace

int main(int argc, char** argv)
{
    const sx::ProcessEndWork endWork;
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "desk")
        return DeskMain(argc, argv);
    if (mode == "account")
        return AccountMain(argc, argv);
    std::fputs(kUsage, stderr);
    return 2;
}
