// The desk's boxes for a file that fails under it say what happened: a
// holdings record that cannot be read is bad data only when it reads and
// does not decode, a share that cannot be reached says so with its error in
// words, and a loan refused because another program held the record file
// gives that reason.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "catalogue/HoldingsStatus.h"
#include "catalogue/RecordFiles.h"
#include "common/LockFiles.h"
#include "common/TerminalSettings.h"
#include "common/testing/ProgramFixture.h"
#include "desk/CounterDesk.h"
#include "desk/CounterStartUp.h"
#include "desk/tests/StartedDesk.h"
#include "lending/BookLoanRecords.h"
#include "lending/tools/LendingTree.h"
#include "platform/FileIO.h"
#include "platform/Paths.h"
#include "platform/Process.h"

using namespace sx::lending;

namespace sx::desk {
namespace {

class CounterFaultWordsTest : public sx::testing::ProgramFixture {
protected:
    CounterFaultWordsTest()
    {
        UseIdentity(CounterIdentity());
        tree.WriteCp932(kTerminalSettingsPath, u"1,1\r\n");
        LendingTreeSize size;
        size.titles = 20;
        size.users = 10;
        testing::StartDeskOnTree(size);
    }

    std::string HoldingsFile() const
    {
        return plat::ResolvePath(HoldingsFilePath(RecordFileNumber(5))).string();
    }
};

// Book 5's holdings file as the desk meets it when the pupil borrows it.
TEST_F(CounterFaultWordsTest, AnUnreadHoldingsRecordIsBadDataOnlyWhenItReadsAndDoesNotDecode)
{
    struct Case {
        const char* name;
        void (*spoil)(const std::string& file);
        const char16_t* box;
    };
    const Case cases[] = {
        {"a folder in the file's place",
         [](const std::string& file) {
             ASSERT_EQ(::unlink(file.c_str()), 0);
             ASSERT_EQ(::mkdir(file.c_str(), 0755), 0);
         },
         u"蔵書管理データを読み取れません！znum=5\n同じ名前のフォルダーがあります。"},
        {"the file ends before the record",
         [](const std::string& file) { ASSERT_EQ(::truncate(file.c_str(), 4 * kHoldingsRecordBytes + 7), 0); },
         u"蔵書管理データが不正です！znum=5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = HoldingsFile();
        const std::string sound = tree.Read(HoldingsFilePath(RecordFileNumber(5)));
        c.spoil(file);
        CounterDesk desk;
        desk.view.userField = TreePupilNumber(0);
        desk.UserFieldEnter();
        boxes.clear();
        desk.view.lendingBookField = u"0123000005";
        desk.LendingBookEnter();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, c.box);
        EXPECT_TRUE(desk.view.loans.empty());
        ::rmdir(file.c_str());
        tree.Write(HoldingsFilePath(RecordFileNumber(5)), sound);
    }
}

// The errors of a share gone away, which no file reason names in words; the
// record that reads whole again (the share back meanwhile) is no bad data.
TEST(HoldingsUnreadTextTest, SaysTheSharedFolderCannotBeReachedWithTheErrorInWords)
{
    struct Case {
        int holdings, err;
        bool readWhole;
        const char16_t* text;
    };
    const Case cases[] = {
        {-1, ENOTCONN, false,
         u"共有フォルダーに接続できません！\n000005の蔵書管理データを読み取れません。znum=5\n"
         u"ネットワークの接続が切れています。（エラー 107）"},
        {-1, ESTALE, false,
         u"共有フォルダーに接続できません！\n000005の蔵書管理データを読み取れません。znum=5\n"
         u"共有フォルダーのファイルが無効になりました。接続し直して下さい。（エラー 116）"},
        {-1, EHOSTUNREACH, false,
         u"共有フォルダーに接続できません！\n000005の蔵書管理データを読み取れません。znum=5\n"
         u"サーバーに到達できません。（エラー 113）"},
        {-1, ETIMEDOUT, false,
         u"共有フォルダーに接続できません！\n000005の蔵書管理データを読み取れません。znum=5\n"
         u"サーバーが応答しません。（エラー 110）"},
        {-1, EIO, false, u"蔵書管理データを読み取れません！znum=5\nデバイスの I/O エラーです。"},
        {-1, 0, true, u"蔵書管理データを読み取れませんでした！znum=5\nもう一度読み取って下さい。"},
        {-1, 0, false, u"蔵書管理データが不正です！znum=5"},
        {-3, 0, true, u"蔵書管理データが不正です！znum=5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.err);
        EXPECT_EQ(HoldingsUnreadText(5, c.holdings, c.err, c.readWhole), c.text);
    }
}

// Another program holds the loan record file's own lock past the wait: the
// box gives that reason, not a bare error number.
TEST_F(CounterFaultWordsTest, ALoanRefusedByTheRecordFilesOwnLockSaysAnotherProgramUsesTheFile)
{
    Locking().wait = 0;
    CounterDesk desk;
    desk.view.userField = TreePupilNumber(0);
    desk.UserFieldEnter();
    // A loan first, which makes the record file.
    desk.view.lendingBookField = u"0123000003";
    desk.LendingBookEnter();
    ASSERT_EQ(desk.view.loans.size(), 1u);
    const std::string file = plat::ResolvePath(u"\\SHELVXGYO\\KASIKIROKU41\\Kbook_0").string();
    const int fd = ::open(file.c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    boxes.clear();
    desk.view.lendingBookField = u"0123000005";
    desk.LendingBookEnter();
    ::close(fd);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, u"貸出を記録できませんでした！\n000005 " + FileErrorReason(plat::kErrFileInUse) +
                                 u"（errnum=" + plat::IntToStr(kLoanRecordLockRefused) + u"）");
    EXPECT_EQ(desk.view.loans.size(), 1u);
}

} // namespace
} // namespace sx::desk
