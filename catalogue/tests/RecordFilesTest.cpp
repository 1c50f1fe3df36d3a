/*
 * Tests the text record files, where a number picks a file of 1000 fixed-size records and a slot
 * in it, and the text is stored as UTF-16 with a head, filler and closing line end. Records are
 * written through the format-level calls or through the wrappers that take their text from the
 * window fields, then read back or compared byte for byte with independently built records. The
 * fixture resets the shared lock, terminal and hook state and creates the two data folders, which
 * a write expects to find.
 */
#include "catalogue/RecordFiles.h"

#include <gtest/gtest.h>

#include <string>

#include "catalogue/CatalogueFields.h"
#include "common/LockFiles.h"
#include "common/TerminalSettings.h"
#include "common/UiHooks.h"
#include "catalogue/tests/RecordBytes.h"
#include "common/testing/ProgramFixture.h"
#include "platform/Encoding.h"
#include "platform/FileIO.h"

namespace {

using namespace sx;

using namespace sx::testing::records;

class RecordFilesTest : public sx::testing::ProgramFixture {
protected:
    void SetUp() override
    {
        Locking() = {};
        Locking().showWaitMark = false;
        TerminalEnv() = {};
        Ui() = {};
        // A record write creates a missing file but not its folder; without the folder it fails
        // with -1.
        for (const char16_t* folder : {u"\\SHELVXDAT\\ZBDATA41", u"\\SHELVXDAT\\ZLDATA41"})
            ASSERT_EQ(plat::ForceDirectories(folder), 0);
    }

    // Another terminal holds `lockName` (lock mode 3, no wait, we are terminal 1).
    void ForeignLock(UnicodeStringView lockName)
    {
        Locking().mode = 3;
        Locking().wait = 0;
        TerminalEnv().terminalNumber = 1;
        tree.Write(LockFilePath(lockName), "2\r\n");
    }

    CatalogueFields window;
};

const UnicodeString kText2500 = u",$v002500,$T1本\u3000の；題,$A1山田；太郎,$p2010.3,$b913.6,$$";

// Number 2500 belongs to file (2500 - 1) / 1000 = 2 and slot 2499 % 1000 = 499. The file is
// created at full size, 1000 records of 4096 bytes, and the other slots already carry their own
// numbers, 2001 for slot 0.
TEST_F(RecordFilesTest, WritingIntoAMissingFileCreatesItWholeWithBlankRecords)
{
    ASSERT_EQ(WriteTextRecord(BookMasterRecord, 2500, kText2500), 0);

    EXPECT_FALSE(tree.Exists(u"\\SHELVXDAT\\ZBDATA41\\BSYOSIn0"));
    EXPECT_FALSE(tree.Exists(u"\\SHELVXDAT\\ZBDATA41\\BSYOSIn1"));
    const std::string file = tree.Read(u"\\SHELVXDAT\\ZBDATA41\\BSYOSIn2");
    ASSERT_EQ(file.size(), 4096000u);
    for (int slot = 0; slot < 1000; ++slot) {
        const std::string record = file.substr(static_cast<std::size_t>(slot) * 4096, 4096);
        const std::string expected =
            slot == 499 ? ExpectedWritten(2048, 2500, kText2500) : ExpectedBlank(2048, 2001 + slot);
        ASSERT_EQ(record, expected) << "slot " << slot;
    }
    // The written slot at 2,043,904: head, text, CR LF, U+0000 filler, CR LF.
    EXPECT_EQ(file.substr(2043904, 18), Le(u"00,002500"));
    EXPECT_EQ(file.substr(2043904 + 4092, 4), Le(u"\r\n"));
    EXPECT_EQ(file.substr(2043904 + 4090, 2), std::string(2, '\0'));
}

TEST_F(RecordFilesTest, ShortRecordBytesAtTheLastSlotOfAFile)
{
    const UnicodeString text = u",$v001000,$q12:文学,$c0,$d0,$$";
    ASSERT_EQ(WriteTextRecord(ShortBookRecord, 1000, text), 0);
    const std::string file = tree.Read(u"\\SHELVXDAT\\ZLDATA41\\LSYOSIn0");
    ASSERT_EQ(file.size(), 1024000u);
    // Number 1000 is the last of file 0, not the first of file 1: slot 999 at 1024 bytes a record
    // starts at 1022976.
    EXPECT_EQ(file.substr(1022976), ExpectedWritten(512, 1000, text));
    EXPECT_EQ(file.substr(0, 1024), ExpectedBlank(512, 1));
}

TEST_F(RecordFilesTest, NumbersMapToFileAndOffset)
{
    struct Case {
        int n;
        const char16_t* file;
        std::size_t offset;
    };
    // The pairs 1000 and 1001 straddle a file boundary. 12345 gives 12344, so file 12 and slot
    // 344; 999999, the highest number, gives file 999 and slot 998.
    for (const Case& c :
         {Case{1, u"\\SHELVXDAT\\ZBDATA41\\BSYOSIn0", 0}, Case{1000, u"\\SHELVXDAT\\ZBDATA41\\BSYOSIn0", 4091904},
          Case{1001, u"\\SHELVXDAT\\ZBDATA41\\BSYOSIn1", 0},
          Case{12345, u"\\SHELVXDAT\\ZBDATA41\\BSYOSIn12", 344 * 4096},
          Case{999999, u"\\SHELVXDAT\\ZBDATA41\\BSYOSIn999", 998 * 4096}}) {
        const UnicodeString text = u",$v" + plat::IntToStr(c.n) + u",$$";
        ASSERT_EQ(WriteTextRecord(BookMasterRecord, c.n, text), 0) << c.n;
        EXPECT_EQ(tree.Read(c.file).substr(c.offset, 4096), ExpectedWritten(2048, c.n, text)) << c.n;
    }
}

TEST_F(RecordFilesTest, ReadsARegisteredNumberABlankSlotAndBeyondAnyFile)
{
    ASSERT_EQ(WriteTextRecord(BookMasterRecord, 2500, kText2500), 0);

    window.Mbsyosi = u"before";
    ASSERT_EQ(ReadBookMasterRecord(2500, window), 1);
    // Reading stops at the first U+0000, so the filler and the closing line end do not reach the
    // window.
    EXPECT_EQ(U8(window.Mbsyosi), U8(u"00,002500" + kText2500 + u"\r\n"));

    ASSERT_EQ(ReadBookMasterRecord(2001, window), 1);
    // A blank record has no U+0000 and comes back whole: 9 units of head, 2037 spaces and the line
    // end make 2048. It also counts as read, so a caller tells it from a filled one by the absence
    // of ",$".
    EXPECT_EQ(U8(window.Mbsyosi), U8(u"00,002001" + UnicodeString(2037, u' ') + u"\r\n"));
    EXPECT_EQ(window.Mbsyosi.find(u",$"), UnicodeString::npos);

    window.Mbsyosi = u"unchanged";
    // Number 3001 lies in file 3, which does not exist; that is 0, and the field keeps its old
    // text.
    EXPECT_EQ(ReadBookMasterRecord(3001, window), 0);
    EXPECT_EQ(ReadBookMasterRecord(999999, window), 0);
    EXPECT_EQ(U8(window.Mbsyosi), "unchanged");

    // Bad numbers are refused, never mapped to a file.
    EXPECT_EQ(ReadBookMasterRecord(0, window), -1);
    EXPECT_EQ(ReadBookMasterRecord(1000000, window), -1);
    EXPECT_EQ(U8(window.Mbsyosi), "unchanged");

    // With this flag set the same read fills Mbsansyou instead and leaves Mbsyosi alone.
    window.PsansyouVisible = true;
    ASSERT_EQ(ReadBookMasterRecord(2500, window), 1);
    EXPECT_EQ(U8(window.Mbsyosi), "unchanged");
    EXPECT_EQ(U8(window.Mbsansyou), U8(u"00,002500" + kText2500 + u"\r\n"));
}

TEST_F(RecordFilesTest, AFileCutShortBeforeTheSlotReadsAsMinusTwo)
{
    // The file holds one whole record and 100 bytes of the second, so slot 1 is cut in the middle
    // and slot 2 lies wholly past the end. Both give -2, which keeps a damaged file apart from a
    // missing one.
    tree.Write(u"\\SHELVXDAT\\ZLDATA41\\LSYOSIn0", ExpectedBlank(512, 1) + ExpectedBlank(512, 2).substr(0, 100));
    EXPECT_EQ(ReadShortBookRecord(1, window), 1);
    window.Mlsyosi = u"kept";
    EXPECT_EQ(ReadShortBookRecord(2, window), -2);
    EXPECT_EQ(ReadShortBookRecord(3, window), -2);
    EXPECT_EQ(U8(window.Mlsyosi), "kept");
}

TEST_F(RecordFilesTest, ATextAtFullCapacityFillsTheRecordWithoutFiller)
{
    for (const TextRecordFormat* format : {&BookMasterRecord, &ShortBookRecord}) {
        // The fixed parts, 7 units in front and 3 behind, are why 10 is taken off the capacity.
        const UnicodeString text = u",$v7,$O" + UnicodeString(format->textCapacity - 10, u'字') + u",$$";
        ASSERT_EQ(static_cast<int>(text.size()), format->textCapacity);
        ASSERT_EQ(WriteTextRecord(*format, 7, text), 0);
        UnicodeString back;
        ASSERT_EQ(ReadTextRecord(*format, 7, back), 1);
        // With no filler there is no U+0000 to stop at, so the closing line end is read as well
        // and the text ends in two.
        EXPECT_EQ(back, u"00,000007" + text + u"\r\n\r\n");
    }
}

TEST_F(RecordFilesTest, ATextThatDoesNotFitIsRefusedBeforeAnythingIsWritten)
{
    // The head takes 9 units and the two line ends 4, so 2048 leaves room for 2035 and 512 for
    // 499. Both texts are one unit too long.
    const UnicodeString full = u",$v1,$D" + UnicodeString(2026, u'x') + u",$$";     // 2036 units
    const UnicodeString shortText = u",$v1,$O" + UnicodeString(490, u'x') + u",$$"; // 500 units
    ASSERT_EQ(full.size(), 2036u);
    ASSERT_EQ(shortText.size(), 500u);

    window.fullRecordText = full;
    window.shortRecordText = shortText;
    EXPECT_EQ(WriteBookMasterRecord(1, window), -4);
    EXPECT_EQ(WriteShortBookRecord(1, window), -4);
    // The length is checked before the file is created, so a refused text leaves no blank file.
    EXPECT_FALSE(tree.Exists(u"\\SHELVXDAT\\ZBDATA41\\BSYOSIn0"));
    EXPECT_FALSE(tree.Exists(u"\\SHELVXDAT\\ZLDATA41\\LSYOSIn0"));

    ASSERT_EQ(WriteTextRecord(ShortBookRecord, 1, u",$v1,$$"), 0);
    const std::string before = tree.Read(u"\\SHELVXDAT\\ZLDATA41\\LSYOSIn0");
    EXPECT_EQ(WriteShortBookRecord(1, window), -4);
    EXPECT_EQ(tree.Read(u"\\SHELVXDAT\\ZLDATA41\\LSYOSIn0"), before);

    // A U+0000 would cut the text short for every reader.
    EXPECT_EQ(WriteTextRecord(ShortBookRecord, 1, UnicodeString(u",$v1,$O\0x,$$", 12)), -4);
    EXPECT_EQ(tree.Read(u"\\SHELVXDAT\\ZLDATA41\\LSYOSIn0"), before);
}

TEST_F(RecordFilesTest, AForeignLockInModeThreeFailsTheWriteWithNothingChanged)
{
    ASSERT_EQ(WriteTextRecord(BookMasterRecord, 2500, kText2500), 0);
    const std::string before = tree.Read(u"\\SHELVXDAT\\ZBDATA41\\BSYOSIn2");

    // The lock name ends in the file number, here 2, so one lock covers the 1000 records of a
    // file.
    ForeignLock(u"bsyosi412");
    window.fullRecordText = u",$v002500,$T1別の本,$$";
    // The file already exists, so the refusal comes from the lock and not from creating the file.
    EXPECT_EQ(WriteBookMasterRecord(2500, window), -4);
    EXPECT_EQ(tree.Read(u"\\SHELVXDAT\\ZBDATA41\\BSYOSIn2"), before);
    // The other terminal's lock is left as it was.
    EXPECT_EQ(tree.Read(u"\\SHELVXGYO\\HAITA41\\bsyosi412_H.txt"), "2\r\n");

    // In lock mode 2 record files are not locked: the same write goes through,
    // and the lock file, which is not ours, stays.
    Locking().mode = 2;
    EXPECT_EQ(WriteBookMasterRecord(2500, window), 0);
    EXPECT_EQ(tree.Read(u"\\SHELVXDAT\\ZBDATA41\\BSYOSIn2").substr(499 * 4096, 4096),
              ExpectedWritten(2048, 2500, window.fullRecordText));
    EXPECT_EQ(tree.Read(u"\\SHELVXGYO\\HAITA41\\bsyosi412_H.txt"), "2\r\n");
}

TEST_F(RecordFilesTest, InModeThreeTheLockIsTakenAndReleasedOnEveryPath)
{
    Locking().mode = 3;
    TerminalEnv().terminalNumber = 1;
    // This first write also creates the record file. The faulty write below then has just two
    // steps, lock and record, and a fault on the second hits the record.
    ASSERT_EQ(WriteTextRecord(ShortBookRecord, 5, u",$v5,$$"), 0);
    EXPECT_FALSE(tree.Exists(u"\\SHELVXGYO\\HAITA41\\lsyosi410_H.txt"));

    // A write that fails after the lock was taken releases it too.
    const std::string before = tree.Read(u"\\SHELVXDAT\\ZLDATA41\\LSYOSIn0");
    plat::InjectWriteFault(2); // the lock file's create is the first write
    EXPECT_EQ(WriteTextRecord(ShortBookRecord, 5, u",$v5,$T1新,$$"), -4);
    EXPECT_FALSE(tree.Exists(u"\\SHELVXGYO\\HAITA41\\lsyosi410_H.txt"));
    EXPECT_EQ(tree.Read(u"\\SHELVXDAT\\ZLDATA41\\LSYOSIn0"), before);
}

TEST_F(RecordFilesTest, AFailedCreationLeavesNoFileBehind)
{
    plat::InjectWriteFault(1);
    EXPECT_EQ(WriteTextRecord(BookMasterRecord, 1, u",$v1,$$"), -1);
    EXPECT_FALSE(tree.Exists(u"\\SHELVXDAT\\ZBDATA41\\BSYOSIn0"));
    std::vector<UnicodeString> names;
    // The folder listing would also show a half-written file left under another name.
    ASSERT_EQ(plat::ListDirectory(u"\\SHELVXDAT\\ZBDATA41", names), 0);
    EXPECT_TRUE(names.empty());

    ASSERT_EQ(plat::RemoveTree(u"\\SHELVXDAT\\ZLDATA41"), 0);
    EXPECT_EQ(WriteTextRecord(ShortBookRecord, 1, u",$v1,$$"), -1);
}

TEST_F(RecordFilesTest, CreatingAFileThatAppearedMeanwhileKeepsItsRecords)
{
    // Another PC created the file and wrote a record after this one saw it missing.
    const UnicodeString path = TextRecordFilePath(BookMasterRecord, 0);
    // Builds the full content of file 0 in memory, then puts record 3 into slot 2, at byte 8192.
    std::string theirs = NewTextRecordFile(BookMasterRecord, 0);
    std::string record;
    ASSERT_TRUE(EncodeTextRecord(BookMasterRecord, 3, u",$v3,$T1他端末,$$", record));
    theirs.replace(2 * 4096, 4096, record);
    tree.Write(path, theirs);

    // Creation must give way to a file that is already there and still report success; overwriting
    // it with blanks would wipe out record 3.
    EXPECT_EQ(CreateMissingRecordFile(path, NewTextRecordFile(BookMasterRecord, 0)), 0);
    EXPECT_EQ(tree.Read(path), theirs);
    // The next write goes into the other terminal's file and changes its own slot alone.
    ASSERT_EQ(WriteTextRecord(BookMasterRecord, 4, u",$v4,$$"), 0);
    UnicodeString back;
    ASSERT_EQ(ReadTextRecord(BookMasterRecord, 3, back), 1);
    EXPECT_EQ(U8(back), U8(u"00,000003,$v3,$T1他端末,$$\r\n"));
}

// The highest file number only moves upwards: 500 lies in file 0 and leaves it at 1, while 2500
// lies in file 2 and raises it.
TEST_F(RecordFilesTest, TheFullRecordWriteRaisesTheHighestFileNumberOnlyWhenWritten)
{
    window.currentHighestFileNumber = 1;
    window.fullRecordText = u",$v500,$$";
    ASSERT_EQ(WriteBookMasterRecord(500, window), 0);
    EXPECT_EQ(window.currentHighestFileNumber, 1);

    window.fullRecordText = u",$v2500,$$";
    ASSERT_EQ(WriteBookMasterRecord(2500, window), 0);
    EXPECT_EQ(window.currentHighestFileNumber, 2);

    // This text is over the capacity. Number 7500 would have raised the value to 7, but the
    // refused write leaves it at 2.
    window.fullRecordText = u",$v7500," + UnicodeString(3000, u'x');
    EXPECT_EQ(WriteBookMasterRecord(7500, window), -4);
    EXPECT_EQ(window.currentHighestFileNumber, 2);

    window.shortRecordText = u",$v9500,$$";
    ASSERT_EQ(WriteShortBookRecord(9500, window), 0);
    // Number 9500 lies in file 9 of the short records, which do not count towards this value.
    EXPECT_EQ(window.currentHighestFileNumber, 2);
}

} // namespace
