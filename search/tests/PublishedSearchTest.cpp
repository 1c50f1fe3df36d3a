/*
 * Checks the catalogue search from typed words to grid rows. SplitSearchWords cuts the text,
 * SearchPublishedCatalogue fills a base list with the matching books and their scores,
 * BuildSortedList orders positions in that list by one field, and GridRows and ShowBookDetail
 * reach the books through those positions. A sorted list refers to its base list by index, so the
 * two belong together and the base must not change in between. New-book lists take the same path
 * from MakeListLines, without a score.
 */
#include <gtest/gtest.h>

#include "search/PublishedSearch.h"
#include "settings/KeyedLineFile.h"

namespace sx::search {
namespace {

// Gives fifteen fields: series at index 3, year at 8, classification at 10. A search adds its
// score at index 15.
UnicodeString Book(UnicodeStringView number, UnicodeStringView title, UnicodeStringView series = u"",
                   UnicodeStringView classification = u"913", UnicodeStringView year = u"2020")
{
    return UnicodeString(number) + u"," + UnicodeString(title) + u",ヨミ," + UnicodeString(series) +
           u",,著者,チョシャ,出版社," + UnicodeString(year) + u",20200401," + UnicodeString(classification) +
           u",内容,120,21cm,9784000000000";
}

// Puts the date and a heading in front, since the first two lines are no books. The heading
// contains 学校 and 図書館, so it counts as a hit in searches for those words.
std::vector<UnicodeString> Catalogue(std::vector<UnicodeString> books)
{
    books.insert(books.begin(), {u"20260401", u"学校の図書館だより"});
    return books;
}

TEST(PublishedSearchTest, WordsSplitAtBothBlanksAndKeepEmptyWords)
{
    EXPECT_EQ(SplitSearchWords(u"学校　図書館"), (std::vector<UnicodeString>{u"学校", u"図書館"}));
    EXPECT_EQ(SplitSearchWords(u"学校  図書館"), (std::vector<UnicodeString>{u"学校", u"", u"図書館"}));
    EXPECT_TRUE(SplitSearchWords(u"").empty());
}

TEST(PublishedSearchTest, ScoresByTheShareOfWordsFound)
{
    const auto lines = Catalogue({Book(u"1", u"学校と図書館"), Book(u"2", u"学校のうた"), Book(u"3", u"図書館の音楽"),
                                  Book(u"4", u"学校図書館の音楽"), Book(u"5", u"海")});
    ListLines base;
    // Two words: both 1100, one 1150; the heading line (line 2) scores too but is no book.
    SearchOutcome out = SearchPublishedCatalogue(lines, SplitSearchWords(u"学校　図書館"), 0, 500, base);
    // Four books and the heading match; book 5 does not. The scores fit 1200 less the whole
    // percentage of words found: two of two gives 1100, one of two 1150.
    EXPECT_EQ(out.hits, 5);
    EXPECT_FALSE(out.overLimit);
    ASSERT_EQ(base.size(), 4u);
    EXPECT_TRUE(plat::StartsWith(base[0].text, u"1,"));
    EXPECT_TRUE(plat::EndsWith(base[0].text, u",1100"));
    // Book 4 stands ahead of books 2 and 3, so the base list is not in catalogue order: matches of
    // both words come first.
    EXPECT_TRUE(plat::StartsWith(base[1].text, u"4,"));
    EXPECT_TRUE(plat::EndsWith(base[2].text, u",1150"));
    EXPECT_EQ(base[2].fields, plat::SplitCommaText(base[2].text));

    // Three words give 1200 - 66 = 1134 for two found and 1200 - 33 = 1167 for one, the fractions
    // dropped. A lower score is a better match, so the ascending sort puts book 4 first. The
    // search replaces the earlier content of base.
    out = SearchPublishedCatalogue(lines, SplitSearchWords(u"学校 図書館 音楽"), 0, 500, base);
    const SortedList sorted = BuildSortedList(base, kSortByScore, ListSearchResults);
    ASSERT_EQ(sorted.Count(), 4);
    const auto entry = [&](int i) {
        const ListLine& line = base[sorted.base[static_cast<std::size_t>(i)]];
        return line.fields[15] + u"," + line.fields[0];
    };
    EXPECT_EQ(entry(0), u"1100,4");
    EXPECT_EQ(entry(1), u"1134,1");
    EXPECT_EQ(entry(2), u"1134,3");
    EXPECT_EQ(entry(3), u"1167,2");
}

TEST(PublishedSearchTest, AndModeRejectsALineWithoutEveryWordAndAnEmptyWordMatchesNothing)
{
    const auto lines = Catalogue({Book(u"1", u"学校と図書館"), Book(u"2", u"学校のうた")});
    ListLines base;
    EXPECT_EQ(SearchPublishedCatalogue(lines, SplitSearchWords(u"学校 図書館"), 1, 500, base).hits, 2);
    EXPECT_EQ(base.size(), 1u);
    // The two blanks give an empty word in the middle, which no line matches, so AND rejects them
    // all.
    EXPECT_EQ(SearchPublishedCatalogue(lines, SplitSearchWords(u"学校  図書館"), 1, 500, base).hits, 0);
    EXPECT_TRUE(base.empty());
    // OR (2) scores like the match ratio.
    EXPECT_EQ(SearchPublishedCatalogue(lines, SplitSearchWords(u"学校  図書館"), 2, 500, base).hits, 3);
}

TEST(PublishedSearchTest, StopsOneHitPastTheLimit)
{
    std::vector<UnicodeString> books;
    for (int i = 0; i < 150; ++i)
        books.push_back(Book(plat::IntToStr(1000 + i), u"海の本"));
    ListLines base;
    const SearchOutcome out = SearchPublishedCatalogue(Catalogue(books), {u"海"}, 0, 100, base);
    EXPECT_TRUE(out.overLimit);
    // One hit beyond the limit is enough to tell that it was passed, so the other 49 books are
    // left out.
    EXPECT_EQ(out.hits, 101);
    EXPECT_EQ(base.size(), 101u);
    EXPECT_EQ(HitLimitMessage(100), u"検索データが 100件 を超えました。\n検索する言葉を追加して下さい。");
}

TEST(PublishedSearchTest, AFieldWithABlankStaysOneFieldInTheLists)
{
    const auto lines = Catalogue({UnicodeString(u"7,\"A Tale\",ヨミ,,,著者,チョシャ,出版社,2020,20200401,933,,1,2,3")});
    ListLines base;
    SearchPublishedCatalogue(lines, {u"Tale"}, 0, 500, base);
    const SortedList sorted = BuildSortedList(base, kSortByScore, ListSearchResults);
    const std::vector<GridRow> rows = GridRows(base, sorted, ListSearchResults, true);
    ASSERT_EQ(rows.size(), 1u);
    // The title has to be quoted again when the score is joined on; otherwise the blank would
    // split it and shift the cells after it.
    EXPECT_EQ(rows[0].cells[2], u"A Tale");
}

TEST(PublishedSearchTest, ListLinesHoldTheFieldsAndTextsOfTheCommaTextRule)
{
    // Lines split once must give what the comma-text rule gives: empty
    // fields, a comma at the end, more fields than a book line, quotes, blanks.
    const std::vector<UnicodeString> books = {
        u"1,海,,,,,,,,,,,,,",
        u"2,海,ヨミ,,,著者,チョシャ,出版社,2020,20200401,913,,1,2,3,",
        u"3,海,ヨミ,,,著者,チョシャ,出版社,2020,20200401,913,,1,2,3,余り,もう一つ",
        u"4,\"海, 空\",ヨミ,,,著者,チョシャ,出版社,2020,20200401,913,,1,2,3",
        u"5,海 と 空,ヨミ,,,著者,チョシャ,出版社,2020,20200401,913,,1,2,3",
        u"6,Ｅ海,ヨミ,,,著者,チョシャ,出版社,2020,20200401,E,,1,2,3",
    };
    for (const ListLine& line : MakeListLines(books))
        EXPECT_EQ(line.fields, plat::SplitCommaText(line.text)) << plat::ToUtf8(line.text);
    ListLines base;
    SearchPublishedCatalogue(Catalogue(books), {u"海"}, 0, 500, base);
    ASSERT_EQ(base.size(), 6u); // each has fifteen fields or more
    for (const ListLine& line : base) {
        std::vector<UnicodeString> entry = line.fields;
        // An entry has sixteen fields even where the book's line has more: book 3 has seventeen,
        // and the unquoted blanks of book 5 split its title into three.
        ASSERT_EQ(entry.size(), 16u);
        EXPECT_EQ(line.text, JoinKeyedFields(entry));
        EXPECT_EQ(plat::SplitCommaText(line.text), entry) << plat::ToUtf8(line.text);
    }
}

TEST(PublishedSearchTest, SortedListsOrderByTheirKeyAsTextAndTheGridWalksBothWays)
{
    const std::vector<UnicodeString> books = {Book(u"9", u"い", u"S2", u"913", u"2001"),
                                              Book(u"10", u"あ", u"S1", u"410", u"1999"),
                                              Book(u"11", u"う", u"S3", u"E", u"2010"), u"12,short"};
    const ListLines base = MakeListLines(books);
    SortedList sorted = BuildSortedList(base, 0, ListNewBooks);
    ASSERT_EQ(sorted.Count(), 3);
    std::vector<GridRow> rows = GridRows(base, sorted, ListNewBooks, true);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].cells, (std::array<UnicodeString, 6>{u"1", u"10", u"あ", u"S1", u"410", u"1999"}));
    EXPECT_EQ(rows[1].cells[1], u"11");
    EXPECT_EQ(rows[2].cells[1], u"9"); // "10" before "9"
    sorted = BuildSortedList(base, 1, ListNewBooks);
    rows = GridRows(base, sorted, ListNewBooks, false);
    EXPECT_EQ(rows[0].cells[2], u"う");
    EXPECT_EQ(rows[0].cells[0], u"1");
    // entry is the position in the sorted list, which stays ascending. Walked backwards, row 0
    // shows the last of three books, position 2, while the row number in cells[0] still starts at
    // 1.
    EXPECT_EQ(rows[0].entry, 2);
    EXPECT_EQ(rows[2].cells[2], u"あ");
}

TEST(PublishedSearchTest, GridFillsAtMost1001RowsAndKeepsTheEntryOfEachRow)
{
    std::vector<UnicodeString> books;
    for (int i = 0; i < 1005; ++i)
        books.push_back(Book(plat::IntToStr(10000 + i), u"本"));
    // A line that sorts in but is too long for the grid: later rows keep their own entries.
    books.push_back(Book(u"10000x", u"本") + u",extra");
    const ListLines base = MakeListLines(books);
    const SortedList sorted = BuildSortedList(base, 0, ListNewBooks);
    const std::vector<GridRow> rows = GridRows(base, sorted, ListNewBooks, true);
    ASSERT_EQ(rows.size(), 1001u);
    EXPECT_EQ(rows[1].cells[1], u"10001");
    // 10000x sorts between 10000 and 10001 and takes position 1, but its sixteen fields keep it
    // off the grid. Row 1 therefore has to carry position 2, or its detail would be that of
    // another book.
    EXPECT_EQ(rows[1].entry, 2);
}

TEST(PublishedSearchTest, DetailTakesTheFieldsOfOneEntry)
{
    const ListLines base = MakeListLines({Book(u"5", u"海", u"S", u"452", u"2018")});
    const SortedList sorted = BuildSortedList(base, 0, ListNewBooks);
    BookDetail d;
    ASSERT_EQ(ShowBookDetail(base, sorted, 0, d), 0);
    EXPECT_EQ(d.accession, u"5");
    // fields leaves out the accession number, so fields[i] is field i + 1 of the line: the year at
    // index 8 is fields[7].
    EXPECT_EQ(d.fields[0], u"海");
    EXPECT_EQ(d.fields[2], u"S");
    EXPECT_EQ(d.fields[7], u"2018");
    EXPECT_EQ(d.fields[9], u"452");
    EXPECT_EQ(d.fields[13], u"9784000000000");
    EXPECT_EQ(ShowBookDetail(base, sorted, 1, d), 255);
    // A line with too few fields also clears the detail, so the number of book 5 does not remain.
    EXPECT_EQ(ShowBookDetail(MakeListLines({u"a,b"})[0], d), 254);
    EXPECT_EQ(d.accession, u"");
}

} // namespace
} // namespace sx::search
