/*
 * Checks the readers of the start folder's files: the catalogue of books, the publishing
 * information, the local search settings and the notices. Tests put CP932 text there and look at
 * the filled structure and the return code, where -1 stands for a missing file and -2 for one that
 * is too short. Catalogue lines are joined where a quoted field spans line breaks and then go into
 * lists of new books by class, which BookClass derives from the classification field.
 */
#include <gtest/gtest.h>

#include "common/testing/ProgramFixture.h"
#include "platform/Encoding.h"
#include "search/PublishedFiles.h"

namespace sx::search {
namespace {

class PublishedFilesTest : public testing::ProgramFixture {
protected:
    // A file of the start folder (the data root in the fixture).
    void Put(UnicodeStringView file, UnicodeStringView text) const { tree.WriteCp932(file, text); }
    // Gives a line of fifteen fields with the classification at index 10. The number is also part
    // of the title, so lines of different books differ and can be compared whole.
    static UnicodeString Book(int number, UnicodeStringView classification)
    {
        return plat::IntToStr(number) + u",書名" + plat::IntToStr(number) + u",ショメイ,,,著者,チョシャ,出版社,2020,"
               u"20200401," + UnicodeString(classification) + u",,120,21cm,9784000000000";
    }
};

TEST_F(PublishedFilesTest, ClassOfAClassificationNumber)
{
    struct Case {
        const char16_t* field;
        int cls;
    };
    // The numeric cases fit a division by 100 that drops the fraction, with results outside 0 to 9
    // going to 10: 913 gives 9, -5 gives 0, 1200 gives 12 and so 10, -150 gives -1 and so 10. A
    // leading E goes to 7, an empty field to 10, and K1, which is no number, to 0.
    const Case cases[] = {{u"913", 9}, {u"E", 7}, {u"E913", 7}, {u"", 10}, {u"K1", 0},
                          {u"1200", 10}, {u"007", 0}, {u"-5", 0}, {u"-150", 10}, {u"999", 9}};
    for (const Case& c : cases)
        EXPECT_EQ(BookClass(c.field), c.cls) << plat::ToUtf8(c.field);
}

TEST_F(PublishedFilesTest, NewBookListsTakeTheFirstBooksOfEachClassUpToLine2000)
{
    UnicodeString text = u"20260401\r\nheader\r\n";
    for (int i = 1; i <= 30; ++i)
        text += Book(i, u"913") + u"\r\n";
    text += u"\r\n" + Book(100, u"E") + u"\r\nshort,line\r\n";
    for (int i = 0; i < 2000; ++i)
        text += Book(1000 + i, u"410") + u"\r\n";
    Put(kCatalogueFile, text);
    PublishedCatalogue catalogue;
    const int lines = LoadPublishedCatalogue(catalogue, 25);
    EXPECT_EQ(lines, 2 + 30 + 1 + 1 + 1 + 2000);
    EXPECT_EQ(catalogue.date, 20260401);
    ASSERT_EQ(catalogue.newBooks[9].size(), 25u);
    EXPECT_EQ(catalogue.newBooks[9][0], Book(1, u"913"));
    EXPECT_EQ(catalogue.newBooks[9][24], Book(25, u"913"));
    ASSERT_EQ(catalogue.newBooks[7].size(), 1u);
    // Lines past the 2000th are never listed: lines 36 to 2000 hold class 4.
    EXPECT_EQ(catalogue.newBooks[4].size(), 25u);
    PublishedCatalogue wide;
    LoadPublishedCatalogue(wide, 2000);
    EXPECT_EQ(wide.newBooks[4].size(), 2000u - 35u);
    EXPECT_EQ(CatalogueDateText(catalogue.date), u"2026年4月1日");
}

TEST_F(PublishedFilesTest, AQuotedFieldHoldsLineBreaksUpToTheLineThatClosesIt)
{
    using Lines = std::vector<UnicodeString>;
    const UnicodeString book2 = Book(2, u"913");
    struct Case {
        const char* name;
        Lines lines, books;
    };
    // Lines of one quoted field are joined with CR LF. A quote opens a field after a comma or a
    // blank but not inside a word, and a doubled quote stands for one quote character, so a line
    // ending in it is still open. The lines stay separate when a complete book line comes before
    // the closing quote or the text ends first; otherwise one stray quote would swallow the books
    // after it.
    const Case cases[] = {
        {"closed on the next line", {u"d", u"h", u"1,\"a", u"b\",x", book2}, {u"d", u"h", u"1,\"a\r\nb\",x", book2}},
        {"over several lines, an empty one among them",
         {u"d", u"h", u"1,\"a", u"", u"b", u"c\",x", book2},
         {u"d", u"h", u"1,\"a\r\n\r\nb\r\nc\",x", book2}},
        {"a doubled quote at the end keeps it open", {u"d", u"h", u"1,\"a\"\"", u"b\",x"}, {u"d", u"h", u"1,\"a\"\"\r\nb\",x"}},
        {"closed and opened again", {u"d", u"h", u"1,\"a", u"b\",\"c", u"d\",x"}, {u"d", u"h", u"1,\"a\r\nb\",\"c\r\nd\",x"}},
        {"a quote after a blank opens a field", {u"d", u"h", u"1,x \"a", u"b\",x"}, {u"d", u"h", u"1,x \"a\r\nb\",x"}},
        {"a quote inside a field opens nothing", {u"d", u"h", u"1,a\"b", u"c\",x"}, {u"d", u"h", u"1,a\"b", u"c\",x"}},
        {"a book's line before the close: the quote ends at its line's end",
         {u"d", u"h", u"1,\"a", u"b", book2, u"3,x\",y"},
         {u"d", u"h", u"1,\"a", u"b", book2, u"3,x\",y"}},
        {"no close before the end", {u"d", u"h", u"1,\"a", u"b"}, {u"d", u"h", u"1,\"a", u"b"}},
        {"the first two lines stay as they are", {u"\"d", u"h\"", u"1,x"}, {u"\"d", u"h\"", u"1,x"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CatalogueBookLines(c.lines), c.books);
    }
    std::vector<std::size_t> firstLines;
    CatalogueBookLines({u"d", u"h", u"1,\"a", u"", u"b\",x", book2}, &firstLines);
    EXPECT_EQ(firstLines, (std::vector<std::size_t>{0, 1, 2, 5}));
}

TEST_F(PublishedFilesTest, TheCatalogueIsReadWithLfEndsQuotedLineBreaksAndAFinalEndOfFileMark)
{
    const UnicodeString book2 = Book(2, u"913");
    Put(kCatalogueFile, u"20260401\nheader\n1,\"上巻\n下巻\",ジョウゲ,,,著者,チョシャ,出版社,2020,20200401,913,,120,21cm,1\n \n\t\n" +
                            book2 + u"\n\x1A");
    PublishedCatalogue catalogue;
    // Seven lines are counted before joining: date, header, two for the quoted title, two blank
    // ones and book 2. The final ^Z adds none.
    EXPECT_EQ(LoadPublishedCatalogue(catalogue, 50), 7);
    ASSERT_EQ(catalogue.newBooks[9].size(), 2u);
    EXPECT_EQ(plat::SplitCommaText(catalogue.newBooks[9][0]).at(1), u"上巻\r\n下巻");
    EXPECT_EQ(catalogue.newBooks[9][1], book2);
}

TEST_F(PublishedFilesTest, MissingAndShortFiles)
{
    PublishedCatalogue catalogue;
    EXPECT_EQ(LoadPublishedCatalogue(catalogue, 50), -1);
    Put(kCatalogueFile, u"20260401\r\nheader\r\n");
    EXPECT_EQ(LoadPublishedCatalogue(catalogue, 50), -2);
    EXPECT_EQ(catalogue.lines.size(), 2u); // still searched
    EXPECT_EQ(catalogue.date, 0);

    PublishInfo info;
    EXPECT_EQ(ReadPublishInfo(info), -1);
    Put(kPublishInfoFile, u"");
    EXPECT_EQ(ReadPublishInfo(info), -2);
    Notices notices;
    EXPECT_EQ(ReadNotices(notices), -1);
    Put(kNoticesFile, u"20260401\r\n");
    EXPECT_EQ(ReadNotices(notices), -2);
}

TEST_F(PublishedFilesTest, PublishInfoGivesTheTitle)
{
    Put(kPublishInfoFile, u"0,http://library.example/pub/\r\n3,青葉\r\n5,1\r\nlonely\r\n");
    PublishInfo info;
    ASSERT_EQ(ReadPublishInfo(info), 0);
    EXPECT_EQ(info.baseAddress, u"http://library.example/pub/");
    // Without a line of key 4 the title is the name of key 3 with 図書館 added; a line of key 4
    // replaces it whole.
    EXPECT_EQ(PublishTitle(info), u"青葉図書館");
    EXPECT_EQ(info.updateAllowed, 1);
    EXPECT_EQ(info.noticesAllowed, 0);
    Put(kPublishInfoFile, u"3,青葉\r\n4,あおばの本だな\r\n");
    PublishInfo titled;
    ReadPublishInfo(titled);
    EXPECT_EQ(PublishTitle(titled), u"あおばの本だな");
}

TEST_F(PublishedFilesTest, LocalSettingsReadWithDefaultsAndWriteBack)
{
    // Keys 2 and 3 hold an index into a table, not a count. As the tests here show, for key 2 an
    // index of 0 is 25, 1 is 50 and 3 is 200; for key 3, 0 is 100, 2 is 500 and 3 is 1000.
    Put(kLocalSearchFile, u"0,1\r\n1,0\r\n2,3\r\n3,0\r\n4,1\r\n");
    LocalSearchSettings s;
    ASSERT_EQ(ReadLocalSearchSettings(s), 0);
    EXPECT_TRUE(s.checkUpdate);
    EXPECT_FALSE(s.checkNotices);
    EXPECT_EQ(s.newBookCount, 200);
    EXPECT_EQ(s.hitLimit, 100);
    EXPECT_EQ(s.mode, 1);

    // "2,1" and "3,2" are the defaults; values outside the table keep them.
    Put(kLocalSearchFile, u"2,1\r\n3,2\r\n0,2\r\n4,7\r\n");
    LocalSearchSettings d;
    ReadLocalSearchSettings(d);
    EXPECT_EQ(d.newBookCount, 50);
    EXPECT_EQ(d.hitLimit, 500);
    EXPECT_FALSE(d.checkUpdate);
    EXPECT_EQ(d.mode, 0);

    LocalSearchSettings w;
    w.checkNotices = true;
    w.newBookCount = 25;
    w.hitLimit = 1000;
    w.mode = 2;
    ASSERT_EQ(WriteLocalSearchSettings(w), 0);
    EXPECT_EQ(tree.Read(kLocalSearchFile), "0,0\r\n1,1\r\n2,0\r\n3,3\r\n4,2\r\n");
    LocalSearchSettings missing;
    std::filesystem::remove(tree.DataRoot() / "koukailocal.txt");
    EXPECT_EQ(ReadLocalSearchSettings(missing), -1);
    EXPECT_EQ(missing.newBookCount, 50);
}

TEST_F(PublishedFilesTest, NoticesFillTheirSlotsAndDecodeLineBreaks)
{
    // A pair of bars is taken before a single one; otherwise the pair would give two LFs instead
    // of CR LF.
    EXPECT_EQ(DecodeNoticeText(u"はる||なつ|"), u"はる\r\nなつ\n");
    // The number at the start of a line is its slot, and slot n fills boxes[n - 1] whatever the
    // order of the lines. Slot 4 and the two-field line leave boxes[2] empty.
    Put(kNoticesFile, u"20260410\r\n2,としょだより,はじめ\r\n1,休館,あした||やすみ\r\n4,ちがう,x\r\n"
                      u"2,新しい本,入りました|\r\nshort,x\r\n");
    Notices notices;
    ASSERT_EQ(ReadNotices(notices), 0);
    EXPECT_EQ(notices.date, 20260410);
    NoticeView view;
    ASSERT_EQ(NoticesView(notices.lines, view), 0);
    EXPECT_EQ(view.date, u"20260410");
    EXPECT_EQ(view.boxes[0].title, u"休館");
    EXPECT_EQ(view.boxes[0].text, u"あした\r\nやすみ");
    EXPECT_EQ(view.boxes[1].title, u"新しい本"); // the later line of slot 2 wins
    EXPECT_EQ(view.boxes[1].text, u"入りました\n");
    EXPECT_FALSE(view.boxes[2].filled);
    NoticeView none;
    EXPECT_EQ(NoticesView({}, none), 254);
}

} // namespace
} // namespace sx::search
