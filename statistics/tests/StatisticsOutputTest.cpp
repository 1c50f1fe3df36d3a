/*
 * Checks the exact text the statistics tabs hand over, as lines and as the bytes of a written
 * file. A Grid holds cells in memory and lends them out through a ShownGrid, which the class, book
 * and person tabs' shown data carry. ClassTabLines and BookTabLines are compared line by line.
 * WriteStatisticsOutput is then driven through one request that is altered step by step, so each
 * later expectation depends on the settings made before it.
 */
#include "statistics/StatisticsOutput.h"

#include <map>

#include "StatisticsFixture.h"
#include "common/PrintHandOver.h"

namespace {

using namespace sx::statistics;

// A grid held as rows of cells; missing cells are empty.
struct Grid {
    std::vector<std::vector<UnicodeString>> rows;
    int rowCount = 0;
    // The returned function keeps a pointer to this Grid, so the Grid must outlive it and stay
    // where it is. Cells beyond the rows held read as empty, which lets rowCount be far larger
    // than the data.
    ShownGrid Shown() const
    {
        return {[this](int c, int r) {
                    if (r >= static_cast<int>(rows.size()) || c >= static_cast<int>(rows[r].size()))
                        return UnicodeString();
                    return rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
                },
                rowCount};
    }
};

Grid ClassGridOf(int dataRows)
{
    // Fifteen columns are laid, but the expected lines stop after the thirteenth, the total: the
    // empty column and the "x" must not be written. The 105 rows are mostly empty.
    Grid g{{{u"全生徒", u"0:総記", u"1:哲学", u"2:歴史", u"3:社会", u"4:自然", u"5:工学", u"6:産業", u"7:芸術",
             u"8:言語", u"9:文学", u"不明", u"　合計", u"", u"x"}},
           105};
    for (int r = 1; r <= dataRows; ++r) {
        std::vector<UnicodeString> row{plat::IntToStr(r) + u"年生"};
        for (int c = 1; c <= 12; ++c)
            row.push_back(plat::IntToStr(r * c));
        g.rows.push_back(row);
    }
    return g;
}

class StatisticsOutputTest : public fixture::StatisticsFixture {};

TEST_F(StatisticsOutputTest, ClassTabLinesForTheYearAndForADateRange)
{
    const Grid grid = ClassGridOf(6);
    ClassTabShown shown{false, 0, 0, u"年間", u"全生徒", grid.Shown()};
    const std::vector<UnicodeString> lines = ClassTabLines(shown, u"2026/4/10");
    // Title and period lines, then the header row and six data rows; the other 98 of the 105 rows
    // are empty and give no lines.
    ASSERT_EQ(lines.size(), 2u + 7u);
    EXPECT_EQ(lines[0], u"月別分類別貸出統計,2026/4/10");
    EXPECT_EQ(lines[1], u"年間,全生徒");
    EXPECT_EQ(lines[2], u"全生徒,0:総記,1:哲学,2:歴史,3:社会,4:自然,5:工学,6:産業,7:芸術,8:言語,9:文学,不明,　合計");
    EXPECT_EQ(lines[8], u"6年生,6,12,18,24,30,36,42,48,54,60,66,72");

    shown.rangeShown = true;
    shown.startValue = 405;
    shown.endValue = 410;
    // The range values hold month times 100 plus day, so 405 is shown as 04月05日.
    EXPECT_EQ(ClassTabLines(shown, u"2026/4/10")[1], u"04月05日～04月10,全生徒");

    // A single data row without a label (user choices 0 to 2) is still written.
    Grid single = ClassGridOf(1);
    single.rows[1][0] = u"";
    shown.grid = single.Shown();
    EXPECT_EQ(ClassTabLines(shown, u"2026/4/10").size(), 4u);
}

TEST_F(StatisticsOutputTest, BookTabLinesSideBySideForPrintAndOneAfterTheOtherForAFile)
{
    // The running list has two data rows and the year's has one, so the side-by-side form must
    // fill the shorter list's last row with empty cells.
    Grid running{{{u"順位", u"登録番号", u"    書名", u"回数"}, {u"1", u"12", u"A, B", u"9"}, {u"2", u"15", u"C", u"4"}},
                 2005};
    Grid year{{{u"順位", u"登録番号", u"    書名", u"回数"}, {u"1", u"15", u"C", u"2"}}, 2005};
    const BookTabShown shown{u"年間", running.Shown(), year.Shown()};
    EXPECT_EQ(BookTabLines(shown, true, u"2026/4/10"),
              (std::vector<UnicodeString>{u"月別図書貸出統計,2026/4/10", u"年間", u" ", u"通算貸出累計,,,,,年度内貸出累計",
                                          u"順位,登録番号,    書名,回数,,順位,登録番号,    書名,回数",
                                          u"1,12,A, B,9,,1,15,C,2", u"2,15,C,4,,,,,"}));
    // One after the other, each list keeps its own title and header, and no filling cells are
    // needed.
    EXPECT_EQ(BookTabLines(shown, false, u"2026/4/10"),
              (std::vector<UnicodeString>{u"月別図書貸出統計,2026/4/10", u"年間", u" ", u"通算貸出累計",
                                          u"順位,登録番号,    書名,回数", u"1,12,A, B,9", u"2,15,C,4", u" ",
                                          u"年度内貸出累計", u"順位,登録番号,    書名,回数", u"1,15,C,2"}));
}

TEST_F(StatisticsOutputTest, FileOutputAndPrintDataWithTheControlLine)
{
    Grid grid{{{u"順位", u"　ＩＤ", u"　所属", u" 　  氏名", u"冊数"}, {u"1", u"2123000002", u"職員", u"山田", u"5"}},
              1009};
    const PersonTabShown person{u"年間", u"職員", grid.Shown()};
    OutputRequest request;
    request.tab = 2;
    request.today = u"2026/4/10";
    request.personTab = &person;

    const UnicodeString file = u"\\out.csv";
    ASSERT_EQ(WriteStatisticsOutput(request, file), 0);
    const UnicodeString expected =
        u"月別利用者貸出統計,2026/4/10\r\n年間,職員\r\n順位,　ＩＤ,　所属, 　  氏名,冊数\r\n1,2123000002,職員,山田,5\r\n";
    EXPECT_EQ(tree.Read(file), plat::Utf16ToCp932(expected));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, u"\\out.csv に保存しました。");

    // Print data carries the same lines as the file, preceded by a control line of tab, preview
    // flag and date: tab 2 with preview gives 2,1,2026/4/10.
    request.mode = 1;
    request.preview = true;
    ASSERT_EQ(WriteStatisticsOutput(request, kPrintDataPath), 0);
    EXPECT_EQ(tree.Read(kPrintDataPath), plat::Utf16ToCp932(u"2,1,2026/4/10\r\n" + expected));
    EXPECT_EQ(ControlLine(0, false, u"2026/4/10"), u"0,0,2026/4/10");

    request.tab = 3;
    EXPECT_EQ(WriteStatisticsOutput(request, kPrintDataPath), -1);

    // A file that cannot be written.
    request.mode = 0;
    request.tab = 2;
    // A folder already at the output path makes the write fail, which returns -2 and tells the
    // user.
    plat::ForceDirectories(u"\\folder.csv");
    EXPECT_EQ(WriteStatisticsOutput(request, u"\\folder.csv"), -2);
    EXPECT_EQ(boxes.back().text, u"保存できませんでした！");
}

} // namespace
