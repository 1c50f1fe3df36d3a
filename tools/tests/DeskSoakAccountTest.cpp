// The two-desk soak's account, run as the soak runs it on a lending tree:
// a count file that no loan made counts 0 as the programs read it, one that
// cannot be read is named so and never taken for a drift.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "common/TodayDates.h"
#include "common/testing/ProgramFixture.h"
#include "lending/LendingCounters.h"
#include "lending/tools/LendingTree.h"
#include "platform/ByteOrder.h"
#include "platform/Clock.h"
#include "platform/FileIO.h"
#include "platform/Paths.h"
#include "platform/Process.h"

// POSIX leaves this declaration to the program; handing it to posix_spawn gives the child the
// test's own environment.
extern char** environ;

namespace {

namespace sl = sx::lending;

// The status is the child's exit code, and stays -1 when the child could not be started or did not
// exit by itself. The output holds standard output and standard error together.
struct Account {
    int status = -1;
    std::string output;
};

class DeskSoakAccountTest : public sx::testing::ProgramFixture {
protected:
    void SetUp() override
    {
        // The account reads the tree under the real date, so the paths here do too.
        plat::ResetClock();
        sl::LendingTreeSize size;
        size.titles = 40;
        size.users = 10;
        size.lockMode = 3;
        ASSERT_EQ(sl::MakeLendingTree(size), 0);
        plat::ResetPathCache();
        // Opening the stream creates the file, so the account finds two journals that exist but
        // record nothing.
        for (const char* name : {"desk1.journal", "desk2.journal"})
            std::ofstream(tree.DataRoot() / name).flush();
    }

    // One round of ten books, base 0, the two journals empty: no loan was made.
    Account RunAccount() const
    {
        const char* dir = std::getenv("SHELVIX_BIN_DIR");
        // An unset or empty SHELVIX_BIN_DIR falls back to the folder of the test's own executable.
        const std::string tool = std::string(dir && *dir ? dir : plat::ExecutableDir()) + "/sx41desksoak";
        const std::string out = (tree.DataRoot() / "account.txt").string();
        std::vector<std::string> args{tool,
                                      "account",
                                      "1",
                                      "10",
                                      "0",
                                      (tree.DataRoot() / "desk1.journal").string(),
                                      (tree.DataRoot() / "desk2.journal").string()};
        std::vector<char*> argv;
        // The pointers lead into the strings of args, so args must not change from here on and
        // must outlive the spawn.
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        // The order matters: descriptor 1 is opened on the file first, then copied to 2, so error
        // text lands in the same file. O_TRUNC keeps an earlier run's output out of this one when
        // a test runs the account repeatedly.
        posix_spawn_file_actions_addopen(&files, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&files, 1, 2);
        Account account;
        pid_t pid = 0;
        // posix_spawn returns its error number directly. The file actions are no longer needed
        // after the call and are destroyed before the result is looked at, so both ways out
        // release them.
        const int spawned = ::posix_spawn(&pid, tool.c_str(), &files, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&files);
        EXPECT_EQ(spawned, 0) << tool;
        if (spawned != 0)
            return account;
        int status = 0;
        EXPECT_EQ(::waitpid(pid, &status, 0), pid);
        // A child ended by a signal gives -1, which matches none of the statuses the tests expect.
        account.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::ifstream in(out);
        std::ostringstream text;
        text << in.rdbuf();
        account.output = text.str();
        return account;
    }

    // The account's line of one count.
    static std::string LineOf(const std::string& output, const std::string& what)
    {
        // The newline before the name ties the match to the start of a line, and the blank after
        // it keeps a longer word from matching. The very first line of the output is therefore not
        // found.
        const auto at = output.find("\n" + what + " ");
        if (at == std::string::npos)
            return {};
        // Takes the text after the newline up to the next one. If the last line has no newline,
        // find gives npos, the length becomes huge and substr stops at the end of the text.
        return output.substr(at + 1, output.find('\n', at + 1) - at - 1);
    }
};

UnicodeString PupilOnLoanPath()
{
    return sl::UserRemainingCountPath(1, sl::TreePupilNumber(0));
}

UnicodeString PupilYearPath()
{
    // The clock is read once, so year and month belong to the same moment. The path follows the
    // real date, as SetUp() reset the clock.
    const plat::DateTime now = plat::Now();
    return sl::UserYearCountPath(1, sl::TreePupilNumber(0), sl::kPersonFolder, sx::SchoolYearOf(now.year, now.month));
}

// The cases share one tree and run in order; each puts something in the place of the pupil's count
// files, and the loop clears both places again before the next case.
TEST_F(DeskSoakAccountTest, MissingCountsAreZeroAndUnreadableOnesAreNamedNotDrifts)
{
    char agrees[40];
    // Three columns of width 9, so the comparison also covers the spacing of the account's line.
    std::snprintf(agrees, sizeof agrees, "%9d %9d %9d", 0, 0, 0);
    const std::string agreesWithNone = agrees; // expected, found and drift: 0
    struct Shown {
        const char* line; // the count's line
        std::string words;
    };
    struct Case {
        const char* what;
        std::function<void()> make; // what the tree holds besides no loan
        int status;
        std::vector<Shown> shown;
    };
    // Expected statuses: 0 when all counts agree, 1 for a count the loans do not explain, 2 when a
    // count cannot be read. Cases two and three create a folder under the count file's own name,
    // so that reading it as a file fails.
    const Case cases[] = {
        {"no loan made the pupil's count files", [] {}, 0,
         {{"pupil: books on loan", agreesWithNone}, {"pupil: loans this month", agreesWithNone}}},
        {"the pupil's books on loan cannot be read", [] { plat::ForceDirectories(PupilOnLoanPath()); }, 2,
         {{"pupil: books on loan", "unreadable"}, {"pupil: loans this month", agreesWithNone}}},
        {"the pupil's month count cannot be read", [] { plat::ForceDirectories(PupilYearPath()); }, 2,
         {{"pupil: loans this month", "unreadable"}}},
        {"the pupil's month count is cut short",
         [] {
             plat::ForceDirectories(plat::ExtractFilePath(PupilYearPath()));
             // One byte is less than a single 16-bit count.
             plat::WriteWholeFile(PupilYearPath(), "\x01");
         },
         2, {{"pupil: loans this month", "unreadable"}}},
        {"a month count that no loan explains",
         [] {
             std::string counts(sl::kUserYearBytes, '\0');
             // Each month has two bytes, January first: in April the offset is (4 - 1) * 2 = 6.
             // The count says 3 while the journals hold no loan.
             plat::PutI16(counts, static_cast<std::size_t>((plat::Now().month - 1) * 2), 3);
             plat::ForceDirectories(plat::ExtractFilePath(PupilYearPath()));
             plat::WriteWholeFile(PupilYearPath(), counts);
         },
         1, {{"pupil: loans this month", "not explained by the boxes"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.make();
        const Account account = RunAccount();
        EXPECT_EQ(account.status, c.status) << account.output;
        for (const Shown& shown : c.shown) {
            const std::string line = LineOf(account.output, shown.line);
            EXPECT_NE(line.find(shown.words), std::string::npos) << line;
        }
        if (c.status == 0) {
            EXPECT_NE(account.output.find("every unit is accounted for"), std::string::npos) << account.output;
        }
        // An unreadable count must not be reported in the words of a disagreement.
        if (c.status == 2) {
            EXPECT_EQ(account.output.find("do not agree"), std::string::npos) << account.output;
        }
        // remove_all takes away a file or a folder alike, and the error code form does not throw
        // when a case made neither.
        for (const UnicodeString& path : {PupilOnLoanPath(), PupilYearPath()}) {
            std::error_code ec;
            std::filesystem::remove_all(plat::ResolvePath(path), ec);
        }
        plat::ResetPathCache();
    }
}

// A loan not recorded whose raised count could not be taken back: its box
// is tagged with its book, and the account counts the count it left raised.
TEST_F(DeskSoakAccountTest, ACountLeftRaisedByALoanNotRecordedIsAccountedFor)
{
    // Opening truncates the empty journal from SetUp(), and the temporary stream closes at the end
    // of the statement, so the line is on disk before the account runs.
    std::ofstream(tree.DataRoot() / "desk1.journal")
        << "1\tL\t5\t-\t@5 貸出の記録に失敗したものがあります：利用者貸出数(-6) （共有フォルダーに接続できません：x）\n";
    std::string count(sl::kUserRemainingBytes, '\0');
    // The count file holds 1 although the loan was not recorded; the account must expect that 1 as
    // well, giving expected 1, found 1, drift 0.
    plat::PutI16(count, 0, 1);
    plat::ForceDirectories(plat::ExtractFilePath(PupilOnLoanPath()));
    plat::WriteWholeFile(PupilOnLoanPath(), count);
    const Account account = RunAccount();
    EXPECT_EQ(account.status, 0) << account.output;
    char agrees[40];
    std::snprintf(agrees, sizeof agrees, "%9d %9d %9d", 1, 1, 0);
    EXPECT_NE(LineOf(account.output, "pupil: books on loan").find(agrees), std::string::npos) << account.output;
}

} // namespace
