/*
 * Exercises the 40-byte status records of accession numbers, 1000 to a file, by writing, reading
 * and searching files in a temporary tree. Helpers build the expected bytes by hand, so the layout
 * is held against literals and not against the encoder itself. The fixture resets shared settings
 * and creates the data folder before each of its tests. Inside a test the steps depend on one
 * another, since later expectations rest on the files left by earlier writes. The codec test at
 * the end works in memory and needs no fixture.
 */
#include "catalogue/HoldingsStatus.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "catalogue/CatalogueFields.h"
#include "common/LockFiles.h"
#include "common/TerminalSettings.h"
#include "common/UiHooks.h"
#include "common/testing/ProgramFixture.h"
#include "platform/FileIO.h"
#include "platform/Paths.h"
#include "platform/testing/TempTree.h"

namespace {

using namespace sx;

// Lowest byte first on every machine: 2500 is 0x09C4 and gives C4 09 00 00.
std::string Int32Le(int value)
{
    std::string bytes;
    const auto u = static_cast<unsigned>(value);
    for (int b = 0; b < 4; ++b)
        bytes.push_back(static_cast<char>((u >> (8 * b)) & 0xFF));
    return bytes;
}

// A slot never used still carries its own number; the 36 zero bytes behind it include the status
// at byte 28.
std::string EmptyRecord(int n)
{
    return Int32Le(n) + std::string(36, '\0');
}

// Builds a whole file of 40000 bytes with one status throughout. freeSlot counts from 0 and gets
// status 0, so StatusFile(2, 1, 17) leaves 2 * 1000 + 17 + 1 = 2018 free; the default -1 matches
// no slot.
std::string StatusFile(int fileNumber, int status, int freeSlot = -1)
{
    std::string file;
    for (int slot = 0; slot < 1000; ++slot) {
        std::string record = EmptyRecord(fileNumber * 1000 + slot + 1);
        record[28] = static_cast<char>(slot == freeSlot ? 0 : status);
        file += record;
    }
    return file;
}

// k is (n - 1) / 1000 for accession number n, so 1000 still belongs to file 0 and 1001 begins file
// 1.
UnicodeString FileOf(int k)
{
    return u"\\SHELVXDAT\\WZFLAG41\\WZFLAGn" + plat::IntToStr(k);
}

class HoldingsStatusTest : public sx::testing::ProgramFixture {
protected:
    void SetUp() override
    {
        // These accessors hand out shared state, and a test below sets a lock mode and a terminal
        // number, so each test starts from defaults. showWaitMark must follow the reset, which
        // would overwrite it.
        Locking() = {};
        Locking().showWaitMark = false;
        TerminalEnv() = {};
        Ui() = {};
        // A write creates a missing file but not a missing folder; without this step it would
        // return -1.
        ASSERT_EQ(plat::ForceDirectories(u"\\SHELVXDAT\\WZFLAG41"), 0);
    }

    static HoldingsValues CompleteValues()
    {
        HoldingsValues values;
        values.acceptanceDate = 20190331;
        values.acceptanceYear = 2018;
        values.expenseItemCode = 3;
        values.acceptanceKindCode = 2;
        values.shopCode = 256;
        values.subjectCode = 13;
        values.copyReference = 300;
        values.copyNumber = 250;
        values.materialKindCode = 12;
        values.mainClass = 9;
        values.publicationYearText = u"2013.12";
        values.classText = u"K913";
        values.sizeText = u"21*30";
        return values;
    }

    CatalogueFields window;
};

TEST_F(HoldingsStatusTest, WritingIntoAMissingFileCreatesItWithNumberedRecords)
{
    // Number 2500 lies in file 2499 / 1000 = 2 at slot 2499 % 1000 = 499, and the new file must
    // hold all 1000 records.
    ASSERT_EQ(WriteHoldingsRecord(2500, CompleteValues()), 0);
    const std::string file = tree.Read(FileOf(2));
    ASSERT_EQ(file.size(), 40000u);
    for (int slot = 0; slot < 1000; ++slot) {
        if (slot != 499) {
            ASSERT_EQ(file.substr(slot * 40, 40), EmptyRecord(2001 + slot)) << slot;
        }
    }
    // After the number, the date and four zero bytes come seven 16-bit fields, from the
    // publication year (DD 07 is 2013) to the copy reference (2C 01 is 300). Single bytes follow
    // from offset 26: copy number, material kind, status, flags, main class, material code, size
    // code. The lengths 14 and 7 are needed because a plain conversion would stop at the first
    // zero byte.
    const std::string expected = Int32Le(2500) + Int32Le(20190331) + std::string(4, '\0') +
                                 std::string("\xDD\x07"
                                             "\xE2\x07"
                                             "\x03\x00"
                                             "\x02\x00"
                                             "\x00\x01"
                                             "\x0D\x00"
                                             "\x2C\x01",
                                             14) +
                                 std::string("\xFA"
                                             "\x0C"
                                             "\x01"
                                             "\x00"
                                             "\x09"
                                             "\x02"
                                             "\x04",
                                             7) +
                                 std::string(7, '\0');
    EXPECT_EQ(file.substr(499 * 40, 40), expected);
}

TEST_F(HoldingsStatusTest, NumbersMapToFileAndOffset)
{
    // Both edges of a file: 1000 sits in the last slot at 999 * 40 = 39960, and 1001 is the first
    // of the next file.
    for (auto [n, k, offset] : {std::tuple{1, 0, 0}, std::tuple{1000, 0, 39960}, std::tuple{1001, 1, 0}}) {
        ASSERT_EQ(WriteHoldingsRecord(n, CompleteValues()), 0);
        EXPECT_EQ(tree.Read(FileOf(k)).substr(offset, 4), Int32Le(n)) << n;
        EXPECT_EQ(tree.Read(FileOf(k))[offset + 28], '\x01') << n;
    }
}

TEST_F(HoldingsStatusTest, ProvisionalFlagsAndStatusFollowTheValues)
{
    struct Case {
        int acceptanceYear;
        int expenseItem;
        int mainClass;
        int withdrawal;
        int flags;
        int status;
    };
    // The flags add up in decimal: 100 for a missing acceptance, 10 for expense item 0 and 1 for
    // main class 10, hence 111 when all three apply. Main class 0 raises no flag. The status is
    // the withdrawal state plus 1.
    for (const Case& c : {Case{2018, 3, 9, 0, 0, 1}, Case{0, 3, 9, 0, 100, 1}, Case{2018, 0, 10, 0, 11, 1},
                          Case{0, 0, 10, 1, 111, 2}, Case{2018, 3, 0, 2, 0, 3}}) {
        HoldingsValues values = CompleteValues();
        values.acceptanceYear = static_cast<std::int16_t>(c.acceptanceYear);
        values.acceptanceDate = c.acceptanceYear ? 20190331 : 0;
        values.expenseItemCode = static_cast<std::int16_t>(c.expenseItem);
        values.mainClass = static_cast<std::int16_t>(c.mainClass);
        values.withdrawalState = c.withdrawal;
        const HoldingsRecord record = MakeHoldingsRecord(7, values);
        EXPECT_EQ(record.provisionalFlags, c.flags);
        EXPECT_EQ(record.status, c.status);
        EXPECT_EQ(record.mainClass, c.mainClass);
    }
    // Texts that yield no code give 0 and no error: a year in the Japanese era form, a class with
    // a lower-case letter, a size never set.
    HoldingsValues values;
    values.publicationYearText = u"平成25年";
    values.classText = u"e913";
    EXPECT_EQ(MakeHoldingsRecord(1, values).publicationYear, 0);
    EXPECT_EQ(MakeHoldingsRecord(1, values).materialCode, 0);
    EXPECT_EQ(MakeHoldingsRecord(1, values).sizeCode, 0);
}

TEST_F(HoldingsStatusTest, ReadTellsRegisteredWithdrawnMissingAndFree)
{
    HoldingsValues values = CompleteValues();
    ASSERT_EQ(WriteHoldingsRecord(10, values), 0);
    // Number 11 keeps its acceptance date and loses only the year, which is enough for the 100 in
    // the hint below.
    values.withdrawalState = 2;
    values.acceptanceYear = 0;
    ASSERT_EQ(WriteHoldingsRecord(11, values), 0);

    window.provisional = 1;
    ASSERT_EQ(ReadHoldingsRecord(10, window), 1);
    EXPECT_EQ(window.provisional, 0);
    EXPECT_EQ(window.withdrawalState, 0);
    EXPECT_FALSE(window.LkaritourokuVisible);

    ASSERT_EQ(ReadHoldingsRecord(11, window), 1);
    EXPECT_EQ(window.withdrawalState, 2);
    EXPECT_TRUE(window.LkaritourokuVisible);
    EXPECT_EQ(plat::ToUtf8(window.LkaritourokuHint), plat::ToUtf8(u"仮登録(受入･費目･分類/9=データなし)：100"));

    EXPECT_EQ(ReadHoldingsRecord(12, window), 0);   // never used
    EXPECT_EQ(ReadHoldingsRecord(5001, window), 0); // beyond any file
    EXPECT_EQ(ReadHoldingsRecord(0, window), -1);
    EXPECT_FALSE(tree.Exists(FileOf(5)));

    std::string file = tree.Read(FileOf(0));
    // Number n sits in slot n - 1, with its status at byte 28. Status 4 reads as free, just like
    // status 0.
    file[10 * 40 + 28] = 4; // number 11 free again
    // This byte belongs to the stored number, and 99 where 13 should stand contradicts the slot.
    file[12 * 40] = 99;     // number 13 damaged
    tree.Write(FileOf(0), file);
    EXPECT_EQ(ReadHoldingsRecord(11, window), 0);
    EXPECT_EQ(ReadHoldingsRecord(13, window), -3);

    // 810 bytes are 20 whole records and 10 bytes of the next. A file that is there but too short
    // for the record gives -2, whereas a missing file gives 0.
    tree.Write(FileOf(0), file.substr(0, 20 * 40 + 10));
    EXPECT_EQ(ReadHoldingsRecord(20, window), 0); // whole, never used
    EXPECT_EQ(ReadHoldingsRecord(21, window), -2);
    EXPECT_EQ(ReadHoldingsRecord(500, window), -2);
}

// Runs `body` where the status files cannot be written: as a user without
// write access (dropping root in a child), or with the file made read-only.
int WithoutWriteAccess(const plat::testing::TempTree& tree, UnicodeStringView file, int (*body)())
{
    // Root is not held back by permission bits, so making the file read-only only works for other
    // users.
    if (::geteuid() != 0) {
        const std::string path = plat::ResolvePath(file).string();
        ::chmod(path.c_str(), 0444);
        const int result = body();
        ::chmod(path.c_str(), 0644);
        return result;
    }
    ::chmod(tree.DataRoot().parent_path().c_str(), 0755);
    const pid_t child = ::fork();
    if (child == 0) {
        // The group goes first, because after setuid the process may no longer change it.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(255);
        ::_exit(body() + 100);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // An exit status has only 8 bits and no sign, so the child adds 100: -3 travels as 97 and 11
    // as 111. If the ids could not be dropped, 255 comes back as 155, and a child ended by a
    // signal gives -1000.
    return WIFEXITED(status) ? WEXITSTATUS(status) - 100 : -1000;
}

TEST_F(HoldingsStatusTest, ReadingNeedsNoWriteAccess)
{
    ASSERT_EQ(WriteHoldingsRecord(10, CompleteValues()), 0);
    EXPECT_EQ(WithoutWriteAccess(tree, FileOf(0),
                                 [] {
                                     CatalogueFields w;
                                     return ReadHoldingsRecord(10, w);
                                 }),
              1);
    EXPECT_EQ(WithoutWriteAccess(tree, FileOf(0), [] { return FindFreeAccessionNumber(10, 0); }), 11);
    // And the write really is refused there.
    EXPECT_EQ(WithoutWriteAccess(tree, FileOf(0), [] { return WriteHoldingsRecord(12, HoldingsValues{}); }), -3);
}

TEST_F(HoldingsStatusTest, FindFreeSearchesUpwardsAcrossFiles)
{
    tree.Write(FileOf(1), StatusFile(1, 1));
    EXPECT_EQ(FindFreeAccessionNumber(1500, 0), 2001); // file 2 missing: all free
    tree.Write(FileOf(2), StatusFile(2, 1, 0));
    EXPECT_EQ(FindFreeAccessionNumber(1500, 0), 2001);
    tree.Write(FileOf(2), StatusFile(2, 1, 17));
    EXPECT_EQ(FindFreeAccessionNumber(1500, 0), 2018);
    EXPECT_EQ(FindFreeAccessionNumber(2018, 0), 2018);

    std::string withFreeAgain = StatusFile(1, 1);
    // Slot 600 of file 1 is number 1601. Status 4 counts as free here too, so the search ends
    // before it reaches file 2.
    withFreeAgain[600 * 40 + 28] = 4;
    tree.Write(FileOf(1), withFreeAgain);
    EXPECT_EQ(FindFreeAccessionNumber(1500, 0), 1601);
    EXPECT_EQ(FindFreeAccessionNumber(1000, 0), 1000); // file 0 missing
}

TEST_F(HoldingsStatusTest, FindFreeSearchesDownwardsAcrossFiles)
{
    tree.Write(FileOf(0), StatusFile(0, 1));
    EXPECT_EQ(FindFreeAccessionNumber(1, 1), -4);
    EXPECT_EQ(FindFreeAccessionNumber(1000, 1), -4);

    tree.Write(FileOf(0), StatusFile(0, 3, 999));
    tree.Write(FileOf(1), StatusFile(1, 2));
    EXPECT_EQ(FindFreeAccessionNumber(1500, 1), 1000);
    EXPECT_EQ(FindFreeAccessionNumber(999, 1), -4);

    // A missing file below: its highest number is the nearest free one.
    tree.Write(FileOf(3), StatusFile(3, 1));
    EXPECT_EQ(FindFreeAccessionNumber(3500, 1), 3000);
}

TEST_F(HoldingsStatusTest, FindFreeNeverPassesTheHighestNumber)
{
    std::string top = StatusFile(999, 1);
    top[999 * 40 + 28] = 0; // 1,000,000 is no accession number
    tree.Write(FileOf(999), top);
    // Everything from 999500 to 999999 is registered, so only the slot behind them could be taken
    // for free. Starts outside 1 to 999999 give the same -4.
    EXPECT_EQ(FindFreeAccessionNumber(999500, 0), -4);
    EXPECT_EQ(FindFreeAccessionNumber(999999, 0), -4);
    EXPECT_EQ(FindFreeAccessionNumber(1000000, 0), -4);
    EXPECT_EQ(FindFreeAccessionNumber(0, 1), -4);
    EXPECT_EQ(FindFreeAccessionNumber(-5, 0), -4);
}

TEST_F(HoldingsStatusTest, FindFreeReportsAShortFile)
{
    // One missing byte is enough for -2, although the record of number 5 itself is whole.
    tree.Write(FileOf(0), StatusFile(0, 1).substr(0, 39999));
    EXPECT_EQ(FindFreeAccessionNumber(5, 0), -2);
    EXPECT_EQ(FindFreeAccessionNumber(5, 1), -2);
}

TEST_F(HoldingsStatusTest, AForeignLockInModeThreeFailsTheWriteWithNothingChanged)
{
    ASSERT_EQ(WriteHoldingsRecord(10, CompleteValues()), 0);
    const std::string before = tree.Read(FileOf(0));
    Locking().mode = 3;
    Locking().wait = 0;
    TerminalEnv().terminalNumber = 1;
    // The lock names terminal 2 while this terminal is 1, so it counts as foreign and must survive
    // the refused write untouched.
    tree.Write(LockFilePath(u"wzflag410"), "2\r\n");

    HoldingsValues values = CompleteValues();
    values.withdrawalState = 1;
    EXPECT_EQ(WriteHoldingsRecord(10, values), -4);
    EXPECT_EQ(tree.Read(FileOf(0)), before);
    EXPECT_EQ(tree.Read(LockFilePath(u"wzflag410")), "2\r\n");

    ASSERT_EQ(plat::DeleteFile(LockFilePath(u"wzflag410")), 0);
    EXPECT_EQ(WriteHoldingsRecord(10, values), 0);
    EXPECT_EQ(tree.Read(FileOf(0))[9 * 40 + 28], '\x02');
    EXPECT_FALSE(tree.Exists(LockFilePath(u"wzflag410")));
}

TEST_F(HoldingsStatusTest, WriteFailuresAreReported)
{
    EXPECT_EQ(WriteHoldingsRecord(0, CompleteValues()), -1);
    EXPECT_EQ(WriteHoldingsRecord(1000000, CompleteValues()), -1);

    ASSERT_EQ(WriteHoldingsRecord(10, CompleteValues()), 0);
    const std::string before = tree.Read(FileOf(0));
    plat::InjectWriteFault(1);
    EXPECT_EQ(WriteHoldingsRecord(11, CompleteValues()), -4);
    EXPECT_EQ(tree.Read(FileOf(0)), before);

    // The result -1 covers a missing folder as well as a number out of range.
    ASSERT_EQ(plat::RemoveTree(u"\\SHELVXDAT\\WZFLAG41"), 0);
    EXPECT_EQ(WriteHoldingsRecord(10, CompleteValues()), -1);
}

TEST(HoldingsRecordCodecTest, RoundTripsEveryField)
{
    HoldingsRecord record;
    record.accessionNumber = 123456;
    record.acceptanceDate = 20500000;
    record.publicationYear = -1;
    record.acceptanceYear = 2050;
    record.expenseItemCode = 32767;
    record.acceptanceKindCode = 99;
    record.shopCode = 256;
    record.subjectCode = 150;
    record.copyReference = 1;
    record.copyNumber = 250;
    record.materialKindCode = 99;
    record.status = 4;
    record.provisionalFlags = 111;
    record.mainClass = 10;
    record.materialCode = 3;
    record.sizeCode = 5;
    const std::string bytes = EncodeHoldingsRecord(record);
    ASSERT_EQ(bytes.size(), 40u);
    EXPECT_EQ(bytes.substr(8, 4), std::string(4, '\0'));
    EXPECT_EQ(bytes.substr(33), std::string(7, '\0'));

    HoldingsRecord back;
    ASSERT_TRUE(DecodeHoldingsRecord(bytes, back));
    // Equal bytes alone would not show a lost sign: 250 decoded as -6 encodes to FA again, and -1
    // decoded as 65535 to FF FF. That is why these two fields are also compared by value.
    EXPECT_EQ(EncodeHoldingsRecord(back), bytes);
    EXPECT_EQ(back.copyNumber, 250);
    EXPECT_EQ(back.publicationYear, -1);
    EXPECT_FALSE(DecodeHoldingsRecord(bytes.substr(0, 39), back));
}

} // namespace
