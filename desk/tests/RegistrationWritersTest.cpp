/*
 * Writes a registration's records and reads the bytes back. The first fixture calls the writers
 * one at a time: the two record files, the catalogue base, the re-registration list and the new
 * arrivals. The second goes through WriteRegistration, which asks about a book locked elsewhere,
 * checks that both texts fit, writes records and holdings, and treats the base and the two lists
 * according to the outcome. Titles, classes and finished texts reach the writers through the
 * shared WebData and Registration objects, so a test fills those before it writes.
 */
#include "desk/RegistrationWriters.h"

#include <gtest/gtest.h>

#include "catalogue/CatalogueBase.h"
#include "catalogue/HoldingsStatus.h"
#include "catalogue/NewArrivals.h"
#include "catalogue/RecordFiles.h"
#include "common/LockFiles.h"
#include "desk/Registration.h"
#include "desk/RegistrationFlow.h"
#include "web/WebBookData.h"
#include "lending/tests/LendingFixture.h"
#include "platform/ByteOrder.h"
#include "platform/FileIO.h"
#include "platform/MessageFlags.h"

namespace {

using namespace sx;
using namespace sx::desk;
using namespace sx::lending;
using fixture::Hex;

class RegistrationWritersTest : public fixture::LendingFixture {
protected:
    RegistrationWritersTest()
    {
        std::filesystem::create_directories(tree.DataRoot() / "SHELVXDAT");
        ResetRegistration();
    }

    // The offset counts bytes, the count UTF-16 units of two bytes each.
    static UnicodeString Units(const std::string& bytes, std::size_t offset, std::size_t count)
    {
        UnicodeString text;
        for (std::size_t i = 0; i < count; ++i)
            text += static_cast<char16_t>(plat::GetU16(bytes, offset + 2 * i));
        return text;
    }

    void WriteBase(int count, int highest, int file) const
    {
        sx::CatalogueBase base;
        base.registeredCount = count;
        base.highestAccessionNumber = highest;
        base.highestFileNumber = file;
        // A mark in the reserved bytes shows whether an update carries them over.
        base.reserved[0] = 0x5a;
        tree.Write(sx::kCatalogueBasePath, sx::EncodeCatalogueBase(base));
    }

    sx::CatalogueBase StoredBase() const
    {
        sx::CatalogueBase base;
        sx::DecodeCatalogueBase(tree.Read(sx::kCatalogueBasePath), base);
        return base;
    }
};

TEST_F(RegistrationWritersTest, RecordsGoToTheirFileAndSlotAtTheThousandBoundaries)
{
    // The file number is (n - 1) / 1000, so 1000 still belongs to file 0 and 1001 opens file 1;
    // the remainder is the slot.
    const std::pair<int, const char16_t*> cases[] = {
        {1, u"BSYOSIn0"}, {1000, u"BSYOSIn0"}, {1001, u"BSYOSIn1"}, {999999, u"BSYOSIn999"}};
    for (const auto& [n, file] : cases) {
        Registration().FullRecordText = u",$v" + plat::IntToStr(n) + u",$T1本,$$";
        ASSERT_EQ(WriteBookMasterRecord(n), 0) << n;
        const std::string bytes = tree.Read(UnicodeString(u"\\SHELVXDAT\\ZBDATA41\\") + file);
        // One record is enough to create the file with its full 1000 slots of 4096 bytes, so a
        // record's place follows from its number alone.
        ASSERT_EQ(bytes.size(), 1000u * 4096) << n;
        const std::size_t at = static_cast<std::size_t>((n - 1) % 1000) * 4096;
        const UnicodeString text = u"00," + plat::IntToStrZ(n, 6) + Registration().FullRecordText + u"\r\n";
        EXPECT_EQ(Units(bytes, at, text.size()), text) << n;
        // A zero unit ends the text, and the slot's last two units are CR LF, apart from the CR LF
        // that closes the text.
        EXPECT_EQ(plat::GetU16(bytes, at + 2 * text.size()), 0) << n;
        EXPECT_EQ(Units(bytes, at + 4092, 2), u"\r\n") << n;
    }
    Registration().ShortRecordText = u",$v12,$T本,$$";
    ASSERT_EQ(WriteShortBookRecord(12), 0);
    const std::string shortFile = tree.Read(u"\\SHELVXDAT\\ZLDATA41\\LSYOSIn0");
    ASSERT_EQ(shortFile.size(), 1000u * 1024);
    // Short slots have 1024 bytes, or 512 units, with the closing CR LF included; number 12 lies
    // in slot 11.
    EXPECT_EQ(Units(shortFile, 11 * 1024, 23), u"00,000012,$v12,$T本,$$\r\n");
    EXPECT_EQ(Units(shortFile, 11 * 1024 + 1020, 2), u"\r\n");
}

TEST_F(RegistrationWritersTest, ANewThousandIsCreatedWithItsBlankRecordsAndAnExistingFileIsKept)
{
    Registration().FullRecordText = u",$v1001,$$";
    ASSERT_EQ(WriteBookMasterRecord(1001), 0);
    const std::string bytes = tree.Read(u"\\SHELVXDAT\\ZBDATA41\\BSYOSIn1");
    // Slot 1 is the blank record of 1002: head, blanks, CR LF.
    EXPECT_EQ(Units(bytes, 4096, 12), u"00,001002   ");
    // Units 2045 to 2047 are the last three of the slot's 2048: in a blank record the blanks run
    // up to the closing CR LF.
    EXPECT_EQ(Units(bytes, 4096 + 2 * 2045, 3), u" \r\n");
    EXPECT_EQ(Units(bytes, 999 * 4096, 9), u"00,002000");

    // A second registration into that file leaves the first record alone.
    Registration().FullRecordText = u",$v1002,$$";
    ASSERT_EQ(WriteBookMasterRecord(1002), 0);
    const std::string after = tree.Read(u"\\SHELVXDAT\\ZBDATA41\\BSYOSIn1");
    EXPECT_EQ(after.substr(0, 4096), bytes.substr(0, 4096));
    EXPECT_EQ(Units(after, 4096, 19), u"00,001002,$v1002,$$");
}

TEST_F(RegistrationWritersTest, TheBaseIsRaisedNeverLoweredAndItsCountKept)
{
    // The remembered base can supply the file number, as the next test shows, so it is emptied to
    // leave the stored record and the new number to decide.
    RememberedCatalogueBase() = {};
    WriteBase(40, 500, 0);
    ASSERT_EQ(UpdateCatalogueBase(1200), 0);
    // The highest number rises to 1200 and the file number to (1200 - 1) / 1000 = 1, while the
    // count stays 40: raising an existing base does not count books.
    EXPECT_EQ(StoredBase().registeredCount, 40);
    EXPECT_EQ(StoredBase().highestAccessionNumber, 1200);
    EXPECT_EQ(StoredBase().highestFileNumber, 1);
    EXPECT_EQ(StoredBase().reserved[0], 0x5a);

    ASSERT_EQ(UpdateCatalogueBase(300), 0);
    EXPECT_EQ(StoredBase().highestAccessionNumber, 1200);
    EXPECT_EQ(StoredBase().highestFileNumber, 1);

    // Another terminal registered 5000 meanwhile: what it wrote stays.
    WriteBase(41, 5000, 4);
    // The update starts from the record as stored now, so 5000 and file 4 win over 1300 and over
    // what was remembered from the earlier calls. The remembered copy then takes over the stored
    // values.
    ASSERT_EQ(UpdateCatalogueBase(1300), 0);
    EXPECT_EQ(StoredBase().registeredCount, 41);
    EXPECT_EQ(StoredBase().highestAccessionNumber, 5000);
    EXPECT_EQ(StoredBase().highestFileNumber, 4);
    EXPECT_EQ(RememberedCatalogueBase().highestAccessionNumber, 5000);

    // Locked by another terminal: nothing written.
    SetLocking(2, 0);
    HoldLock(sx::kCatalogueBaseLockName, 5);
    EXPECT_EQ(UpdateCatalogueBase(9000), -3);
    EXPECT_EQ(StoredBase().highestAccessionNumber, 5000);
}

TEST_F(RegistrationWritersTest, AMissingBaseIsCreatedWithCountOneAndTheRememberedFileNumber)
{
    // The desk remembers 999 when it found no record at its start.
    ASSERT_EQ(UpdateCatalogueBase(12), 0);
    EXPECT_EQ(StoredBase().registeredCount, 1);
    EXPECT_EQ(StoredBase().highestAccessionNumber, 12);
    EXPECT_EQ(StoredBase().highestFileNumber, 999);

    std::filesystem::remove(tree.DataRoot() / "SHELVXDAT" / "Ebase41");
    RememberedCatalogueBase() = {};
    ASSERT_EQ(UpdateCatalogueBase(2500), 0);
    EXPECT_EQ(tree.Read(sx::kCatalogueBasePath).size(), 128u);
    EXPECT_EQ(StoredBase().highestFileNumber, 2);

    // A record that cannot be read is not written over.
    std::filesystem::remove(tree.DataRoot() / "SHELVXDAT" / "Ebase41");
    // A folder in the record's place is present but unreadable. Treating it as missing would start
    // again with count 1 and lose the real count.
    std::filesystem::create_directory(tree.DataRoot() / "SHELVXDAT" / "Ebase41");
    EXPECT_LT(UpdateCatalogueBase(3000), 0);
    EXPECT_TRUE(std::filesystem::is_directory(tree.DataRoot() / "SHELVXDAT" / "Ebase41"));
}

TEST_F(RegistrationWritersTest, ReRegistrationEntriesCarryTheirStateCodes)
{
    struct Case {
        int incomplete, noData;
        const char16_t* code;
        std::int32_t state;
        std::int64_t isbn;
    };
    // The state is 1000 for incomplete data plus 10 for the no-data digit, so both together give
    // 1010. The ISBN number leaves out a final X, and an empty code or one like X123 gives 0.
    const Case cases[] = {
        {1, 1, u"406123456X", 1010, 406123456},
        {1, 0, u"9784061234567", 1000, 9784061234567},
        {0, 1, u"", 10, 0},
        {0, 0, u"X123", 0, 0},
    };
    int n = 1200;
    for (const Case& c : cases) {
        // This part of the state travels through Registration(), while the incomplete flag is an
        // argument.
        Registration().NoDataDigit = c.noData;
        AppendReRegistration(n++, 10, static_cast<std::int16_t>(c.incomplete), c.code);
    }
    const std::string list = tree.Read(kReRegistrationListPath);
    ASSERT_EQ(list.size(), 4u * 32);
    // Little-endian: number 1200 = 0x4b0 and state 1010 = 0x3f2 in four bytes each, the ISBN
    // number in eight, then class 10 and zeros up to 32 bytes.
    EXPECT_EQ(list.substr(0, 32), Hex("b0 04 00 00  f2 03 00 00  c0 f3 34 18 00 00 00 00  0a 00 00 00"
                                      "00 00 00 00 00 00 00 00 00 00 00 00"));
    for (std::size_t i = 0; i < 4; ++i) {
        ReRegistrationEntry e;
        ASSERT_TRUE(DecodeReRegistrationEntry(std::string_view(list).substr(i * 32), e));
        EXPECT_EQ(e.accessionNumber, static_cast<int>(1200 + i));
        EXPECT_EQ(e.stateCode, cases[i].state) << i;
        EXPECT_EQ(e.isbnNumber, cases[i].isbn) << i;
        EXPECT_EQ(e.classCode, 10);
    }
    // The cataloguing program's text list is another file.
    EXPECT_FALSE(tree.Exists(sx::kRecheckListPath));
}

TEST_F(RegistrationWritersTest, NewArrivalEntryAndItsFailureLog)
{
    sx::desk::AppendNewArrival(1201, 9, 5, 1, 2020, 2026);
    // The number takes four bytes; then come 2020, 2026, 9, 5 and 1 in two bytes each, which is
    // not the order of the arguments.
    EXPECT_EQ(tree.Read(sx::kNewArrivalsPath),
              Hex("b1 04 00 00 e4 07 ea 07 09 00 05 00 01 00") + std::string(18, '\0'));
    // A failed append must leave the list at whole 32-byte entries. The log line names number and
    // class, so the lost entry can be traced.
    plat::InjectWriteFault(1);
    sx::desk::AppendNewArrival(1202, 9, 5, 1, 2020, 2026);
    plat::InjectWriteFault(0);
    EXPECT_EQ(tree.Read(sx::kNewArrivalsPath).size(), 32u);
    EXPECT_NE(Log().find(u"新着記録失敗"), UnicodeString::npos);
    EXPECT_NE(Log().find(u"1202/9"), UnicodeString::npos);
}

class RegistrationRunTest : public RegistrationWritersTest {
protected:
    RegistrationWrite Write(int n) const
    {
        RegistrationWrite w;
        w.n = n;
        w.place = kIsbnRoadPlace;
        w.searchCode = u"406123456X";
        return w;
    }

    // A book found on the web with its class, and defaults with an expense
    // item and an acceptance date: nothing left for re-registration.
    static CollectionDefaultValues BeginCompleteBook(int n)
    {
        BeginRegistration(n);
        sx::web::WebData().Title = u"本";
        sx::web::WebData().ClassNumber = u"913.6";
        CollectionDefaultValues v;
        v.CBhimoku = u"1:図書費";
        v.Eukey = u"2026/4/1";
        return v;
    }
};

TEST_F(RegistrationRunTest, ABookLockedElsewhereAsksAndTakesTheLockOnlyOnYes)
{
    SetLocking(3, 0);
    // A book's lock is named ZN and its number.
    HoldLock(u"ZN77", 4);
    BeginRegistration(77);
    sx::web::WebData().Title = u"本";
    // The answers are used in order: OK for the locked message, then No for the question.
    Answer({plat::IDOK, plat::IDNO});
    RegistrationRun run = WriteRegistration(Write(77), {});
    EXPECT_TRUE(run.declined);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, kBookLockedMessage);
    EXPECT_EQ(boxes[1].text, kContinueQuestion);
    EXPECT_EQ(boxes[1].caption, kContinueCaption);
    EXPECT_FALSE(tree.Exists(u"\\SHELVXDAT\\ZBDATA41\\BSYOSIn0"));
    EXPECT_FALSE(tree.Exists(kReRegistrationListPath));

    boxes.clear();
    Answer({plat::IDOK, plat::IDYES});
    run = WriteRegistration(Write(77), {});
    EXPECT_FALSE(run.declined);
    EXPECT_EQ(run.r, 0);
    EXPECT_EQ(run.h, 0);
    EXPECT_EQ(boxes.size(), 2u);
    sx::HoldingsRecord holdings;
    EXPECT_EQ(sx::ReadHoldingsStatus(77, holdings), 1);
    EXPECT_FALSE(tree.Exists(sx::LockFilePath(u"ZN77"))); // released after the writes
    // No class, no expense item: a re-registration entry.
    EXPECT_EQ(tree.Read(kReRegistrationListPath).size(), 32u);
}

TEST_F(RegistrationRunTest, ATextThatDoesNotFitIsRefusedBeforeAnyWrite)
{
    BeginRegistration(78);
    // Fits the full record, not the short one: neither is written.
    sx::web::WebData().Title = UnicodeString(600, u'題');
    const RegistrationRun run = WriteRegistration(Write(78), {});
    EXPECT_EQ(run.r, sx::kRecordNotWritten);
    EXPECT_FALSE(tree.Exists(u"\\SHELVXDAT\\ZBDATA41\\BSYOSIn0"));
    EXPECT_FALSE(tree.Exists(u"\\SHELVXDAT\\ZLDATA41\\LSYOSIn0"));
    EXPECT_FALSE(tree.Exists(sx::HoldingsFilePath(0)));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, kRecordNotWrittenMessage);
    EXPECT_NE(Log().find(u"書誌登録記録エラー"), UnicodeString::npos);
    EXPECT_NE(Log().find(u"78/-4"), UnicodeString::npos);
}

TEST_F(RegistrationRunTest, ACompleteBookGoesToTheNewArrivalsAndNotToTheReRegistrationList)
{
    const CollectionDefaultValues v = BeginCompleteBook(1201);
    RegistrationWrite w = Write(1201);
    w.newArrivals = true;
    const RegistrationRun run = WriteRegistration(w, v);
    EXPECT_FALSE(run.Failed());
    EXPECT_EQ(tree.Read(sx::kNewArrivalsPath).size(), 32u);
    EXPECT_FALSE(tree.Exists(kReRegistrationListPath));
    EXPECT_EQ(StoredBase().highestAccessionNumber, 1201);

    // Without an expense item: state 1000 and class 9.
    CollectionDefaultValues withoutExpense = BeginCompleteBook(1202);
    // Taking out the expense item alone is enough for state 1000; the class is still 9, as it
    // comes from 913.6.
    withoutExpense.CBhimoku.clear();
    w.n = 1202;
    w.newArrivals = false;
    WriteRegistration(w, withoutExpense);
    ReRegistrationEntry e;
    ASSERT_TRUE(DecodeReRegistrationEntry(tree.Read(kReRegistrationListPath), e));
    EXPECT_EQ(e.accessionNumber, 1202);
    EXPECT_EQ(e.stateCode, 1000);
    EXPECT_EQ(e.classCode, 9);
    // Still the one entry of 1201, because newArrivals was off for 1202.
    EXPECT_EQ(tree.Read(sx::kNewArrivalsPath).size(), 32u);
}

TEST_F(RegistrationRunTest, AFailedHoldingsWriteFailsTheRunButTheBaseCountsTheRecords)
{
    WriteBase(40, 500, 0);
    // A folder where the holdings file should be.
    std::filesystem::create_directories(tree.DataRoot() / "SHELVXDAT" / "WZFLAG41" / "WZFLAGn1");
    const CollectionDefaultValues v = BeginCompleteBook(1201);
    RegistrationWrite w = Write(1201);
    w.newArrivals = true;
    const RegistrationRun run = WriteRegistration(w, v);
    EXPECT_EQ(run.r, 0);
    EXPECT_LT(run.h, 0);
    EXPECT_TRUE(run.Failed());
    EXPECT_TRUE(tree.Exists(u"\\SHELVXDAT\\ZLDATA41\\LSYOSIn1"));
    // The record files already hold 1201, so the base has to cover that number although the run
    // failed. The new arrivals entry, asked for above, is left out.
    EXPECT_EQ(StoredBase().highestAccessionNumber, 1201);
    EXPECT_EQ(StoredBase().highestFileNumber, 1);
    EXPECT_FALSE(tree.Exists(sx::kNewArrivalsPath));
}

} // namespace
