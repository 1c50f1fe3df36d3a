/*
 * RegisterDeskUser turns a panel entry into numbered lines such as "4,2", writes them to the
 * user's CP932 file under a lock, then reads the file back for the values the desk goes on with.
 * The tests compare whole files, because a new file needs starting history lines while an existing
 * one must keep its own. Failures are checked by result code and by the boxes shown, in order. The
 * affiliation tests work on the shared list behind DeskAffiliations, which staff entries index
 * into.
 */
#include "desk/DeskNewUser.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "common/LockFiles.h"
#include "platform/FileIO.h"
#include "common/LostShare.h"
#include "lending/DeskLending.h"
#include "lending/LendingHistories.h"
#include "lending/UserLookup.h"
#include "lending/tests/LendingFixture.h"
#include "platform/Encoding.h"

namespace {

using namespace sx::desk;
using namespace sx::lending;

// The folder digits agree with the fifth and sixth digits of the number: 1123190050 gives S19, as
// 3123000070 gives E00 further down. Must stay in step with the number in Pupil().
constexpr const char16_t* kPupilPath = u"\\SHELVXGYO\\KASIDASI\\S19\\1123190050";

class DeskNewUserTest : public fixture::LendingFixture {
protected:
    // The fields end up in fixed lines of the file: kind in 3, grade in 4, class in 5, seat in 6
    // and name in 7. Expected texts below depend on these values.
    static NewUserEntry Pupil()
    {
        NewUserEntry e;
        e.kind = 1;
        e.userId = u"1123190050";
        e.grade = u"2";
        e.classText = u"3";
        e.seat = u"15";
        e.name = u"山田";
        return e;
    }
};

TEST_F(DeskNewUserTest, NewFileGetsEveryLineOfThePanelAndTheHistoryLines)
{
    const NewUserResult r = RegisterDeskUser(Pupil());
    ASSERT_EQ(r.result, kUserFileCreated);
    EXPECT_EQ(tree.ReadCp932(kPupilPath), u"0,1\r\n1,1123190050\r\n2,0\r\n3,1\r\n4,2\r\n5,3\r\n6,15\r\n7,山田\r\n"
                                          u"11,0\r\n12,0\r\n13,0,0,0,0,0\r\n14,0,0,0,0,0,0,0,0,0,0,0\r\n");
    EXPECT_EQ(r.infoText, u"2年3組15席・山田");
    EXPECT_EQ(r.reloadResult, kUserValid);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(DeskNewUserTest, ExistingFileKeepsItsGradeHistoryAndOtherLines)
{
    const UnicodeString old = u"0,2\r\n1,1123190050\r\n2,0\r\n3,1\r\n4,1\r\n5,1\r\n6,7\r\n7,山田／ヤマダ\r\n"
                              u"11,5\r\n12,3\r\n13,4,1,0,2,0\r\n14,9,9,0,0,0,0,0,0,0,0,1\r\n81,yamada,x\r\n";
    tree.WriteCp932(kPupilPath, old);
    const NewUserResult r = RegisterDeskUser(Pupil());
    ASSERT_EQ(r.result, kUserFileCreated);
    EXPECT_EQ(tree.ReadCp932(kPupilPath),
              u"0,1\r\n1,1123190050\r\n2,0\r\n3,1\r\n4,2\r\n5,3\r\n6,15\r\n7,山田\r\n"
              u"11,5\r\n12,3\r\n13,4,1,0,2,0\r\n14,9,9,0,0,0,0,0,0,0,0,1\r\n81,yamada,x\r\n");
}

TEST_F(DeskNewUserTest, ARegistrationWhoseFileCouldNotBeLookedAtAfterItsWriteIsNotToldAsFailed)
{
    tree.WriteCp932(kPupilPath, u"0,2\r\n1,1123190050\r\n7,山田\r\n");
    // The desk's look and the writer's read are answered; the look after the write is not.
    plat::SimulateReadFailure(ENOTCONN, 1, 2);
    const NewUserResult r = RegisterDeskUser(Pupil());
    plat::ClearFaults();
    EXPECT_EQ(r.result, kUserFileCreateUnknown);
    EXPECT_NE(tree.ReadCp932(kPupilPath).find(u"\r\n6,15\r\n"), UnicodeString::npos) << "the write was made";
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_NE(boxes[0].text.find(sx::kLostShareHeading), UnicodeString::npos) << plat::ToUtf8(boxes[0].text);
    EXPECT_NE(boxes[1].text.find(u"登録されたかどうか確かめられませんでした"), UnicodeString::npos)
        << plat::ToUtf8(boxes[1].text);
    // Neither message may speak of a failed registration, since the file already holds the new
    // data.
    for (const auto& box : boxes)
        EXPECT_EQ(box.text.find(u"登録できませんでした"), UnicodeString::npos) << plat::ToUtf8(box.text);
}

TEST_F(DeskNewUserTest, NewUserLinesNeverLandOnAFileAnotherPcHasJustMade)
{
    // The file looked missing when the panel decided on a new user's lines;
    // it is there when the writer holds the lock.
    const UnicodeString made = u"0,1\r\n1,1123190050\r\n11,5\r\n12,3\r\n";
    tree.WriteCp932(kPupilPath, made);
    // The last argument marks the lines as meant for a new file. With a file present the writer
    // must refuse, or 11,5 and 12,3 would be reset to zero.
    EXPECT_EQ(CreateUserLendingFile(1, u"1123190050", {u"0,1", u"11,0", u"12,0"}, true), kUserFileCreateExists);
    EXPECT_EQ(tree.ReadCp932(kPupilPath), made);
}

TEST_F(DeskNewUserTest, StoredClassAndNameAreTakenAsTheFileHoldsThem)
{
    // The class text comes back whole as "3:B組", not cut to its number, and the name keeps the
    // part after the slash.
    tree.WriteCp932(kPupilPath, u"0,2\r\n1,1123190050\r\n3,1\r\n4,1\r\n5,3:B組\r\n6,7\r\n7,山田／ヤマダ\r\n");
    const StoredUserTexts texts = ReadStoredUserTexts(1, u"1123190050");
    EXPECT_EQ(texts.classText, u"3:B組");
    EXPECT_EQ(texts.name, u"山田／ヤマダ");
    EXPECT_EQ(ReadStoredUserTexts(1, u"1123190051").name, u"");
    // A number containing path parts gives empty texts, just like a number without a file.
    EXPECT_EQ(ReadStoredUserTexts(1, u"..\\x").name, u"");
}

TEST_F(DeskNewUserTest, TheNextLoanRecordsTheGradeAndClassOfTheWrittenFile)
{
    // A pupil not yet updated: the file still says grade 1 class 1.
    tree.WriteCp932(kPupilPath, u"0,2\r\n1,1123190050\r\n2,0\r\n3,1\r\n4,1\r\n5,1\r\n6,7\r\n7,山田\r\n");
    const NewUserResult r = RegisterDeskUser(Pupil());
    ASSERT_EQ(r.result, kUserFileCreated);
    ASSERT_EQ(r.reloadResult, kUserValid);
    EXPECT_EQ(r.values.state, u"1");

    // Grade and class come from the values read back after the write, so the history line ends in
    // 2,3,0 and not in the old 1,1,0.
    ASSERT_EQ(AppendLendingLogs(1, u"000042", u"1123190050", 9, 0, r.values.gradeNumber, r.values.classNumber), 0);
    const UnicodeString history = plat::Utf16LeToUtf16(tree.Read(DeskLending().files.historyA));
    EXPECT_EQ(history, u"1,000042,20260410,9,1123190050,2,3,0\r\n");
}

TEST_F(DeskNewUserTest, BlanksCommasAndQuotesAreWrittenSoTheyReadBackWhole)
{
    NewUserEntry e;
    e.kind = 3;
    e.userId = u"3123000070";
    e.name = u"山田 花子,様";
    e.address = u"\"東京都 千代田区,1-1\"";
    e.contact = u"03 1234\t5678";
    const NewUserResult r = RegisterDeskUser(e);
    ASSERT_EQ(r.result, kUserFileCreated);
    EXPECT_EQ(tree.ReadCp932(u"\\SHELVXGYO\\KASIDASI\\E00\\3123000070"),
              u"0,1\r\n1,3123000070\r\n2,0\r\n3,3\r\n7,山田　花子，様\r\n8,＂東京都　千代田区，1-1＂\r\n"
              u"9,03　12345678\r\n11,0\r\n12,0\r\n13,0,0,0,0,0\r\n14,0,0,0,0,0,0,0,0,0,0,0\r\n");
    EXPECT_EQ(r.values.name, u"山田　花子，様");
    EXPECT_EQ(r.values.address, u"＂東京都　千代田区，1-1＂");
    EXPECT_EQ(r.infoText, u"一般・山田　花子，様");
}

TEST_F(DeskNewUserTest, StaffWithoutAffiliationGetsMinusOne)
{
    DeskAffiliations() = {u"0:教科未設定", u"1:国語"};
    NewUserEntry e;
    e.kind = 2;
    e.userId = u"2123000070";
    e.name = u"佐藤";
    EXPECT_EQ(NewUserLines(e, false),
              (std::vector<UnicodeString>{u"0,1", u"1,2123000070", u"2,0", u"3,2", u"4,-1", u"7,佐藤"}));
    e.affiliation = 1;
    EXPECT_EQ(NewUserLines(e, false)[4], u"4,1");
    EXPECT_EQ(NewUserInfoText(e), u"1:国語・佐藤");
}

TEST_F(DeskNewUserTest, FailureShowsTheCodeAndWritesNothing)
{
    NewUserEntry e = Pupil();
    e.userId = u"..\\..\\SXI";
    EXPECT_EQ(RegisterDeskUser(e).result, kUserFileCreateBadNumber);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, u"登録できませんでした！ err = -2");

    SetLocking(3, 1);
    // The lock goes by the user's number, so holding it blocks this one registration. The lock
    // message comes first, then the general one with the code -999.
    HoldLock(u"1123190050", 5);
    boxes.clear();
    EXPECT_EQ(RegisterDeskUser(Pupil()).result, kUserFileCreateLockRefused);
    EXPECT_FALSE(tree.Exists(kPupilPath));
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, sx::lending::kLockRefusedCreateMessage);
    EXPECT_EQ(boxes[1].text, u"登録できませんでした！ err = -999");
}

TEST_F(DeskNewUserTest, AffiliationListFromItsFileOrTheOneEntry)
{
    // Loading fails with -1 but still leaves one entry, so lookups have something to fall back on.
    EXPECT_EQ(LoadDeskAffiliations(), -1);
    EXPECT_EQ(DeskAffiliations(), std::vector<UnicodeString>{u"0:教科未設定"});
    tree.WriteCp932(sx::kSubjectListPath, u"0:未設定\r\n1:国語\r\n");
    EXPECT_EQ(LoadDeskAffiliations(), 0);
    EXPECT_EQ(AffiliationItem(1), u"1:国語");
    // An index outside the list, below or above, yields the first entry.
    EXPECT_EQ(AffiliationItem(-1), u"0:未設定");
    EXPECT_EQ(AffiliationItem(7), u"0:未設定");
}

TEST_F(DeskNewUserTest, AffiliationEditorIsWaitedForThenTheListReloaded)
{
    // The launch is only recorded, so the file is prepared as the editor would leave it. The
    // reload has to follow the wait, or the list would miss the edits.
    tree.WriteCp932(sx::kSubjectListPath, u"0:未設定\r\n5:美術\r\n");
    CallAffiliationEditor();
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(launches[0].what, u"sx41kobetuenv.exe");
    EXPECT_EQ(launches[0].argument, u"18 6");
    EXPECT_EQ(launches[0].mode, plat::StartMode::Wait);
    EXPECT_NE(Log().find(u"131,201,Shelvixメニューコール,sx41kobetuenv.exe"), UnicodeString::npos);
    EXPECT_EQ(DeskAffiliations(), (std::vector<UnicodeString>{u"0:未設定", u"5:美術"}));
}

} // namespace
