/*
 * Runs whole registrations of a catalogue item against a temporary data tree and checks the files,
 * the entry screen, the message boxes and the log afterwards. Together the failure tests fix the
 * order of the writes: book record, short record, status record, and after these the indexes, the
 * base record and the new-arrivals list. Size and completeness are settled before the first write.
 * Settings, locks and hooks are process-wide, so the fixture resets them before each test. A
 * successful call may clear the window, which is why tests refill it before registering again.
 */
#include "catalogue/Registration.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "catalogue/BarcodeToAccession.h"
#include "catalogue/BookNumberLock.h"
#include "catalogue/CatalogueBase.h"
#include "catalogue/HoldingsStatus.h"
#include "catalogue/KeywordDictionaries.h"
#include "catalogue/KeywordIndex.h"
#include "catalogue/NewArrivals.h"
#include "catalogue/RecordFiles.h"
#include "common/DailyLog.h"
#include "common/LockFiles.h"
#include "common/TerminalSettings.h"
#include "common/UiHooks.h"
#include "common/testing/ProgramFixture.h"
#include "platform/Encoding.h"
#include "platform/FileIO.h"
#include "platform/MessageFlags.h"
#include "platform/Paths.h"

namespace {

namespace fs = std::filesystem;

// The log is read back as raw bytes in code page 932, so expected Japanese text has to be encoded
// the same way before it is searched for.
std::string Cp932(UnicodeStringView text)
{
    return plat::Utf16ToCp932(text);
}

// Spells out four little-endian bytes, so 5 gives 05 00 00 00. The cast to unsigned keeps the
// shift well defined for negative values.
std::string Le32(std::int32_t value)
{
    std::string bytes;
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<char>((static_cast<std::uint32_t>(value) >> (8 * i)) & 0xFF));
    return bytes;
}

// Supplies a complete item in the window and a message box that answers by itself. Tests spoil one
// field, lock or folder and then compare the tree with an earlier snapshot.
class RegistrationTest : public sx::testing::ProgramFixture {
protected:
    sx::CatalogueFields window;
    std::vector<UnicodeString> shown; // every message box text
    // Read when the box is shown, not when the hook is installed, so a test can change it at any
    // point before it registers.
    int answer = plat::IDYES;

    void SetUp() override
    {
        // These accessors return shared objects that outlive a test; without the reset a lock mode
        // or hook set by one test would reach the next.
        sx::Locking() = {};
        sx::Locking().showWaitMark = false;
        sx::TerminalEnv() = {};
        sx::TerminalEnv().terminalNumber = 1;
        sx::KeywordDictionaryEnv() = {};
        sx::CurrentLogState() = {};
        sx::CurrentLogState().fieldFlags = u"11111111";
        sx::CurrentLogState().recordLevel = 3;
        sx::CurrentLogState().menuNumberText = u"41";
        // Fixes the day of the log file; Log() reads the file of this same date, so the two must
        // change together.
        sx::CurrentLogState().logDate = u"20260410";
        sx::Ui() = {};
        sx::Ui().messageBox = [this](UnicodeStringView text, UnicodeStringView, int) {
            shown.emplace_back(text);
            return answer;
        };
        // What the cataloguing window's start-up creates.
        for (const char16_t* folder : {u"\\SHELVXDAT\\WZFLAG41", u"\\SHELVXDAT\\ZBDATA41", u"\\SHELVXDAT\\ZLDATA41"})
            ASSERT_EQ(plat::ForceDirectories(folder), 0);
        FillItem(window, 5);
    }

    // Sets just the fields named here and clears none. Anything else a test has put in the window,
    // such as a long note or a ticked box, survives a refill and must be reset by hand.
    static void FillItem(sx::CatalogueFields& w, int n)
    {
        w.Eznum = sx::AccessionNumberText(n);
        w.EbookN = u"図書館の本 : 上巻";
        w.EwriterN = u"山田，太郎";
        w.EpubN = u"出版社";
        w.EpubY = u"2018";
        w.Ebunrui = u"913.6";
        w.Eisbn = u"978-4-00-000000-0";
        w.Ezenkoku = u"20123456";
        // The choice boxes hold "code:label", and the number before the colon is what gets stored:
        // "1:図書費" ends up as expense item code 1.
        w.CBsiryou = u"3:図書";
        w.CBhimoku = u"1:図書費";
        w.CBsyubetu = u"1:購入";
        w.CBbetu = u"12:郷土";
        w.Eszei = u"10";
        w.Ekprice = u"1500";
        w.Eukey = u"2019/08/08";
        w.CBsintyakuN = true;
    }

    std::string Log() const { return tree.Read(sx::DailyLogPath(u"20260410")); }

    // Every file of the shared tree with its bytes: what "nothing changed" compares.
    std::map<std::string, std::string> Snapshot(const char* folder = "") const
    {
        std::map<std::string, std::string> files;
        // The folder must exist, because the directory iterator throws on a missing one. The keys
        // stay relative to the data root even when a subfolder is asked for.
        const fs::path root = tree.DataRoot() / folder;
        for (const auto& entry : fs::recursive_directory_iterator(root)) {
            // Paths containing SXLGS41 are left out, so writes there do not count as changes.
            // Folders are not recorded either, so a newly made empty folder goes unnoticed.
            if (entry.is_regular_file() && entry.path().string().find("SXLGS41") == std::string::npos)
                files[fs::relative(entry.path(), tree.DataRoot()).string()] =
                    tree.Read(plat::FromUtf8(entry.path().string()));
        }
        return files;
    }

    static std::vector<int> Search(UnicodeStringView term)
    {
        std::vector<int> found;
        sx::SearchKeywordIndex(term, found);
        return found;
    }
};

TEST_F(RegistrationTest, ItemIsStoredEndToEndOnAnEmptyTree)
{
    ASSERT_EQ(sx::ReadCatalogueBase(window), 0);
    ASSERT_EQ(sx::RegisterCatalogueItem(5, 0, window), sx::kRegistered);
    EXPECT_TRUE(shown.empty());

    UnicodeString text;
    ASSERT_EQ(sx::ReadTextRecord(sx::BookMasterRecord, 5, text), 1);
    EXPECT_TRUE(plat::StartsWith(text, u"00,000005,$v000005,$T1図書館の本")) << plat::ToUtf8(text);
    EXPECT_NE(text.find(u",$A1山田，太郎"), UnicodeString::npos);
    // The first write creates the file at its full size: 1000 records of 4096 bytes.
    EXPECT_EQ(plat::FileSize(u"\\SHELVXDAT\\ZBDATA41\\BSYOSIn0"), 4096000);
    ASSERT_EQ(sx::ReadTextRecord(sx::ShortBookRecord, 5, text), 1);
    EXPECT_TRUE(plat::StartsWith(text, u"00,000005,$v000005,$q3:図書")) << plat::ToUtf8(text);

    sx::HoldingsRecord status;
    ASSERT_EQ(sx::ReadHoldingsStatus(5, status), 1);
    EXPECT_EQ(status.status, 1);
    EXPECT_EQ(status.acceptanceDate, 20190808);
    // 8 August falls after the turn of the school year on 1 April, so the year stays 2019; the
    // main class 9 below is the first digit of 913.6.
    EXPECT_EQ(status.acceptanceYear, 2019);
    EXPECT_EQ(status.mainClass, 9);
    EXPECT_EQ(status.expenseItemCode, 1);
    EXPECT_EQ(status.provisionalFlags, 0);

    std::int32_t number = 0, accession = 0;
    EXPECT_EQ(sx::ReadBibNumberIndex(20123456, number, accession), 1);
    EXPECT_EQ(accession, 5);

    // The title is indexed in parts, split at the colon, so both halves find the item. The author
    // is found without the comma and the ISBN without its hyphens.
    EXPECT_EQ(Search(u"図書館の本"), std::vector<int>{5});
    EXPECT_EQ(Search(u"上巻"), std::vector<int>{5});
    EXPECT_EQ(Search(u"山田太郎"), std::vector<int>{5});
    EXPECT_EQ(Search(u"9784000000000"), std::vector<int>{5});
    EXPECT_EQ(Search(u"913.6"), std::vector<int>{5});

    // The record is 128 bytes long: the number of items, the last accession number, then zeros.
    // One item numbered 5 gives 1, 5, 0.
    EXPECT_EQ(tree.Read(sx::kCatalogueBasePath), Le32(1) + Le32(5) + Le32(0) + std::string(116, '\0'));
    EXPECT_EQ(window.Llastzn, 5);
    EXPECT_EQ(window.Ltotalzn, 1);

    // After the accession number come five 16-bit little-endian values: E2 07 is 2018, the
    // publication year, E3 07 is 2019, the acceptance year, then main class 9, shelf code 12 and
    // material code 3. With the 18 zeros the entry is 32 bytes. The explicit length 10 is needed
    // because the literal contains zero bytes.
    const std::string arrival = Le32(5) + std::string("\xE2\x07\xE3\x07\x09\x00\x0C\x00\x03\x00", 10);
    EXPECT_EQ(tree.Read(sx::kNewArrivalsPath), arrival + std::string(18, '\0'));
    EXPECT_FALSE(tree.Exists(sx::kRecheckListPath)) << "complete data, no marker";

    EXPECT_TRUE(window.Eznum.empty());
    EXPECT_TRUE(window.EbookN.empty());
    EXPECT_FALSE(window.commandsEnabled) << "the calling command restores them";
    EXPECT_NE(Log().find(Cp932(u",001,063,書誌登録,5/0,")), std::string::npos) << Log();
}

TEST_F(RegistrationTest, CorrectionLeavesIndexesAndBaseRecordUnchanged)
{
    ASSERT_EQ(sx::ReadCatalogueBase(window), 0);
    ASSERT_EQ(sx::RegisterCatalogueItem(5, 0, window), sx::kRegistered);
    const auto indexes = Snapshot("SHELVXIDX");
    const auto numbers = Snapshot("SHELVXZSX");
    const std::string base = tree.Read(sx::kCatalogueBasePath);

    // The first registration cleared the screen, so the item has to be entered again before it can
    // be corrected.
    FillItem(window, 5);
    window.alreadyRegistered = true;
    window.CBsintyakuN = false;
    // The price is in the short record but in no index, so a correction of it must leave the index
    // folders byte for byte alike.
    window.Ekprice = u"2000";
    ASSERT_EQ(sx::RegisterCatalogueItem(5, 1, window), sx::kRegistered);

    EXPECT_EQ(Snapshot("SHELVXIDX"), indexes);
    EXPECT_EQ(Snapshot("SHELVXZSX"), numbers);
    EXPECT_EQ(tree.Read(sx::kCatalogueBasePath), base);
    UnicodeString text;
    ASSERT_EQ(sx::ReadTextRecord(sx::ShortBookRecord, 5, text), 1);
    EXPECT_NE(text.find(u",$c2000"), UnicodeString::npos) << plat::ToUtf8(text);
    // Even a kept screen shows the normalised text: the plain spaces around the colon have become
    // U+3000.
    EXPECT_EQ(window.EbookN, u"図書館の本　:　上巻") << "keep 1 leaves the screen";

    // A new title adds its keywords; those the item no longer has stay.
    FillItem(window, 5);
    window.EbookN = u"学校の本";
    ASSERT_EQ(sx::RegisterCatalogueItem(5, 0, window), sx::kRegistered);
    EXPECT_EQ(Search(u"学校の本"), std::vector<int>{5});
    EXPECT_EQ(Search(u"図書館の本"), std::vector<int>{5});
}

TEST_F(RegistrationTest, LockHeldByAnotherTerminalMakesTheWriteFailWithNothingChanged)
{
    sx::Locking().mode = 3;
    sx::Locking().wait = 1;
    ASSERT_EQ(sx::ReadCatalogueBase(window), 0);
    // A first registration creates the record files, so the snapshot taken next can differ later
    // only by what the failed attempt does.
    ASSERT_EQ(sx::RegisterCatalogueItem(5, 0, window), sx::kRegistered);
    const auto before = Snapshot();

    // Plays a second terminal: the lock file holds the owner's number, and this program runs as
    // terminal 1.
    tree.Write(sx::LockFilePath(u"bsyosi410"), "2\r\n");
    FillItem(window, 6);
    EXPECT_EQ(sx::RegisterCatalogueItem(6, 0, window), sx::kRegistrationFailed);
    auto after = Snapshot();
    // The test put this lock file there after the snapshot, so it is taken out before the
    // comparison. The check below shows that it still belongs to terminal 2.
    after.erase(fs::path("SHELVXGYO/HAITA41/bsyosi410_H.txt").string());
    EXPECT_EQ(after, before);
    EXPECT_EQ(tree.Read(sx::LockFilePath(u"bsyosi410")), "2\r\n");
    EXPECT_EQ(shown, std::vector<UnicodeString>{sx::kBibRecordFailedMessage});
    EXPECT_TRUE(window.Eznum.empty()) << "the screen is cleared";
    EXPECT_EQ(Log().find(Cp932(u"排他制御タイムオーバー")), std::string::npos);
    EXPECT_TRUE(sx::Locking().logTimeOut) << "the variant lasts for the registration only";
}

TEST_F(RegistrationTest, PerBookLockOfAnotherTerminalIsForcedOnlyOnRequest)
{
    sx::Locking().mode = 3;
    tree.Write(sx::LockFilePath(u"ZN5"), "2\r\n");
    // Kind 1 waits for the lock and gives up with -1, leaving the other terminal's file alone.
    // Kind 2 takes the lock over, and kind 9 releases it.
    EXPECT_EQ(sx::LockCatalogueBook(5, 1), -1);
    EXPECT_EQ(tree.pauses, 6);
    EXPECT_EQ(tree.Read(sx::LockFilePath(u"ZN5")), "2\r\n");
    EXPECT_EQ(Log().find(Cp932(u"排他制御タイムオーバー")), std::string::npos);

    EXPECT_EQ(sx::LockCatalogueBook(5, 2), 1);
    EXPECT_EQ(tree.Read(sx::LockFilePath(u"ZN5")), "1\r\n");
    EXPECT_EQ(sx::LockCatalogueBook(5, 1), 1) << "our own lock is taken at once";
    EXPECT_EQ(sx::LockCatalogueBook(5, 9), 0);
    EXPECT_FALSE(tree.Exists(sx::LockFilePath(u"ZN5")));
    // Releasing a lock that is no longer there also counts as success.
    EXPECT_EQ(sx::LockCatalogueBook(5, 9), 0);
    EXPECT_TRUE(sx::BookLocksInForce());
    // Per-book locks need mode 3, while the automatic ones are in force in mode 2 as well.
    sx::Locking().mode = 2;
    EXPECT_FALSE(sx::BookLocksInForce());
    EXPECT_TRUE(sx::AutomaticLocksInForce());
}

TEST_F(RegistrationTest, DeclinedIncompleteItemWritesNothing)
{
    // With this box ticked and no acceptance date, the user is asked before anything is written.
    // Answering no leaves the input on the screen and the commands enabled.
    window.CBkobetuminyuu = true;
    window.Eukey.clear();
    answer = plat::IDNO;
    const auto before = Snapshot();
    EXPECT_EQ(sx::RegisterCatalogueItem(5, 0, window), sx::kRegistrationDeclined);
    EXPECT_EQ(shown, std::vector<UnicodeString>{sx::kIncompleteQuestion});
    EXPECT_EQ(Snapshot(), before);
    EXPECT_TRUE(window.commandsEnabled);
    EXPECT_EQ(window.EbookN, u"図書館の本 : 上巻");
}

TEST_F(RegistrationTest, AcceptedIncompleteItemGetsARecheckLine)
{
    window.CBkobetuminyuu = true;
    window.Eukey.clear();
    window.Etokki = u"NDL再検索";
    ASSERT_EQ(sx::RegisterCatalogueItem(5, 0, window, u"9784000000001"), sx::kRegistered);
    // The line starts with the accession number and the same flags, 100, that the status record
    // carries; the fourth field is the ISBN passed as the last argument.
    EXPECT_EQ(tree.Read(sx::kRecheckListPath), "5,100,1001,9784000000001,0\r\n");
    EXPECT_EQ(window.recheckSummaries.size(), 1u);
    sx::HoldingsRecord status;
    ASSERT_EQ(sx::ReadHoldingsStatus(5, status), 1);
    EXPECT_EQ(status.provisionalFlags, 100);
}

TEST_F(RegistrationTest, FillInTakesTheSecondItemOfEmptyChoices)
{
    window.CBkobetukanhokan = true;
    window.CBhimoku.clear();
    // The first entry means "not set", so the fill-in takes the one after it, and its code 7 goes
    // into the status record.
    window.CBhimokuItems = {u"0:未設定", u"7:寄贈費", u"8:その他"};
    window.CBsintyakuN = false;
    ASSERT_EQ(sx::RegisterCatalogueItem(5, 1, window), sx::kRegistered);
    EXPECT_EQ(window.CBhimoku, u"7:寄贈費");
    sx::HoldingsRecord status;
    ASSERT_EQ(sx::ReadHoldingsStatus(5, status), 1);
    EXPECT_EQ(status.expenseItemCode, 7);
    EXPECT_FALSE(tree.Exists(sx::kNewArrivalsPath));
}

TEST_F(RegistrationTest, TextTooLongForItsRecordIsRefusedBeforeTheFirstWrite)
{
    // 2100 two-byte characters need 4200 bytes, more than the 4096 of a book record.
    window.Msyuuroku = UnicodeString(2100, u'話');
    const auto before = Snapshot();
    EXPECT_EQ(sx::RegisterCatalogueItem(5, 0, window), sx::kRegistrationTooLong);
    EXPECT_EQ(Snapshot(), before);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(plat::StartsWith(shown[0], u"登録データが記録できる大きさを超えています！")) << plat::ToUtf8(shown[0]);

    // This time the book record would fit and the short one would not. Nothing may be written here
    // either, or a book record would be left without its short record.
    FillItem(window, 5);
    window.Msyuuroku.clear();
    window.Etuika = UnicodeString(600, u'追'); // the short record holds 499 units
    EXPECT_EQ(sx::RegisterCatalogueItem(5, 0, window), sx::kRegistrationTooLong);
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(RegistrationTest, TextUnderTenCharactersIsRefused)
{
    sx::CatalogueFields empty;
    const auto before = Snapshot();
    EXPECT_EQ(sx::RegisterCatalogueItem(5, 0, empty), sx::kRegistrationFailed);
    EXPECT_EQ(Snapshot(), before);
    // The window is complete this time; the number 0 alone is enough for a refusal.
    EXPECT_EQ(sx::RegisterCatalogueItem(0, 0, window), sx::kRegistrationFailed);
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(RegistrationTest, FailedStatusRecordFailsBeforeIndexesBaseRecordAndNewArrival)
{
    // Reading the base record on an empty tree creates it with 128 zero bytes. They must still be
    // zeros at the end, which shows that the item was not counted.
    ASSERT_EQ(sx::ReadCatalogueBase(window), 0);
    // Without its folder the status file cannot be created, so this write fails after the book and
    // short records.
    fs::remove_all(plat::ResolvePath(u"\\SHELVXDAT\\WZFLAG41"));
    EXPECT_EQ(sx::RegisterCatalogueItem(5, 0, window), sx::kRegistrationFailed);
    EXPECT_EQ(shown, std::vector<UnicodeString>{sx::kStatusRecordFailedMessage});
    EXPECT_NE(Log().find(Cp932(u",001,065,蔵書エントリー記録失敗,5,-1,")), std::string::npos) << Log();
    EXPECT_FALSE(tree.Exists(u"\\SHELVXIDX"));
    EXPECT_FALSE(tree.Exists(u"\\SHELVXZSX"));
    EXPECT_EQ(tree.Read(sx::kCatalogueBasePath), std::string(128, '\0'));
    EXPECT_FALSE(tree.Exists(sx::kNewArrivalsPath));
}

TEST_F(RegistrationTest, FailedShortRecordFailsBeforeTheStatusRecord)
{
    // A folder where the short-record file belongs.
    fs::remove_all(plat::ResolvePath(u"\\SHELVXDAT\\ZLDATA41"));
    ASSERT_TRUE(fs::create_directories(plat::ResolvePath(u"\\SHELVXDAT\\ZLDATA41") / "LSYOSIn0"));
    EXPECT_EQ(sx::RegisterCatalogueItem(5, 0, window), sx::kRegistrationFailed);
    EXPECT_EQ(shown, std::vector<UnicodeString>{sx::kShortRecordFailedMessage});
    EXPECT_NE(Log().find(Cp932(u",001,064,個別館データ記録失敗,5,")), std::string::npos) << Log();
    // The number is still free, so the item can be entered again as new.
    sx::HoldingsRecord status;
    // A result of 1 would mean the number is taken. The status record comes after the short
    // record, so it has not been written yet.
    EXPECT_NE(sx::ReadHoldingsStatus(5, status), 1);
    EXPECT_TRUE(Search(u"図書館の本").empty());
    // No test step read the base record here, so the file must not exist at all.
    EXPECT_FALSE(tree.Exists(sx::kCatalogueBasePath));
    EXPECT_FALSE(tree.Exists(sx::kNewArrivalsPath));
}

TEST_F(RegistrationTest, ClearEntryScreenByKind)
{
    window.Ljan = u"4900000000000";
    window.Ejan = u"4900000000000";
    window.Mbsyosi = u"x";
    window.Lkihonsize = 4;
    window.unsavedChanges = true;
    sx::SetWithdrawalBox(window, 2);

    // Each kind works on a fresh copy, and the untouched window serves as the reference for what
    // should remain.
    sx::CatalogueFields w = window;
    // Kind 0 clears the data of the single copy and keeps the title; kind 1 does the reverse. Kind
    // 3 clears both but keeps the accession number and the JAN field, and kind 2 empties those
    // too.
    sx::ClearEntryScreen(0, w);
    EXPECT_TRUE(w.CBhimoku.empty());
    EXPECT_TRUE(w.Eukey.empty());
    EXPECT_EQ(w.CBzyoseki.tag, 0);
    EXPECT_EQ(w.EbookN, window.EbookN);
    EXPECT_TRUE(w.Mbsyosi.empty());
    EXPECT_EQ(w.Lkihonsize, 0);
    EXPECT_FALSE(w.unsavedChanges);

    w = window;
    sx::ClearEntryScreen(1, w);
    EXPECT_TRUE(w.EbookN.empty());
    EXPECT_TRUE(w.Ljan.empty());
    EXPECT_EQ(w.CBhimoku, window.CBhimoku);
    EXPECT_EQ(w.CBzyoseki.tag, 2);
    EXPECT_EQ(w.Eznum, window.Eznum);

    w = window;
    sx::ClearEntryScreen(3, w);
    EXPECT_TRUE(w.EbookN.empty());
    EXPECT_TRUE(w.CBhimoku.empty());
    EXPECT_EQ(w.Eznum, window.Eznum);
    EXPECT_EQ(w.Ejan, window.Ejan);

    w = window;
    sx::ClearEntryScreen(2, w);
    EXPECT_TRUE(w.Eznum.empty());
    EXPECT_TRUE(w.Ejan.empty());
}

} // namespace
