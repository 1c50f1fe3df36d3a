#include "lending/LendingRecount.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "common/SchoolSettings.h"
#include "lending/BookLoanRecords.h"
#include "lending/LendingCounters.h"
#include "lending/LendingHistories.h"
#include "lending/tests/LendingFixture.h"
#include "platform/ByteOrder.h"
#include "platform/FileIO.h"
#include "platform/Paths.h"

namespace {

using namespace sx::lending;

constexpr const char16_t* kInfo = u"\\SHELVXGYO\\KASITOUKEI41\\kasi_info.2026";
constexpr const char16_t* kJuneB = u"\\SHELVXGYO\\KASIKIROKU_B\\2026\\kasikirokuB.6";

std::string LoanFile(std::initializer_list<std::pair<int, int>> slotFlags)
{
    std::string file(32000, '\0');
    for (const auto& [slot, flag] : slotFlags)
        file[static_cast<std::size_t>(slot) * 32 + 23] = static_cast<char>(flag);
    return file;
}

std::string Event(int event, int dayIndex)
{
    LendingEvent e;
    e.event = event;
    e.accessionText = u"000001";
    e.userNumberText = u"1123190042";
    e.dayIndex = dayIndex;
    return LendingLogRecord(e);
}

class LendingRecountTest : public fixture::LendingFixture {
protected:
    // 12 June: day index 73.
    LendingRecountTest() { StartOn(2026, 6, 12); }
};

TEST_F(LendingRecountTest, CountsRecordsHistoryAndReservations)
{
    // Lent flags: only an exact 1 is on loan.
    tree.Write(u"\\SHELVXGYO\\KASIKIROKU41\\Kbook_0", LoanFile({{0, 1}, {1, 2}, {2, -1}, {999, 1}}));
    tree.Write(u"\\SHELVXGYO\\KASIKIROKU41\\Kbook_3", LoanFile({{5, 1}}));
    // Names outside the family are never read.
    tree.Write(u"\\SHELVXGYO\\KASIKIROKU41\\Kbook_03", LoanFile({{0, 1}}));
    tree.Write(u"\\SHELVXGYO\\KASIKIROKU41\\Kbook_1000", LoanFile({{0, 1}}));
    tree.Write(u"\\SHELVXGYO\\KASIKIROKU41\\Kbook_x", LoanFile({{0, 1}}));
    // Loans on days 70 and 73 (twice), a return on 73.
    tree.Write(kJuneB, Event(1, 70) + Event(1, 73) + Event(0, 73) + Event(1, 73));
    // Two reservations (one with two reserving persons); the notice file and other names are none.
    tree.WriteCp932(u"\\SHELVXGYO\\YOYAKU\\Y000001.txt", u"9,1123190042\r\n1,memo\r\n9,2123000005\r\n");
    tree.WriteCp932(u"\\SHELVXGYO\\YOYAKU\\Y000002.txt", u"\r\n");
    tree.WriteCp932(u"\\SHELVXGYO\\YOYAKU\\引当連絡.txt", u"9,1123190042\r\n");
    tree.WriteCp932(u"\\SHELVXGYO\\YOYAKU\\Y000003.bak", u"9,1123190042\r\n");

    const LendingRecount count = RecountLending();
    EXPECT_EQ(count.itemsOnLoan, 3);
    EXPECT_EQ(count.loansToday, 2);
    EXPECT_EQ(count.loansPerDay[70], 1);
    EXPECT_EQ(count.loansPerDay[73], 2);
    EXPECT_EQ(count.reservations, 2);
    EXPECT_EQ(count.reservingPersons, 2);
}

TEST_F(LendingRecountTest, RewritesOnlyTheCurrentMonthInTheCountersAndTodayOnlyWhenQuiet)
{
    std::string info(808, '\0');
    plat::PutI16(info, 0, 250);         // loans of the year: kept
    plat::PutI16(info, 4, 99);          // items on loan: recounted
    plat::PutI16(info, 6, 7);           // reservations: recounted
    plat::PutI16(info, 8 + 40 * 2, 12); // a May day: kept
    plat::PutI16(info, 8 + 65 * 2, 5);  // 4 June, no loans in the history: 0
    plat::PutI16(info, 8 + 73 * 2, 4);  // today, as a killed desk left it: the history's 1
    tree.Write(kInfo, info);
    tree.Write(u"\\SHELVXGYO\\KASIKIROKU41\\Kbook_0", LoanFile({{3, 1}}));
    tree.Write(kJuneB, Event(1, 70) + Event(1, 73));

    ASSERT_EQ(CountLendingAndReservations(), 0);
    std::string expected(808, '\0');
    plat::PutI16(expected, 0, 250);
    plat::PutI16(expected, 4, 1);
    plat::PutI16(expected, 8 + 40 * 2, 12);
    plat::PutI16(expected, 8 + 70 * 2, 1);
    plat::PutI16(expected, 8 + 73 * 2, 1);
    EXPECT_EQ(tree.Read(kInfo), expected);
    EXPECT_EQ(DeskLending().shown.itemsOnLoan, 1);
    EXPECT_EQ(DeskLending().shown.loansToday, 1);

    // A loan record or count lock standing: a loan may be half written, so
    // the items on loan and today's loans are left for the next recount; the
    // settled days are written all the same.
    SetLocking(3, 0);
    plat::PutI16(info, 4, 99);
    tree.Write(kInfo, info);
    for (const char16_t* lock : {u"BKkasi0", u"userkasizanS19"}) {
        HoldLock(lock, 7);
        ASSERT_EQ(CountLendingAndReservations(), 0);
        const std::string written = tree.Read(kInfo);
        EXPECT_EQ(plat::GetI16(written, 4), 99) << plat::ToUtf8(lock);
        EXPECT_EQ(plat::GetI16(written, 8 + 73 * 2), 4) << plat::ToUtf8(lock);
        EXPECT_EQ(plat::GetI16(written, 8 + 65 * 2), 0) << plat::ToUtf8(lock);
        plat::DeleteFile(sx::LockFilePath(lock));
    }
    ASSERT_EQ(CountLendingAndReservations(), 0);
    EXPECT_EQ(plat::GetI16(tree.Read(kInfo), 4), 1);
    EXPECT_EQ(plat::GetI16(tree.Read(kInfo), 8 + 73 * 2), 1);
}

TEST_F(LendingRecountTest, AnEmptyTreeGivesZeros)
{
    tree.Write(kInfo, std::string(4, '\x01') + std::string(4, '\x05') + std::string(800, '\0'));
    DeskLending().shown = {9, 9, 9, 9, 9};
    ASSERT_EQ(CountLendingAndReservations(), 0);
    const ShownCounters& shown = DeskLending().shown;
    EXPECT_EQ(shown.itemsOnLoan, 0);
    EXPECT_EQ(shown.loansToday, 0);
    EXPECT_EQ(shown.reservations, 0);
    EXPECT_EQ(shown.reservingPersons, 0);
    EXPECT_EQ(tree.Read(kInfo), std::string(4, '\x01') + std::string(804, '\0'));
}

TEST_F(LendingRecountTest, AMissingCountersFileStaysMissing)
{
    tree.Write(u"\\SHELVXGYO\\KASIKIROKU41\\Kbook_0", LoanFile({{3, 1}}));
    ASSERT_EQ(CountLendingAndReservations(), 0);
    EXPECT_FALSE(tree.Exists(kInfo));
    EXPECT_EQ(DeskLending().shown.itemsOnLoan, 1);

    // Nor does it wait for the counter's lock, held by another terminal.
    SetLocking(3, 1);
    HoldLock(u"kasiinfo2026", 7);
    const int pauses = tree.pauses;
    ASSERT_EQ(CountLendingAndReservations(), 0);
    EXPECT_EQ(tree.pauses, pauses) << "no wait for a file that is not there";
    EXPECT_FALSE(tree.Exists(kInfo));
}

TEST_F(LendingRecountTest, ARefusedLockWritesNothing)
{
    SetLocking(3, 1);
    tree.Write(kInfo, std::string(808, '\0'));
    tree.Write(u"\\SHELVXGYO\\KASIKIROKU41\\Kbook_0", LoanFile({{3, 1}}));
    HoldLock(u"kasiinfo2026", 7);
    EXPECT_EQ(CountLendingAndReservations(), 0);
    EXPECT_EQ(tree.Read(kInfo), std::string(808, '\0'));
}

// A desk killed between a book's record and the borrower's count leaves the
// count too high or too low for good; the recount reads every book-loan
// record anyway and sets each count to what they show, either way, logged.
TEST_F(LendingRecountTest, EveryCountThatDisagreesWithTheRecordsIsMendedBothWays)
{
    sx::SchoolEnv().schoolNumber3 = u"123";
    std::string file(32000, '\0');
    int slot = 0;
    const auto lend = [&](std::uint64_t number, int books) {
        for (int i = 0; i < books; ++i, ++slot) {
            BookLoanRecord r;
            r.userNumber = number;
            r.lentFlag = 1;
            r.userKind = static_cast<std::int8_t>(number / 1000000000ULL);
            std::string bytes(32, '\0');
            EncodeBookLoanRecord(r, bytes);
            file.replace(static_cast<std::size_t>(slot) * 32, 32, bytes);
        }
    };
    const auto count = [](int n) {
        std::string b(8, '\0');
        plat::PutI16(b, 0, static_cast<std::int16_t>(n));
        return b;
    };
    struct Case {
        const char16_t* number;
        int books;      // lent to the user in the records
        int stored;     // the count file's value; -1 no file
        int afterwards; // -1 no file
    };
    const Case cases[] = {
        {u"1123190042", 3, 1, 3},  // too low: raised
        {u"1123190043", 1, 4, 1},  // too high: lowered
        {u"1123200001", 1, 1, 1},  // agrees: untouched
        {u"2123000005", 2, -1, 2}, // books and no count file: written
        {u"3123000007", 0, 2, 0},  // a count without a book
        {u"1123190044", 0, -1, -1},
    };
    for (const Case& c : cases) {
        lend(static_cast<std::uint64_t>(plat::LeadingInt64(c.number)), c.books);
        const int kind = c.number[0] - u'0';
        if (c.stored >= 0)
            tree.Write(UserRemainingCountPath(kind, c.number), count(c.stored));
    }
    tree.Write(u"\\SHELVXGYO\\KASIKIROKU41\\Kbook_0", file);
    // Not a name a count is written under (a pupil of year 20 in the folder of 19): left alone.
    tree.Write(u"\\SHELVXGYO\\KASIKOZIN41\\S19\\200009_zan", count(5));
    // A FIFO and a folder under a count's name: no count, read without a wait, left as they are.
    const std::filesystem::path fifo = plat::ResolvePath(u"\\SHELVXGYO\\KASIKOZIN41\\S19\\190045_zan");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    const std::filesystem::path folder = plat::ResolvePath(u"\\SHELVXGYO\\KASIKOZIN41\\S19\\190046_zan");
    std::filesystem::create_directories(folder);

    ASSERT_EQ(CountLendingAndReservations(), 0);
    EXPECT_EQ(DeskLending().shown.itemsOnLoan, 7);
    for (const Case& c : cases) {
        SCOPED_TRACE(plat::ToUtf8(c.number));
        const std::string bytes = tree.Read(UserRemainingCountPath(c.number[0] - u'0', c.number));
        if (c.afterwards < 0) {
            EXPECT_TRUE(bytes.empty());
            continue;
        }
        EXPECT_EQ(bytes, count(c.afterwards));
        const UnicodeString line = u"004,913,利用者貸出残修正," + UnicodeString(c.number) + u"/" +
                                   plat::IntToStr(std::max(c.stored, 0)) + u"/" + plat::IntToStr(c.afterwards);
        EXPECT_EQ(Log().find(line) != UnicodeString::npos, c.stored != c.afterwards) << plat::ToUtf8(Log());
    }
    EXPECT_EQ(tree.Read(u"\\SHELVXGYO\\KASIKOZIN41\\S19\\200009_zan"), count(5));
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    int mends = 0;
    for (std::size_t at = Log().find(u"利用者貸出残修正"); at != UnicodeString::npos;
         at = Log().find(u"利用者貸出残修正", at + 1))
        ++mends;
    EXPECT_EQ(mends, 4) << plat::ToUtf8(Log());
}

} // namespace

namespace {

using namespace sx::lending;

// A start reads the counts of the count locks this terminal left (with
// locking on, where a stopped commit shows), every count without locking;
// the recount link mends every count.
TEST_F(LendingRecountTest, AStartMendsTheCountsOfTheCountLocksItLeftAndTheLinkEveryCount)
{
    sx::SchoolEnv().schoolNumber3 = u"123";
    const auto count = [](int n) {
        std::string b(8, '\0');
        plat::PutI16(b, 0, static_cast<std::int16_t>(n));
        return b;
    };
    const char16_t* const left = u"1123190042";  // of the count lock left standing
    const char16_t* const other = u"1123200001"; // of another count lock
    const auto lay = [&] {
        std::string file(32000, '\0');
        int slot = 0;
        for (const char16_t* number : {left, left, other}) {
            BookLoanRecord r;
            r.userNumber = static_cast<std::uint64_t>(plat::LeadingInt64(number));
            r.lentFlag = 1;
            r.userKind = 1;
            std::string bytes(32, '\0');
            EncodeBookLoanRecord(r, bytes);
            file.replace(static_cast<std::size_t>(slot++) * 32, 32, bytes);
        }
        tree.Write(u"\\SHELVXGYO\\KASIKIROKU41\\Kbook_0", file);
        tree.Write(UserRemainingCountPath(1, left), count(1));
        tree.Write(UserRemainingCountPath(1, other), count(0));
    };
    const std::vector<UnicodeString> released = {UserRemainingCountLockName(1, left), u"BKkasi0", u"kasiinfo2026",
                                                  u"userkasinenS20"};

    SetLocking(3, 0);
    lay();
    const CountMend atStart = MendAtStart(released);
    EXPECT_FALSE(atStart.everyone);
    EXPECT_EQ(atStart.countLocks, std::vector<UnicodeString>{UserRemainingCountLockName(1, left)});
    ASSERT_EQ(CountLendingAndReservations(atStart), 0);
    EXPECT_EQ(tree.Read(UserRemainingCountPath(1, left)), count(2));
    EXPECT_EQ(tree.Read(UserRemainingCountPath(1, other)), count(0));
    ASSERT_EQ(CountLendingAndReservations(), 0);
    EXPECT_EQ(tree.Read(UserRemainingCountPath(1, other)), count(1));

    // The kiosk's start mends what its own leftovers cover, and nothing without one.
    lay();
    MendStoppedCommits({});
    EXPECT_EQ(tree.Read(UserRemainingCountPath(1, left)), count(1));
    MendStoppedCommits(released);
    EXPECT_EQ(tree.Read(UserRemainingCountPath(1, left)), count(2));
    EXPECT_EQ(tree.Read(UserRemainingCountPath(1, other)), count(0));

    SetLocking(0, 0);
    lay();
    EXPECT_TRUE(MendAtStart({}).everyone);
    ASSERT_EQ(CountLendingAndReservations(MendAtStart({})), 0);
    EXPECT_EQ(tree.Read(UserRemainingCountPath(1, left)), count(2));
    EXPECT_EQ(tree.Read(UserRemainingCountPath(1, other)), count(1));
}

} // namespace
