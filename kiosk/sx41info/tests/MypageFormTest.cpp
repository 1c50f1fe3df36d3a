/*
 * Covers the pupil's own page, from the login on the main form through the modal My Page dialog to
 * the saved file, and the settings tab that creates, resets and deletes such pages. A test writes
 * page and user files, creates the forms, and registers what to do inside the modal dialog before
 * it logs in, because the dialog opens and closes within the login itself. The results are then
 * read back from the files. Page files are encoded and user files are CP932 text, so each kind has
 * its own helper.
 */
#include "InfoFormFixture.h"

#include "EnvDialog.h"
#include "ItiranDialog.h"
#include "JpegDialog.h"
#include "MyhelpDialog.h"
#include "common/PasswordDigest.h"
#include "kiosk/MyPageAdmin.h"
#include "kiosk/MyPageFiles.h"
#include "platform/FileIO.h"
#include "platform/StringList.h"
#include "users/UserFiles.h"
#include "vcl/CheckLst.h"
#include "vcl/ExtCtrls.h"
#include "vcl/StdCtrls.h"

using namespace info_form_test;

namespace {

// Texts are compared as UTF-8 so that a failed check prints readable Japanese.
std::string U8(UnicodeStringView t)
{
    return plat::ToUtf8(t);
}

// The id is part of the page's file name, of its account line and of what is typed at login; the
// three have to agree for a login to succeed.
constexpr const char16_t* kId = u"1012190042";

// Holds the steps shared by the tests: creating the forms, writing and reading the page of the
// account taro, logging in, and writing a user file.
class MypageFormTest : public InfoFormTest {
protected:
    // Settings must be on disk before this call, since the forms read them as they start. The
    // dialogs are created before the main form is shown, because its buttons lead to them and the
    // tests reach them through their global pointers.
    TMainForm& StartAll()
    {
        TMainForm& form = Make<TMainForm>();
        Make<TItiranDialog>();
        Make<TSyousaiDialog>();
        Make<TEnvDialog>();
        Make<TMypageDialog>();
        Make<TMyhelpDialog>();
        vt::Show(form);
        return form;
    }
    UnicodeString PutPage(const std::vector<UnicodeString>& lines) const
    {
        const UnicodeString path = sx::kiosk::MyPageFilePath(u"taro", kId);
        // The page lies in a folder derived from the account name, which has to exist before the
        // file is written.
        plat::ForceDirectories(sx::kiosk::MyPageBucketFolder(u"taro"));
        tree.Write(path, sx::kiosk::EncodeMyPageLines(lines));
        return path;
    }
    std::vector<UnicodeString> PageLines() const
    {
        // Undoes the encoding of PutPage, so the tests compare plain lines and not the stored
        // bytes.
        return sx::kiosk::DecodeMyPageBytes(tree.Read(sx::kiosk::MyPageFilePath(u"taro", kId)));
    }
    // The last Enter submits the login. On success the My Page dialog runs modally inside that
    // call, so its handler must be registered beforehand and its effects are complete on return. A
    // failed ASSERT here leaves only this helper, not the calling test.
    void LogIn(TMainForm& form, UnicodeStringView password)
    {
        ASSERT_TRUE(vt::Click(*form.BBmypage));
        ASSERT_TRUE(form.Pmypage->Visible());
        ASSERT_TRUE(vt::Type(*form.Emyid, UnicodeString(kId) + u"\r"));
        ASSERT_TRUE(vt::Type(*form.Emyname, u"taro\r"));
        ASSERT_TRUE(vt::Type(*form.Emypass, UnicodeString(password) + u"\r"));
    }
    void PutUserFile(UnicodeStringView number, const std::vector<UnicodeString>& lines) const
    {
        UnicodeString text;
        // Every line gets its CRLF, the last one included, as in the file content compared after a
        // deletion.
        for (const UnicodeString& line : lines)
            text += line + u"\r\n";
        tree.WriteCp932(sx::users::UserFilePath(1, number), text);
    }
};

TEST_F(MypageFormTest, LoginRefusalsShowTheCheckAndTheError)
{
    tree.WriteCp932(u"C:\\SX41LENV\\wtanmatu_infoB.txt", u"5,1\r\n");
    PutPage({u"0,1", u"1," + UnicodeString(kId) + u",taro," + sx::MakePasswordDigest(u"pw1")});
    TMainForm& form = StartAll();
    ASSERT_TRUE(form.BBmypage->Visible());
    LogIn(form, u"wrong");
    // A refusal shows two boxes in this order: first the reason from the account check, then the
    // general message with its error value, here -4.
    ASSERT_EQ(Texts().size(), 2u);
    EXPECT_EQ(U8(Texts()[0]), U8(sx::kiosk::kMyPageWrongAccount));
    EXPECT_EQ(U8(Texts()[1]), "マイページにアクセスできません！ err=-4");
    EXPECT_FALSE(form.Pmypage->Visible());
    EXPECT_EQ(form.Emypass->Text(), u"") << "the password is not kept";
    EXPECT_TRUE(script.ModalForms().empty()) << "no page opens";

    // Enter in the password field with the account empty goes to the account.
    ASSERT_TRUE(vt::Click(*form.BBmypage));
    // The account name is skipped on purpose. Enter in the password field must then move the focus
    // there and keep the panel open instead of trying to log in.
    ASSERT_TRUE(vt::Type(*form.Emyid, UnicodeString(kId) + u"\r"));
    ASSERT_TRUE(vt::Type(*form.Emypass, u"pw1\r"));
    EXPECT_TRUE(form.Pmypage->Visible());
    EXPECT_TRUE(form.Emyname->Focused());
    ASSERT_TRUE(vt::Click(*form.Bmypagecan));
    EXPECT_FALSE(form.Pmypage->Visible());
}

TEST_F(MypageFormTest, APupilAddsARecordWithAMemoAndSaves)
{
    tree.WriteCp932(u"C:\\SX41LENV\\wtanmatu_infoB.txt", u"5,1\r\n");
    PutBook(1234, u"おおきなかぶ");
    ASSERT_TRUE(sx::kiosk::testing::PutRecord(tree, sx::BookMasterRecord, 1234,
                                              u",$v1,$T1おおきなかぶ,$A1とるすとい,$b913,$$"));
    // A page starts with the state line and the account line, followed by the name; a line
    // beginning with 9 is a saved record with date, book number, title and memo.
    PutPage({u"0,1", u"1," + UnicodeString(kId) + u",taro," + sx::MakePasswordDigest(u"pw1"), u"2,たろう",
             u"9,2019/8/5,000012,ほん,"});
    TMainForm& form = StartAll();
    // Checks inside the handler count only if it runs, so the flag is tested after the login.
    bool opened = false;
    script.OnModal<TMypageDialog>(u"MypageDialog", [&](TMypageDialog& d) {
        opened = true;
        EXPECT_EQ(U8(d.Lusername->Caption()), "たろう");
        EXPECT_FALSE(d.Ppass->Visible()) << "saved before: no first-use warning";
        ASSERT_EQ(d.LBkiroku->Count(), 1);
        // The number typed has seven digits, and the book is found as 001234: the leading 1 is
        // dropped.
        ASSERT_TRUE(vt::Type(*d.Eznum, u"1001234\r"));
        ASSERT_TRUE(d.Psyosi->Visible());
        EXPECT_EQ(U8(d.Lznum2->Caption()), "001234");
        EXPECT_EQ(U8(d.Ltitle2->Caption()), "おおきなかぶ");
        ASSERT_TRUE(vt::Click(*d.BsyosiOK));
        ASSERT_TRUE(d.Pmemo->Visible());
        ASSERT_TRUE(vt::Click(*d.Btoday));
        // The memo contains a comma and a line break, which would both split the record in a file
        // of comma-separated lines. They are stored as ;/ and __ instead.
        d.Mmemo->SetText(u"たのしい, おもしろい\r\nまた");
        ASSERT_TRUE(vt::Click(*d.Bmemook));
        ASSERT_EQ(d.LBkiroku->Count(), 2);
        ASSERT_EQ(d.Entries().size(), 2u);
        // A record added in this session carries 2 in front, and the same record stands in the
        // saved file with 9.
        EXPECT_EQ(U8(d.Entries()[1]), "2,2026/4/10,001234,おおきなかぶ,たのしい;/おもしろい__また");
        // The list shows date, title and memo, not the comma line.
        EXPECT_EQ(U8(d.LBkiroku->Items()[0]), "2019/8/5　ほん");
        // The list turns the stored __ back into a blank but shows ;/ as it is.
        EXPECT_EQ(U8(d.LBkiroku->Items()[1]), "2026/4/10　おおきなかぶ　たのしい;/おもしろい また");
        EXPECT_TRUE(d.Changed());
        ASSERT_TRUE(vt::Click(*d.Bsaveexit));
    });
    LogIn(form, u"pw1");
    ASSERT_TRUE(opened);
    const std::vector<UnicodeString> lines = PageLines();
    // Five lines: state, account, name, the old record and the new one. The old record must come
    // through the save unchanged.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(U8(lines[0]), "0,1");
    const std::vector<UnicodeString> account = plat::SplitCommaText(lines[1]);
    ASSERT_EQ(account.size(), 4u);
    // The password is checked through the digest function and not by comparing text, so the test
    // does not depend on the digest's form.
    EXPECT_TRUE(sx::VerifyPasswordDigest(u"pw1", account[3]));
    EXPECT_EQ(U8(lines[2]), "2,たろう");
    EXPECT_EQ(U8(lines[3]), "9,2019/8/5,000012,ほん,");
    EXPECT_EQ(U8(lines[4]), "9,2026/4/10,001234,おおきなかぶ,たのしい;/おもしろい__また");
    // The dialog object lives on after it closes, so the id, the records and the digest have to be
    // cleared or the next pupil would meet them.
    EXPECT_EQ(MypageDialog->Lid->Caption(), u"") << "the login is forgotten";
    EXPECT_EQ(MypageDialog->LBkiroku->Count(), 0);
    EXPECT_TRUE(MypageDialog->Session().passwordDigest.empty());
}

TEST_F(MypageFormTest, FirstLoginChangesThePasswordAndRefusesABlank)
{
    tree.WriteCp932(u"C:\\SX41LENV\\wtanmatu_infoB.txt", u"5,1\r\n");
    // The state 0,0 marks a page not yet used, and its password is still the plain account name
    // instead of a digest. Both the login and the check of the old password have to accept it in
    // that form.
    PutPage({u"0,0", u"1," + UnicodeString(kId) + u",taro,taro", u"2,"});
    TMainForm& form = StartAll();
    script.OnModal<TMypageDialog>(u"MypageDialog", [&](TMypageDialog& d) {
        EXPECT_TRUE(d.Ppass->Visible());
        EXPECT_TRUE(d.Pfirst->Visible());
        EXPECT_EQ(U8(d.Lfirst->Caption()), U8(kMypageInitialPasswordText));
        ASSERT_TRUE(vt::Type(*d.Eoldpass, u"bad\r"));
        EXPECT_TRUE(script.Shown(u"現在のパスワードが不正です！"));
        // Typing adds to the field, so this works only because the refused password was cleared
        // from it.
        ASSERT_TRUE(vt::Type(*d.Eoldpass, u"taro\r"));
        ASSERT_TRUE(vt::Type(*d.Enewpass1, u"a b\r"));
        ASSERT_TRUE(vt::Type(*d.Enewpass2, u"a b\r"));
        EXPECT_TRUE(script.Shown(kMypageBadNewPassword));
        EXPECT_FALSE(d.Bpassok->Enabled());
        // The test empties both fields itself here; otherwise hana7 would be added to the refused
        // text.
        d.Enewpass1->SetText(u"");
        d.Enewpass2->SetText(u"");
        ASSERT_TRUE(vt::Type(*d.Enewpass1, u"hana7\r"));
        ASSERT_TRUE(vt::Type(*d.Enewpass2, u"hana8\r"));
        EXPECT_TRUE(script.Shown(u"パスワードが一致しません！"));
        d.Enewpass2->SetText(u"");
        ASSERT_TRUE(vt::Type(*d.Enewpass2, u"hana7\r"));
        ASSERT_TRUE(d.Bpassok->Enabled());
        ASSERT_TRUE(vt::Click(*d.Bpassok));
        EXPECT_FALSE(d.Ppass->Visible());
        // Closing asks; Yes saves.
        script.Answer(vcl::IDYES, u"マイページを更新しますか？");
        vt::CloseByUser(d);
    });
    LogIn(form, u"taro");
    const std::vector<UnicodeString> lines = PageLines();
    ASSERT_GE(lines.size(), 2u);
    const std::vector<UnicodeString> account = plat::SplitCommaText(lines[1]);
    ASSERT_EQ(account.size(), 4u);
    // The file now holds a digest of the new password where the plain first one stood, and the old
    // one no longer matches.
    EXPECT_TRUE(sx::VerifyPasswordDigest(u"hana7", account[3]));
    EXPECT_FALSE(sx::VerifyPasswordDigest(u"taro", account[3])) << "the first password is gone";
}

TEST_F(MypageFormTest, AFailedSaveKeepsTheOldPageAndTheDialogOpen)
{
    tree.WriteCp932(u"C:\\SX41LENV\\wtanmatu_infoB.txt", u"5,1\r\n");
    const UnicodeString path =
        PutPage({u"0,1", u"1," + UnicodeString(kId) + u",taro," + sx::MakePasswordDigest(u"pw1"), u"2,x"});
    // The exact bytes are kept, so that a half-written or newly encoded page would also be noticed
    // at the end.
    const std::string before = tree.Read(path);
    TMainForm& form = StartAll();
    script.OnModal<TMypageDialog>(u"MypageDialog", [&](TMypageDialog& d) {
        // The fault is set just before the click and cleared right after it, so that it hits the
        // save and not the writes of later steps.
        plat::InjectWriteFault(1);
        ASSERT_TRUE(vt::Click(*d.Bsaveexit));
        plat::ClearFaults();
        EXPECT_TRUE(script.Shown(kMypageNotSaved));
        EXPECT_TRUE(d.Visible()) << "the page stays open";
        EXPECT_EQ(d.Lid->Caption(), kId);
        // The failed save leaves the dialog open, so the handler has to close it or the modal call
        // would not return.
        d.Close();
    });
    LogIn(form, u"pw1");
    EXPECT_EQ(tree.Read(path), before);
}

TEST_F(MypageFormTest, HelpShowsItsFixedTexts)
{
    TMainForm& form = StartAll();
    (void)form;
    ASSERT_NE(MyhelpDialog, nullptr);
    EXPECT_EQ(U8(MyhelpDialog->Caption()), "マイページの使い方");
    // The count is asserted before the seventh text is read by index.
    ASSERT_EQ(MyhelpDialog->texts.size(), 15u);
    EXPECT_EQ(U8(MyhelpDialog->texts[6]->Caption()), "読書記録の追加方法：");
}

TEST_F(MypageFormTest, TheTabResetsAPasswordAndDeletesAYear)
{
    PutUserFile(kId, {u"0,1", u"7,山田太郎", u"81,taro"});
    PutUserFile(u"1012190043", {u"0,1", u"7,山田花子"});
    const UnicodeString path = PutPage({u"0,1", u"1," + UnicodeString(kId) + u",taro,x", u"2,n"});
    StartAll();
    TEnvDialog& env = *EnvDialog;
    vt::Show(env);
    ASSERT_TRUE(vt::SelectTab(*env.PCenv, *env.TSmypage));
    EXPECT_FALSE(env.Emyid->Enabled());
    // Resetting and deleting exclude each other: while one box is ticked the other is disabled,
    // and only unticking it, as done further down, frees the other.
    ASSERT_TRUE(vt::Click(*env.CBmyinit));
    EXPECT_FALSE(env.CBmydel->Enabled());
    // Nine digits, one short of a full id, are refused by form before a user is looked up.
    ASSERT_TRUE(vt::Type(*env.Emyid, u"101219004\r"));
    EXPECT_TRUE(script.Shown(sx::kiosk::kMyPageBadIdForm));
    env.Emyid->SetText(u"");
    ASSERT_TRUE(vt::Type(*env.Emyid, UnicodeString(kId) + u"\r"));
    EXPECT_EQ(U8(env.Lusername->Caption()), "山田太郎");
    EXPECT_EQ(U8(env.Eacount->Text()), "taro");
    ASSERT_TRUE(vt::Click(*env.BmypageINI));
    EXPECT_TRUE(script.Shown(u"初期化しました。"));
    const std::vector<UnicodeString> lines = PageLines();
    ASSERT_EQ(lines.size(), 3u);
    // A reset writes the digest of the account name over the old value x. The number of lines
    // stays at three, so the rest of the page is kept.
    EXPECT_TRUE(sx::VerifyPasswordDigest(u"taro", plat::SplitCommaText(lines[1]).at(3)));
    EXPECT_FALSE(env.BmypageINI->Enabled());
    ASSERT_TRUE(vt::Click(*env.CBmyinit));
    EXPECT_TRUE(env.CBmydel->Enabled());

    ASSERT_TRUE(vt::Click(*env.CBmyall));
    ASSERT_TRUE(vt::Choose(*env.CBmynendo, u"S19"));
    ASSERT_TRUE(env.Pdelall->Visible());
    ASSERT_EQ(env.CLBuser->Count(), 2);
    EXPECT_EQ(U8(env.Lusernum->Caption()), "2 件削除予定です。");
    ASSERT_TRUE(vt::Click(*env.BmypageALL));
    // Of the two pupils of the year, 1012190042 had a page and leaves the list. 1012190043 had
    // none, is counted separately and stays listed.
    EXPECT_EQ(U8(env.Lallkekka->Caption()), "1 件削除しました。1 件マイページ未作成でした。");
    ASSERT_EQ(env.CLBuser->Count(), 1);
    EXPECT_EQ(U8(env.CLBuser->Items()[0]), "1012190043");
    EXPECT_FALSE(tree.Exists(path));
    EXPECT_EQ(U8(tree.ReadCp932(sx::users::UserFilePath(1, kId))), "0,1\r\n7,山田太郎\r\n");
    ASSERT_TRUE(vt::Click(*env.Lallclose));
    EXPECT_FALSE(env.Pdelall->Visible());
}

// "変更" of the password panel can be pressed only when it would change the
// password; until then the panel says what is missing.
TEST_F(MypageFormTest, PasswordChangeIsOfferedOnlyWhenItWouldAct)
{
    tree.WriteCp932(u"C:\\SX41LENV\\wtanmatu_infoB.txt", u"5,1\r\n");
    PutPage({u"0,0", u"1," + UnicodeString(kId) + u",taro," + sx::MakePasswordDigest(u"taro")});
    TMainForm& form = StartAll();
    script.OnModal<TMypageDialog>(u"MypageDialog", [&](TMypageDialog& d) {
        ASSERT_TRUE(d.Ppass->Visible());
        // Each row sets the three fields and names the text expected next to the button. An empty
        // text means that nothing is missing and the button is enabled.
        const struct {
            const char16_t *oldText, *first, *second;
            const char16_t* need; // empty: "変更" enabled
        } steps[] = {
            {u"", u"", u"", kMypagePasswordNeedOld},
            {u"taro", u"", u"", kMypagePasswordNeedNew},
            {u"taro", u"hana7", u"", kMypagePasswordNeedAgain},
            {u"taro", u"hana7", u"hana8", u"パスワードが一致しません！"},
            {u"taro", u"a b", u"a b", kMypageBadNewPassword},
            {u"wrong", u"hana7", u"hana7", u""},
        };
        // Fields are set without Enter, so the panel has to judge them on a change of text. The
        // final row leaves a wrong old password with two equal new ones, and the button must be
        // enabled all the same.
        for (const auto& step : steps) {
            d.Eoldpass->SetText(step.oldText);
            d.Enewpass1->SetText(step.first);
            d.Enewpass2->SetText(step.second);
            EXPECT_EQ(U8(d.Lpassneed->Caption()), U8(step.need)) << U8(step.first) << "/" << U8(step.second);
            EXPECT_EQ(d.Bpassok->Enabled(), UnicodeStringView(step.need).empty()) << U8(step.second);
        }
        // The current password is checked at the press: nothing changes.
        ASSERT_TRUE(vt::Click(*d.Bpassok));
        EXPECT_TRUE(script.Shown(u"現在のパスワードが不正です！"));
        EXPECT_TRUE(d.Ppass->Visible());
        EXPECT_FALSE(d.Changed());
        // Typed without clearing the field first, so the refused press must have emptied it;
        // wrongtaro would be refused again.
        ASSERT_TRUE(vt::Type(*d.Eoldpass, u"taro"));
        ASSERT_TRUE(d.Bpassok->Enabled());
        ASSERT_TRUE(vt::Click(*d.Bpassok));
        EXPECT_FALSE(d.Ppass->Visible());
        EXPECT_TRUE(d.Changed());
        d.Close();
    });
    // The accepted change leaves the page unsaved, so d.Close() in the handler asks this question.
    // The handler runs only at the login below, which is why the answer can still be queued here.
    script.Answer(vcl::IDNO, u"マイページを更新しますか？");
    LogIn(form, u"taro");
}

// The first-use panels leave the record panel's buttons free.
TEST_F(MypageFormTest, FirstUsePanelsDoNotCoverTheRecordButtons)
{
    TMainForm& form = StartAll();
    (void)form;
    TMypageDialog& d = *MypageDialog;
    // Two rectangles overlap when they cross in both directions. The comparison is strict, so
    // touching edges do not count: a right edge at 100 and a left edge at 100 are apart.
    const auto overlaps = [](const vcl::TRect& a, const vcl::TRect& b) {
        return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
    };
    for (vcl::TPanel* panel : {d.Ppass, d.Pfirst})
        for (vcl::TButton* button : {d.Bmemook, d.Bmemocan, d.Bdel, d.Bzdel, d.Bdelall, d.Bsaveexit, d.Bfile}) {
            vcl::TRect r = button->BoundsRect();
            // Bounds are relative to the parent. A button on the memo panel is moved by the
            // panel's position, so one at 10 on a panel at 300 counts as 310. The others are
            // compared as they are, on the same surface as the first-use panels.
            if (button->Parent() == d.Pmemo) {
                r.Left += d.Pmemo->Left();
                r.Right += d.Pmemo->Left();
                r.Top += d.Pmemo->Top();
                r.Bottom += d.Pmemo->Top();
            }
            EXPECT_FALSE(overlaps(panel->BoundsRect(), r)) << U8(panel->Name()) << " over " << U8(button->Name());
        }
}

// A page made on the tab opens as a first-use page for its pupil.
TEST_F(MypageFormTest, TheTabCreatesAPupilsPageOnceAndAYearsPages)
{
    tree.WriteCp932(u"C:\\SX41LENV\\wtanmatu_infoB.txt", u"5,1\r\n");
    // Three pupils for the three outcomes of the yearly run: this one gets a page by hand first,
    // the second has an account but no page, and the third has no account.
    PutUserFile(kId, {u"0,1", u"7,山田太郎", u"81,taro"});
    PutUserFile(u"1012190043", {u"0,1", u"7,山田花子", u"81,hana"});
    PutUserFile(u"1012190044", {u"0,1", u"7,山田次郎"});
    TMainForm& form = StartAll();
    TEnvDialog& env = *EnvDialog;
    vt::Show(env);
    ASSERT_TRUE(vt::SelectTab(*env.PCenv, *env.TSmypage));
    ASSERT_TRUE(vt::Click(*env.CBmymake));
    EXPECT_FALSE(env.CBmyinit->Enabled());
    EXPECT_FALSE(env.BmypageMK->Enabled());
    ASSERT_TRUE(vt::Type(*env.Emyid, UnicodeString(kId) + u"\r"));
    EXPECT_EQ(U8(env.Eacount->Text()), "taro");
    ASSERT_TRUE(vt::Click(*env.BmypageMK));
    EXPECT_TRUE(script.Shown(sx::kiosk::kMyPageCreated));
    // A new page holds only the state 0,0 and the account line; the name line is not written yet.
    ASSERT_EQ(PageLines().size(), 2u);
    EXPECT_EQ(U8(PageLines()[0]), "0,0");
    // Kept to show that a second press reports the existing page and leaves its bytes as they
    // were, so a pupil's records cannot be lost by creating the page again.
    const std::string made = tree.Read(sx::kiosk::MyPageFilePath(u"taro", kId));
    ASSERT_TRUE(vt::Type(*env.Emyid, UnicodeString(kId) + u"\r"));
    ASSERT_TRUE(vt::Click(*env.BmypageMK));
    EXPECT_TRUE(script.Shown(sx::kiosk::kMyPageExists));
    EXPECT_EQ(tree.Read(sx::kiosk::MyPageFilePath(u"taro", kId)), made);

    ASSERT_TRUE(vt::Choose(*env.CBmynendo, u"S19"));
    EXPECT_FALSE(env.Pdelall->Visible()) << "not the deletion's list";
    ASSERT_TRUE(vt::Click(*env.BmypageMKALL));
    EXPECT_EQ(U8(env.Lmakekekka->Caption()), "1 件作成しました。1 件は作成済みでした。1 件はアカウントがありません。");
    EXPECT_TRUE(tree.Exists(sx::kiosk::MyPageFilePath(u"hana", u"1012190043")));
    ASSERT_TRUE(vt::Click(*env.CBmymake));
    EXPECT_TRUE(env.CBmyinit->Enabled());
    // The settings dialog is closed before the pupil logs in on the main form.
    env.Close();

    bool opened = false;
    script.OnModal<TMypageDialog>(u"MypageDialog", [&](TMypageDialog& d) {
        opened = true;
        EXPECT_TRUE(d.Ppass->Visible());
        EXPECT_TRUE(d.Pfirst->Visible());
        d.Close();
    });
    // The first password of a created page is the account name, so taro opens it and both
    // first-use panels appear.
    LogIn(form, u"taro");
    EXPECT_TRUE(opened);
}

} // namespace
