/*
 * Checks the rebuild of the lending statistics: made-up histories go into a temporary tree, a
 * rebuild reads them, and the files it leaves in two provisional folders are compared with
 * counters worked out by hand. Text histories (A) and binary records (B) have their own entry
 * points, and RunRebuild takes either source and also leaves remaining counts, copied counters and
 * markers. The failure tests tie a return code to a stage: -1 when leftovers cannot be removed, -2
 * when a history cannot be read, -3 when a file cannot be written. Histories must be in place
 * before the call, since the rebuild reads them during it.
 */
#include "statistics/StatisticsRebuild.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "StatisticsFixture.h"
#include "lending/BookLoanRecords.h"
#include "lending/LendingHistories.h"
#include "lending/UserLookup.h"
#include "common/SchoolSettings.h"
#include "platform/StringList.h"

namespace {

using namespace sx::statistics;

// The rebuild writes to these two folders. The live statistics folder has the same name without
// the k_ prefix, so a wrong prefix here would test the wrong tree.
constexpr const char16_t* kStats = u"\\SHELVXGYO\\k_KASITOUKEI41";
constexpr const char16_t* kPersons = u"\\SHELVXGYO\\k_KASIKOZIN41";

// Builds a whole expected file: zero bytes everywhere except the given 16-bit values. Comparing a
// file with it therefore also proves that no other cell was touched. The keys are byte offsets,
// not cell indexes, so callers multiply by 2 themselves.
std::string Int16At(std::size_t size, std::initializer_list<std::pair<std::size_t, int>> values)
{
    std::string b(size, '\0');
    for (const auto& [at, v] : values)
        plat::PutI16(b, at, static_cast<std::int16_t>(v));
    return b;
}

// Byte offset of one cell in a day file. The first two bytes hold the day's total, then come 11
// groups of 21 class numbers, which gives 2 + 231 * 2 = 464 bytes. Group 9, class 3 is cell 9 * 21
// + 3 = 192, at byte 386.
std::size_t CellAt(int classGroup, int classNumber)
{
    return static_cast<std::size_t>(2 + (classGroup * 21 + classNumber) * 2);
}

class RebuildTest : public fixture::StatisticsFixture {
protected:
    // Writes one month's text history as UTF-16LE. The month is the file's extension without a
    // leading zero, so April 2026 is 2026\kasikirokuA.4. Calling it again for the same month
    // replaces what the rebuild will read.
    void History(int year, int month, UnicodeStringView lines) const
    {
        const UnicodeString folder = u"\\SHELVXGYO\\KASIKIROKU_A\\" + plat::IntToStr(year);
        plat::ForceDirectories(folder);
        tree.Write(folder + u"\\kasikirokuA." + plat::IntToStr(month), plat::Utf16ToUtf16Le(lines));
    }
    // Writes the same kind of month for source B by joining the encoded records without
    // separators, so their order in the vector is their order in the file. The tests of repeated
    // loans depend on that order.
    void Records(int year, int month, const std::vector<sx::lending::LendingEvent>& events) const
    {
        std::string bytes;
        for (const auto& e : events)
            bytes += sx::lending::LendingLogRecord(e);
        const UnicodeString folder = u"\\SHELVXGYO\\KASIKIROKU_B\\" + plat::IntToStr(year);
        plat::ForceDirectories(folder);
        tree.Write(folder + u"\\kasikirokuB." + plat::IntToStr(month), bytes);
    }
    // Takes the classification group from the history itself. With the recheck left on, the group
    // would come from the book's record, and most tests here register no books.
    RebuildOptions Recorded() const
    {
        RebuildOptions o;
        o.recheckClassification = false;
        return o;
    }
};

TEST_F(RebuildTest, TextHistoriesGiveTheDayBookAndUserFiles)
{
    // Two good loans of one book, one good loan by a general user, and nine lines that must not
    // count, each spoiled in one respect so that a single missing check shows up in the totals.
    History(2026, 4,
            u"1,000012,20260415,14,1123250001,2,3,9\r\n"   // grade 2 (entered 2025), class 3
            u"1,000012,20260415,14,1123250001,2,3,9\r\n"   // the same line again counts again
            u"0,000012,20260420,19,1123250001,2,3,9\r\n"   // a return
            u"10,000013,20260420,19,1123250001,2,3,9\r\n"  // another kind
            u"1,000013,20260420,19,1123250001,2,3\r\n"     // seven fields
            u"1,000014,20260420,19,4123000001,0,0,1\r\n"   // no user kind
            u"1,000014,20260420,19,1123,2,3,1\r\n"         // a user number that is not ten digits
            u"1,000014,20261320,19,1123250001,2,3,1\r\n"   // month 13
            u"1,000014,20260420,400,1123250001,2,3,1\r\n"  // day index past 371
            u"1,000000,20260420,19,1123250001,2,3,1\r\n"   // no accession number
            u"1,000015,20260420,19,1123250002,5,3,1\r\n"   // a grade past the school's
            u"1,001005,20260421,20,3123001234,0,0,12\r\n");// a general user, classification past 10
    History(2025, 3, u"1,001005,20260305,345,2123000002,0,0,4\r\n"); // 5 March 2026 counts in 2025

    RebuildOutcome outcome;
    ASSERT_EQ(RebuildFromRecordsA(Recorded(), outcome), 0);
    // Every line is an event, even one with too few fields: twelve in April and one in March. Four
    // of them count: the repeated pupil loan twice, the general user's loan and the March loan.
    EXPECT_EQ(outcome.events, 13);
    EXPECT_EQ(outcome.counted, 4);
    EXPECT_EQ(outcome.outOfRange, 4);

    const UnicodeString y2026 = UnicodeString(kStats) + u"\\2026";
    // The folder comes from the user number: a first digit of 1 gives S plus digits five and six,
    // so 1123250001 goes to S25, while 2 gives T and 3 gives E. The extension is the day index.
    EXPECT_EQ(tree.Read(y2026 + u"\\S25\\KASI_toukei.14"), Int16At(464, {{0, 2}, {CellAt(9, 3), 2}}));
    // The line carries classification 12, but the last group in the file is 10, so the loan is
    // counted there. Without that cap the cell would lie beyond the 464 bytes.
    EXPECT_EQ(tree.Read(y2026 + u"\\E\\KASI_toukei.20"), Int16At(464, {{0, 1}, {CellAt(10, 0), 1}}));
    EXPECT_EQ(tree.Read(UnicodeString(kStats) + u"\\2025\\T\\KASI_toukei.345"), Int16At(464, {{0, 1}, {CellAt(4, 0), 1}}));
    // A book file holds 1000 records of 28 bytes, one 16-bit cell per calendar month. Book 12 is
    // record 11 of Tbook_0, and April is cell 3. Book 1005 is record (1005 - 1) % 1000 = 4 of
    // Tbook_1.
    EXPECT_EQ(tree.Read(y2026 + u"\\Tbook_0"), Int16At(28000, {{11 * 28 + 3 * 2, 2}}));
    EXPECT_EQ(tree.Read(y2026 + u"\\Tbook_1"), Int16At(28000, {{4 * 28 + 3 * 2, 1}}));
    EXPECT_EQ(tree.Read(UnicodeString(kStats) + u"\\2025\\Tbook_1"), Int16At(28000, {{4 * 28 + 2 * 2, 1}}));
    // A user's file is named after the last six digits of the number and has its months in
    // calendar order too, so April is at byte 6 and March at byte 4.
    EXPECT_EQ(tree.Read(UnicodeString(kPersons) + u"\\2026\\S25\\250001_nendo"), Int16At(32, {{3 * 2, 2}}));
    EXPECT_EQ(tree.Read(UnicodeString(kPersons) + u"\\2026\\E\\001234_nendo"), Int16At(32, {{3 * 2, 1}}));
    EXPECT_EQ(tree.Read(UnicodeString(kPersons) + u"\\2025\\T\\000002_nendo"), Int16At(32, {{2 * 2, 1}}));
    // Day 19 appears only on lines that do not count, so its file must not even be created.
    EXPECT_FALSE(tree.Exists(y2026 + u"\\S25\\KASI_toukei.19"));
    // No staff loan counts in 2026, yet the staff folder is there: the year's folders do not
    // depend on having loans to put in them.
    EXPECT_TRUE(plat::DirectoryExists(UnicodeString(kPersons) + u"\\2026\\T"));
    EXPECT_NE(Log().find(u"再構成対象外の貸出記録"), UnicodeString::npos);
    // The live folders are only read.
    EXPECT_FALSE(plat::DirectoryExists(u"\\SHELVXGYO\\KASITOUKEI41\\2026\\S25"));
}

TEST_F(RebuildTest, ClassNamesAndTheRecheckOfClassifications)
{
    // With class names in use, the class field may hold a name, which has to be found in the class
    // list read below. The list must be loaded before the rebuild, or the first line could not
    // resolve to class 3.
    StatsEnv().classNamesInUse = true;
    plat::TStringList classes;
    classes.Add(u"3,ひまわり");
    classes.Add(u"4,さくら");
    sx::ReadClassList(classes, sx::ClassListEnv());
    RegisterBook(20, u"絵本");
    sx::WriteTextRecord(sx::ShortBookRecord, 20, u"00,000020,$v1,$TE本,$bE,$$");
    sx::WriteTextRecord(sx::ShortBookRecord, 21, u"00,000021,$v1,$TK本,$bK913,$$");
    History(2026, 5,
            u"1,000020,20260501,30,1123250001,2,ひまわり,1\r\n"  // by the class list: 3
            u"1,000021,20260501,30,1123250001,2,3,1\r\n"         // digits: no look-up
            u"1,000021,20260501,30,1123250001,2,すみれ,1\r\n");   // not in the list: left out
    // Default options leave the recheck on. The histories all say group 1, so the counts in groups
    // 7 and 10 below can only come from the book data.
    RebuildOptions recheck;
    RebuildOutcome outcome;
    ASSERT_EQ(RebuildFromRecordsA(recheck, outcome), 0);
    EXPECT_EQ(outcome.counted, 2);
    EXPECT_EQ(tree.Read(UnicodeString(kStats) + u"\\2026\\S25\\KASI_toukei.30"),
              Int16At(464, {{0, 2}, {CellAt(7, 3), 1}, {CellAt(10, 3), 1}}));
    using sx::lending::ClassNumberRule;
    // Only the part after the colon is looked up, so the 2 in front does not affect the result. A
    // name missing from the list gives -9, which cannot be mistaken for a class number.
    EXPECT_EQ(sx::lending::ClassNumberFromName(u"2:さくら", ClassNumberRule::NameAfterColon), 4);
    EXPECT_EQ(sx::lending::ClassNumberFromName(u"ばら", ClassNumberRule::NameAfterColon), -9);
}

// Source B drops a loan that equals the last one counted, unlike source A, where the same line
// twice counts twice. Here the second loan is dropped, but the last one counts because book 6 was
// counted in between: 1 + 1 + 1 = 3.
TEST_F(RebuildTest, BinaryRecordsCountARepeatedRecordOnce)
{
    const sx::lending::LendingEvent loan{1, u"5", u"2123000002", 20260612, 72, 0, 0, 5};
    sx::lending::LendingEvent other = loan;
    other.accessionText = u"6";
    sx::lending::LendingEvent ret = loan;
    ret.event = 0;
    Records(2026, 6, {loan, loan, other, ret, loan});
    RebuildOutcome outcome;
    ASSERT_EQ(RebuildFromRecordsB(Recorded(), outcome), 0);
    EXPECT_EQ(outcome.events, 5);
    EXPECT_EQ(outcome.counted, 3);
    // Book 5 is record 4 and book 6 is record 5, with June in cell 5. The day file does not tell
    // books apart, so all three loans fall into one cell.
    EXPECT_EQ(tree.Read(UnicodeString(kStats) + u"\\2026\\T\\KASI_toukei.72"), Int16At(464, {{0, 3}, {CellAt(5, 0), 3}}));
    EXPECT_EQ(tree.Read(UnicodeString(kStats) + u"\\2026\\Tbook_0"),
              Int16At(28000, {{4 * 28 + 5 * 2, 2}, {5 * 28 + 5 * 2, 1}}));
}

// A loan equal to the last one counted is passed over whatever lies between,
// so a book scanned twice for one pupil (loan, return, loan) counts once; the
// same loans on another day count again.
TEST_F(RebuildTest, ALoanEqualToTheLastOneCountedCountsOnce)
{
    const sx::lending::LendingEvent loan{1, u"5", u"1123250001", 20260612, 72, 2, 3, 5};
    sx::lending::LendingEvent ret = loan;
    ret.event = 0;
    sx::lending::LendingEvent nextDay = loan;
    nextDay.date = 20260613;
    nextDay.dayIndex = 73;
    sx::lending::LendingEvent returnNextDay = nextDay;
    returnNextDay.event = 0;
    sx::lending::LendingEvent otherBook = loan;
    otherBook.accessionText = u"6";
    sx::lending::LendingEvent otherPupil = loan;
    otherPupil.userNumberText = u"1123250002";
    sx::lending::LendingEvent notAPupilNumber = loan;
    notAPupilNumber.userNumberText = u"4123250001";
    sx::lending::LendingEvent gradeOutOfRange = loan;
    gradeOutOfRange.grade = 9;
    // The expected value is the June count of book 5 over all users, not the number of loans
    // counted in the run. Loans of another book therefore do not show in it, while another pupil's
    // loan of book 5 does.
    struct Case {
        const char* name;
        std::vector<sx::lending::LendingEvent> records;
        int loansOfBook5;
    } cases[] = {
        {"twice in a row", {loan, loan}, 1},
        {"three times in a row", {loan, loan, loan}, 1},
        {"scanned twice: loan, return, loan", {loan, ret, loan}, 1},
        {"scanned twice with each record repeated", {loan, loan, ret, ret, loan, loan}, 1},
        {"a record not counted between", {loan, notAPupilNumber, loan}, 1},
        {"a loan left out between", {loan, gradeOutOfRange, loan}, 1},
        {"the same loan on two days", {loan, nextDay}, 2},
        {"scanned twice on each of two days", {loan, ret, loan, nextDay, returnNextDay, nextDay}, 2},
        {"another book between", {loan, otherBook, loan}, 2},
        {"another pupil's loan of it between", {loan, otherPupil, loan}, 3},
    };
    // The cases share one tree and one month's file. They stay independent because a rebuild
    // clears the provisional folders first; otherwise the counts would add up from case to case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Records(2026, 6, c.records);
        RebuildOutcome outcome;
        ASSERT_EQ(RebuildFromRecordsB(Recorded(), outcome), 0);
        const std::string counts = tree.Read(UnicodeString(kStats) + u"\\2026\\Tbook_0");
        // The size has to hold before a cell is read, since a missing or short file would make the
        // offset 4 * 28 + 5 * 2 = 122 point past the end.
        ASSERT_EQ(counts.size(), 28000u);
        EXPECT_EQ(plat::GetI16(counts, 4 * 28 + 5 * 2), c.loansOfBook5);
    }
    // The last loan counted carries over from one month's file to the next.
    Records(2026, 6, {loan});
    // The equal loan now opens a new file after a return. If the comparison started anew with each
    // month, the result would be 2 instead of 1.
    Records(2026, 7, {ret, loan});
    RebuildOutcome outcome;
    ASSERT_EQ(RebuildFromRecordsB(Recorded(), outcome), 0);
    EXPECT_EQ(outcome.counted, 1);
}

TEST_F(RebuildTest, ASecondRunStartsAfreshWithRemainingCountsCountersAndMarker)
{
    // Two counter files with different fill bytes: the one for 2026 must arrive unchanged in the
    // provisional folder, and the one for 1999 must not be copied.
    tree.Write(u"\\SHELVXGYO\\KASITOUKEI41\\kasi_info.2026", std::string(808, '\x01'));
    tree.Write(u"\\SHELVXGYO\\KASITOUKEI41\\kasi_info.1999", std::string(808, '\x02'));
    // Two books lent to one pupil, one returned.
    std::string loans(32000, '\0');
    // Slot 2 keeps the pupil's number with its lent flag at 0, so counting by user number alone
    // would give 3 instead of the 2 expected below. Records are 32 bytes, 1000 to a file.
    for (int slot : {0, 1, 2}) {
        sx::lending::BookLoanRecord r;
        r.userNumber = 1123250001ULL;
        r.lentFlag = slot < 2 ? 1 : 0;
        std::string b(32, '\0');
        sx::lending::EncodeBookLoanRecord(r, b);
        loans.replace(static_cast<std::size_t>(slot) * 32, 32, b);
    }
    plat::ForceDirectories(u"\\SHELVXGYO\\KASIKIROKU41");
    tree.Write(u"\\SHELVXGYO\\KASIKIROKU41\\Kbook_0", loans);
    History(2026, 4, u"1,000012,20260415,14,1123250001,2,3,9\r\n");

    RebuildOutcome outcome;
    ASSERT_EQ(RunRebuild(HistorySource::TextA, Recorded(), outcome), 0);
    // Remaining counts describe the present, so this file lies directly under the user folder S25
    // and not under a school year.
    EXPECT_EQ(tree.Read(UnicodeString(kPersons) + u"\\S25\\250001_zan"), Int16At(8, {{0, 2}}));
    EXPECT_EQ(tree.Read(UnicodeString(kStats) + u"\\kasi_info.2026"), std::string(808, '\x01'));
    EXPECT_FALSE(tree.Exists(UnicodeString(kStats) + u"\\kasi_info.1999"));
    // The marker is the one line, in both folders; what was read lies beside it.
    const std::string marker = "\x8b\x4c\x98\x5e\x41\x82\xa9\x82\xe7\x8d\xc4\x8f\x57\x8c\x76\r\n"; // 記録Aから再集計
    EXPECT_EQ(tree.Read(UnicodeString(kStats) + u"\\再集計A_20260410.txt"), marker);
    EXPECT_EQ(tree.Read(UnicodeString(kPersons) + u"\\再集計A_20260410.txt"), marker);
    // The list starts with the number of files read, then gives each path with its size in bytes.
    // The one line has 39 characters including the line end, which makes 78 bytes in UTF-16.
    EXPECT_EQ(tree.Read(UnicodeString(kStats) + u"\\読込履歴A_20260410.txt"),
              plat::Utf16ToCp932(u"読込履歴,1\r\n\\SHELVXGYO\\KASIKIROKU_A\\2026\\kasikirokuA.4,78\r\n"));
    EXPECT_FALSE(tree.Exists(UnicodeString(kPersons) + u"\\読込履歴A_20260410.txt"));

    // No binary records exist, so the second run counts nothing. What it must show is that the day
    // file, marker and reading list of the first run are gone and only those of source B remain.
    History(2026, 4, u"");
    ASSERT_EQ(RunRebuild(HistorySource::RecordsB, Recorded(), outcome), 0);
    EXPECT_FALSE(tree.Exists(UnicodeString(kStats) + u"\\2026\\S25\\KASI_toukei.14"));
    EXPECT_FALSE(tree.Exists(UnicodeString(kStats) + u"\\再集計A_20260410.txt"));
    EXPECT_FALSE(tree.Exists(UnicodeString(kStats) + u"\\読込履歴A_20260410.txt"));
    EXPECT_EQ(tree.Read(UnicodeString(kStats) + u"\\再集計B_20260410.txt"), plat::Utf16ToCp932(u"記録Bから再集計\r\n"));
    EXPECT_EQ(tree.Read(UnicodeString(kStats) + u"\\読込履歴B_20260410.txt"), plat::Utf16ToCp932(u"読込履歴,0\r\n"));
}

TEST_F(RebuildTest, AProvisionalFileThatCannotBeWrittenFailsTheRebuild)
{
    History(2026, 4, u"1,000012,20260415,14,1123250001,2,3,9\r\n");
    RebuildOutcome outcome;
    // Makes a write fail as if the disk were full. The fault is switched off again right after the
    // rebuild, because the second run below has to be able to write.
    plat::InjectWriteFault(1, ENOSPC);
    EXPECT_EQ(RebuildFromRecordsA(Recorded(), outcome), -3);
    plat::InjectWriteFault(0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(Log().find(u"再構成データ書込：失敗"), UnicodeString::npos);

    // A run that can write gives the files whole.
    boxes.clear();
    ASSERT_EQ(RebuildFromRecordsA(Recorded(), outcome), 0);
    // A total of 1 proves that nothing from the failed run was kept and added to.
    EXPECT_EQ(tree.Read(UnicodeString(kStats) + u"\\2026\\S25\\KASI_toukei.14"), Int16At(464, {{0, 1}, {CellAt(9, 3), 1}}));
    EXPECT_TRUE(boxes.empty());
}

// A month's history that is there but cannot be read is never counted as a
// month without loans: the rebuild ends with its error before it writes.
TEST_F(RebuildTest, AHistoryThatCannotBeReadFailsTheRebuildBeforeItWrites)
{
    History(2026, 4, u"1,000012,20260415,14,1123250001,2,3,9\r\n");
    // A folder in place of the May file exists but cannot be read as a file, which separates an
    // unreadable month from a missing one. April is readable, so its missing day file shows that
    // reading finishes before writing starts.
    plat::ForceDirectories(u"\\SHELVXGYO\\KASIKIROKU_A\\2026\\kasikirokuA.5");
    RebuildOutcome outcome;
    EXPECT_EQ(RebuildFromRecordsA(Recorded(), outcome), -2);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find(u"kasikirokuA.5\" を開けません。"), UnicodeString::npos) << plat::ToUtf8(boxes[0].text);
    EXPECT_NE(Log().find(u"再構成データ読込：失敗"), UnicodeString::npos);
    EXPECT_FALSE(tree.Exists(UnicodeString(kStats) + u"\\2026\\S25\\KASI_toukei.14"));

    // Only a missing month is passed over.
    boxes.clear();
    plat::RemoveTree(u"\\SHELVXGYO\\KASIKIROKU_A\\2026\\kasikirokuA.5");
    ASSERT_EQ(RebuildFromRecordsA(Recorded(), outcome), 0);
    EXPECT_TRUE(tree.Exists(UnicodeString(kStats) + u"\\2026\\S25\\KASI_toukei.14"));
    EXPECT_TRUE(boxes.empty());
}

// Every file below the two provisional folders, by relative path.
std::map<std::string, std::string> ProvisionalFiles(const plat::testing::TempTree& tree)
{
    // Folders are entered with a trailing slash and empty content, so a run that leaves out an
    // empty folder also counts as different. Both provisional folders must exist, or the directory
    // iterator throws.
    std::map<std::string, std::string> files;
    for (const char* folder : {"k_KASITOUKEI41", "k_KASIKOZIN41"}) {
        const std::filesystem::path root = tree.DataRoot() / "SHELVXGYO" / folder;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
            const std::string name = std::filesystem::relative(entry.path(), tree.DataRoot()).string();
            if (entry.is_directory()) {
                files[name + "/"] = "";
                continue;
            }
            std::ifstream in(entry.path(), std::ios::binary);
            files[name] = std::string(std::istreambuf_iterator<char>(in), {});
        }
    }
    return files;
}

TEST_F(RebuildTest, GatheredAndStepByStepWritesGiveTheSameTree)
{
    // A generated year and a half of loans and returns, from April 2025 to
    // March 2027 cut at today: pupils of three grades in four classes,
    // staff and general users, books over three record files, one book lent
    // past 360 times in a month, and events out of range.
    unsigned seed = 7;
    // A fixed seed and unsigned wrap-around give the same events on every run, so a difference can
    // be reproduced. The upper bits are used because the low bits of such a generator repeat
    // quickly.
    const auto next = [&seed](unsigned below) { return (seed = seed * 1103515245u + 12345u) / 65536u % below; };
    std::map<std::pair<int, int>, UnicodeString> text;
    std::map<std::pair<int, int>, std::vector<sx::lending::LendingEvent>> records;
    for (int i = 0; i < 3000; ++i) {
        sx::lending::LendingEvent e;
        const int dayIndex = static_cast<int>(next(372));
        // A school year has twelve blocks of 31 day indexes starting in April: index 0 gives month
        // 4, and index 345 gives block 11, month (11 + 3) % 12 + 1 = 3. The day stays within 28 so
        // that the date exists in any month.
        const int month = (dayIndex / 31 + 3) % 12 + 1;
        const int schoolYear = next(3) == 0 ? 2025 : 2026;
        const int year = month < 4 ? schoolYear + 1 : schoolYear;
        e.date = year * 10000 + month * 100 + dayIndex % 28 + 1;
        e.dayIndex = dayIndex;
        e.event = next(3) == 0 ? 0 : 1;
        const unsigned kind = next(10);
        const int grade = static_cast<int>(next(3)) + 1;
        if (kind < 7) {
            // The entry year follows from the grade, so number and grade agree: grade 2 in school
            // year 2026 gives 2026 - 2 + 1 = 2025, written as 25.
            e.userNumberText = u"1123" + plat::IntToStrZ((schoolYear - grade + 1) % 100, 2) +
                               plat::IntToStrZ(static_cast<int>(next(40)) + 1, 4);
            e.grade = grade;
            e.classNumber = static_cast<int>(next(4)) + 1;
        } else {
            e.userNumberText = (kind == 7 ? u"2123" : u"3123") + plat::IntToStrZ(static_cast<int>(next(30)), 6);
        }
        e.accessionText = plat::IntToStrZ(static_cast<int>(next(2500)) + 1, 6);
        e.classGroup = static_cast<int>(next(11));
        if (i % 500 == 0)
            e.userNumberText = u"11232a0001"; // not a user number
        if (i % 700 == 0)
            e.dayIndex = 400;
        const int historyYear = e.date / 10000;
        text[{historyYear, month}] += sx::lending::LendingLogLine(e);
        records[{historyYear, month}].push_back(e);
    }
    for (int i = 0; i < 365; ++i) {
        // The day index alternates between 41 and 42 so that no loan equals the one before it.
        // With equal records, source B would count the whole series once and the high count would
        // not be reached.
        const sx::lending::LendingEvent e{1, u"1999", u"2123000001", 20260512, 41 + i % 2, 0, 0, 4};
        text[{2026, 5}] += sx::lending::LendingLogLine(e);
        records[{2026, 5}].push_back(e);
    }
    // Both maps were filled under the same keys, so the two sources hold the same events in the
    // same order.
    for (const auto& [at, lines] : text) {
        History(at.first, at.second, lines);
        Records(at.first, at.second, records[at]);
    }
    // Books on loan now for the remaining counts.
    std::string loans(32000, '\0');
    for (int slot = 0; slot < 50; ++slot) {
        sx::lending::BookLoanRecord r;
        r.userNumber = slot % 5 == 0 ? 2123000003ULL : 1123250001ULL + static_cast<std::uint64_t>(slot % 7);
        r.lentFlag = slot % 4 == 0 ? 0 : 1;
        std::string b(32, '\0');
        sx::lending::EncodeBookLoanRecord(r, b);
        loans.replace(static_cast<std::size_t>(slot) * 32, 32, b);
    }
    plat::ForceDirectories(u"\\SHELVXGYO\\KASIKIROKU41");
    tree.Write(u"\\SHELVXGYO\\KASIKIROKU41\\Kbook_0", loans);
    StatsEnv().highestFileNumber = 0;

    for (const HistorySource source : {HistorySource::TextA, HistorySource::RecordsB}) {
        SCOPED_TRACE(source == HistorySource::TextA ? "text" : "records");
        RebuildOptions stepByStep = Recorded();
        stepByStep.writes = RebuildWrites::StepByStep;
        RebuildOutcome byStep;
        ASSERT_EQ(RunRebuild(source, stepByStep, byStep), 0);
        // Both runs write to the same folders, so the first result has to be copied into memory
        // before the second run replaces it.
        const auto expected = ProvisionalFiles(tree);

        RebuildOutcome gathered;
        ASSERT_EQ(RunRebuild(source, Recorded(), gathered), 0);
        const auto files = ProvisionalFiles(tree);
        // These lower bounds keep the comparison from passing on two empty or nearly empty trees.
        EXPECT_GT(files.size(), 200u);
        EXPECT_GT(gathered.counted, 1500);
        EXPECT_EQ(gathered.counted, byStep.counted);
        EXPECT_EQ(gathered.outOfRange, byStep.outOfRange);
        EXPECT_GT(gathered.outOfRange, 0);
        EXPECT_EQ(gathered.errors, byStep.errors);
        EXPECT_FALSE(gathered.errors.empty());
        // Equal sizes together with the loop below, which finds every expected name, mean that
        // neither run has a file the other lacks.
        EXPECT_EQ(files.size(), expected.size());
        for (const auto& [name, bytes] : expected) {
            const auto it = files.find(name);
            ASSERT_NE(it, files.end()) << name;
            EXPECT_EQ(it->second, bytes) << name;
        }
    }
}

// Marks a file so that even the superuser cannot remove it (or, for anyone
// else, closes its folder), and undoes that at the end.
class Unremovable {
public:
    explicit Unremovable(std::filesystem::path file) : m_file(std::move(file))
    {
        // Removing a file needs write permission on its folder, so taking that away is enough for
        // an ordinary user. The superuser is not bound by it and needs the immutable flag instead.
        if (::geteuid() != 0) {
            std::filesystem::permissions(m_file.parent_path(), std::filesystem::perms::owner_read |
                                                                   std::filesystem::perms::owner_exec);
            m_held = Mode::Closed;
            return;
        }
        const int fd = ::open(m_file.c_str(), O_RDONLY);
        int flags = 0;
        // The flags are read first and written back with one bit added, so the file's other flags
        // survive. If the file system or the process's rights do not allow this, m_held stays
        // None.
        if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags |= FS_IMMUTABLE_FL;
            if (::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0)
                m_held = Mode::Immutable;
        }
        if (fd >= 0)
            ::close(fd);
    }
    // Undoes just what the constructor managed to do. Without this the temporary tree could not be
    // deleted after the test.
    ~Unremovable()
    {
        if (m_held == Mode::Closed)
            std::filesystem::permissions(m_file.parent_path(), std::filesystem::perms::owner_all);
        if (m_held == Mode::Immutable) {
            const int fd = ::open(m_file.c_str(), O_RDONLY);
            int flags = 0;
            if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
                flags &= ~FS_IMMUTABLE_FL;
                ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
            }
            if (fd >= 0)
                ::close(fd);
        }
    }
    // Callers must ask this before relying on the hold, since the constructor reports no error.
    bool Held() const { return m_held != Mode::None; }

private:
    enum class Mode { None, Closed, Immutable };
    std::filesystem::path m_file;
    Mode m_held = Mode::None;
};

TEST_F(RebuildTest, ALeftoverThatCannotBeRemovedStopsTheRebuildBeforeAnyCount)
{
    // The old total of 5 differs from the 1 that a rebuild would write, so both overwriting the
    // file and adding to it would be noticed.
    const std::string leftover = Int16At(464, {{0, 5}});
    tree.Write(UnicodeString(kStats) + u"\\2026\\S25\\KASI_toukei.14", leftover);
    plat::ForceDirectories(UnicodeString(kPersons) + u"\\2026\\S25");
    History(2026, 4, u"1,000012,20260415,14,1123250001,2,3,9\r\n");
    const Unremovable hold(tree.DataRoot() / "SHELVXGYO" / "k_KASITOUKEI41" / "2026" / "S25" / "KASI_toukei.14");
    if (!hold.Held())
        GTEST_SKIP() << "this file system lets every file be removed";

    RebuildOutcome outcome;
    EXPECT_EQ(RebuildFromRecordsA(Recorded(), outcome), -1);
    EXPECT_EQ(outcome.counted, 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes.front().text, UnicodeString(kLeftoverMessage) + kStats);
    EXPECT_NE(Log().find(u"仮保存データ削除失敗"), UnicodeString::npos);
    // Nothing was counted into what is left, nor into the other folder.
    EXPECT_EQ(tree.Read(UnicodeString(kStats) + u"\\2026\\S25\\KASI_toukei.14"), leftover);
    EXPECT_FALSE(tree.Exists(UnicodeString(kStats) + u"\\2026\\Tbook_0"));
    // The users' folder could have been removed but still stands: the rebuild stops at the first
    // folder it cannot clear.
    EXPECT_TRUE(plat::DirectoryExists(UnicodeString(kPersons) + u"\\2026\\S25"));
    EXPECT_FALSE(tree.Exists(UnicodeString(kPersons) + u"\\2026\\S25\\250001_nendo"));
}

} // namespace
