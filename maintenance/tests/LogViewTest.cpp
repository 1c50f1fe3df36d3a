/*
 * Checks the viewer's model of a log, from the list of files to the rows of the grid. Load reads
 * one listed file and keeps the lines that fit the view, ShowSorted turns them into rows ordered
 * by a column, and Filter then narrows those rows. Cell takes the column first and the row second,
 * and row 0 holds the headings, so data begins at row 1. Cells are read only after ShowSorted,
 * since loading alone is not what fills the rows. Paging is worked out by free functions from a
 * line number and a count.
 */
#include "maintenance/LogView.h"

#include "maintenance/tests/LogFixture.h"

namespace sx::maintenance {
namespace {

class LogViewTest : public fixture::LogFixture {
protected:
    // The view comes back loaded but not sorted. The check is an EXPECT because an ASSERT returns
    // without a value and does not compile in a function that returns one.
    LogView ViewOf(LogViewMode mode, const std::vector<UnicodeString>& lines)
    {
        WriteDayLog(u"20260409.log", lines);
        LogView view;
        view.mode = mode;
        view.list = {u"20260409.log"};
        EXPECT_EQ(view.Load(0), 0);
        return view;
    }
    MenuNames names;
};

TEST_F(LogViewTest, ListsEachViewNewestFirst)
{
    for (const char16_t* name : {u"20260408.log", u"20260409.log", u"SETUP_install.log", u"20260409_SETUP.log",
                                 u"20260407.txt", u"setup_lower.log"})
        WriteSized(name, 3);
    plat::ForceDirectories(InFolder(u"20260406.log")); // a folder is no log

    std::vector<UnicodeString> names;
    EXPECT_EQ(ListLogFiles(LogViewMode::Day, names), 0);
    // Names are in descending text order, which puts small letters before digits. The day view
    // leaves out names with "SETUP" in capitals, wherever it stands; the setup view takes names
    // beginning with it in either case, so setup_lower.log is in both.
    EXPECT_EQ(names, (std::vector<UnicodeString>{u"setup_lower.log", u"20260409.log", u"20260408.log"}));
    EXPECT_EQ(ListLogFiles(LogViewMode::Setup, names), 0);
    EXPECT_EQ(names, (std::vector<UnicodeString>{u"setup_lower.log", u"SETUP_install.log"}));
}

TEST_F(LogViewTest, EmptyFolderListsNothing)
{
    std::vector<UnicodeString> names{u"stale"};
    // The old content of the list is cleared even when nothing is found.
    EXPECT_EQ(ListLogFiles(LogViewMode::Day, names), -1);
    EXPECT_TRUE(names.empty());
    LogView view;
    EXPECT_EQ(view.Load(-1), -1);
}

TEST_F(LogViewTest, NewestDayLogSkipsNamesBeginningWithS)
{
    LogView view;
    view.list = {u"Sample.log", u"20260409.log"};
    // -1 asks for the newest day log: the first name not beginning with S. The name is set
    // although the file cannot be opened.
    EXPECT_EQ(view.Load(-1), -2); // not there
    EXPECT_EQ(view.shownFile, u"20260409.log");
    view.list = {u"Sa.log", u"Sb.log"};
    view.Load(-1);
    // When all names begin with S, the first one is taken.
    EXPECT_EQ(view.shownFile, u"Sa.log");
}

TEST_F(LogViewTest, KeepsLinesByFieldCountOfTheView)
{
    // A line is kept in the day view with at least eight fields and something in the first three.
    // That leaves the whole line, the one with a time alone and the start menu's; the setup view
    // keeps the seven-field line too.
    const std::vector<UnicodeString> lines{
        u"12:00:01,42,102,002,メニュー起動,42,PC01,taro", // whole
        u"12:00:02,,,,,,,",                              // only the time flag
        u",,,,,,,",                                      // nothing
        u"12:00:03,0,101,004,call,x,PC01,taro",          // start menu
        u"12:00:04,1,2,3,4,5,6",                         // seven fields
        u",,,605,err,x,PC01,taro",                       // first three empty
    };
    WriteMenuList({u",42,ログ閲覧,sx41logeturan.exe,16,,,1"});
    LoadMenuNames(names);

    LogView day = ViewOf(LogViewMode::Day, lines);
    EXPECT_EQ(day.LoadedCount(), 3);
    day.ShowSorted(0, names);
    ASSERT_EQ(day.rows.size(), 3u);
    EXPECT_EQ(day.Cell(1, 1), u"42:ログ閲覧");
    EXPECT_EQ(day.Cell(7, 1), u"taro");
    // The number and the name are joined by a colon, which stays when both are empty.
    EXPECT_EQ(day.Cell(1, 2), u":");
    EXPECT_EQ(day.Cell(1, 3), u"0:スタートメニュー");

    LogView setup = ViewOf(LogViewMode::Setup, lines);
    EXPECT_EQ(setup.LoadedCount(), 4); // the seven-field line stays
    setup.ShowSorted(0, names);
    EXPECT_EQ(setup.Cell(0, 4), u"12:00:04");
    EXPECT_EQ(setup.Cell(1, 4), u"1");
    EXPECT_EQ(setup.Cell(4, 4), u"2"); // fields 2 to 4 go to columns 4 to 6
    EXPECT_EQ(setup.Cell(6, 4), u"4");
    EXPECT_EQ(setup.Cell(2, 4), u"");
}

TEST_F(LogViewTest, BlankInMessageShiftsTheFields)
{
    // The unquoted blank splits the message, making nine fields out of eight. Everything after it
    // moves one column to the right, and the user name falls off the end.
    LogView view = ViewOf(LogViewMode::Day, {u"12:00:01,42,102,002,two words,42,PC01,taro"});
    view.ShowSorted(0, names);
    EXPECT_EQ(view.Cell(4, 1), u"two");
    EXPECT_EQ(view.Cell(5, 1), u"words");
    EXPECT_EQ(view.Cell(6, 1), u"42");
    EXPECT_EQ(view.Cell(7, 1), u"PC01");
}

TEST_F(LogViewTest, SortsAsTextByColumn)
{
    LogView view = ViewOf(LogViewMode::Day, {u"10:00:00,42,101,605,a,,,", u"09:00:00,100,101,099,b,,,",
                                             u"11:00:00,42,101,,c,,,", u"08:00:00,42,101,100,d,,,"});
    view.ShowSorted(3, names);
    std::vector<UnicodeString> codes;
    for (int r = 1; r <= 4; ++r)
        codes.push_back(view.Cell(3, r));
    // An empty code sorts first.
    EXPECT_EQ(codes, (std::vector<UnicodeString>{u"", u"099", u"100", u"605"}));
    EXPECT_EQ(view.SortedCount(), 4);

    view.ShowSorted(1, names);
    EXPECT_EQ(view.Cell(1, 1), u"100:"); // "100" before "42"
    // Row 1 is the menu 100, so row 2 is the earliest of the three lines of menu 42.
    EXPECT_EQ(view.Cell(0, 2), u"08:00:00"); // ties fall back to the time
    view.ShowSorted(0, names);
    EXPECT_EQ(view.Cell(0, 1), u"08:00:00");
}

TEST_F(LogViewTest, SortOrderIsTheOrderOfTheJoinedEntries)
{
    // Each entry sorts as its key and fields joined by commas would by
    // CompareText: ASCII case folded, a field that is the start of another
    // meets the other's next character with its comma ("!" 0x21 before ","),
    // a quoted comma compares as the comma it is.
    LogView view = ViewOf(LogViewMode::Day, {u"10:00:00,42,101,001,ab,,,u1", u"10:00:00,42,101,001,a!,,,u2",
                                             u"10:00:00,42,101,001,a,,,u3", u"10:00:00,42,101,001,AB,,,u4",
                                             u"10:00:00,42,101,001,\"a,b\",,,u5", u"10:00:00,42,101,001,a-,,,u6"});
    view.ShowSorted(4, names);
    std::vector<UnicodeString> users;
    for (int r = 1; r <= 6; ++r)
        users.push_back(view.Cell(7, r));
    // After the "a" come "!" (0x21), the comma (0x2C), "-" (0x2D) and then "b". Both u3 and u5 go
    // on with a comma; behind it the digit of the time in u3 comes before the "b" of u5. "ab" and
    // "AB" are equal when folded, so the user decides between u1 and u4.
    EXPECT_EQ(users, (std::vector<UnicodeString>{u"u2", u"u3", u"u5", u"u6", u"u1", u"u4"}));
}

TEST_F(LogViewTest, LinesAfterANulBlockAreShown)
{
    // A torn write on a share leaves a block of zero bytes, here also in the
    // middle of a line; the day goes on after it.
    const std::string bytes = std::string("10:00:00,42,101,002,a,x,PC01,taro\r\n") + std::string(64, '\0') +
                              "10:00:05,42,101,605,b,x,PC01,hana\r\n10:00:06,42,1" + std::string(8, '\0') +
                              "\r\n10:00:07,42,101,003,c,x,PC02,jiro\r\n";
    tree.Write(InFolder(u"20260409.log"), bytes);
    LogView view;
    view.list = {u"20260409.log"};
    ASSERT_EQ(view.Load(0), 0);
    // Of four lines the one broken off after "42,1" has too few fields and is dropped; the one
    // right behind the first block is whole again. Code and settings files with such a block are
    // refused, but a log is shown as far as it can be read.
    EXPECT_EQ(view.LoadedCount(), 3);
    EXPECT_EQ(view.LoadedLine(2), u"10:00:07,42,101,003,c,x,PC02,jiro");
    view.ShowSorted(0, names);
    ASSERT_EQ(view.rows.size(), 3u);
    EXPECT_EQ(view.Cell(0, 2), u"10:00:05");
    EXPECT_EQ(view.Cell(7, 3), u"jiro");
    EXPECT_EQ(view.SortedCount(), 3);
}

TEST_F(LogViewTest, FilterNarrowsAndKeepsTheUserName)
{
    LogView view = ViewOf(LogViewMode::Day, {u"10:00:00,42,101,605,a,x,PC01,taro", u"10:00:01,42,102,002,b,x,PC02,hana",
                                             u"10:00:02,49,101,605,c,y,PC01,jiro", u"10:00:03,42,101,605,d,y,PC02,taro"});
    view.ShowSorted(0, names);

    // A click on a time just selects its text. Other columns keep the rows with the same value,
    // and the result is the code of the clicked row.
    EXPECT_EQ(view.Filter(0, 1), 0); // time: nothing narrows
    EXPECT_EQ(view.selection, u"10:00:00");
    EXPECT_EQ(view.rows.size(), 4u);

    EXPECT_EQ(view.Filter(3, 1), 605);
    ASSERT_EQ(view.rows.size(), 3u);
    EXPECT_EQ(view.Cell(7, 1), u"taro");
    EXPECT_EQ(view.Cell(7, 2), u"jiro");

    // Row 2 is counted in the rows already narrowed, so this is the line with message "c", not the
    // second line of the file.
    EXPECT_EQ(view.Filter(4, 2), 605); // narrows further
    ASSERT_EQ(view.rows.size(), 1u);
    EXPECT_EQ(view.Cell(0, 1), u"10:00:02");
}

TEST_F(LogViewTest, FilterCoversRowsWithoutTime)
{
    LogView view =
        ViewOf(LogViewMode::Day, {u",42,101,002,a,,,", u"10:00:00,42,101,605,b,,,", u"10:00:01,42,101,002,c,,,"});
    view.ShowSorted(0, names);
    // The row without a time sorts first. Its empty cell must not be taken for the end of the
    // rows, or the filter would miss both matches.
    EXPECT_EQ(view.Cell(0, 1), u"");
    view.Filter(3, 1);
    ASSERT_EQ(view.rows.size(), 2u);
    EXPECT_EQ(view.Cell(4, 2), u"c");
}

TEST_F(LogViewTest, CodeToExplainIsTheRowsNumber)
{
    LogView view = ViewOf(LogViewMode::Day, {u"10:00:00,42,101,0605,a,,,", u"10:00:01,42,101,000,b,,,"});
    view.ShowSorted(0, names);
    // Filter changes the rows, so the second click needs a copy made before the first.
    LogView again = view;
    // The text "0605" gives the number 605, and "000" gives 0.
    EXPECT_EQ(view.Filter(3, 1), 605);
    EXPECT_EQ(again.Filter(3, 2), 0);
}

TEST_F(LogViewTest, HighlightTogglesAndBoldsTheGroup)
{
    LogView view = ViewOf(LogViewMode::Day, {u"10:00:00,42,101,605,a,,,", u"10:00:01,42,101,699,b,,,",
                                             u"10:00:02,42,101,100,c,,,", u"10:00:03,42,101,,d,,,"});
    view.ShowSorted(0, names);
    // The group is the hundreds of the code: 605 and 699 belong to 6, 100 to 1.
    view.ToggleHighlight(6);
    EXPECT_TRUE(view.RowBold(1));
    EXPECT_TRUE(view.RowBold(2));
    EXPECT_FALSE(view.RowBold(3));
    EXPECT_FALSE(view.RowBold(0)); // headings never
    view.ToggleHighlight(1);       // a click while on only switches off
    EXPECT_EQ(view.highlight, -1);
    EXPECT_FALSE(view.RowBold(3));
    // The click on 1 switched the highlight off without choosing 1, so it takes another click to
    // choose a group.
    view.ToggleHighlight(0);
    EXPECT_TRUE(view.RowBold(4)); // an empty code is group 0
}

TEST_F(LogViewTest, PagesOverTwentyLines)
{
    EXPECT_EQ(PageBottom(20), 5);
    // A page moves by 17 lines: 1 to 18, and 40 back to 23. Past the end it stops at PageBottom,
    // which is 20 - 15 = 5 here, even if that lies above the present line, as with 18. Nothing
    // goes below 1.
    EXPECT_EQ(PageDown(1, 20), 18);
    EXPECT_EQ(PageDown(18, 20), 5);
    EXPECT_EQ(PageUp(18), 1);
    EXPECT_EQ(PageUp(17), 1);
    EXPECT_EQ(PageUp(40), 23);
    EXPECT_EQ(PageTop(), 1);
    EXPECT_EQ(PageBottom(3), 1);
}

TEST_F(LogViewTest, SixThousandLinesShowAtMostTheGrid)
{
    std::vector<UnicodeString> lines;
    // The minutes start again after 3600 lines, so times repeat; the running number in the message
    // keeps the lines distinct.
    for (int i = 0; i < 6000; ++i)
        lines.push_back(u"10:" + plat::IntToStrZ(i / 60 % 60, 2) + u":" + plat::IntToStrZ(i % 60, 2) +
                        u",42,101,002," + plat::IntToStr(i) + u",,,");
    LogView view = ViewOf(LogViewMode::Day, lines);
    view.ShowSorted(0, names);
    EXPECT_EQ(view.SortedCount(), 6000);
    // The count covers all sorted lines, while the grid holds no more than 4999 of them. Paging
    // follows the grid: the bottom is 4985, not 6000 - 15 = 5985.
    EXPECT_EQ(view.rows.size(), 4999u);
    EXPECT_EQ(PageBottom(view.SortedCount()), 4985);
    EXPECT_EQ(PageDown(4985, view.SortedCount()), 4985);
}

TEST_F(LogViewTest, MenuNamesFromTheList)
{
    WriteMenuList({u",42,ログ閲覧,a.exe,1,,,1", u",49,貸出状況,b.exe,1,,", u"+,37,別名,c.exe,1,,,1"});
    LoadMenuNames(names);
    EXPECT_EQ(names.Name(42), u"ログ閲覧");
    // A menu line needs its eighth field; with seven it gives no name. The mark "+" in front does
    // not matter here.
    EXPECT_EQ(names.Name(49), u""); // seven fields
    EXPECT_EQ(names.Name(37), u"別名");

    MenuNames none;
    plat::DeleteFile(u"\\SX41\\Menu\\sx41menulist.csv");
    LoadMenuNames(none);
    // Without the list there is still a built-in name for 37, and the failure goes to the log.
    EXPECT_EQ(none.Name(37), u"ログ閲覧");
    EXPECT_NE(Log().find(u"004,717,メニューリストリードエラー,不在"), UnicodeString::npos);
}

} // namespace
} // namespace sx::maintenance
