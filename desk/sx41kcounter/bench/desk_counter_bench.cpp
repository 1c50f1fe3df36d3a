// The desk window driven headless through the test driver, on a tree the size
// of a large school library: the time from the Enter of a book scan on the
// lending page to the recorded loan, and from the Enter of a return scan to
// the recorded return; median and 95th percentile, in lock modes 0 and 3.
// Beside each figure the floor: the same file operations (opens, reads,
// writes, appends, in lock mode 3 the lending and update locks and this
// process's record, in the same order) done bare, taking turns with the
// window block by block.
//   desk_counter_bench [scans] [titles]
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/BenchFiles.h"
#include "MainForm.h"
#include "bench/DeskFloor.h"
#include "common/LockFiles.h"
#include "common/MenuIdentity.h"
#include "common/TerminalSettings.h"
#include "common/TodayDates.h"
#include "common/forms/UiBridge.h"
#include "desk/CounterStartUp.h"
#include "lending/DeskLending.h"
#include "lending/LendingCounters.h"
#include "lending/tools/LendingTree.h"
#include "platform/FileIO.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "platform/testing/TempTree.h"
#include "users/UserFiles.h"
#include "vcl/Vcl.h"
#include "vcl/testing/DialogScript.h"
#include "vcl/testing/Driver.h"
#include "vcl/testing/FormTest.h"

using namespace sx::lending;

namespace {

using Clock = std::chrono::steady_clock;
namespace vt = vcl::testing;

double Us(Clock::time_point from)
{
    return std::chrono::duration<double, std::micro>(Clock::now() - from).count();
}

using benchfiles::Figures;
using benchfiles::Of;

// ---- the floor: the same file operations, bare (bench/DeskFloor.h: from
// the Enter of a book scan DeskLoan, of a return scan DeskReturn)

using namespace deskfloor;

// ---- the window ----------------------------------------------------------------

struct Run {
    Figures loan, ret, floorLoan, floorRet, firstLoan, firstRet, floorFirstLoan, logicLoan, logicRet;
    int failed = 0;
};

Run Measure(int scans, int titles, int lockMode)
{
    Run run;
    plat::testing::TempTree tree;
    std::vector<plat::LaunchRecord> launches;
    plat::SetLaunchRecorder(&launches);
    sx::lending::LendingTreeSize size;
    size.titles = titles;
    size.lockMode = lockMode;
    const auto made = Clock::now();
    if (sx::lending::MakeLendingTree(size) != 0) {
        std::fputs("desk_counter_bench: the tree could not be made\n", stderr);
        run.failed = 1;
        return run;
    }
    tree.WriteCp932(sx::kTerminalSettingsPath, u"1,1\r\n");
    std::printf("lock mode %d: tree of %d titles and %d users made in %.1f s\n", lockMode, titles, size.users,
                Us(made) / 1e6);

    vt::DialogScript script;
    script.SetFallbackAnswer(vcl::IDNO);
    script.Install();
    sx::InitMenuIdentity(sx::desk::CounterIdentity());
    sx::InstallUiBridge();
    static char name[] = "sx41kcounter";
    static char menu[] = "49";
    static char* argv[] = {name, menu, nullptr};
    plat::SetCommandLine(2, argv);

    auto* form = new TMainForm(vcl::Application);
    vcl::Application->AddForm(form);
    vt::Show(*form);

    const int pupils = sx::lending::TreeUserCounts(size).pupils;
    std::vector<int> books;
    std::vector<UnicodeString> users;
    for (int i = 0; i < scans; ++i) {
        books.push_back(1 + static_cast<int>((static_cast<long long>(i) * 7919) % titles));
        users.push_back(sx::lending::TreePupilNumber(i % pupils));
    }
    const auto code = [](int n) { return u"0123" + plat::IntToStrZ(n, 6); };

    // The first pass meets every user's counter files and the record files
    // new and creates them (each created whole); the second runs on files
    // that are all there, as a desk does most of the year. The window and
    // the floor take turns, a block of scans each (loans, then returns), so
    // that both meet the same load of the machine; the first pass's floor
    // makes what the window's loans created whole on the way, in fresh
    // folders of its own.
    constexpr int kBlock = 50;
    const bool locked = lockMode == 3;
    FirstPassFloor firstFloor;
    for (int i = 0; i < scans; ++i)
        firstFloor.NoteMissing(PathsOf(users[static_cast<std::size_t>(i)], books[static_cast<std::size_t>(i)]));
    std::vector<double> loans, returns, floorLoans, floorReturns, floorFirstLoans;
    for (int pass = 0; pass < 2; ++pass) {
        loans.clear();
        returns.clear();
        for (int from = 0; from < scans; from += kBlock) {
            const int to = std::min(scans, from + kBlock);
            vt::PressKey(*form, vcl::VK_F1);
            for (int i = from; i < to; ++i) {
                // The card goes into the book field, as the desk takes the next user.
                vt::Type(*form->Ekasisiryoubar, users[static_cast<std::size_t>(i)] + u"\r");
                vt::Type(*form->Ekasisiryoubar, code(books[static_cast<std::size_t>(i)]));
                const auto t = Clock::now();
                vt::PressEnter(*form->Ekasisiryoubar);
                loans.push_back(Us(t));
                run.failed += form->CLBkasisiryou->Count() == 0 ? 1 : 0;
            }
            vt::PressKey(*form, vcl::VK_F2);
            for (int i = from; i < to; ++i) {
                vt::Type(*form->Ehensiryoubar, code(books[static_cast<std::size_t>(i)]));
                const auto t = Clock::now();
                vt::PressEnter(*form->Ehensiryoubar);
                returns.push_back(Us(t));
            }
            for (int i = from; i < to; ++i) {
                const int n = books[static_cast<std::size_t>(i)];
                FloorPaths p = PathsOf(users[static_cast<std::size_t>(i)], n);
                auto t = Clock::now();
                if (pass == 0) {
                    firstFloor.Create(p);
                    DeskLoan(p, n, locked);
                    floorFirstLoans.push_back(Us(t));
                    DeskReturn(p, n, locked);
                    continue;
                }
                DeskLoan(p, n, locked);
                floorLoans.push_back(Us(t));
                t = Clock::now();
                DeskReturn(p, n, locked);
                floorReturns.push_back(Us(t));
            }
        }
        run.failed += sx::lending::DeskLending().shown.itemsOnLoan != 0 ? 1 : 0;
        if (pass == 0) {
            run.firstLoan = Of(loans);
            run.firstRet = Of(returns);
        }
    }
    run.floorFirstLoan = Of(floorFirstLoans);

    // The same scans through the flow alone, without the window's showing,
    // to tell the window's share from the recording's (no floor beside it).
    std::vector<double> logicLoans, logicReturns;
    sx::desk::CounterDesk& desk = form->Desk();
    desk.currentPage = sx::desk::kPageLending;
    for (int i = 0; i < scans; ++i) {
        desk.view.lendingBookField = users[static_cast<std::size_t>(i)];
        desk.LendingBookEnter();
        desk.view.lendingBookField = code(books[static_cast<std::size_t>(i)]);
        const auto t = Clock::now();
        desk.LendingBookEnter();
        logicLoans.push_back(Us(t));
    }
    desk.currentPage = sx::desk::kPageReturn;
    for (int i = 0; i < scans; ++i) {
        desk.view.returnBookField = code(books[static_cast<std::size_t>(i)]);
        const auto t = Clock::now();
        desk.ReturnBookEnter();
        logicReturns.push_back(Us(t));
    }
    run.logicLoan = Of(logicLoans);
    run.logicRet = Of(logicReturns);

    form->Release();
    vt::ProcessEvents();
    script.Uninstall();
    plat::SetLaunchRecorder(nullptr);
    run.loan = Of(loans);
    run.ret = Of(returns);
    run.floorLoan = Of(floorLoans);
    run.floorRet = Of(floorReturns);
    return run;
}

void Print(const char* what, const Figures& window, const Figures& floor)
{
    std::printf("  %-7s median %7.1f us  p95 %7.1f us   floor median %7.1f us  p95 %7.1f us   ratio %.1fx / %.1fx\n",
                what, window.median, window.p95, floor.median, floor.p95,
                floor.median > 0 ? window.median / floor.median : 0.0, floor.p95 > 0 ? window.p95 / floor.p95 : 0.0);
}

} // namespace

int main(int argc, char** argv)
{
    const int scans = argc > 1 ? std::atoi(argv[1]) : 1000;
    const int titles = argc > 2 ? std::atoi(argv[2]) : 100000;
    if (scans < 1 || titles < scans) {
        std::fputs("usage: desk_counter_bench [scans] [titles >= scans]\n", stderr);
        return 2;
    }
    vt::EnsureApplication();
    int failed = 0;
    for (int mode : {0, 3}) {
        const Run run = Measure(scans, titles, mode);
        Print("loan:", run.loan, run.floorLoan);
        Print("return:", run.ret, run.floorRet);
        std::printf(
            "  the flow without the window: loan median %.1f us p95 %.1f us, return median %.1f us p95 %.1f us\n",
            run.logicLoan.median, run.logicLoan.p95, run.logicRet.median, run.logicRet.p95);
        std::printf("  first pass (files created): return median %.1f us p95 %.1f us\n", run.firstRet.median,
                    run.firstRet.p95);
        Print("first-pass loan:", run.firstLoan, run.floorFirstLoan);
        failed += run.failed;
    }
    if (failed)
        std::printf("%d scans were not recorded\n", failed);
    return failed ? 1 : 0;
}
