/*
 * Tests reading and writing the school settings without a window. ReadSchoolEnv fills a SchoolPage
 * of texts, the grid and the running state from the file, or creates the file with defaults;
 * WriteSchoolEnv turns the page back into numbered lines. Most checks read first, edit the page
 * and compare the file's bytes. The last test covers the check of the classes per grade, which
 * needs no file.
 */
#include "settings/sx41kkset/SchoolPageStore.h"

#include "settings/sx41kkset/tests/KksetFixture.h"

namespace {

using kkset_test::FileBytes;
using sx::SchoolPage;

class SchoolSettingsStoreTest : public kkset_test::KksetFixture {
protected:
    // Uses the grid and state of the fixture, so what one read leaves there is still present for
    // the next call in the same test.
    int Read() { return sx::ReadSchoolEnv(grid, state, page); }
    void WriteFile(const std::vector<UnicodeString>& lines) const
    {
        tree.Write(sx::kSchoolSettingsPath, FileBytes(lines));
    }
    std::string File() const { return tree.Read(sx::kSchoolSettingsPath); }
    SchoolPage page;
};

TEST_F(SchoolSettingsStoreTest, FirstStartWritesTheDefaultsSilently)
{
    ASSERT_EQ(Read(), 0);
    EXPECT_EQ(File(), FileBytes({u"1,1", u"2,学校名未入力", u"3,3", u"4,10", u"5,50"}));
    EXPECT_TRUE(Texts().empty());
    EXPECT_EQ(Log(), u"");
    EXPECT_EQ(page.schoolnum, u"1");
    EXPECT_EQ(page.schoolname, u"学校名未入力");
    EXPECT_EQ(page.gakunen, u"3");
    EXPECT_EQ(page.kumi, u"10");
    EXPECT_EQ(page.ninzuu, u"50");
    EXPECT_EQ(state.schoolNumber, 1);
    // The classes count of key 4 is also put in the grid; 10 occurs only once among the defaults,
    // so no other value could pass here.
    EXPECT_EQ(grid.Cell(1, 104), u"10");

    // Writing an unedited page must give back the same bytes, so reading and writing agree on the
    // format.
    ASSERT_EQ(sx::WriteSchoolEnv(grid, state, page), 0);
    EXPECT_EQ(File(), FileBytes({u"1,1", u"2,学校名未入力", u"3,3", u"4,10", u"5,50"}));
}

TEST_F(SchoolSettingsStoreTest, CountsOutsideTheirRangesShowTheLimit)
{
    // A count outside its range becomes the upper limit, not the nearest one: 0 grades show 12 and
    // -5 classes show 99. Leading digits are enough, so 06x shows 6.
    struct Case {
        const char16_t* grades;
        const char16_t* classes;
        const char16_t* shownGrades;
        const char16_t* shownClasses;
    } cases[] = {
        {u"0", u"0", u"12", u"99"},   {u"13", u"100", u"12", u"99"}, {u"abc", u"-5", u"12", u"99"},
        {u"12", u"99", u"12", u"99"}, {u"1", u"1", u"1", u"1"},      {u"06x", u"7", u"6", u"7"},
    };
    for (const Case& c : cases) {
        // Key 2 is left out and the read still succeeds. The classes text also goes to key 5,
        // which follows the same limit of 99.
        WriteFile({u"1,001", UnicodeString(u"3,") + c.grades, UnicodeString(u"4,") + c.classes,
                   UnicodeString(u"5,") + c.classes});
        // A new page for each case, so no value from the case before can pass for a result.
        SchoolPage shown;
        ASSERT_EQ(sx::ReadSchoolEnv(grid, state, shown), 0);
        EXPECT_EQ(shown.gakunen, c.shownGrades) << plat::ToUtf8(c.grades);
        EXPECT_EQ(shown.kumi, c.shownClasses) << plat::ToUtf8(c.classes);
        EXPECT_EQ(shown.ninzuu, c.shownClasses);
        // The number keeps its typed zeros on the page, while the state holds the integer 1.
        EXPECT_EQ(shown.schoolnum, u"001");
        EXPECT_EQ(state.schoolNumber, 1);
    }
}

TEST_F(SchoolSettingsStoreTest, EditsAreSavedAsTypedAndEmptyOnesDropTheirLine)
{
    ASSERT_EQ(Read(), 0);
    page.schoolnum = u"009";
    page.schoolname = u"第一　小学校";
    // An empty edit drops its line: the file goes from key 3 straight to key 5.
    page.kumi = u"";
    ASSERT_EQ(sx::WriteSchoolEnv(grid, state, page), 0);
    EXPECT_EQ(File(), FileBytes({u"1,009", u"2,第一　小学校", u"3,3", u"5,50"}));
    EXPECT_EQ(state.schoolNumber, 1) << "kept as read at start";

    // A half-width blank is written, but only its first part reads back.
    page.schoolname = u"North School";
    ASSERT_EQ(sx::WriteSchoolEnv(grid, state, page), 0);
    SchoolPage back;
    ASSERT_EQ(sx::ReadSchoolEnv(grid, state, back), 0);
    EXPECT_EQ(back.schoolname, u"North");
}

TEST_F(SchoolSettingsStoreTest, AllEditsEmptyKeepsTheOldFile)
{
    ASSERT_EQ(Read(), 0);
    const std::string before = File();
    // A page with nothing in it reports success but writes nothing; otherwise the settings would
    // be lost to an empty file.
    EXPECT_EQ(sx::WriteSchoolEnv(grid, state, SchoolPage{}), 0);
    EXPECT_EQ(File(), before);
}

TEST_F(SchoolSettingsStoreTest, ForeignLockAndFailedWriteChangeNothing)
{
    ASSERT_EQ(Read(), 0);
    const std::string before = File();
    page.schoolname = u"別の名前";
    // Lock mode 1 with a wait of 0; terminal 5 then holds the lock.
    SetLocking(1, 0);
    HoldLock(sx::kSchoolEnvLockName, 5);
    EXPECT_EQ(sx::WriteSchoolEnv(grid, state, page), -3);
    ASSERT_EQ(Texts().size(), 1u);
    EXPECT_EQ(Texts()[0], u"他の端末により排他抑制されました！");
    EXPECT_EQ(tree.pauses, 1) << "a wait of 0: one check, one pause";
    EXPECT_EQ(File(), before);

    // The foreign lock has to go first, or the second attempt would end with -3 again before
    // reaching the write fault.
    std::filesystem::remove(tree.DataRoot() / "SHELVXGYO" / "HAITA41" / "school_H.txt");
    // Makes the second write from here fail. The error number 5 comes back as the result, the old
    // content stays, and the lock taken for the attempt is released all the same.
    plat::InjectWriteFault(2);
    EXPECT_EQ(sx::WriteSchoolEnv(grid, state, page), 5);
    EXPECT_EQ(File(), before);
    EXPECT_FALSE(tree.Exists(sx::LockFilePath(sx::kSchoolEnvLockName)));
}

TEST(SchoolFieldCheckTest, ClassesPerGradeMustLieInOneToTwenty)
{
    // The number is read from the leading digits after any blank, so a blank before 5 and 5組 both
    // pass; a text without digits fails like a number outside 1 to 20.
    struct Case {
        const char16_t* text;
        bool accepted;
    } cases[] = {{u"1", true},    {u"20", true}, {u"0", false},  {u"21", false}, {u"", false},
                 {u"abc", false}, {u" 5", true}, {u"5組", true}, {u"-3", false}};
    for (const Case& c : cases)
        EXPECT_EQ(sx::ClassesPerGradeAccepted(c.text), c.accepted) << plat::ToUtf8(c.text);
}

} // namespace
