// A file of the share that stands but could not be read (the share not
// answering, a folder at its name) is told and taken as nothing else: no
// default, no "not found", no delete, nothing written over it. A missing
// file behaves as it always did, quietly.
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <string>

#include "common/LendingRules.h"
#include "common/LostShare.h"
#include "common/MasterListFiles.h"
#include "common/MenuLists.h"
#include "common/SchoolSettings.h"
#include "common/SystemSettings.h"
#include "common/TerminalSettings.h"
#include "kiosk/KeywordSearch.h"
#include "kiosk/KioskLending.h"
#include "kiosk/KioskReaders.h"
#include "kiosk/KioskSetup.h"
#include "kiosk/MyPageAdmin.h"
#include "kiosk/MyPageFiles.h"
#include "kiosk/NewBooks.h"
#include "kiosk/WindowStates.h"
#include "kiosk/tests/KioskFixture.h"
#include "platform/FileIO.h"
#include "users/UserFiles.h"

namespace sx::kiosk {
namespace {

using testing::U8;

constexpr const char16_t* kId = u"1012190042";

// The tests share one pattern: put good files, make reads fail, call the reader and look for its
// own failure code, a single box and untouched values and files. Then the faults are cleared, and
// a missing file is shown to give a different, silent outcome.
class KioskUnreadFilesTest : public testing::KioskFixture {
protected:
    // The faults are set through static calls and do not end with the test object. Clearing them
    // here covers a test that stopped at a failed ASSERT while reads were still failing, which
    // would otherwise spoil the next test.
    ~KioskUnreadFilesTest() override { plat::ClearFaults(); }

    // The share stops answering every read and look until ClearFaults.
    static void LoseReads() { plat::SimulateReadFailure(ENOTCONN); }

    // One box, and it names the lost share.
    void ExpectLostShareTold(const char* what)
    {
        // ASSERT leaves only this helper, not the calling test. The boxes are then not cleared, so
        // later counts in the same test fail as well.
        ASSERT_EQ(boxes.size(), 1u) << what;
        EXPECT_NE(boxes[0].text.find(kLostShareHeading), UnicodeString::npos) << what << ": " << U8(boxes[0].text);
        // Cleared so that the next call is again expected to show exactly one box.
        boxes.clear();
    }

    // Makes a page with the saved state and an account line whose password is the account name in
    // clear, so a login with that name as the password would succeed if the page could be read.
    UnicodeString PutPage(UnicodeStringView account, UnicodeStringView id)
    {
        const UnicodeString path = MyPageFilePath(account, id);
        plat::ForceDirectories(MyPageBucketFolder(account));
        tree.Write(path, EncodeMyPageLines({u"0,1", u"1," + UnicodeString(id) + u"," + UnicodeString(account) + u"," +
                                                         UnicodeString(account)}));
        return path;
    }
    // The account name stands in the 81 line of the pupil's own file; that is the line a deletion
    // of the page takes away, and the tests watch it for that reason.
    void PutPupil(UnicodeStringView id, UnicodeStringView account) const
    {
        tree.WriteCp932(users::UserFilePath(1, id), u"0,1\r\n7,山田花子\r\n81," + UnicodeString(account) + u"\r\n");
    }
};

TEST_F(KioskUnreadFilesTest, SettingsThatCannotBeReadAreToldAndFillNothing)
{
    const UnicodeString school = u"1,12\r\n2,ひがし小学校\r\n";
    const UnicodeString system = u"3,3\r\n";
    const UnicodeString barcodes = u"4,2\r\n5,3\r\n";
    const UnicodeString rules = u"5,21\r\n";
    tree.WriteCp932(kSchoolSettingsPath, school);
    tree.WriteCp932(kSystemSettingsPath, system);
    tree.WriteCp932(kMenuBuildListPath, u"043,a,99,b\r\n");
    tree.WriteCp932(kKioskSystemFilePath, barcodes);
    tree.WriteCp932(kLendingRulesPath, rules);
    // The rules are kept outside this test, so their value is compared with what stood before and
    // not with a fixed number.
    const int daysBefore = LendingRulesEnv().pupilDays;

    LoseReads();
    KioskSettings s;
    // Values unlike those in the file (its book mode is 2), so a reader that filled in anything
    // would show.
    BarcodeModes modes{7, 8};
    const struct {
        const char* what;
        std::function<int()> read;
    } cases[] = {
        {"school", [&] { return ReadKioskSchoolEnv(s); }},
        {"system", [&] { return ReadKioskSystemEnv(s); }},
        {"build list", [&] { return CheckNewerMenuBuild(s); }},
        {"barcode modes", [&] { return ReadBarcodeLayoutEnv(modes); }},
        {"lending rules", [] { return ReadKioskLendingRules(); }},
    };
    // Each reader is checked for both halves of the rule: its own code for unreadable settings and
    // exactly one box of its own.
    for (const auto& c : cases) {
        EXPECT_EQ(c.read(), kSettingsUnreadable) << c.what;
        ExpectLostShareTold(c.what);
    }
    plat::ClearFaults();
    EXPECT_FALSE(s.schoolRead);
    EXPECT_TRUE(s.schoolName.empty());
    EXPECT_EQ(s.lockMode, 0);
    EXPECT_FALSE(s.newerBuild) << "no offer made on a list not read";
    EXPECT_EQ(modes.book, 7);
    EXPECT_EQ(modes.user, 8);
    EXPECT_EQ(LendingRulesEnv().pupilDays, daysBefore);
    // A reader that answered a failed read by writing a default file would be caught here.
    EXPECT_EQ(U8(tree.ReadCp932(kSchoolSettingsPath)), U8(school));
    EXPECT_EQ(U8(tree.ReadCp932(kKioskSystemFilePath)), U8(barcodes));
    EXPECT_EQ(U8(tree.ReadCp932(kLendingRulesPath)), U8(rules));

    // Answering again, they read; missing, they are quietly missing as before.
    EXPECT_EQ(ReadKioskSchoolEnv(s), 0);
    EXPECT_EQ(ReadBarcodeLayoutEnv(modes), 0);
    EXPECT_EQ(modes.book, 2);
    EXPECT_EQ(ReadKioskLendingRules(), 0);
    EXPECT_EQ(LendingRulesEnv().pupilDays, 21);
    for (const char16_t* path :
         {kSchoolSettingsPath, kSystemSettingsPath, kMenuBuildListPath, kKioskSystemFilePath, kLendingRulesPath})
        ASSERT_EQ(plat::DeleteFile(path), 0);
    // Fresh objects, so that nothing read just above can hide what a missing file leaves behind.
    KioskSettings t;
    BarcodeModes kept{7, 8};
    EXPECT_EQ(ReadKioskSchoolEnv(t), -1);
    EXPECT_EQ(ReadKioskSystemEnv(t), -2);
    EXPECT_EQ(CheckNewerMenuBuild(t), -1);
    // Without the file the call still succeeds and keeps the modes it was given: book stays 7.
    EXPECT_EQ(ReadBarcodeLayoutEnv(kept), 0);
    EXPECT_EQ(kept.book, 7);
    EXPECT_EQ(ReadKioskLendingRules(), 0);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(KioskUnreadFilesTest, DisplayListsThatCannotBeReadShowNothingAndSayWhy)
{
    PutIndex(u"ねこ", {u"12,ねこのほん,1"});
    PutBook(12, u"ねこのほん");
    tree.WriteCp932(kSpecialShelfListPath, u"1,えほん\r\n");
    LoseReads();

    // Negative states stand for a record that was not read; they must not be worded as a loan or
    // as a book on the shelf.
    EXPECT_EQ(U8(LoanStateText(-2, {})), U8(kLoanStateUnread)) << "a record not read is no loan state";
    EXPECT_EQ(U8(LoanStateText(-3, {})), U8(kLoanStateUnread));

    // Starts with values already on show, since a failed read has to leave them there and not
    // blank them.
    ShownLendingInfo shown{u"3", u"1"};
    EXPECT_FALSE(ReadLendingInfo(shown));
    ExpectLostShareTold("counters");
    EXPECT_EQ(U8(shown.itemsOnLoan), "3");

    NewBooks books;
    books.lines = {u"kept"};
    // Set to true beforehand, so the false below can only come from the call. The flag is needed
    // because the return value is 0 here and also for a missing file.
    bool read = true;
    EXPECT_EQ(ReadNewBooksFile(books, &read), 0);
    EXPECT_FALSE(read);
    ExpectLostShareTold("new books");
    EXPECT_EQ(books.lines, std::vector<UnicodeString>{u"kept"});

    SpecialShelfNames names{u"a"};
    EXPECT_EQ(ReadSpecialShelves(names), -1);
    ExpectLostShareTold("special shelves");
    EXPECT_EQ(U8(names[0]), "a");

    EXPECT_TRUE(ListPupilYearFolders().empty()) << "no years rather than some";
    ExpectLostShareTold("year folders");

    HitList hits;
    EXPECT_EQ(SearchByKeyword(u"ねこ", hits), -1) << "an index not read finds no books";
    ExpectLostShareTold("index");
    EXPECT_TRUE(hits.zn.empty());
    // The result is still a failure the second time; only the box is held back.
    EXPECT_EQ(SearchByKeyword(u"ねこ", hits), -1);
    EXPECT_TRUE(boxes.empty()) << "a search runs at each key typed: the same failure is told once";
    plat::ClearFaults();
    // A successful search first gives the list one hit for the narrowing to keep, and the failure
    // after it is expected to be told again.
    ASSERT_EQ(SearchByKeyword(u"ねこ", hits), 1);
    LoseReads();
    EXPECT_EQ(SearchByAdditionalKeywords(u"ねこ", hits), -1);
    ExpectLostShareTold("narrowing");
    EXPECT_EQ(hits.zn.size(), 1u) << "the hit list stays as it was";
    plat::ClearFaults();

    // Missing: nothing to show, nothing said.
    ASSERT_EQ(plat::DeleteFile(kSpecialShelfListPath), 0);
    EXPECT_FALSE(ReadLendingInfo(shown));
    EXPECT_EQ(ReadNewBooksFile(books, &read), 0);
    EXPECT_EQ(ReadSpecialShelves(names), -1);
    // A word without an index file gives 0 hits, unlike the -1 of an index that could not be read.
    EXPECT_EQ(SearchByKeyword(u"いぬ", hits), 0);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(KioskUnreadFilesTest, WindowPlacementNotReadIsNeverSavedOver)
{
    const std::string mainBytes = "900\r\n700\r\n10\r\n20\r\n";
    tree.Write(kRememberFlagPath, "1\r\n");
    tree.Write(WindowStatePath(kEnvWindow), "600\r\n400\r\n0\r\n0\r\n");
    tree.Write(WindowStatePath(kMainWindow), mainBytes);
    const Placement moved{800, 600, 5, 5};

    // The marker not looked at: every placement is unknown.
    LoseReads();
    ReadWindowStateFiles(1920, 1080);
    plat::ClearFaults();
    ASSERT_EQ(boxes.size(), 1u) << "told once";
    boxes.clear();
    // Remembering is switched on by hand, because the flag file was among the files not read and
    // the write is to be tried all the same.
    KioskWindowStates().remember = 1;
    // The share answers again by now, yet the write returns the error of the earlier read: the
    // failure is remembered for each window until the files are read again.
    EXPECT_EQ(WritePlacement(kMainWindow, moved), ENOTCONN);
    EXPECT_EQ(tree.Read(WindowStatePath(kMainWindow)), mainBytes);

    // A folder at one placement's name: that one alone is refused.
    ASSERT_EQ(plat::ForceDirectories(WindowStatePath(kListWindow)), 0);
    ReadWindowStateFiles(1920, 1080);
    ASSERT_EQ(boxes.size(), 1u);
    boxes.clear();
    EXPECT_TRUE(KioskWindowStates().restore);
    // The four lines of the file fill the placement in their order, so 900, 700, 10, 20 come back
    // unchanged although another window's file was unreadable.
    EXPECT_EQ(KioskWindowStates().stored[kMainWindow], (Placement{900, 700, 10, 20}));
    EXPECT_NE(WritePlacement(kListWindow, moved), 0);
    EXPECT_EQ(WritePlacement(kMainWindow, moved), 0);
    EXPECT_EQ(tree.Read(WindowStatePath(kMainWindow)), "800\r\n600\r\n5\r\n5\r\n");

    // A missing placement file is written as before.
    ASSERT_EQ(plat::DeleteFile(WindowStatePath(kMainWindow)), 0);
    // The states are read again so that the deleted file is known as missing. The folder at the
    // list window's name still stands, so boxes from this reading are cleared without being
    // counted.
    ReadWindowStateFiles(1920, 1080);
    boxes.clear();
    EXPECT_EQ(WritePlacement(kMainWindow, moved), 0);
    EXPECT_TRUE(tree.Exists(WindowStatePath(kMainWindow)));
}

TEST_F(KioskUnreadFilesTest, MyPageNotReadIsNeitherNotFoundNorDeleted)
{
    PutPupil(kId, u"taro");
    const UnicodeString page = PutPage(u"taro", kId);
    const std::string pageBytes = tree.Read(page);
    const std::string userBytes = tree.Read(users::UserFilePath(1, kId));

    LoseReads();
    std::vector<UnicodeString> lines;
    UnicodeString path;
    EXPECT_EQ(AdministerMyPage(kDeletePage, kId, u"taro", lines, path), -8);
    ExpectLostShareTold("delete");
    EXPECT_EQ(AdministerMyPage(kResetPassword, kId, u"taro", lines, path), -8);
    ExpectLostShareTold("reset");
    MyPageOwner owner;
    EXPECT_EQ(LookUpMyPageOwner(kId, owner), -5);
    ExpectLostShareTold("owner");
    MyPageSession session;
    // These are the right credentials for the page, so the refusal can come only from the page not
    // being read.
    EXPECT_EQ(CheckMyPageLogin(kId, u"taro", u"taro", session), -5) << "no login on a page not read";
    ExpectLostShareTold("login");
    EXPECT_TRUE(session.path.empty());
    // An unread page counts as failed, not as deleted or missing, since the account line may be
    // removed only when the page is known to be gone.
    const BulkDeletion run = DeleteYearMyPages({kId});
    EXPECT_EQ(run.deleted, 0);
    EXPECT_EQ(run.failed, 1);
    EXPECT_EQ(CreateMyPage(kId, u"taro"), -5);
    plat::ClearFaults();
    EXPECT_EQ(tree.Read(page), pageBytes);
    EXPECT_EQ(tree.Read(users::UserFilePath(1, kId)), userBytes) << "the account line stays";

    // A folder where the page should be: told, and the account line stays.
    ASSERT_EQ(plat::DeleteFile(page), 0);
    // The page is replaced by a folder of the same name, which must not pass for a missing page
    // although no page file is there any more.
    ASSERT_EQ(plat::ForceDirectories(page), 0);
    const BulkDeletion folder = DeleteYearMyPages({kId});
    EXPECT_EQ(folder.failed, 1);
    ASSERT_EQ(boxes.size(), 1u);
    boxes.clear();
    EXPECT_EQ(tree.Read(users::UserFilePath(1, kId)), userBytes);
    EXPECT_NE(BulkDeletionText(folder).find(u"1 件は読み取れず"), UnicodeString::npos);

    // A page truly missing: "not found", and its account line goes, as before.
    const UnicodeString id2 = u"1012190043";
    PutPupil(id2, u"jiro");
    // With no page at all the single deletion answers -9 and says so, while the bulk run below
    // counts the pupil as deleted because it still removes the account line.
    EXPECT_EQ(AdministerMyPage(kDeletePage, id2, u"jiro", lines, path), -9);
    EXPECT_EQ(U8(boxes.back().text), U8(kMyPageNotFound));
    const BulkDeletion gone = DeleteYearMyPages({id2});
    EXPECT_EQ(gone.deleted, 1);
    EXPECT_EQ(U8(tree.ReadCp932(users::UserFilePath(1, id2))), "0,1\r\n7,山田花子\r\n");
}

} // namespace
} // namespace sx::kiosk
