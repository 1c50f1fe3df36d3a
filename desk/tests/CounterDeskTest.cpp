// The desk's recording rules that need no window: the class group of a
// classification text, and a loan whose day statistics cannot be written.
#include <gtest/gtest.h>

#include <vector>

#include "catalogue/BibRecordText.h"
#include "common/LockFiles.h"
#include "lending/LoanCommit.h"
#include "common/ProgramStart.h"
#include "common/TerminalSettings.h"
#include "common/testing/ProgramFixture.h"
#include "lending/BookLoanRecords.h"
#include "desk/CounterDesk.h"
#include "common/LendingRules.h"
#include "common/SchoolSettings.h"
#include "common/SystemSettings.h"
#include "lending/ClassDisplayMode.h"
#include "desk/CounterStartUp.h"
#include "desk/tests/StartedDesk.h"
#include "lending/LendingCounters.h"
#include "lending/tools/LendingTree.h"
#include "platform/ByteOrder.h"
#include "platform/Encoding.h"
#include "platform/FileIO.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "users/UserFiles.h"

using namespace sx::lending;

namespace sx::desk {
namespace {

TEST(CounterClassGroupTest, DeskReadsKAsAnUnprefixedNumberTheFullRecordAsTen)
{
    struct Case {
        const char16_t* text;
        int desk;
        int fullRecord;
    };
    for (const Case& c :
         {Case{u"K913.6", 9, 10}, Case{u"E", 7, 7}, Case{u"C1", 7, 7}, Case{u"", 10, 10}, Case{u"4", 0, 0},
          Case{u"913", 9, 9}, Case{u"K", 0, 10}, Case{u"K4", 0, 10}, Case{u"あ", 0, 0}, Case{u"-500", 0, 0}}) {
        SCOPED_TRACE(plat::ToUtf8(c.text));
        EXPECT_EQ(DeskClassGroup(c.text), c.desk);
        EXPECT_EQ(FullRecordClassGroup(c.text), c.fullRecord);
    }
}

class CounterDeskTest : public sx::testing::ProgramFixture {
protected:
    CounterDeskTest()
    {
        UseIdentity(CounterIdentity());
        tree.WriteCp932(kTerminalSettingsPath, u"1,1\r\n");
        // The start-up reads the log settings: the desk's line keeps the usual fields.
        tree.WriteCp932(u"\\SHELVXGYO\\SXI\\logenv41.txt", u"49,簡単カウンター,011111000,3\r\n");
        LendingTreeSize size;
        size.titles = 20;
        size.users = 10;
        testing::StartDeskOnTree(size);
    }
};

TEST_F(CounterDeskTest, FailedDayStatisticsLeaveTheLoanStandingAndAreReported)
{
    // The day's statistics file cannot be written: a folder stands in its place.
    const UnicodeString statistics = DeskLending().files.statisticsFolder + u"\\S26\\KASI_toukei.9";
    ASSERT_EQ(plat::ForceDirectories(statistics), 0);
    CounterDesk desk;
    desk.view.userField = TreePupilNumber(0);
    desk.UserFieldEnter();
    boxes.clear();
    desk.view.lendingBookField = u"0123000003";
    desk.LendingBookEnter();

    ASSERT_EQ(desk.view.loans.size(), 1u);
    EXPECT_EQ(tree.Read(DeskLending().files.historyA),
              plat::Utf16ToUtf16Le(u"1,000003,20260410,9,1123260001,1,1,4\r\n"));
    const UnicodeString log = Log();
    EXPECT_NE(log.find(u",49,124,905,貸出統計記録エラー：,1/9/4/1/1/"), UnicodeString::npos) << plat::ToUtf8(log);
    ASSERT_FALSE(boxes.empty());
    EXPECT_NE(boxes.back().text.find(u"貸出統計("), UnicodeString::npos);
}

TEST_F(CounterDeskTest, ReturnCountsTheClassByItsNameAsTheFileHoldsItWhateverThisPcShows)
{
    // Class names in use; this PC shows classes as their number only.
    tree.WriteCp932(u"\\SHELVXGYO\\SXI\\KUMI.csv", u"1,さくら\r\n2,もみじ\r\n");
    tree.WriteCp932(kLendingRulesPath, tree.ReadCp932(kLendingRulesPath) + u"19,1\r\n");
    tree.WriteCp932(kClassDisplayModePath, u"2\r\n");
    ReadLendingRules(LendingRulesOptions::Desk());
    ReadClassList(ClassListOptions::Desk());
    ReadClassDisplayMode();
    ASSERT_TRUE(ClassListEnv().present);
    const UnicodeString pupil = TreePupilNumber(0);
    const UnicodeString file = users::UserFilePath(1, pupil);
    tree.WriteCp932(file, plat::ReplaceAll(tree.ReadCp932(file), u"\r\n5,1\r\n", u"\r\n5,2:もみじ\r\n"));

    CounterDesk desk;
    desk.view.userField = pupil;
    desk.UserFieldEnter();
    EXPECT_EQ(desk.lending.classText, u"2"); // as this PC shows it
    desk.view.lendingBookField = u"0123000003";
    desk.LendingBookEnter();
    desk.currentPage = kPageReturn;
    desk.view.returnBookField = u"0123000003";
    desk.ReturnBookEnter();

    ASSERT_EQ(desk.view.returns.size(), 1u);
    EXPECT_EQ(desk.returning.classNumber, 2);
    EXPECT_EQ(tree.Read(DeskLending().files.historyA),
              plat::Utf16ToUtf16Le(u"1,000003,20260410,9,1123260001,1,2,4\r\n"
                                   u"0,000003,20260410,9,1123260001,1,2,4\r\n"));
}

// A desk killed between a book's record and the pupil's count left the count
// wrong: at the limit the desk counts the pupil's books itself and the count
// takes their figure, down (it would refuse the pupil) or up (a count left
// too low lets the pupil past the limit).
TEST_F(CounterDeskTest, ACountAtTheLimitIsMendedFromTheBooksWhenThePupilIsShown)
{
    LendingRulesEnv().pupilLimit = 2;
    LendingRulesEnv().pupilHolidayLimit = 2;
    struct Case {
        int pupil;
        std::vector<int> books;
        int mended;
        bool notice;
    };
    const Case cases[] = {{0, {3}, 1, false}, {1, {5, 6, 7}, 3, true}};
    for (const Case& c : cases) {
        const UnicodeString pupil = TreePupilNumber(c.pupil);
        SCOPED_TRACE(plat::ToUtf8(pupil));
        for (int n : c.books)
            ASSERT_EQ(WriteBookLendingRecord(1, n, 1, static_cast<std::uint64_t>(plat::LeadingInt64(pupil)), 0, 0), 0);
        const UnicodeString zan = UserRemainingCountPath(1, pupil);
        ASSERT_EQ(plat::ForceDirectories(plat::ExtractFilePath(zan)), 0);
        tree.Write(zan, std::string("\x02\0\0\0\0\0\0\0", 8)); // two on loan

        CounterDesk desk;
        desk.view.userField = pupil;
        desk.UserFieldEnter();
        EXPECT_EQ(desk.view.userOnLoanText, plat::IntToStr(c.mended));
        EXPECT_EQ(desk.view.loanLimitNotice, c.notice);
        EXPECT_EQ(tree.Read(zan), std::string(1, static_cast<char>(c.mended)) + std::string(7, '\0'));
        EXPECT_NE(Log().find(u"004,913,利用者貸出残修正," + pupil + u"/2/" + plat::IntToStr(c.mended)),
                  UnicodeString::npos)
            << plat::ToUtf8(Log());
    }

    // A count that agrees with the books stands, at the limit too.
    const UnicodeString pupil = TreePupilNumber(0);
    CounterDesk desk;
    desk.view.userField = pupil;
    desk.UserFieldEnter();
    desk.view.lendingBookField = u"0123000004";
    desk.LendingBookEnter();
    desk.FinishKey();
    desk.view.userField = pupil;
    desk.UserFieldEnter();
    EXPECT_EQ(desk.view.userOnLoanText, u"2");
    EXPECT_TRUE(desk.view.loanLimitNotice);
}

// Another desk moves the books on after this desk's lines were made: the
// cancel undoes a line only while the record still shows that line's state.
TEST_F(CounterDeskTest, CancellingTickedLinesSkipsBooksAnotherDeskHasMovedOn)
{
    const UnicodeString pupil = TreePupilNumber(0);
    const std::uint64_t other = static_cast<std::uint64_t>(plat::LeadingInt64(TreePupilNumber(1)));
    const auto borrowerOf = [](int n) {
        LoanValues values;
        const int state = ReadBookLendingRecord(n, values);
        return state == kLent || state == kLentAndReserved ? values.borrowerText : UnicodeString(u"free");
    };
    CounterDesk desk;
    desk.view.userField = pupil;
    desk.UserFieldEnter();
    for (const char16_t* book : {u"0123000003", u"0123000004"}) {
        desk.view.lendingBookField = book;
        desk.LendingBookEnter();
    }
    ASSERT_EQ(desk.view.loans.size(), 2u);
    ASSERT_EQ(borrowerOf(3), pupil);
    ASSERT_EQ(borrowerOf(4), pupil);
    // The other desk takes book 3 back and lends it to another pupil.
    ASSERT_EQ(WriteBookLendingRecord(0, 3, 1, 0, 0, 0), 0);
    ASSERT_EQ(WriteBookLendingRecord(1, 3, 1, other, 0, 0), 0);
    desk.TickAll(kPageLending);
    desk.CancelTickedLoans();
    EXPECT_EQ(borrowerOf(3), TreePupilNumber(1)) << "not taken from its new borrower";
    EXPECT_EQ(borrowerOf(4), u"free") << "this desk's own loan is undone";

    // This desk takes back book 3 (from the other pupil) and book 7 (its own pupil's).
    ASSERT_EQ(WriteBookLendingRecord(1, 7, 1, static_cast<std::uint64_t>(plat::LeadingInt64(pupil)), 0, 0), 0);
    desk.currentPage = kPageReturn;
    for (const char16_t* book : {u"0123000003", u"0123000007"}) {
        desk.view.returnBookField = book;
        desk.ReturnBookEnter();
    }
    ASSERT_EQ(desk.view.returns.size(), 2u);
    ASSERT_EQ(borrowerOf(3), u"free");
    ASSERT_EQ(borrowerOf(7), u"free");
    // Book 3 goes out again at the other desk, to a third pupil.
    ASSERT_EQ(WriteBookLendingRecord(1, 3, 1, static_cast<std::uint64_t>(plat::LeadingInt64(TreePupilNumber(2))), 0,
                                     0),
              0);
    desk.TickAll(kPageReturn);
    desk.CancelTickedReturns();
    EXPECT_EQ(borrowerOf(7), pupil) << "this desk's own return is undone";
    EXPECT_EQ(borrowerOf(3), TreePupilNumber(2)) << "the return is not undone over the new loan";
}

// A book refused as not lent (scanned before any card, or on the return
// page) leaves nothing waiting: lent a moment later, it stays lent when
// another book is returned or the desk closes, and only the other book's
// return is recorded.
TEST_F(CounterDeskTest, ABookRefusedAsNotLentIsNeverReturnedLater)
{
    enum class Scan { UserField, ReturnPage };
    enum class Then { ReturnAnother, Close };
    struct Case {
        Scan scan;
        Then then;
        int refused, other; // the books
    };
    const Case cases[] = {{Scan::UserField, Then::ReturnAnother, 1, 2},
                          {Scan::UserField, Then::Close, 3, 4},
                          {Scan::ReturnPage, Then::ReturnAnother, 5, 6},
                          {Scan::ReturnPage, Then::Close, 7, 8}};
    const UnicodeString pupil = TreePupilNumber(0);
    const auto code = [](int n) { return u"0123" + plat::IntToStrZ(n, 6); };
    const auto returnsOf = [&](int n) {
        const UnicodeString lines = plat::Utf16LeToUtf16(tree.Read(DeskLending().files.historyA));
        int count = 0;
        for (std::size_t at = lines.find(u"0," + plat::IntToStrZ(n, 6) + u","); at != UnicodeString::npos;
             at = lines.find(u"0," + plat::IntToStrZ(n, 6) + u",", at + 1))
            count += at == 0 || lines[at - 1] == u'\n';
        return count;
    };
    const auto onLoan = [&] {
        const std::string zan = tree.Read(UserRemainingCountPath(1, pupil));
        const std::string counters = tree.Read(DeskLending().files.countersFile);
        return std::make_pair(static_cast<int>(plat::GetI16(zan, 0)), static_cast<int>(plat::GetI16(counters, 4)));
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("books " + std::to_string(c.refused) + " and " + std::to_string(c.other));
        {
            CounterDesk before; // the other book went out earlier
            before.view.userField = pupil;
            before.UserFieldEnter();
            before.view.lendingBookField = code(c.other);
            before.LendingBookEnter();
            ASSERT_EQ(before.view.loans.size(), 1u);
        }
        const auto [pupilBefore, libraryBefore] = onLoan();
        CounterDesk desk;
        if (c.scan == Scan::UserField) {
            desk.view.userField = code(c.refused);
            desk.UserFieldEnter();
        } else {
            desk.PageKey(kPageReturn);
            desk.view.returnBookField = code(c.refused);
            desk.ReturnBookEnter();
        }
        EXPECT_EQ(desk.view.returnInfo.substr(0, 8), u"未貸出の資料！/");
        EXPECT_FALSE(desk.ReturnPending());

        desk.PageKey(kPageLending);
        desk.view.userField = pupil;
        desk.UserFieldEnter();
        desk.view.lendingBookField = code(c.refused);
        desk.LendingBookEnter();
        ASSERT_EQ(desk.view.loans.size(), 1u);
        if (c.then == Then::ReturnAnother) {
            desk.PageKey(kPageReturn);
            desk.view.returnBookField = code(c.other);
            desk.ReturnBookEnter();
            ASSERT_EQ(desk.view.returns.size(), 1u);
            EXPECT_NE(desk.view.returns[0].text.find(u"," + code(c.other).substr(4)), UnicodeString::npos);
        } else {
            desk.RecordPendingAtClose();
        }

        LoanValues loan;
        EXPECT_EQ(ReadBookLendingRecord(c.refused, loan), kLent);
        EXPECT_EQ(loan.borrowerText, pupil);
        EXPECT_EQ(returnsOf(c.refused), 0);
        const int returned = c.then == Then::ReturnAnother ? 1 : 0;
        EXPECT_EQ(returnsOf(c.other), returned);
        EXPECT_EQ(onLoan(), std::make_pair(pupilBefore + 1 - returned, libraryBefore + 1 - returned));
    }
}

// The count shown is the count as the commit left it: a book of the pupil's
// scanned again for him goes back and out (two, not three, and no limit
// notice at two of three), and a loan refused at its record's lock leaves it
// where it stood.
TEST_F(CounterDeskTest, TheCountShownIsTheCountWrittenAfterADoubleScanOrARefusal)
{
    LendingRulesEnv().pupilLimit = 3;
    LendingRulesEnv().pupilHolidayLimit = 3;
    const UnicodeString pupil = TreePupilNumber(0);
    const UnicodeString zan = UserRemainingCountPath(1, pupil);
    CounterDesk desk;
    desk.view.userField = pupil;
    desk.UserFieldEnter();
    for (const char16_t* book : {u"0123000003", u"0123000004", u"0123000004"}) {
        desk.view.lendingBookField = book;
        desk.LendingBookEnter();
    }
    EXPECT_EQ(plat::GetI16(tree.Read(zan), 0), 2);
    EXPECT_EQ(desk.view.userOnLoanText, u"2");
    EXPECT_FALSE(desk.view.loanLimitNotice);

    SetLocking(3, 0);
    HoldLock(BookLoanLockName(5), 7);
    boxes.clear();
    desk.view.lendingBookField = u"0123000005";
    desk.LendingBookEnter();
    ASSERT_FALSE(boxes.empty());
    EXPECT_NE(boxes[0].text.find(u"端末7"), UnicodeString::npos);
    EXPECT_EQ(plat::GetI16(tree.Read(zan), 0), 2);
    EXPECT_EQ(DeskLending().shown.userOnLoan, 2);
    EXPECT_EQ(desk.view.userOnLoanText, u"2");

    plat::DeleteFile(LockFilePath(BookLoanLockName(5)));
    desk.view.lendingBookField = u"0123000005";
    desk.LendingBookEnter();
    EXPECT_EQ(desk.view.userOnLoanText, u"3");
    EXPECT_TRUE(desk.view.loanLimitNotice);
}

// A count or counter lock another terminal left: the loan stands, and the
// follow-up names the part not written and the terminal the lock file names,
// as a refused record lock is named; the time-out is in the day log.
TEST_F(CounterDeskTest, ARefusedCountOrCounterLockNamesItsHolder)
{
    struct Case {
        UnicodeString lock;
        const char16_t* part;
    };
    const UnicodeString pupil = TreePupilNumber(0);
    const Case cases[] = {{UserRemainingCountLockName(1, pupil), u"利用者貸出数(-999)"},
                          {LendingCountersLockName(), u"貸出数(-999)"}};
    SetLocking(3, 0);
    int book = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(plat::ToUtf8(c.lock));
        HoldLock(c.lock, 2);
        boxes.clear();
        CounterDesk desk;
        desk.view.userField = pupil;
        desk.UserFieldEnter();
        desk.view.lendingBookField = u"0123" + plat::IntToStrZ(book++, 6);
        desk.LendingBookEnter();
        ASSERT_EQ(desk.view.loans.size(), 1u);
        ASSERT_EQ(boxes.size(), 1u);
        // A lock as young as a live take's is in use: the staff are to try again.
        EXPECT_EQ(boxes[0].text, u"貸出の記録に失敗したものがあります：" + UnicodeString(c.part) + u"\n（端末2が排他「" +
                                     c.lock + u"」を使用中です。しばらくしてから、もう一度やり直して下さい。）");
        EXPECT_NE(Log().find(u",803,排他制御タイムオーバー," + c.lock + u"/0,"), UnicodeString::npos)
            << plat::ToUtf8(Log());
        plat::DeleteFile(LockFilePath(c.lock));
    }
}

// The next pupil's card scanned into the book field loads him with a list of
// his own loans only.
TEST_F(CounterDeskTest, TheNextPupilsListStartsEmpty)
{
    CounterDesk desk;
    desk.view.userField = TreePupilNumber(0);
    desk.UserFieldEnter();
    desk.view.lendingBookField = u"0123000003";
    desk.LendingBookEnter();
    ASSERT_EQ(desk.view.loans.size(), 1u);
    desk.PageKey(kPageLending);
    desk.view.lendingBookField = TreePupilNumber(1);
    desk.LendingBookEnter();
    EXPECT_EQ(desk.lending.userId, TreePupilNumber(1));
    EXPECT_TRUE(desk.view.loans.empty());
    desk.view.lendingBookField = u"0123000004";
    desk.LendingBookEnter();
    ASSERT_EQ(desk.view.loans.size(), 1u);
    EXPECT_NE(desk.view.loans[0].text.find(u"," + TreePupilNumber(1) + u",000004"), UnicodeString::npos);
}

// Book labels of 11 to 14 characters under the tail option, in the lending
// and return fields and in the user field (where a book begins a return);
// without the option the user field refuses only what no layout is as long as.
TEST_F(CounterDeskTest, TheTailOptionReadsLongLabelsInEveryScanField)
{
    SystemEnv().trailingDigitsRule = 6;
    CounterDesk desk;
    desk.view.userField = TreePupilNumber(0);
    desk.UserFieldEnter();
    desk.view.lendingBookField = u"12300000003";
    desk.LendingBookEnter();
    ASSERT_EQ(desk.view.loans.size(), 1u);
    desk.currentPage = kPageReturn;
    desk.view.returnBookField = u"123000000003";
    desk.ReturnBookEnter();
    ASSERT_EQ(desk.view.returns.size(), 1u);
    EXPECT_EQ(tree.Read(DeskLending().files.historyA),
              plat::Utf16ToUtf16Le(u"1,000003,20260410,9,1123260001,1,1,4\r\n"
                                   u"0,000003,20260410,9,1123260001,1,1,4\r\n"));

    boxes.clear();
    CounterDesk second;
    second.view.userField = u"12300000000004";
    second.UserFieldEnter();
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(second.view.returnInfo.substr(0, 7), u"未貸出の資料！");

    SystemEnv().trailingDigitsRule = 0;
    CounterDesk third;
    third.view.userField = u"000004"; // typed by hand: the book of that number
    third.UserFieldEnter();
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(third.view.returnInfo.substr(0, 7), u"未貸出の資料！");
    third.view.userField = u"12300000000004";
    third.UserFieldEnter();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, u"12300000000004 は、処理できないバーコードです！");
}

} // namespace
} // namespace sx::desk
