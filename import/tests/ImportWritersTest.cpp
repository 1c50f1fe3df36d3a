/*
 * Checks what an import run leaves on disk. A row becomes a full and a short bibliographic record,
 * then a holdings record that makes its number registered, and then the catalogue base is raised
 * to cover it. Tests call the single writers with a prepared row, or drive the whole run through
 * hooks that supply cells and options and collect result lines. Much of the file disturbs this
 * order with failed writes, held locks, competing processes and runs cut off midway. After each
 * disturbance the record files, the base and the locks must still agree with one another.
 */
#include "import/ImportWriters.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>

#include "../../catalogue/tests/RecordBytes.h"
#include "catalogue/RecordFiles.h"
#include "common/LockFiles.h"
#include "common/TerminalSettings.h"
#include "common/UiHooks.h"
#include "common/testing/ProgramFixture.h"
#include "import/ImportRun.h"
#include "import/InportStartUp.h"
#include "platform/ByteOrder.h"
#include "platform/FileIO.h"
#include "platform/Paths.h"

namespace {

using namespace sx;
using namespace sx::inport;
namespace rb = sx::testing::records;
using Grid = std::vector<std::vector<UnicodeString>>;

class ImportWritersTest : public sx::testing::ProgramFixture {
protected:
    // These settings are shared by the whole process, so they are set back for each test. Terminal
    // 7 differs from terminal 3, whose locks the tests plant, so a lock's content shows who owns
    // it.
    void SetUp() override
    {
        sx::Locking() = {};
        sx::Locking().logTimeOut = false;
        sx::Locking().showWaitMark = false;
        sx::TerminalEnv() = {};
        sx::TerminalEnv().terminalNumber = 7;
        sx::Ui() = {};
        UseIdentity(InportIdentity());
        sx::TerminalEnv().terminalNumber = 7;
        MakeLocalFolders();
    }

    // Builds a row as the conversion would hand it over. The texts carry no end mark; the writers
    // add ",$$". The full text uses $T1 and the short one $T, so a mix-up of the two records would
    // show.
    ConvertedRow Row(int n, UnicodeStringView title)
    {
        ConvertedRow row;
        row.registrationNumber = n;
        row.basicText = u",$v" + plat::IntToStr(n) + u",$T1" + UnicodeString(title);
        row.perCollectionText = u",$v" + plat::IntToStr(n) + u",$T" + UnicodeString(title);
        row.titleState = 1;
        return row;
    }

    // A tag-mode run over the given rows (grid row k = rows[k - 1]).
    RunCounts Run(const Grid& rows, bool overwrite = false, bool untitled = false)
    {
        grid = rows;
        lines.clear();
        ConversionOptions options;
        options.tagMode = true;
        RunHooks hooks;
        hooks.cell = [this](int col, int row) {
            if (row < 1 || row > static_cast<int>(grid.size()))
                return UnicodeString();
            const auto& cells = grid[static_cast<std::size_t>(row - 1)];
            return col < static_cast<int>(cells.size()) ? cells[static_cast<std::size_t>(col)] : UnicodeString();
        };
        hooks.storeUntitled = [=] { return untitled; };
        hooks.overwrite = [=] { return overwrite; };
        hooks.result = [this](const UnicodeString& line) { lines.push_back(line); };
        RunCounts counts;
        ImportCatalogueRows(1, static_cast<int>(rows.size()), options, hooks, counts);
        return counts;
    }

    // Record files are arrays of fixed-size slots, a thousand to a file. Number n lies in file (n
    // - 1) / 1000 at slot (n - 1) % 1000, so 2001 is slot 0 of file 2 and 10 is slot 9 of file 0.
    std::string Slot(UnicodeStringView path, int slot, int bytes) const
    {
        return tree.Read(path).substr(static_cast<std::size_t>(slot) * bytes, static_cast<std::size_t>(bytes));
    }
    // The base holds 32-bit integers: a registration count at byte 0, the highest number at byte 4
    // and that number's file number at byte 8.
    int BaseHighest() const { return plat::GetI32(tree.Read(sx::kCatalogueBasePath), 4); }

    Grid grid;
    std::vector<UnicodeString> lines;
};

TEST_F(ImportWritersTest, ANewThousandMakesTheThreeFilesWholeAndWritesItsSlot)
{
    ConvertedRow row = Row(2001, u"本");
    row.receiptDate = 20190401;
    row.receiptSchoolYear = 2019;
    row.publicationYear = 2018;
    row.expenseCode = 3;
    row.receivingCode = 4;
    row.shopCode = 5;
    row.subjectCode = 6;
    row.copyGroup = 300;
    // Larger than a byte on purpose: 258 is 0x102, and the holdings record keeps only the low
    // byte, 2.
    row.copyNumber = 258;
    row.materialCode = 2;
    row.classDigit = 9;
    row.materialLetter = 1;
    row.sizeCode = 3;
    ASSERT_EQ(StoreCatalogueRecord(2001, row, false), 1);
    ASSERT_EQ(WriteImportHoldingsRecord(2001, row), 0);

    const std::string full = tree.Read(u"\\SHELVXDAT\\ZBDATA41\\BSYOSIn2");
    // Sizes are in bytes. The 2048 UTF-16 units of a full record take 4096 bytes, and the 512 of a
    // short one take 1024.
    ASSERT_EQ(full.size(), 4096u * 1000);
    EXPECT_EQ(full.substr(0, 4096), rb::ExpectedWritten(2048, 2001, u",$v2001,$T1本,$$"));
    // Unused slots are not plain zeros. Each carries its own number from the start, up to 3000 in
    // the last slot.
    EXPECT_EQ(full.substr(4096, 4096), rb::ExpectedBlank(2048, 2002));
    EXPECT_EQ(full.substr(999 * 4096), rb::ExpectedBlank(2048, 3000));
    const std::string shortFile = tree.Read(u"\\SHELVXDAT\\ZLDATA41\\LSYOSIn2");
    ASSERT_EQ(shortFile.size(), 1024u * 1000);
    EXPECT_EQ(shortFile.substr(0, 1024), rb::ExpectedWritten(512, 2001, u",$v2001,$T本,$$"));
    EXPECT_EQ(shortFile.substr(1024, 1024), rb::ExpectedBlank(512, 2002));

    const std::string holdings = tree.Read(u"\\SHELVXDAT\\WZFLAG41\\WZFLAGn2");
    ASSERT_EQ(holdings.size(), 40u * 1000);
    const std::string expected("\xD1\x07\x00\x00"  // 2001
                               "\xC1\x14\x34\x01"  // 20190401
                               "\x00\x00\x00\x00"
                               "\xE2\x07\xE3\x07"  // 2018, 2019
                               "\x03\x00\x04\x00\x05\x00\x06\x00"
                               "\x2C\x01"          // copy group 300
                               "\x02\x02"          // copy number's low byte, material kind
                               "\x01\x00\x09\x01\x03" // status 1, no flags, class 9, E, size 3
                               "\x00\x00\x00\x00\x00\x00\x00",
                               40);
    EXPECT_EQ(holdings.substr(0, 40), expected);
    // An unused holdings slot is zero apart from the number in its first four bytes.
    std::string blank(40, '\0');
    plat::PutI32(blank, 0, 2002);
    EXPECT_EQ(holdings.substr(40, 40), blank);
}

TEST_F(ImportWritersTest, ProvisionalFlagsNameWhatTheRowLacks)
{
    ConvertedRow row = Row(5, u"x");
    // The value is read digit by digit in decimal, with a 1 for each thing that is missing. The
    // school year accounts for the hundreds, so setting it turns 111 into 11; the expense code and
    // the class digit account for the other two.
    EXPECT_EQ(ImportHoldingsRecord(5, row).provisionalFlags, 111);
    row.receiptSchoolYear = 2019;
    EXPECT_EQ(ImportHoldingsRecord(5, row).provisionalFlags, 11);
    row.expenseCode = 1;
    // Zero is a real class digit, so it clears its flag like any other.
    row.classDigit = 0;
    EXPECT_EQ(ImportHoldingsRecord(5, row).provisionalFlags, 0);
}

TEST_F(ImportWritersTest, LongTextsAreCutToTheirRecords)
{
    ConvertedRow row = Row(1, u"");
    // Both texts are longer than their records. The full one is cut to 2031 characters and the
    // short one to 491, and the end mark is put after the cut, so a shortened record still ends in
    // ",$$".
    row.basicText = UnicodeString(3000, u'あ');
    row.perCollectionText = UnicodeString(600, u'い');
    ASSERT_EQ(StoreCatalogueRecord(1, row, false), 1);
    EXPECT_EQ(Slot(u"\\SHELVXDAT\\ZBDATA41\\BSYOSIn0", 0, 4096),
              rb::ExpectedWritten(2048, 1, UnicodeString(2031, u'あ') + u",$$"));
    EXPECT_EQ(Slot(u"\\SHELVXDAT\\ZLDATA41\\LSYOSIn0", 0, 1024),
              rb::ExpectedWritten(512, 1, UnicodeString(491, u'い') + u",$$"));
}

TEST_F(ImportWritersTest, RegisteredNumbersFollowTheOverwriteBox)
{
    EXPECT_EQ(Run({{u"v110", u"T1最初"}}).imported, 1);
    EXPECT_EQ(lines, std::vector<UnicodeString>{u"10:登録成功"});
    // The same number again, in a second run and twice in one run.
    RunCounts counts = Run({{u"v110", u"T1二度目"}});
    EXPECT_EQ(lines, std::vector<UnicodeString>{u"10:上書き中止"});
    // A row turned away by the overwrite rule is neither a success nor an error.
    EXPECT_EQ(counts.imported + counts.errors, 0);
    // The second row meets the number that the first has just registered in the same run. With
    // overwriting on both succeed, and the later text is the one that stays.
    counts = Run({{u"v110", u"T1上書き"}, {u"v110", u"T1更に"}}, true);
    EXPECT_EQ(lines, (std::vector<UnicodeString>{u"10:登録成功", u"10:登録成功"}));
    EXPECT_EQ(Slot(u"\\SHELVXDAT\\ZBDATA41\\BSYOSIn0", 9, 4096), rb::ExpectedWritten(2048, 10, u",$v10,$T1更に,$$"));
}

TEST_F(ImportWritersTest, FreeStatusesCountAsUnregisteredAndAForeignNumberIsRefused)
{
    // It takes both calls to register a number: the records alone leave it free, and it is the
    // holdings record that marks it as taken.
    ASSERT_EQ(StoreCatalogueRecord(3, Row(3, u"a"), false), 1);
    ASSERT_EQ(WriteImportHoldingsRecord(3, Row(3, u"a")), 0);
    std::string holdings = tree.Read(u"\\SHELVXDAT\\WZFLAG41\\WZFLAGn0");
    for (char status : {'\x04', '\x00'}) {
        // Number 3 is slot 2 of 40 bytes, and its status is byte 28 of that slot. The values 4 and
        // 0 leave the number free, so storing works without the overwrite option.
        holdings[2 * 40 + 28] = status;
        tree.Write(u"\\SHELVXDAT\\WZFLAG41\\WZFLAGn0", holdings);
        EXPECT_EQ(StoreCatalogueRecord(3, Row(3, u"b"), false), 1);
    }
    // A withdrawn book is registered; an unknown status too.
    for (char status : {'\x02', '\x07'}) {
        holdings[2 * 40 + 28] = status;
        tree.Write(u"\\SHELVXDAT\\WZFLAG41\\WZFLAGn0", holdings);
        EXPECT_EQ(StoreCatalogueRecord(3, Row(3, u"b"), false), -2);
    }
    // The slot now claims to belong to number 99. That is refused with -3 even when overwriting is
    // allowed, and the record files must not change.
    plat::PutI32(holdings, 2 * 40, 99);
    tree.Write(u"\\SHELVXDAT\\WZFLAG41\\WZFLAGn0", holdings);
    const std::string before = tree.Read(u"\\SHELVXDAT\\ZBDATA41\\BSYOSIn0");
    EXPECT_EQ(StoreCatalogueRecord(3, Row(3, u"c"), true), -3);
    EXPECT_EQ(tree.Read(u"\\SHELVXDAT\\ZBDATA41\\BSYOSIn0"), before);
}

TEST_F(ImportWritersTest, NumbersOutsideTheCatalogueAreRefusedAndNotCounted)
{
    // The valid range ends at 999999. A row without a number counts as 0, and a number too long
    // for an int stops at 2147483647 instead of wrapping round to one that might be valid. Every
    // such row adds to both `failures` and `errors`.
    const RunCounts counts = Run({{u"T1番号なし"}, {u"v1-5", u"T1負"}, {u"v11000000", u"T1大きすぎ"},
                                  {u"v199999999999", u"T1桁あふれ"}, {u"v112", u"T1正しい"}});
    EXPECT_EQ(lines, (std::vector<UnicodeString>{u"0:登録失敗(-1)", u"-5:登録失敗(-1)", u"1000000:登録失敗(-1)",
                                                 u"2147483647:登録失敗(-1)", u"12:登録成功"}));
    EXPECT_EQ(counts.failures, 4);
    EXPECT_EQ(counts.errors, 4);
    EXPECT_EQ(counts.imported, 1);
    EXPECT_EQ(counts.highest, 12);
    EXPECT_FALSE(tree.Exists(u"\\SHELVXDAT\\ZBDATA41\\BSYOSIn999"));
    EXPECT_FALSE(tree.Exists(u"\\SHELVXDAT\\ZBDATA41\\BSYOSIn1000"));
    // The refused numbers, one of them 1000000, must not lift the base above the one row that was
    // stored.
    EXPECT_EQ(BaseHighest(), 12);
}

TEST_F(ImportWritersTest, UntitledRowsFollowTheirBox)
{
    RunCounts counts = Run({{u"v120", u"A1著者"}});
    EXPECT_EQ(lines, std::vector<UnicodeString>{u"20:空データ登録中止"});
    EXPECT_EQ(counts.imported + counts.errors + counts.failures, 0);
    // The row is dropped before anything is written, so not even the empty record file is created.
    EXPECT_FALSE(tree.Exists(u"\\SHELVXDAT\\ZBDATA41\\BSYOSIn0"));
    counts = Run({{u"v120", u"A1著者"}}, false, true);
    EXPECT_EQ(lines, std::vector<UnicodeString>{u"20:登録成功"});
    // The placeholder title goes behind the fields the row does have. The author appears in the
    // full record only.
    EXPECT_EQ(Slot(u"\\SHELVXDAT\\ZBDATA41\\BSYOSIn0", 19, 4096),
              rb::ExpectedWritten(2048, 20, u",$v20,$A1著者,$T1［未入力資料］,$$"));
    EXPECT_EQ(Slot(u"\\SHELVXDAT\\ZLDATA41\\LSYOSIn0", 19, 1024),
              rb::ExpectedWritten(512, 20, u",$v20,$T［未入力資料］,$$"));
}

TEST_F(ImportWritersTest, TheRunLogsItsStartAndResult)
{
    // The higher number comes first, so the check of the base at the end tells the highest number
    // from the last one.
    Run({{u"v1100", u"T1a"}, {u"v150", u"T1b"}});
    const UnicodeString log = Log();
    EXPECT_NE(log.find(u",003,053,書誌インポート,開始=1，終了=2,"), UnicodeString::npos);
    EXPECT_NE(log.find(u",005,309,インポート結果,成功＝2／失敗=0/エラー=0,"), UnicodeString::npos);
    EXPECT_EQ(BaseHighest(), 100);
}

TEST_F(ImportWritersTest, AFailedStepLeavesTheRecordsAsTheyWereAndFailsTheRow)
{
    // Writes of a row once its three files exist: the start log line, the
    // full record, the short record, the holdings record.
    struct Case {
        const char* name;
        bool overwrite; // an existing number written over, else a new one
        int failingWrite;
        const char16_t* line;
    };
    const Case cases[] = {
        {"full record, new", false, 2, u":登録失敗(-4)"},
        {"short record, new", false, 3, u":登録失敗(-4)"},
        {"holdings record, new", false, 4, u":Reroved記録失敗(-4)"},
        {"full record, overwrite", true, 2, u":登録失敗(-4)"},
        {"short record, overwrite", true, 3, u":登録失敗(-4)"},
        {"holdings record, overwrite", true, 4, u":Reroved記録失敗(-4)"},
    };
    int first = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case its own numbers: first + 1 stored, first + 3 new.
        first += 10;
        const UnicodeString stored = u"v1" + plat::IntToStr(first + 1);
        // This run also creates the three record files. Without it the second run would have to
        // create them, and the count of writes in the table above would no longer match.
        ASSERT_EQ(Run({{stored, u"T1元の本"}}).imported, 1);
        const char16_t* files[] = {u"\\SHELVXDAT\\ZBDATA41\\BSYOSIn0", u"\\SHELVXDAT\\ZLDATA41\\LSYOSIn0",
                                   u"\\SHELVXDAT\\WZFLAG41\\WZFLAGn0", sx::kCatalogueBasePath};
        // The base is among the files compared: a row that fails must leave all four byte for byte
        // as they were. For write 4 that means taking back two records that had already been
        // written.
        std::vector<std::string> before;
        for (const char16_t* file : files)
            before.push_back(tree.Read(file));
        // Counts from here, so the value names a write of the next run only. It has to be cleared
        // before the files are read back.
        plat::InjectWriteFault(c.failingWrite);
        const RunCounts counts =
            Run({{c.overwrite ? stored : u"v1" + plat::IntToStr(first + 3), u"T1新しい本"}}, c.overwrite);
        plat::ClearFaults();
        const UnicodeString number = plat::IntToStr(first + (c.overwrite ? 1 : 3));
        EXPECT_EQ(lines, std::vector<UnicodeString>{number + c.line});
        EXPECT_EQ(counts.imported, 0);
        EXPECT_EQ(counts.errors, 1);
        for (std::size_t f = 0; f < before.size(); ++f)
            EXPECT_EQ(tree.Read(files[f]), before[f]) << plat::ToUtf8(files[f]);
    }
    EXPECT_NE(Log().find(u",006,653,インポート失敗を記録,1,"), UnicodeString::npos);
}

TEST_F(ImportWritersTest, ARowIntoANewThousandWhoseHoldingsFailLeavesBlankSlotsAndTheBase)
{
    ASSERT_EQ(Run({{u"v11", u"T1a"}}).imported, 1);
    SetLocking(3, 1);
    // Lock names end in the file number, so this is file 11 of the holdings, where 11001 belongs.
    // The two bibliographic files are not locked and are created before the holdings record is
    // refused.
    HoldLock(u"wzflag4111", 3);
    const RunCounts counts = Run({{u"v111001", u"T1b"}});
    EXPECT_EQ(lines, std::vector<UnicodeString>{u"11001:Reroved記録失敗(-4)"});
    EXPECT_EQ(counts.imported, 0);
    EXPECT_EQ(counts.errors, 1);
    // The new file stays, but its slot is blank again with its number in place, and the base still
    // ends at 1.
    EXPECT_EQ(Slot(u"\\SHELVXDAT\\ZBDATA41\\BSYOSIn11", 0, 4096), rb::ExpectedBlank(2048, 11001));
    EXPECT_EQ(Slot(u"\\SHELVXDAT\\ZLDATA41\\LSYOSIn11", 0, 1024), rb::ExpectedBlank(512, 11001));
    EXPECT_EQ(BaseHighest(), 1);
}

TEST_F(ImportWritersTest, ARowThatRaisesIsLoggedAndTheRunGoesOn)
{
    grid = {{u"v11", u"T1a"}, {u"v12", u"T1b"}};
    ConversionOptions options;
    options.tagMode = true;
    RunHooks hooks;
    hooks.cell = [this](int col, int row) {
        // Only the first cell of row 1 throws. That row gives no result line and counts as one
        // error, and row 2 is then stored as usual.
        if (row == 1 && col == 0)
            throw std::runtime_error("bad cell");
        const auto& cells = grid[static_cast<std::size_t>(row - 1)];
        return col < static_cast<int>(cells.size()) ? cells[static_cast<std::size_t>(col)] : UnicodeString();
    };
    hooks.result = [this](const UnicodeString& line) { lines.push_back(line); };
    RunCounts counts;
    ImportCatalogueRows(1, 2, options, hooks, counts);
    EXPECT_EQ(lines, std::vector<UnicodeString>{u"2:登録成功"});
    EXPECT_EQ(counts.errors, 1);
    EXPECT_NE(Log().find(u",004,652,書誌変換失敗,0/Epos=0/Err="), UnicodeString::npos);
}

// The parameter is the lock mode. Mode 0 ignores the planted locks, mode 2 is stopped only at the
// base, and mode 3 is refused at the record files too.
class ImportLockTest : public ImportWritersTest, public ::testing::WithParamInterface<int> {};

TEST_P(ImportLockTest, AForeignLockSurvivesTheRun)
{
    SetLocking(GetParam(), 1);
    for (const char16_t* name : {u"bsyosi410", u"lsyosi410", u"wzflag410", u"ebase"})
        HoldLock(name, 3);
    Run({{u"v11", u"T1a"}, {u"v12", u"T1b"}});
    // The lock files must still exist and still name terminal 3. A run that cleaned up locks it
    // had not taken would open the files to two writers at once.
    for (const char16_t* name : {u"bsyosi410", u"lsyosi410", u"wzflag410", u"ebase"})
        EXPECT_EQ(tree.ReadCp932(sx::LockFilePath(name)), u"3\r\n") << plat::ToUtf8(name);
    if (GetParam() == 3) {
        // Every record file is refused: each row fails and the run goes on.
        EXPECT_EQ(lines, (std::vector<UnicodeString>{u"1:登録失敗(-4)", u"2:登録失敗(-4)"}));
    } else {
        EXPECT_EQ(lines, (std::vector<UnicodeString>{u"1:登録成功", u"2:登録成功"}));
    }
    // The base cannot be raised under another's "ebase" from lock mode 2 on.
    EXPECT_EQ(BaseHighest(), GetParam() >= 2 ? 0 : 2);
}

INSTANTIATE_TEST_SUITE_P(LockModes, ImportLockTest, ::testing::Values(0, 2, 3));

TEST_F(ImportWritersTest, ARefusedRecordLockFailsThatRowOnly)
{
    SetLocking(3, 1);
    // Locks file 1 only. Numbers 999 and 1000 are in file 0 and go through; 1001 is the first
    // number of file 1 and fails.
    HoldLock(u"bsyosi411", 3);
    const RunCounts counts = Run({{u"v1999", u"T1a"}, {u"v11000", u"T1b"}, {u"v11001", u"T1c"}});
    EXPECT_EQ(lines, (std::vector<UnicodeString>{u"999:登録成功", u"1000:登録成功", u"1001:登録失敗(-4)"}));
    EXPECT_EQ(counts.failures, 1);
    EXPECT_FALSE(tree.Exists(sx::LockFilePath(u"bsyosi410")));
    EXPECT_FALSE(tree.Exists(sx::LockFilePath(u"ebase")));
    // The base is not raised past the number that failed.
    EXPECT_EQ(BaseHighest(), 1000);
}

TEST_F(ImportWritersTest, TheBaseIsRaisedWhileAnotherProcessRaisesItToo)
{
    SetLocking(2, 30);
    CatalogueBase base;
    ASSERT_EQ(ReadImportBase(base), 0);
    // Another PC raises the base many times meanwhile, up to 900000.
    const pid_t other = fork();
    ASSERT_GE(other, 0);
    if (other == 0) {
        // A terminal number of its own, so that the two processes' locks can be told apart.
        sx::TerminalEnv().terminalNumber = 8;
        CatalogueBase theirs;
        int failed = 0;
        for (int n = 899001; n <= 900000; ++n) {
            // A take refused while the test holds the lock is tried again.
            int result;
            while ((result = RaiseCatalogueBase(n, theirs)) == -3) {
            }
            failed += result != 0;
        }
        // Leaves without destructors or exit handlers. The child holds a copy of the fixture and
        // the test framework, and a normal exit would run their cleanup a second time.
        _exit(failed == 0 ? 0 : 1);
    }
    int failed = 0;
    for (int n = 1000; n <= 1200; ++n) {
        int result;
        while ((result = RaiseImportBase(n, base)) == -3) {
        }
        failed += result != 0;
    }
    int status = 0;
    ASSERT_EQ(waitpid(other, &status, 0), other);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(failed, 0);
    // A lower number is accepted with result 0 but does not pull the base down.
    EXPECT_EQ(RaiseImportBase(500, base), 0);
    EXPECT_EQ(BaseHighest(), 900000);
    // (900000 - 1) / 1000 is 899, the file number that goes with the highest number.
    EXPECT_EQ(plat::GetI32(tree.Read(sx::kCatalogueBasePath), 8), 899);
}

// Where a run can be cut: between rows (the window's messages, where the
// loss of the X display ends the program, or a kill lands), in the keyword
// steps of a registered row, between a row's bibliographic records and its
// holdings record; or it ends at a close, after the row before.
enum class Cut { DisplayLost, KilledBetweenRows, KilledInKeywords, KilledBeforeHoldings, Closed };

TEST_F(ImportWritersTest, TheBaseCoversEveryRegisteredRowWhereverARunIsCut)
{
    struct Case {
        const char* name;
        Cut cut;
        int lockMode;
    };
    const Case cases[] = {
        {"display lost", Cut::DisplayLost, 0},          {"killed between rows", Cut::KilledBetweenRows, 0},
        {"killed between rows, locking on", Cut::KilledBetweenRows, 3},
        {"killed in the keyword steps", Cut::KilledInKeywords, 2},
        {"killed before the holdings record", Cut::KilledBeforeHoldings, 0}, {"closed", Cut::Closed, 3},
    };
    // Across a thousand, so the file number counts too; the cut comes at the seventh row (1002).
    const int numbers[] = {996, 998, 997, 999, 1000, 1001, 1002, 1003, 1004};
    constexpr int kCutRow = 7;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case on an empty catalogue.
        for (const char16_t* gone : {u"\\SHELVXDAT", u"\\SHELVXIDX"})
            std::filesystem::remove_all(plat::ResolvePath(gone));
        // Comes after the folders are removed and before they are made again, so that nothing
        // resolved for the previous case is used in this one.
        plat::ResetPathCache();
        MakeLocalFolders();
        SetLocking(c.lockMode, 1);
        grid.clear();
        for (int n : numbers)
            grid.push_back({u"v1" + plat::IntToStr(n), u"T1本" + plat::IntToStr(n)});
        ConversionOptions options;
        options.tagMode = true;
        RunHooks hooks;
        hooks.cell = [this](int col, int row) {
            const auto& cells = grid[static_cast<std::size_t>(row - 1)];
            return col < static_cast<int>(cells.size()) ? cells[static_cast<std::size_t>(col)] : UnicodeString();
        };
        hooks.result = [](const UnicodeString&) {};
        int current = 0;
        // The second argument is the grid row. It is kept in `current` because the other hooks are
        // not asked to look at the row themselves.
        hooks.rowStarted = [&](int, int row) {
            current = row;
            if (row != kCutRow)
                return;
            if (c.cut == Cut::DisplayLost)
                std::quick_exit(1); // as the program ends when its X connection breaks
            if (c.cut == Cut::KilledBetweenRows)
                std::raise(SIGKILL);
        };
        // Ends the run in an orderly way at row 7, so six rows are finished. This is the one cut
        // that returns to the caller, which is why it needs no child process.
        hooks.stopRequested = [&] { return c.cut == Cut::Closed && current == kCutRow; };
        // Has to return true, or the keyword step and the cut placed in it might not be reached.
        hooks.buildIndex = [] { return true; };
        // The row is already registered when this is called, so a kill here leaves seven
        // registered rows, not six.
        hooks.indexRow = [&](int, const ConvertedRow&, int&) {
            if (c.cut == Cut::KilledInKeywords && current == kCutRow)
                std::raise(SIGKILL);
        };
        // Called between the bibliographic records and the holdings record. A kill here leaves the
        // texts of 1002 on disk, but the number does not count as registered.
        hooks.stored = [&](int, const StoreOutcome&) {
            if (c.cut == Cut::KilledBeforeHoldings && current == kCutRow)
                std::raise(SIGKILL);
        };
        RunCounts counts;
        if (c.cut == Cut::Closed) {
            ImportCatalogueRows(1, static_cast<int>(grid.size()), options, hooks, counts);
            EXPECT_EQ(counts.imported, kCutRow - 1);
        } else {
            // The run in a process of its own, cut there as the program would be.
            const pid_t run = fork();
            ASSERT_GE(run, 0);
            if (run == 0) {
                ImportCatalogueRows(1, static_cast<int>(grid.size()), options, hooks, counts);
                // Reached only if the cut did not happen; the exit status 0 then fails the checks
                // below.
                _exit(0);
            }
            int status = 0;
            ASSERT_EQ(waitpid(run, &status, 0), run);
            if (c.cut == Cut::DisplayLost)
                EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
            else
                EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
        }
        // The rows the cut left registered, and the bibliographic slots that hold a row.
        int highestRegistered = 0;
        int registeredRows = 0;
        for (int n : numbers) {
            // Registration is read back from the holdings files, independently of the base, so the
            // two can be compared.
            if (CheckHoldingsRegistered(n) != 1)
                continue;
            ++registeredRows;
            highestRegistered = std::max(highestRegistered, n);
        }
        const int registeredBeforeCut = c.cut == Cut::KilledInKeywords ? kCutRow : kCutRow - 1;
        EXPECT_EQ(registeredRows, registeredBeforeCut);
        const std::string stored = tree.Read(sx::kCatalogueBasePath);
        // Every registered number within the base, and nothing the run did not register.
        EXPECT_EQ(plat::GetI32(stored, 4), highestRegistered);
        EXPECT_EQ(plat::GetI32(stored, 8), RecordFileNumber(highestRegistered));
        EXPECT_EQ(plat::GetI32(stored, 0), 0) << "an import counts no registration";
        // Holds for the killed runs with locking on as well, so the base lock is not kept over the
        // places where they are cut.
        EXPECT_FALSE(tree.Exists(sx::LockFilePath(u"ebase")));
    }
}

TEST_F(ImportWritersTest, ABaseLockHeldElsewhereIsWaitedOutOnceInTheRunAndOnceAtItsEnd)
{
    SetLocking(2, 1);
    HoldLock(u"ebase", 3);
    CatalogueBase probe;
    ASSERT_EQ(ReadImportBase(probe), 0);
    const auto before = tree.pausedMs;
    // One refused raise with nothing else going on measures the length of a full wait, which the
    // run is then compared with.
    ASSERT_EQ(RaiseImportBase(1, probe), -3);
    const auto oneWait = tree.pausedMs - before;
    ASSERT_GT(oneWait, 0);
    Grid rows;
    for (int n = 1; n <= 6; ++n)
        rows.push_back({u"v1" + plat::IntToStr(n), u"T1本"});
    const auto atRun = tree.pausedMs;
    // The rows are still stored, because only the base is locked. It is the raising of the base
    // that is given up.
    const RunCounts counts = Run(rows);
    EXPECT_EQ(counts.imported, 6);
    EXPECT_EQ(BaseHighest(), 0);
    // Not a wait for every row: each would wait the held lock out again.
    EXPECT_EQ(tree.pausedMs - atRun, 2 * oneWait);
    // Once it is free, the next run raises the base over its rows.
    std::filesystem::remove(plat::ResolvePath(sx::LockFilePath(u"ebase")));
    EXPECT_EQ(Run({{u"v17", u"T1本"}}).imported, 1);
    EXPECT_EQ(BaseHighest(), 7);
}

TEST_F(ImportWritersTest, AMissingBaseIsCreatedAtStartAndRaisedAtTheEnd)
{
    CatalogueBase base;
    ASSERT_EQ(ReadImportBase(base), 0);
    // Reading creates the missing file with 128 zero bytes, which stands for a catalogue without
    // any numbers.
    EXPECT_EQ(tree.Read(sx::kCatalogueBasePath), std::string(128, '\0'));
    // Number 2500 lies in file (2500 - 1) / 1000 = 2, the value expected at byte 8. The
    // registration count at byte 0 stays 0.
    ASSERT_EQ(RaiseImportBase(2500, base), 0);
    const std::string stored = tree.Read(sx::kCatalogueBasePath);
    EXPECT_EQ(plat::GetI32(stored, 0), 0);
    EXPECT_EQ(plat::GetI32(stored, 4), 2500);
    EXPECT_EQ(plat::GetI32(stored, 8), 2);
    // Nothing in range: nothing raised.
    EXPECT_EQ(RaiseImportBase(0, base), 0);
    EXPECT_EQ(tree.Read(sx::kCatalogueBasePath), stored);
}

} // namespace
