/*
 * Checks how hit lines and new-book lines become the rows of the kiosk's hit list, and how those
 * rows are sorted. The fill tests write statuses and records into the fixture's tree, pass lines
 * of text to a fill function and compare the resulting cells. The sort test needs no tree: it
 * builds rows by hand and sorts the same vector repeatedly, so each call starts from the order the
 * previous one left.
 */
#include <gtest/gtest.h>

#include "catalogue/HoldingsStatus.h"
#include "kiosk/HitListRows.h"
#include "kiosk/NewBooks.h"
#include "kiosk/tests/KioskFixture.h"

namespace sx::kiosk {
namespace {

using testing::U8;

class HitListRowsTest : public testing::KioskFixture {
protected:
    // Both records must exist for the cells checked below: title, author and year come from the
    // full one, cell 7 from the short one's $u. The short title is fixed at 本, so a title read
    // from the wrong record would show.
    void PutFull(int n, UnicodeStringView fields, UnicodeStringView shortFields = u"$u20200401")
    {
        PutStatus(n, kStatusRegistered);
        PutRecord(BookMasterRecord, n, u",$v1," + UnicodeString(fields) + u",$$");
        PutRecord(ShortBookRecord, n, u",$v1,$T本," + UnicodeString(shortFields) + u",$$");
    }
};

std::vector<UnicodeString> Column(const std::vector<HitCells>& rows, std::size_t c)
{
    std::vector<UnicodeString> out;
    for (const HitCells& r : rows)
        out.push_back(r[c]);
    return out;
}

TEST_F(HitListRowsTest, FillsUsableBooksFromTheHitLines)
{
    PutFull(6, u"$T1宇宙 の ひみつ,$S,$A1山田 太郎,$b440,$p2001");
    PutFull(9, u"$T1ほし,$b443", u"$u");
    PutStatus(7, 4);                 // withdrawn: not usable
    PutStatus(8, kStatusRegistered); // usable, but no full record: no row
    const HitListFill fill =
        FillFromHitLines({u"000006/0500/宇宙", u"000007/0400/x", u"no slash", u"000008/0300/y", u"000009/0200/ほし"});
    // Books 6, 8 and 9 count as usable although 8 yields no row, so this number can exceed the
    // number of rows.
    EXPECT_EQ(fill.usable, 3);
    ASSERT_EQ(fill.rows.size(), 2u);
    const HitCells& first = fill.rows[0];
    EXPECT_EQ(first[0], u"1");
    EXPECT_EQ(first[1], u"6") << "the number without leading zeros";
    EXPECT_EQ(U8(first[2]), U8(u"宇宙 の ひみつ"));
    EXPECT_EQ(first[3], u"") << "an empty series is passed over";
    EXPECT_EQ(U8(first[4]), U8(u"山田 太郎"));
    EXPECT_EQ(first[5], u"440");
    EXPECT_EQ(first[6], u"2001");
    EXPECT_EQ(first[7], u"20200401");
    // The joined line starts at cell 1, leaving out the row number; the empty series still keeps
    // its comma.
    EXPECT_EQ(U8(HitLine(first)), U8(u"6,宇宙 の ひみつ,,山田 太郎,440,2001,20200401,,"));
    EXPECT_EQ(fill.rows[1][0], u"2");
    EXPECT_EQ(fill.rows[1][1], u"9");
}

TEST_F(HitListRowsTest, FillStopsAtTheRowLimit)
{
    // Two books more than fit, so the fill must end at the limit and not because the lines ran
    // out.
    const int books = kHitRowLimit + 2;
    testing::PutBooks(tree, 1, books, u"$T1ほん", u"$u20200401");
    std::vector<UnicodeString> data;
    for (int n = 1; n <= books; ++n)
        data.push_back(SixDigits(n) + u"/0100/ほん");
    const HitListFill fill = FillFromHitLines(data);
    ASSERT_EQ(fill.rows.size(), static_cast<std::size_t>(kHitRowLimit));
    EXPECT_EQ(fill.usable, kHitRowLimit) << "no line is looked at past the limit";
    EXPECT_EQ(fill.rows.back()[0], u"5001");
    EXPECT_EQ(fill.rows.back()[1], u"5001");
}

TEST_F(HitListRowsTest, NewBookLinesNeedOnlyARecordWithATitle)
{
    PutFull(123, u"$T1しんちゃく");
    // Book 124 has a series but no title, and 125 has no record; both are skipped without using up
    // a row number, so 123 from the second line becomes row 1.
    PutRecord(BookMasterRecord, 124, u",$v1,$Sシリーズだけ,$$");
    const HitListFill fill = FillFromNewBookLines(
        {u"000001,000124,C09/,B00/,S00/,", u"000002,000123,C09/,B00/,S00/,", u"000003,000125,C09/,B00/,S00/,"});
    ASSERT_EQ(fill.rows.size(), 1u);
    EXPECT_EQ(fill.rows[0][0], u"1");
    EXPECT_EQ(fill.rows[0][1], u"123");
}

TEST(HitListSortTest, SortsRecordsByTextWithTiesByTheRestOfTheLine)
{
    // Cell 0 stays empty here, so the row numbers expected after sorting must come from the sort
    // itself.
    const auto row = [](const char16_t* n, const char16_t* title, const char16_t* author) {
        HitCells c{};
        c[1] = n;
        c[2] = title;
        c[4] = author;
        return c;
    };
    std::vector<HitCells> rows{row(u"100", u"b c", u"x y"), row(u"9", u"a", u""), row(u"10", u"b c", u"a b"),
                               row(u"11", u"B", u"z")};
    SortHitRows(rows, 1, true);
    // Numbers compare as text: "100" sorts before "11", and "9" comes last.
    EXPECT_EQ(Column(rows, 1), (std::vector<UnicodeString>{u"10", u"100", u"11", u"9"}));
    EXPECT_EQ(Column(rows, 0), (std::vector<UnicodeString>{u"1", u"2", u"3", u"4"}));

    SortHitRows(rows, 2, true);
    // "B" falls between "a" and "b c", so case is ignored; by plain character code it would come
    // first.
    EXPECT_EQ(Column(rows, 1), (std::vector<UnicodeString>{u"9", u"11", u"10", u"100"}))
        << "equal titles by the rest of the line; the blank shifts nothing";
    EXPECT_EQ(Column(rows, 4), (std::vector<UnicodeString>{u"", u"z", u"a b", u"x y"}));
    SortHitRows(rows, 2, false);
    // Descending order reverses the tied titles too: 100 now precedes 10.
    EXPECT_EQ(Column(rows, 1), (std::vector<UnicodeString>{u"100", u"10", u"11", u"9"}));
    SortHitRows(rows, 4, true);
    EXPECT_EQ(Column(rows, 4), (std::vector<UnicodeString>{u"", u"a b", u"x y", u"z"}));
}

} // namespace
} // namespace sx::kiosk
