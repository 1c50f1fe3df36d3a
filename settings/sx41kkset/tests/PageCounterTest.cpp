/*
 * Drives the counter page of the settings window through simulated clicks, choices and mouse
 * moves, then compares the message boxes and the saved files. The page's controls are split over
 * two files, the lending rules and the desk's terminal settings, and one press of the save button
 * writes both. Most tests open the window on a prepared file tree, change controls and save. The
 * shown boxes tell whether the page counted as changed, since a save with nothing to write shows
 * none. The last test covers the button that makes a desktop shortcut and needs its own home
 * folder.
 */
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>

#include "KksetFormFixture.h"
#include "settings/LendingRulesStore.h"

namespace fs = std::filesystem;
using kkset_form_test::Bytes;
using vcl::testing::Choose;
using vcl::testing::Click;

namespace {

// The one box of a successful save. An empty list of boxes means instead that the page had nothing
// to save.
const std::vector<UnicodeString> kSaved{u"更新しました。"};

class PageCounterTest : public kkset_form_test::KksetFormTest {
protected:
    // The window started, this page shown (chosen from code: no prompt) and the start-up's boxes forgotten.
    TMainForm& Open()
    {
        // Files a test prepares must be written before this call, because the window reads them as
        // it starts.
        TMainForm& form = StartQuietly();
        form.PCkkankyou->SetActivePageIndex(TMainForm::PageCounter);
        return form;
    }
    // "変更を保存" as the user clicks it: the boxes it showed.
    std::vector<UnicodeString> SaveByUser(TMainForm& form)
    {
        // Boxes from earlier clicks are dropped first, so the result holds only what this save
        // showed.
        script.ClearMessages();
        vcl::testing::Click(*form.BsaveEnv);
        return Texts();
    }
};

TEST_F(PageCounterTest, AFreshTreeShowsTheCounterDefaults)
{
    TMainForm& form = Open();
    TCounterPage& page = form.counterPage;

    // These are the values a desk starts with when there are no files, and they aren't the same as
    // the standard settings: CBgaibukikan shows 14 日 here, while the standard button sets 7 日.
    const std::pair<vcl::TComboBox*, const char16_t*> texts[] = {
        {page.CBseitokasimax1, u"3 冊"},
        {page.CBseitokasimax2, u"10 冊"},
        {page.CBsyokukasimax, u"0 制限しない"},
        {page.CBgaibukasimax, u"3 冊"},
        {page.CBseitokikan, u"14 日"},
        {page.CBsyokukikan, u"14 日"},
        {page.CBgaibukikan, u"14 日"},
        {page.CByoyakukikan, u"4 日"},
        {page.CBnatu_st, u"7/12"},
        {page.CBnatu_ed, u"8/31"},
        {page.CBhuyu_st, u"12/12"},
        {page.CBhuyu_ed, u"1/7"},
        {page.CBharu_st, u"3/12"},
        {page.CBharu_ed, u"4/7"},
        {page.CBzassikikan, u"3 日"},
        {page.CBopacmode, u"登録する（NDLを検索）"},
        {page.CBtimer, u"２０秒"},
    };
    // The control's name is added to a failure, as the loop alone wouldn't tell which list was
    // wrong.
    for (const auto& [list, text] : texts)
        EXPECT_EQ(list->Text(), text) << plat::ToUtf8(list->Name());

    // Both members of a pair are never tested here; it is enough that the NO side is the checked
    // one.
    for (vcl::TRadioButton* no :
         {page.RBzassinewNO, page.RBmitourokuNO, page.RBsougoNO, page.RBizitaiNO, page.RBclassnameNO})
        EXPECT_TRUE(no->Checked()) << plat::ToUtf8(no->Name());
    for (vcl::TCheckBox* box :
         {page.CBsatday, page.CBbookH, page.CBbookP, page.CBuserH, page.CBuserP, page.CBkozinkasi, page.CBkintai,
          page.CBkyouka, page.CBheika, page.CBzyoseki, page.CBkari, page.CBmitouroku})
        EXPECT_FALSE(box->Checked()) << plat::ToUtf8(box->Name());
    EXPECT_EQ(page.LexpCounter->Caption(), u"書誌検索にかかわる説明を表示");

    // Filling the page from code is no change: files read again into the
    // page turn boxes and options over, and leave nothing to save.
    tree.WriteCp932(sx::kLendingRulesPath, u"13,1\r\n14,1\r\n16,1\r\n17,1\r\n18,1\r\n19,1\r\n");
    tree.WriteCp932(sx::kDeskTerminalSettingsPath, u"2,1,1,1,1\r\n3,1\r\n4,1,1,1,1,1,1\r\n");
    // The second read runs with the window already up, so it turns over controls whose change
    // handlers are in place. If those handlers took it for a user's change, the save below would
    // show a box.
    EXPECT_EQ(page.Read(), 0);
    EXPECT_TRUE(page.RBclassnameOK->Checked());
    EXPECT_TRUE(page.CBmitouroku->Checked());
    EXPECT_TRUE(SaveByUser(form).empty());
}

TEST_F(PageCounterTest, EveryControlTheUserChangesMarksThePage)
{
    TMainForm& form = Open();
    TCounterPage& p = form.counterPage;

    std::vector<vcl::TComboBox*> lists{
        p.CBseitokasimax1, p.CBseitokasimax2, p.CBsyokukasimax, p.CBgaibukasimax, p.CBseitokikan, p.CBsyokukikan,
        p.CBgaibukikan,    p.CByoyakukikan,   p.CBnatu_st,      p.CBnatu_ed,      p.CBhuyu_st,    p.CBhuyu_ed,
        p.CBharu_st,       p.CBharu_ed,       p.CBzassikikan,   p.CBopacmode,     p.CBtimer};
    // Saving after each control clears the mark again. Without that, the first control's change
    // would hide a later one that fails to mark the page.
    for (vcl::TComboBox* list : lists) {
        ASSERT_TRUE(Choose(*list, 0));
        EXPECT_EQ(SaveByUser(form), kSaved) << plat::ToUtf8(list->Name());
    }
    for (vcl::TCheckBox* box : {p.CBsatday, p.CBbookH, p.CBbookP, p.CBuserH, p.CBuserP, p.CBkozinkasi, p.CBkintai,
                                p.CBkyouka, p.CBheika, p.CBzyoseki, p.CBkari, p.CBmitouroku}) {
        ASSERT_TRUE(Click(*box));
        EXPECT_EQ(SaveByUser(form), kSaved) << plat::ToUtf8(box->Name());
    }
    // Each member of each pair, the second after the first was chosen.
    const std::pair<vcl::TRadioButton*, vcl::TRadioButton*> pairs[] = {{p.RBzassinewOK, p.RBzassinewNO},
                                                                       {p.RBmitourokuOK, p.RBmitourokuNO},
                                                                       {p.RBsougoOK, p.RBsougoNO},
                                                                       {p.RBizitaiOK, p.RBizitaiNO},
                                                                       {p.RBclassnameOK, p.RBclassnameNO}};
    for (const auto& [ok, no] : pairs) {
        ASSERT_TRUE(Click(*ok));
        EXPECT_EQ(SaveByUser(form), kSaved) << plat::ToUtf8(ok->Name());
        // OK was chosen just before, so this click really switches the pair and doesn't hit an
        // option that is already checked.
        ASSERT_TRUE(Click(*no));
        EXPECT_EQ(SaveByUser(form), kSaved) << plat::ToUtf8(no->Name());
    }
}

TEST_F(PageCounterTest, TheClassNameOptionRemindsToRegisterClassNames)
{
    TMainForm& form = Open();
    // The reminder comes with the click itself and not with the save, which then shows only its
    // usual box.
    ASSERT_TRUE(Click(*form.counterPage.RBclassnameOK));
    EXPECT_EQ(script.Texts(),
              std::vector<UnicodeString>{u"クラス名を利用する設定を有効にする場合は、必ずクラス名を登録して下さい。"});
    EXPECT_EQ(SaveByUser(form), kSaved);
    EXPECT_NE(tree.ReadCp932(sx::kLendingRulesPath).find(u"\r\n19,1\r\n"), UnicodeString::npos);
}

TEST_F(PageCounterTest, AUserChangeIsSavedToBothFiles)
{
    TMainForm& form = Open();
    TCounterPage& p = form.counterPage;
    // The files keep bare numbers, not the shown texts: 5 冊 becomes 1,5 and 21 日／3週間 becomes 7,21.
    // A holiday's start and end share one line, so 7/20 changes only the first half of
    // 9,7/20,8/31.
    ASSERT_TRUE(Choose(*p.CBseitokasimax1, u"5 冊"));
    ASSERT_TRUE(Choose(*p.CBgaibukikan, u"21 日／3週間"));
    ASSERT_TRUE(Choose(*p.CBnatu_st, u"7/20"));
    ASSERT_TRUE(Click(*p.RBzassinewOK));
    ASSERT_TRUE(Click(*p.CBsatday));
    ASSERT_TRUE(Choose(*p.CBopacmode, 0));
    ASSERT_TRUE(Choose(*p.CBtimer, u"１分"));
    ASSERT_TRUE(Click(*p.CBuserP));
    ASSERT_TRUE(Click(*p.CBkintai));
    ASSERT_TRUE(Click(*p.CBmitouroku));

    EXPECT_EQ(SaveByUser(form), kSaved);
    EXPECT_EQ(
        tree.Read(sx::kLendingRulesPath),
        Bytes({u"1,5", u"2,10", u"3,0", u"4,3", u"5,14", u"6,14", u"7,21", u"8,4", u"9,7/20,8/31", u"10,12/12,1/7",
               u"11,3/12,4/7", u"12,3", u"13,1", u"14,0", u"15,0", u"16,1", u"17,0", u"18,0", u"19,0"}));
    EXPECT_EQ(tree.Read(sx::kDeskTerminalSettingsPath), Bytes({u"1,6", u"2,0,0,0,1", u"3,0", u"4,1,0,0,0,0,1"}));
}

TEST_F(PageCounterTest, StandardSettingsAreSavedAsTheWriterWritesThem)
{
    // A desk that differs from the standard everywhere.
    tree.WriteCp932(sx::kDeskTerminalSettingsPath, u"1,8\r\n2,1,1,1,1\r\n3,1\r\n4,1,1,1,1,1,1\r\n");
    TMainForm& form = Open();
    ASSERT_TRUE(Click(*form.counterPage.LsetdefaultCounter));
    // The standard period for outside users is 7 days, which shows that the button doesn't simply
    // restore the 14 days of a fresh tree.
    EXPECT_EQ(form.counterPage.CBgaibukikan->Text(), u"7 日");
    EXPECT_EQ(SaveByUser(form), kSaved);
    EXPECT_EQ(tree.Read(sx::kLendingRulesPath),
              Bytes({u"1,3", u"2,10", u"3,0", u"4,3", u"5,14", u"6,14", u"7,7", u"8,4", u"9,7/12,8/31", u"10,12/12,1/7",
                     u"11,3/12,4/7", u"12,3", u"13,0", u"14,0", u"15,1", u"16,0", u"17,0", u"18,0", u"19,0"}));
    // The file held 8 and only 1s before, so each 0 here proves that the button reset that value.
    EXPECT_EQ(tree.Read(sx::kDeskTerminalSettingsPath), Bytes({u"1,0", u"2,0,0,0,0", u"3,0", u"4,0,0,0,0,0,0"}));
}

TEST_F(PageCounterTest, AForeignLockOnTheLendingRulesChangesNothing)
{
    // Lock mode 3 with a wait of one second; terminal 5 holds the lending rules.
    std::vector<UnicodeString> system = kkset_form_test::DefaultSystemLines();
    // The third system line holds its own number, then the lock mode, then the wait in seconds.
    system[2] = u"3,3,1,";
    WriteSystem(system);
    tree.WriteCp932(sx::LockFilePath(u"kasienv"), u"5\r\n");
    TMainForm& form = Open();
    // Both files are read after the start, because starting the window may itself write them. The
    // check that the rules aren't empty keeps the later comparison from passing on two empty
    // texts.
    const std::string rules = tree.Read(sx::kLendingRulesPath);
    const std::string desk = tree.Read(sx::kDeskTerminalSettingsPath);
    ASSERT_FALSE(rules.empty());

    ASSERT_TRUE(Choose(*form.counterPage.CBseitokasimax1, u"7 冊"));
    // This box belongs to the desk file, which isn't locked. It is changed too, to show that a
    // save stopped at the lending rules doesn't go on to write the desk's half.
    ASSERT_TRUE(Click(*form.counterPage.CBkozinkasi));
    // Two boxes appear in this order: the first gives the lock as the reason, the second reports
    // the failed save with its error number.
    EXPECT_EQ(SaveByUser(form), (std::vector<UnicodeString>{u"排他抑制により、ファイルを更新できませんでした！",
                                                            u"更新できませんでした！ errno=-999"}));
    EXPECT_EQ(tree.Read(sx::kLendingRulesPath), rules);
    EXPECT_EQ(tree.Read(sx::kDeskTerminalSettingsPath), desk);
    EXPECT_EQ(tree.ReadCp932(sx::LockFilePath(u"kasienv")), u"5\r\n");
    // The page keeps what the user chose, to be saved again later.
    EXPECT_EQ(form.counterPage.CBseitokasimax1->Text(), u"7 冊");
}

TEST_F(PageCounterTest, MouseEnteringAFieldExplainsIt)
{
    TMainForm& form = Open();
    TCounterPage& p = form.counterPage;
    ASSERT_TRUE(vcl::testing::Hover(*p.CBseitokasimax1));
    EXPECT_EQ(p.LexpCounter->Caption(), u"生徒への平常時の貸出制限数を指定します。");
    // The class-name options have no text: the label keeps what it shows.
    ASSERT_TRUE(vcl::testing::Hover(*p.RBclassnameOK));
    EXPECT_EQ(p.LexpCounter->Caption(), u"生徒への平常時の貸出制限数を指定します。");
    ASSERT_TRUE(vcl::testing::Hover(*p.Panel7));
    EXPECT_EQ(p.LexpCounter->Caption(), u"カウンターでの処理で、スキャンした資料の状態をチェックする事ができます。");
    // This panel empties the label, unlike the class-name option above, which leaves the old text
    // standing.
    ASSERT_TRUE(vcl::testing::Hover(*p.Panel3));
    EXPECT_EQ(p.LexpCounter->Caption(), u"");
}

// ---- the desk's desktop shortcut ---------------------------------------------

class EnvVar {
public:
    // Sets a variable for as long as the object lives. The old value is copied into a string
    // before setenv runs, since the pointer from getenv may no longer be valid afterwards.
    EnvVar(const char* name, const std::string& value) : m_name(name)
    {
        if (const char* old = std::getenv(name))
            m_old = old;
        ::setenv(name, value.c_str(), 1);
    }
    // A variable that didn't exist before is removed again, not left behind as an empty one.
    ~EnvVar()
    {
        if (m_old)
            ::setenv(m_name, m_old->c_str(), 1);
        else
            ::unsetenv(m_name);
    }

private:
    // Only the pointer is kept, so the name must outlive the object; the string literals used
    // below do.
    const char* m_name;
    // Empty when the variable wasn't set, which differs from being set to an empty text.
    std::optional<std::string> m_old;
};

TEST_F(PageCounterTest, TheShortcutButtonPutsTheDeskOnTheDesktop)
{
    const fs::path home = tree.DataRoot().parent_path() / "home";
    fs::create_directories(home);
    // Both variables point into the test's tree before the window starts, so the shortcut can't
    // land on the real desktop. XDG_CONFIG_HOME matters as well, because a user's desktop folder
    // can be configured there.
    EnvVar homeVar("HOME", home.string());
    EnvVar configVar("XDG_CONFIG_HOME", (home / ".config").string());
    const fs::path desk = tree.DataRoot() / "SX41" / "Bin" / "sx41kcounter";
    fs::create_directories(desk.parent_path());
    std::ofstream(desk) << "#!/bin/sh\n";

    TMainForm& form = Open();
    ASSERT_TRUE(Click(*form.counterPage.BmkSC));
    EXPECT_EQ(script.Texts(), std::vector<UnicodeString>{u"デスクトップにショートカットを作成しました。"});

    // Binary mode and the read through stream iterators keep every byte, so the comparison also
    // covers line ends and the final newline.
    std::ifstream in(home / "Desktop" / "SX41簡単カウンター.desktop", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "[Desktop Entry]\nType=Application\nVersion=1.0\nName=SX41簡単カウンター\n"
                    "Comment=SX41簡単カウンター\nExec=" +
                        desk.string() + " 49\nPath=" + tree.DataRoot().string() + "\nTerminal=false\n");
    // A shortcut is no change of the page.
    EXPECT_TRUE(SaveByUser(form).empty());
}

} // namespace
