// The desk's start on a tree the size of a large school library with books
// on loan: the window made and shown (its creation's start-up and the first
// activation, whose recount reads every book-loan record, and every user's
// books-on-loan count only where this terminal left a count lock), that
// start's recount alone, and the recount link's, which reads every count;
// median and 95th percentile. Beside each recount its floor: the reads it
// cannot do without, done bare (list the book-loan folder and read each
// record file whole, read the month's history B; for the link also list the
// person folders and read each count file), because the counters and the
// counts are told from those bytes. Making a window has no bare form to set
// beside it, so the start is a figure alone, with what is left of it once
// the start's recount is taken away.
//   desk_start_bench [runs] [titles] [loans] [folder]
// folder: an empty folder (a mount of the share) the tree is laid out in
// in place of a temporary one; drive C stays local.
#include <dirent.h>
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
#include "common/MenuIdentity.h"
#include "common/TerminalSettings.h"
#include "common/forms/UiBridge.h"
#include "desk/CounterStartUp.h"
#include "lending/BookLoanRecords.h"
#include "lending/DeskLending.h"
#include "lending/LendingCounters.h"
#include "lending/LendingRecount.h"
#include "lending/tools/LendingTree.h"
#include "platform/ByteOrder.h"
#include "platform/FileIO.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "platform/testing/TempTree.h"
#include "vcl/Vcl.h"
#include "vcl/testing/DialogScript.h"
#include "vcl/testing/Driver.h"
#include "vcl/testing/FormTest.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace vt = vcl::testing;

double Ms(Clock::time_point from)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - from).count();
}

using benchfiles::Figures;
using benchfiles::Of;

// Every regular file of `folder` read whole; `pattern` a name's start.
void BareReadFolder(const std::string& folder, const std::string& start)
{
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    static char buffer[32000];
    while (const dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        if (name.compare(0, start.size(), start) != 0)
            continue;
        const int fd = ::open((folder + "/" + name).c_str(), O_RDONLY | O_NONBLOCK);
        if (fd < 0)
            continue;
        struct stat st;
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
            (void)!::pread(fd, buffer, sizeof buffer, 0);
        ::close(fd);
    }
    ::closedir(dir);
}

void BareRecount(bool counts)
{
    const sx::lending::DeskLendingState& s = sx::lending::DeskLending();
    const std::string prefix = plat::ResolvePath(s.files.bookLoanPrefix).string();
    const std::size_t slash = prefix.rfind('/');
    BareReadFolder(prefix.substr(0, slash), prefix.substr(slash + 1));
    const std::string history = plat::ResolvePath(s.files.historyB).string();
    const std::size_t cut = history.rfind('/');
    BareReadFolder(history.substr(0, cut), history.substr(cut + 1));
    if (!counts)
        return;
    const std::string persons = plat::ResolvePath(sx::lending::kPersonFolder).string();
    DIR* dir = ::opendir(persons.c_str());
    if (!dir)
        return;
    while (const dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        if (name == "T" || name == "E" || (name.size() == 3 && name[0] == 'S'))
            BareReadFolder(persons + "/" + name, "");
    }
    ::closedir(dir);
}

// `loans` books lent through the record and count files, round the users.
int Lend(int loans, int titles, const sx::lending::LendingTreeSize& size)
{
    const sx::lending::LendingTreeCounts users = sx::lending::TreeUserCounts(size);
    const UnicodeString prefix = sx::lending::kBookLoanPathPrefix;
    std::vector<std::string> files(static_cast<std::size_t>((titles + 999) / 1000), std::string(32000, '\0'));
    std::vector<std::pair<UnicodeString, int>> counts;
    for (int i = 0; i < loans; ++i) {
        const int n = 1 + static_cast<int>((static_cast<long long>(i) * 7919) % titles);
        const int u = i % (users.pupils + users.staff);
        const UnicodeString number =
            u < users.pupils ? sx::lending::TreePupilNumber(u) : sx::lending::TreeStaffNumber(u - users.pupils);
        sx::lending::BookLoanRecord r;
        r.userNumber = static_cast<std::uint64_t>(plat::LeadingInt64(number));
        r.lentFlag = 1;
        r.userKind = static_cast<std::int8_t>(number[0] - u'0');
        std::string bytes(32, '\0');
        sx::lending::EncodeBookLoanRecord(r, bytes);
        files[static_cast<std::size_t>((n - 1) / 1000)].replace(static_cast<std::size_t>((n - 1) % 1000) * 32, 32,
                                                                 bytes);
        if (static_cast<std::size_t>(u) >= counts.size())
            counts.emplace_back(number, 0);
        ++counts[static_cast<std::size_t>(u)].second;
    }
    plat::ForceDirectories(plat::ExtractFilePath(prefix + u"0"));
    for (std::size_t f = 0; f < files.size(); ++f)
        if (const int err = plat::WriteWholeFile(prefix + plat::IntToStr(static_cast<int>(f)), files[f]))
            return err;
    for (const auto& [number, count] : counts) {
        const UnicodeString path = sx::lending::UserRemainingCountPath(number[0] - u'0', number);
        std::string bytes(8, '\0');
        plat::PutI16(bytes, 0, static_cast<std::int16_t>(count));
        plat::ForceDirectories(plat::ExtractFilePath(path));
        if (const int err = plat::WriteWholeFile(path, bytes))
            return err;
    }
    return 0;
}

void Print(const char* what, const Figures& figure, const Figures& floor)
{
    std::printf("  %-22s median %8.2f ms  p95 %8.2f ms   floor median %7.2f ms  p95 %7.2f ms   ratio %.1fx\n", what,
                figure.median, figure.p95, floor.median, floor.p95,
                floor.median > 0 ? figure.median / floor.median : 0.0);
}

} // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::atoi(argv[1]) : 20;
    const int titles = argc > 2 ? std::atoi(argv[2]) : 100000;
    const int loans = argc > 3 ? std::atoi(argv[3]) : 3000;
    if (runs < 1 || titles < 1 || loans < 0 || loans > titles) {
        std::fputs("usage: desk_start_bench [runs] [titles] [loans <= titles] [folder]\n", stderr);
        return 2;
    }
    vt::EnsureApplication();
    plat::testing::TempTree tree;
    if (argc > 4) {
        if (::chdir(argv[4]) != 0) {
            std::perror(argv[4]);
            return 2;
        }
        plat::ResetPathCache();
    }
    std::vector<plat::LaunchRecord> launches;
    plat::SetLaunchRecorder(&launches);
    sx::lending::LendingTreeSize size;
    size.titles = titles;
    size.lockMode = 3; // as a school whose PCs share the folder runs
    if (sx::lending::MakeLendingTree(size) != 0 || Lend(loans, titles, size) != 0) {
        std::fputs("desk_start_bench: the tree could not be made\n", stderr);
        return 1;
    }
    tree.WriteCp932(sx::kTerminalSettingsPath, u"1,1\r\n");
    std::printf("tree of %d titles, %d users and %d loans\n", titles, size.users, loans);

    vt::DialogScript script;
    script.SetFallbackAnswer(vcl::IDNO);
    script.Install();
    sx::InitMenuIdentity(sx::desk::CounterIdentity());
    sx::InstallUiBridge();
    static char name[] = "sx41kcounter";
    static char menu[] = "49";
    static char* args[] = {name, menu, nullptr};
    plat::SetCommandLine(2, args);

    std::vector<double> starts, startRecounts, recounts, floors, recordFloors;
    int wrong = 0;
    for (int i = 0; i <= runs; ++i) {
        const auto t = Clock::now();
        auto* form = new TMainForm(vcl::Application);
        vcl::Application->AddForm(form);
        vt::Show(*form);
        const double start = Ms(t);
        wrong += form->Lckasinum->Caption() != plat::IntToStr(loans) ? 1 : 0;
        form->Release();
        vt::ProcessEvents();
        if (i > 0) // the first run warms the page cache
            starts.push_back(start);
    }
    for (int i = 0; i < runs; ++i) {
        auto t = Clock::now();
        sx::lending::CountLendingAndReservations(sx::lending::MendAtStart({}));
        startRecounts.push_back(Ms(t));
        t = Clock::now();
        sx::lending::CountLendingAndReservations();
        recounts.push_back(Ms(t));
        t = Clock::now();
        BareRecount(true);
        floors.push_back(Ms(t));
        t = Clock::now();
        BareRecount(false);
        recordFloors.push_back(Ms(t));
    }
    script.Uninstall();
    plat::SetLaunchRecorder(nullptr);

    const Figures start = Of(starts), startRecount = Of(startRecounts);
    std::printf("  %-22s median %8.2f ms  p95 %8.2f ms   (no floor: less the recount, %.2f ms at the median)\n",
                "window made and shown:", start.median, start.p95, start.median - startRecount.median);
    Print("the start's recount:", startRecount, Of(recordFloors));
    Print("the link's recount:", Of(recounts), Of(floors));
    if (wrong)
        std::printf("%d starts showed a wrong count of loans\n", wrong);
    return wrong ? 1 : 0;
}
