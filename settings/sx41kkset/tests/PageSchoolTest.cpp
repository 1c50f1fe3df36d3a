/*
 * Drives the school page of the main form with typed text, clicks and Enter, and compares the
 * outcome with the bytes of school41.txt. SetUp puts a full school file and the default system
 * lines in place before a test starts the form. A test that needs other system lines or a held
 * lock must write them before StartOnSchool, which starts the form and turns to the page.
 */
#include "KksetFormFixture.h"

#include "settings/SchoolSettingsStore.h"

using namespace kkset_form_test;

namespace {

class PageSchoolTest : public KksetFormTest {
protected:
    void SetUp() override
    {
        KksetFormTest::SetUp();
        // These values differ from the defaults the store writes on a first start (1, 3, 10 and
        // 50), so a page showing defaults instead of the file would be noticed.
        tree.WriteCp932(u"\\SHELVXGYO\\SXI\\school41.txt", u"1,9\r\n2,北小学校\r\n3,6\r\n4,3\r\n5,35\r\n");
        WriteSystem(DefaultSystemLines());
    }
    TMainForm& StartOnSchool()
    {
        TMainForm& form = StartQuietly();
        vt::SelectTab(*form.PCkkankyou, *form.TSschool);
        return form;
    }
    std::string School() const { return tree.Read(u"\\SHELVXGYO\\SXI\\school41.txt"); }
};

TEST_F(PageSchoolTest, ShowsTheFileAndSavesTypedValues)
{
    TMainForm& form = StartOnSchool();
    TSchoolPage& p = form.schoolPage;
    EXPECT_EQ(p.Eschoolnum->Text(), u"9");
    EXPECT_EQ(p.Eschoolname->Text(), u"北小学校");
    EXPECT_EQ(p.Egakunen->Text(), u"6");
    EXPECT_EQ(p.Ekumi->Text(), u"3");
    EXPECT_EQ(p.Eninzuu->Text(), u"35");
    EXPECT_EQ(form.State().schoolNumber, 9);
    EXPECT_EQ(form.ChangedMark(), 0) << "filling the edits is no change";

    // Typed characters join the text already there, so the edit is emptied first; otherwise 35
    // would remain beside 40.
    p.Eninzuu->SetText(u"");
    ASSERT_TRUE(vt::Type(*p.Eninzuu, u"40"));
    ASSERT_TRUE(vt::Click(*form.BsaveEnv));
    EXPECT_EQ(Texts(), std::vector<UnicodeString>{u"更新しました。"});
    EXPECT_EQ(School(), Bytes({u"1,9", u"2,北小学校", u"3,6", u"4,3", u"5,40"}));
}

TEST_F(PageSchoolTest, EnterMovesTheFocusAlongThePage)
{
    TMainForm& form = StartOnSchool();
    TSchoolPage& p = form.schoolPage;
    ASSERT_TRUE(vt::Type(*p.Eschoolnum, u"\r"));
    EXPECT_EQ(form.ActiveControl(), p.Eschoolname);
    ASSERT_TRUE(vt::Type(*p.Eschoolname, u"\r"));
    EXPECT_EQ(form.ActiveControl(), p.Egakunen);
    ASSERT_TRUE(vt::Type(*p.Egakunen, u"\r"));
    EXPECT_EQ(form.ActiveControl(), p.Ekumi);
    ASSERT_TRUE(vt::Type(*p.Ekumi, u"\r"));
    EXPECT_EQ(form.ActiveControl(), p.Eninzuu);
    ASSERT_TRUE(vt::Type(*p.Eninzuu, u"\r"));
    EXPECT_EQ(form.ActiveControl(), p.Eninzuu) << "Enter on the last field does nothing";
    EXPECT_TRUE(Texts().empty());
    EXPECT_EQ(p.Eschoolname->Text(), u"北小学校") << "Enter adds nothing to the text";
}

TEST_F(PageSchoolTest, ClassesPerGradeIsCheckedOnEnter)
{
    TMainForm& form = StartOnSchool();
    TSchoolPage& p = form.schoolPage;
    struct Case {
        const char16_t* typed;
        bool accepted;
    };
    // Leading digits decide: 12組 counts as 12, while abc and the empty text give no number in 1 to
    // 20.
    const Case cases[] = {{u"0", false}, {u"21", false}, {u"abc", false}, {u"", false},
                          {u"1", true},  {u"20", true},  {u"12", true},   {u"12組", true}};
    for (const Case& c : cases) {
        // Boxes pile up in the script, so the previous case's message has to go before this one is
        // judged.
        script.ClearMessages();
        p.Ekumi->SetText(u"");
        ASSERT_TRUE(vt::Type(*p.Ekumi, UnicodeString(c.typed) + u"\r"));
        // The check never rewrites the edit; a refused text stays for the user to correct, with
        // the focus still on it.
        EXPECT_EQ(p.Ekumi->Text(), c.typed);
        if (c.accepted) {
            EXPECT_TRUE(Texts().empty()) << plat::ToUtf8(c.typed);
            EXPECT_EQ(form.ActiveControl(), p.Eninzuu) << plat::ToUtf8(c.typed);
        } else {
            EXPECT_EQ(Texts(), std::vector<UnicodeString>{sx::kInvalidValueMessage}) << plat::ToUtf8(c.typed);
            EXPECT_EQ(form.ActiveControl(), p.Ekumi) << plat::ToUtf8(c.typed);
        }
    }
}

TEST_F(PageSchoolTest, ForeignLockLeavesTheFile)
{
    std::vector<UnicodeString> lines = DefaultSystemLines();
    // Index 2 holds key 3: lock mode 1 switches locking on and the wait is 0. The default mode 0
    // would not test the lock.
    lines[2] = u"3,1,0,";
    WriteSystem(lines);
    tree.WriteCp932(sx::LockFilePath(sx::kSchoolEnvLockName), u"4\r\n");
    const std::string before = School();
    TMainForm& form = StartOnSchool();
    form.schoolPage.Eschoolname->SetText(u"");
    ASSERT_TRUE(vt::Type(*form.schoolPage.Eschoolname, u"南小学校"));
    ASSERT_TRUE(vt::Click(*form.BsaveEnv));
    // The lock message comes first and the save's result second; -3 is what WriteSchoolEnv returns
    // for a lock held elsewhere.
    ASSERT_EQ(Texts().size(), 2u);
    EXPECT_EQ(Texts()[1], u"更新できませんでした！ errno=-3");
    EXPECT_EQ(School(), before);
}

} // namespace
