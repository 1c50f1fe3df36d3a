// Record files cut short (a failed copy, a full disk) and gaps of zeros that
// a write past the end once left: the writers mend or refuse, and no gap ever
// reads as records.
#include <gtest/gtest.h>

#include <string>

#include "catalogue/CatalogueBase.h"
#include "catalogue/CatalogueFields.h"
#include "catalogue/HoldingsStatus.h"
#include "catalogue/KeywordIndex.h"
#include "catalogue/NewArrivals.h"
#include "catalogue/RecordFiles.h"
#include "common/LockFiles.h"
#include "common/TerminalSettings.h"
#include "catalogue/tests/RecordBytes.h"
#include "common/testing/ProgramFixture.h"
#include "platform/Encoding.h"
#include "platform/FileIO.h"

namespace {

using namespace sx;

using namespace sx::testing::records;

// Builds one 40-byte status record with the accession number in bytes 0 to 3, lowest byte first,
// and the status in byte 28. The rest stays zero.
std::string StatusRecord(int n, int status)
{
    std::string record(40, '\0');
    for (int b = 0; b < 4; ++b)
        record[b] = static_cast<char>((static_cast<unsigned>(n) >> (8 * b)) & 0xFF);
    record[28] = static_cast<char>(status);
    return record;
}

// Each test plants a damaged file in a fresh tree and then calls the ordinary readers and writers
// on it. The constructor makes the data folders, since the tests write straight into them.
class ShortRecordFilesTest : public sx::testing::ProgramFixture {
protected:
    ShortRecordFilesTest()
    {
        UseIdentity(MakeIdentity(u"sx41kcounter", 1, u"2026/04/01", u"簡単カウンター"));
        Locking().showWaitMark = false;
        TerminalEnv().terminalNumber = 1;
        for (const char16_t* folder : {u"\\SHELVXDAT\\ZBDATA41", u"\\SHELVXDAT\\ZLDATA41", u"\\SHELVXDAT\\WZFLAG41"})
            plat::ForceDirectories(folder);
    }
    CatalogueFields window;
};

// Pairs a record format with the file that holds its numbers 1 to 1000, so the same checks run on
// both text files.
struct TextCase {
    const TextRecordFormat* format;
    const char16_t* file;
};

TEST_F(ShortRecordFilesTest, AShortTextRecordFileIsMendedWithBlankRecordsThenWritten)
{
    for (const TextCase& c : {TextCase{&BookMasterRecord, u"\\SHELVXDAT\\ZBDATA41\\BSYOSIn0"},
                              TextCase{&ShortBookRecord, u"\\SHELVXDAT\\ZLDATA41\\LSYOSIn0"}}) {
        const int units = c.format->units;
        const std::size_t bytes = static_cast<std::size_t>(c.format->Bytes());
        // Two records, then a copy that stopped inside the third.
        const std::string kept = ExpectedWritten(units, 1, u",$v1,$T1一,$$") + ExpectedBlank(units, 2) +
                                 ExpectedBlank(units, 3).substr(0, 30);
        // The file ends 30 bytes into the third record, so the writer has to complete a torn
        // record as well as fill the gap up to number 10.
        tree.Write(c.file, kept);

        ASSERT_EQ(WriteTextRecord(*c.format, 10, u",$v10,$T1十,$$"), 0) << U8(c.file);
        const std::string file = tree.Read(c.file);
        // Mending brings the file to the full 1000 records, not just as far as the record being
        // written.
        ASSERT_EQ(file.size(), bytes * 1000) << U8(c.file);
        EXPECT_EQ(file.substr(0, kept.size()), kept) << "what was there stays";
        EXPECT_EQ(file.substr(2 * bytes, bytes), ExpectedBlank(units, 3));
        // Record n starts at (n - 1) times the record size. Each blank carries its own number, so
        // the filler cannot be one block repeated.
        for (int n = 4; n <= 9; ++n)
            EXPECT_EQ(file.substr((n - 1) * bytes, bytes), ExpectedBlank(units, n)) << n;
        EXPECT_EQ(file.substr(9 * bytes, bytes), ExpectedWritten(units, 10, u",$v10,$T1十,$$"));
        EXPECT_EQ(file.substr(999 * bytes), ExpectedBlank(units, 1000));

        // The gap reads as the blank records a new file holds, not as texts.
        UnicodeString text;
        ASSERT_EQ(ReadTextRecord(*c.format, 5, text), 1);
        EXPECT_EQ(text.find(u",$"), UnicodeString::npos);
        EXPECT_EQ(text.substr(0, 9), u"00,000005");
    }
    const UnicodeString log = Log();
    // The number after the slash is the length found before mending: 2 × 4096 + 30 = 8222 here and
    // 2 × 1024 + 30 = 2078 for the short records.
    EXPECT_NE(log.find(u",009,730,レコードファイル補修,\\SHELVXDAT\\ZBDATA41\\BSYOSIn0/8222,"), UnicodeString::npos);
    EXPECT_NE(log.find(u",009,730,レコードファイル補修,\\SHELVXDAT\\ZLDATA41\\LSYOSIn0/2078,"), UnicodeString::npos);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ShortRecordFilesTest, ZerosWhereTextRecordsShouldBeReadAsDamaged)
{
    std::string file = NewTextRecordFile(ShortBookRecord, 0);
    // Number 5 begins at 4 × 1024, so two records of zeros cover 5 and 6.
    file.replace(4 * 1024, 2 * 1024, std::string(2 * 1024, '\0')); // numbers 5 and 6
    std::string other;
    ASSERT_TRUE(EncodeTextRecord(ShortBookRecord, 8, u",$v8,$$", other));
    // This record is well formed but carries the number 8, so it must be caught by comparing the
    // stored number with the slot it lies in.
    file.replace(6 * 1024, 1024, other); // number 8 in the slot of 7
    tree.Write(u"\\SHELVXDAT\\ZLDATA41\\LSYOSIn0", file);

    // A damaged record must not reach the window, so this value has to survive the three failed
    // reads.
    window.Mlsyosi = u"kept";
    EXPECT_EQ(ReadShortBookRecord(5, window), kRecordDamaged);
    EXPECT_EQ(ReadShortBookRecord(6, window), kRecordDamaged);
    EXPECT_EQ(ReadShortBookRecord(7, window), kRecordDamaged);
    EXPECT_EQ(U8(window.Mlsyosi), "kept");
    // The record just before the zeros still reads normally; damage is judged per record, not per
    // file.
    EXPECT_EQ(ReadShortBookRecord(4, window), 1);
}

// Unlike the text files, this one is not filled up. Fresh status records would make the lost
// numbers look unused, and a second book could then be given a number already in use.
TEST_F(ShortRecordFilesTest, AShortHoldingsStatusFileIsRefusedAndLeftAsItIs)
{
    std::string kept;
    for (int n = 1; n <= 3; ++n)
        kept += StatusRecord(n, 1);
    tree.Write(u"\\SHELVXDAT\\WZFLAG41\\WZFLAGn0", kept);

    HoldingsValues values;
    values.mainClass = 9;
    EXPECT_EQ(WriteHoldingsRecord(10, values), -3);
    EXPECT_EQ(WriteHoldingsRecord(2, values), -3) << "a record that is there is not rewritten either";
    EXPECT_EQ(tree.Read(u"\\SHELVXDAT\\WZFLAG41\\WZFLAGn0"), kept);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, u"ファイル \"\\SHELVXDAT\\WZFLAG41\\WZFLAGn0\" を作成できません。\n"
                             u"ファイルまたはディレクトリが壊れているため、読み取ることができません。");
    // 120 is the length found, three records of 40 bytes.
    EXPECT_NE(Log().find(u",009,640,レコードファイル長不足,\\SHELVXDAT\\WZFLAG41\\WZFLAGn0/120,"), UnicodeString::npos);

    // The missing numbers never read as free.
    HoldingsRecord record;
    EXPECT_EQ(ReadHoldingsStatus(2, record), 1);
    // Number 5 lies past the end of the file and gives an error, not 0. The search for a free
    // number stops with the same error instead of offering 4.
    EXPECT_EQ(ReadHoldingsStatus(5, record), -2);
    EXPECT_EQ(FindFreeAccessionNumber(1, 0), -2);
}

TEST_F(ShortRecordFilesTest, ZerosWhereStatusRecordsShouldBeAreNeverFree)
{
    std::string file = NewHoldingsFile(0);
    // Zeros over numbers 5 and 6, from byte 160 to byte 239. The stored number there is 0, which
    // matches neither slot, while 7 still holds its fresh record and reads as 0.
    file.replace(4 * 40, 2 * 40, std::string(2 * 40, '\0'));
    tree.Write(u"\\SHELVXDAT\\WZFLAG41\\WZFLAGn0", file);
    HoldingsRecord record;
    EXPECT_EQ(ReadHoldingsStatus(5, record), -3);
    EXPECT_EQ(ReadHoldingsStatus(6, record), -3);
    EXPECT_EQ(ReadHoldingsStatus(7, record), 0);
}

TEST_F(ShortRecordFilesTest, AShortNumberIndexFileIsMendedWithZeroSlots)
{
    BibNumberIndexPlace place;
    // The digits of the number choose the place from the right: 20123456 splits into 201, 2, 34
    // and 56, giving folders 56 and 34, file 2 and slot 201.
    ASSERT_TRUE(BibNumberIndexPlaceOf(20123456, place)); // slot 201 of \SHELVXZSX\56\34\2
    ASSERT_EQ(plat::ForceDirectories(place.folder), 0);
    std::string kept(8 * 10, '\0');
    // An existing entry in slot 3, eight bytes in; it must come through the mending unchanged.
    kept.replace(8 * 3, 8, std::string("\x40\x0F\x33\x00\x07\x00\x00\x00", 8));
    tree.Write(place.file, kept);

    ASSERT_EQ(WriteBibNumberIndex(20123456, 4321), 0);
    std::string expected(8000, '\0');
    // A complete file has 1000 slots of 8 bytes. A slot holds the number and then the accession
    // number, both little-endian: 40 0F 33 01 is 20123456 and E1 10 is 4321.
    expected.replace(0, kept.size(), kept);
    expected.replace(201 * 8, 8, std::string("\x40\x0F\x33\x01\xE1\x10\x00\x00", 8));
    EXPECT_TRUE(tree.Read(place.file) == expected);
    EXPECT_NE(Log().find(u",009,730,レコードファイル補修,\\SHELVXZSX\\56\\34\\2/80,"), UnicodeString::npos);
}

TEST_F(ShortRecordFilesTest, AShortBaseRecordIsCompletedByItsOwnWrite)
{
    // The record is the whole file: writing it restores the file, nothing to mend first.
    std::string head(8, '\0');
    head[0] = 3;
    head[4] = 7;
    tree.Write(kCatalogueBasePath, head);
    ASSERT_EQ(ReadCatalogueBase(window), 0);
    ASSERT_EQ(UpdateCatalogueBase(8, window), 0);
    EXPECT_EQ(tree.Read(kCatalogueBasePath).size(), 128u);
    EXPECT_EQ(window.Ltotalzn, 4);
    EXPECT_EQ(Log().find(u"レコードファイル補修"), UnicodeString::npos);
}

TEST_F(ShortRecordFilesTest, ATornNewArrivalsEntryIsCompletedSoTheNextOneStaysInStep)
{
    ASSERT_EQ(AppendNewArrival(1, 9, 0, 0, 2018, 2019), 0);
    std::string list = tree.Read(kNewArrivalsPath);
    // Leaves 42 bytes, one whole entry of 32 and 10 bytes of a second.
    tree.Write(kNewArrivalsPath, list + list.substr(0, 10)); // an append that stopped short
    ASSERT_EQ(AppendNewArrival(2, 3, 0, 0, 2018, 2019), 0);
    list = tree.Read(kNewArrivalsPath);
    // The torn entry is padded to 64 bytes before the new one is added, which gives three entries.
    // Appended at byte 42 instead, the new entry would be out of step with the 32-byte grid, and
    // so would those after it.
    ASSERT_EQ(list.size(), 96u);
    NewArrivalRecord record;
    ASSERT_TRUE(DecodeNewArrivalRecord(std::string_view(list).substr(64), record));
    EXPECT_EQ(record.accessionNumber, 2);
    EXPECT_EQ(record.mainClass, 3);
    EXPECT_NE(Log().find(u",009,730,レコードファイル補修,\\SHELVXDAT\\新着41.sxi/42,"), UnicodeString::npos);
}

} // namespace
