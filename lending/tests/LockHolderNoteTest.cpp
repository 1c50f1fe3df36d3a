// What the refusal of a lending lock says of its holder when the lock holds
// this terminal's own number: a program of this PC (live or ended) is named
// as this PC's, never as another PC's; only a young lock that no program of
// this PC took is another PC at work; an old one no record names may be
// this PC's own leftover as well.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>

#include "common/LockFiles.h"
#include "common/TerminalSettings.h"
#include "common/testing/PcProcesses.h"
#include "lending/LoanCommit.h"
#include "lending/tests/LendingFixture.h"
#include "platform/FileIO.h"

namespace {

using namespace sx::lending;

class LockHolderNoteTest : public sx::lending::fixture::LendingFixture {};

TEST_F(LockHolderNoteTest, AHolderOfTheOwnNumberIsNamedAsWhatItIs)
{
    SetLocking(3, 2);
    sx::TerminalEnv().terminalNumber = 1;
    const UnicodeString lock = u"BKkasi0";
    struct Case {
        const char* what;
        std::function<std::unique_ptr<pc_test::LiveProgram>()> arrange;
        const char16_t* says;
        const char16_t* never;
    };
    const pc_test::ProgramPlan desk{u"sx41kcounter", u"簡単カウンター", 1, {lock}};
    const Case cases[] = {
        {"a live program of this PC", [&] { return std::make_unique<pc_test::LiveProgram>(desk); },
         u"このPCの別のプログラムが端末番号1で", u"別のPCも"},
        {"young, taken by no program of this PC",
         [&] {
             tree.Write(sx::LockFilePath(lock), "1\r\n");
             return nullptr;
         },
         u"端末番号1を別のPCも使っていて、そのPCが", nullptr},
        {"old, named by no record of this PC",
         [&] {
             tree.Write(sx::LockFilePath(lock), "1\r\n");
             tree.Age(sx::LockFilePath(lock), std::chrono::minutes(2));
             return nullptr;
         },
         u"このPCか、同じ番号の別のPCで異常終了したプログラムのものです。", u"別のPCも使って"},
        // Last: its record stays until a start of this PC settles it. The
        // record of the first case's program, which took and released the
        // lock, stands beside it and says nothing of this one's take.
        {"a program of this PC killed while it held it",
         [&] {
             EXPECT_TRUE(pc_test::KillProgramHolding(desk));
             return nullptr;
         },
         u"このPCで終了したプログラムの", u"別のPCも"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::unique_ptr<pc_test::LiveProgram> live = c.arrange();
        if (live)
            ASSERT_TRUE(live->Started());
        const UnicodeString note = LockHolderNote(RefusedLockOf(lock));
        EXPECT_NE(note.find(c.says), UnicodeString::npos) << plat::ToUtf8(note);
        EXPECT_NE(note.find(u"排他「BKkasi0」"), UnicodeString::npos) << plat::ToUtf8(note);
        if (c.never)
            EXPECT_EQ(note.find(c.never), UnicodeString::npos) << plat::ToUtf8(note);
        if (live)
            live->End();
        plat::DeleteFile(sx::LockFilePath(lock));
    }
}

} // namespace
