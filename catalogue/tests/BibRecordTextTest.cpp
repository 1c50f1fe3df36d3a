/*
 * Tests both directions of the bibliographic record text: BuildFullRecordText turns screen fields
 * into a text of ",$" tags, and ShowFullRecord spreads such a text over the fields again. The
 * fixture swaps the message box for a recorder, so that an overflow report can be counted without
 * a dialog. Building also rewrites the window's fields with the stored form, which several
 * expectations depend on. The last test joins the two directions in a round trip.
 */
#include "catalogue/BibRecordText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalogue/CatalogueFields.h"
#include "common/UiHooks.h"

namespace {

using namespace sx;

// Both sides of a comparison are converted, so that a failing check prints readable text.
std::string U8(UnicodeStringView text)
{
    return plat::ToUtf8(text);
}

// GoogleTest creates a new fixture object for each test, so the window and the message list start
// out fresh every time.
class BibRecordTextTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Ui() = {};
        // Keeps only the message text and answers 1 at once, so no test waits for an operator.
        Ui().messageBox = [this](UnicodeStringView text, UnicodeStringView, int) {
            messages.push_back(UnicodeString(text));
            return 1;
        };
    }
    // The hook holds a pointer to this fixture and must be gone before the fixture is destroyed.
    void TearDown() override { Ui() = {}; }

    // Every call builds again from the window as it then stands, including the fields an earlier
    // call has rewritten.
    UnicodeString Built()
    {
        BuildFullRecordText(window);
        return window.fullRecordText;
    }

    CatalogueFields window;
    std::vector<UnicodeString> messages;
};

// Follows values through the normalising. In "本 の, 題" the ", " becomes "；" and the remaining blank
// a full-width one, while the page count simply loses its blank.
TEST_F(BibRecordTextTest, BuildsTheTaggedTextWithNormalisedValues)
{
    window.Eznum = u"123";
    window.EbookN = u"本 の, 題";
    window.EwriterN = u"山田, 太郎";
    window.EpubY = u"2010.3";
    window.Epage = u"120 p";
    window.Ebunrui = u"913.6";

    EXPECT_EQ(U8(Built()), U8(u",$v123,$T1本\u3000の；題,$A1山田；太郎,$p2010.3,$g120p,$b913.6,$$"));
    // The year is the leading number of "2010.3", and the class group is 913 divided by 100, cut
    // to 9.
    EXPECT_EQ(window.bib.publicationYear, 2010);
    EXPECT_EQ(window.bib.classGroup, 9);
    EXPECT_EQ(U8(window.bib.title), U8(u"本\u3000の；題"));
    EXPECT_EQ(U8(window.bib.authors[0]), U8(u"山田；太郎"));
    EXPECT_EQ(U8(window.bib.classValue), "913.6");
    // Fields are rewritten with what was stored; the memo and sizes follow the text.
    EXPECT_EQ(U8(window.EbookN), U8(u"本\u3000の；題"));
    EXPECT_EQ(U8(window.Epage), "120p");
    EXPECT_EQ(window.Mbsyosi, window.fullRecordText);
    EXPECT_EQ(window.Lkihonsize, static_cast<int>(window.fullRecordText.size()));
    EXPECT_EQ(window.Lkihonsize2, 2 * window.Lkihonsize);
    EXPECT_TRUE(messages.empty());
}

// The group is the leading number divided by 100, so "1 234" is stored as 1234 and gives 12. "E"
// and "E913" are both stored as E726.6 and "C" as C726.1, which gives 7. "K913" stays as typed and
// gets 10, the same group as an empty field.
TEST_F(BibRecordTextTest, ClassNumberGivesValueAndClassGroup)
{
    struct Case {
        UnicodeString field;
        // A null tag means that the text must hold no ",$b" field at all.
        const char16_t* tag;
        int group;
    };
    const std::vector<Case> cases = {
        {u"E", u",$bE726.6", 7},   {u"E913", u",$bE726.6", 7}, {u"C", u",$bC726.1", 7},
        {u"K913", u",$bK913", 10}, {u"913.6", u",$b913.6", 9}, {u"0", u",$b0", 0},
        {u"abc", u",$babc", 0},    {u"1 234", u",$b1234", 12}, // (leading number) div 100, kept as it is
        {u"", nullptr, 10},
    };
    for (const Case& c : cases) {
        // The build changes both the fields and `bib`, so each case needs a window without traces
        // of the one before.
        CatalogueFields fresh;
        window = fresh;
        window.Eznum = u"1";
        window.Ebunrui = c.field;
        const UnicodeString text = Built();
        if (c.tag)
            EXPECT_NE(text.find(c.tag), UnicodeString::npos) << U8(c.field) << " -> " << U8(text);
        else
            EXPECT_EQ(text.find(u",$b"), UnicodeString::npos);
        EXPECT_EQ(window.bib.classGroup, c.group) << U8(c.field);
    }
}

// One publisher entry feeds two tags: the part before "‖" goes to $P, the part after it to $V and
// back into EpubYomi. The ISBN stays as typed in $i, while $j and Ljan get it without hyphens and
// with a capital X.
TEST_F(BibRecordTextTest, PublisherSplitJanWithdrawalAndFullWidthBlanks)
{
    window.Eznum = u"000042";
    window.EpubN = u"出版社‖シュッパンシャ";
    window.Eisbn = u"4-00-000000-x";
    window.EsrN = u"全集 第1期";
    window.CBzyoseki.tag = 2;
    EXPECT_EQ(U8(Built()),
              U8(u",$v000042,$U2,$S全集\u3000第1期,$P出版社,$Vシュッパンシャ,$i4-00-000000-x,$j400000000X,$$"));
    EXPECT_EQ(U8(window.EpubYomi), U8(u"シュッパンシャ"));
    EXPECT_EQ(U8(window.Ljan), "400000000X");
    EXPECT_EQ(U8(window.bib.jan), "400000000X");

    window.CBzyoseki.tag = 1;
    // The 14 units are 9 for ",$v000042", 4 for ",$U1" and the comma of the next tag, which proves
    // that the value is exactly 1.
    EXPECT_EQ(Built().substr(0, 14), u",$v000042,$U1,");
}

// The frame around the memo takes 10 units: 4 for ",$v1", 3 for the memo's tag and 3 for ",$$". So
// 3990 characters give exactly 4000, which passes silently, and one more gives 4001, which is
// reported but not cut.
TEST_F(BibRecordTextTest, AnOverlongTextIsReportedAndStillBuilt)
{
    window.Eznum = u"1";
    window.Mmokuzi = UnicodeString(3990, u'目');
    EXPECT_EQ(Built().size(), 4000u);
    EXPECT_TRUE(messages.empty());
    window.Mmokuzi = UnicodeString(3991, u'目');
    EXPECT_EQ(Built().size(), 4001u);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(U8(messages[0]), U8(u"データがオーバーフローしました。\nこの表示が出たらサポート窓口に連絡して下さい。"));

    // The length is still reported as 8200 + 10, but the doubled size is expected to be 0 instead
    // of 16420.
    window.Mmokuzi = UnicodeString(8200, u'目');
    Built();
    EXPECT_EQ(window.Lkihonsize, 8210);
    EXPECT_EQ(window.Lkihonsize2, 0);
}

// Only the fields named in a row are compared; the others are not looked at.
TEST_F(BibRecordTextTest, SplitsTaggedTextsIntoTheFields)
{
    struct Case {
        UnicodeString text;
        // Pointers to members let a row name the field it expects, so one loop can check them all.
        std::vector<std::pair<UnicodeString CatalogueFields::*, UnicodeString>> fields;
    };
    // A digit after the tag picks the slot, as in $A3; without one, a second $T goes to the second
    // title, while repeated $K values are joined by "／". "山田/ヤマダ" is split into name and reading
    // only when no $a supplies a reading. A bare 726.6 gains "E" and 726.1 gains "C". Text before
    // the first mark is skipped, and "$g99p" is not read because no mark closes it.
    const std::vector<Case> cases = {
        {u",$T1A,$T2B,$A山田/ヤマダ,$$",
         {{&CatalogueFields::EbookN, u"A"},
          {&CatalogueFields::Ebook2N, u"B"},
          {&CatalogueFields::EwriterN, u"山田"},
          {&CatalogueFields::EwriterY, u"ヤマダ"}}},
        {u",$T本,$T副,$$", {{&CatalogueFields::EbookN, u"本"}, {&CatalogueFields::Ebook2N, u"副"}}},
        {u",$K歴史,$K日本,$$", {{&CatalogueFields::EkenmeiN, u"歴史／日本"}}},
        {u",$b726.6,$b913,$$", {{&CatalogueFields::Ebunrui, u"E726.6"}, {&CatalogueFields::Ebunrui2, u"913"}}},
        {u",$bE726.6,$b726.1,$$", {{&CatalogueFields::Ebunrui, u"E726.6"}, {&CatalogueFields::Ebunrui2, u"C726.1"}}},
        {u",$A3三郎,$A次郎,$a3サブロウ,$$",
         {{&CatalogueFields::Ewriter3N, u"三郎"},
          {&CatalogueFields::EwriterN, u"次郎"},
          {&CatalogueFields::Ewriter3Y, u"サブロウ"}}},
        {u",$A著者_一郎;作者\u3000花子,$$", {{&CatalogueFields::EwriterN, u"著者 一郎 作者 花子"}}},
        {u",$A田中/タナカ,$aタ,$$",
         {{&CatalogueFields::EwriterN, u"田中/タナカ"}, {&CatalogueFields::EwriterY, u"タ"}}},
        {u",$P版元,$p2001,$g99p",
         {{&CatalogueFields::EpubN, u"版元"}, {&CatalogueFields::EpubY, u"2001"}, {&CatalogueFields::Epage, u""}}},
        {u"00,000001 head text,$T1,$S,$s読み,$Z不明,$$",
         {{&CatalogueFields::EsrY, u"読み"}, {&CatalogueFields::EbookN, u""}}},
        {u"00,000001" + UnicodeString(2037, u' ') + u"\r\n", {{&CatalogueFields::EbookN, u""}}},
    };
    for (const Case& c : cases) {
        CatalogueFields w;
        // The splitter takes its input from the memo Mbsyosi, not from fullRecordText.
        w.Mbsyosi = c.text;
        ShowFullRecord(w);
        for (const auto& [field, value] : c.fields)
            EXPECT_EQ(U8(w.*field), U8(value)) << U8(c.text);
    }
}

// A single note text can set several marks at once, and a mark whose words are absent stays 0.
TEST_F(BibRecordTextTest, RelatedItemsAndSpecialNoteMarks)
{
    window.Mbsyosi = u",$m関連NDC:913,$n近刊図書 NDL再検索,$$";
    // The function passed in shapes only relatedKeywordValue; the visible field Ekanren keeps the
    // text as stored.
    ShowFullRecord(window, [](UnicodeStringView value) { return u"[" + UnicodeString(value) + u"]"; });
    EXPECT_EQ(U8(window.Ekanren), U8(u"関連NDC:913"));
    EXPECT_EQ(U8(window.relatedKeywordValue), U8(u"[関連NDC:913]"));
    EXPECT_EQ(window.bib.forthcomingMark, 1);
    EXPECT_EQ(window.bib.noRecordMark, 0);
    EXPECT_EQ(window.bib.researchMark, 6);
    EXPECT_EQ(window.Lkihonsize, static_cast<int>(window.Mbsyosi.size()));

    CatalogueFields without;
    // Starts with an old value to show that a call without the function empties it and does not
    // leave the previous item's keywords behind.
    without.relatedKeywordValue = u"old";
    without.Mbsyosi = u",$m関連,$$";
    ShowFullRecord(without);
    EXPECT_EQ(U8(without.relatedKeywordValue), "");
}

// Compares against the window after the build, not against the typed values, because the build has
// already normalised them: "題名, 副題" must come back as "題名；副題".
TEST_F(BibRecordTextTest, FieldsSurviveBuildAndSplit)
{
    window.Eznum = u"000777";
    window.EbookN = u"題名, 副題";
    window.Ebook2N = u"第二";
    window.EbookY = u"ダイメイ";
    window.Ebook2Y = u"ダイニ";
    window.EsrN = u"叢書";
    window.EsrY = u"ソウショ";
    window.Ekanzi = u"3";
    window.EwriterN = u"作者 一";
    window.Ewriter2N = u"作者二";
    window.Ewriter3N = u"作者三";
    window.Ewriter4N = u"作者四";
    window.EwriterY = u"サクシャ";
    window.Ewriter2Y = u"ニ";
    window.Ewriter3Y = u"サン";
    window.Ewriter4Y = u"ヨン";
    window.Egensyo = u"Original";
    window.EkenmeiN = u"歴史";
    window.EkenmeiY = u"レキシ";
    window.Ehanb = u"新版";
    window.EpubN = u"出版社";
    window.EpubYomi = u"シュッパンシャ";
    window.EpubY = u"2013.12";
    window.Epage = u"320p";
    window.Esize = u"21cm";
    window.Eisbn = u"9784000000000";
    window.Ekanren = u"関連";
    window.Etokki = u"特記";
    window.Ebunrui = u"210.1";
    window.Eteika = u"1,500";
    window.Ezenkoku = u"20000001";
    window.EsyosiID = u"12345";
    window.Mtyuuki = u"注記\r\n二行目";
    window.Mnaiyou = u"内容";
    window.Msyuuroku = u"収録";
    window.Mmokuzi = u"目次";
    window.Msankou = u"参考";
    BuildFullRecordText(window);
    // Ljan was never entered; it is derived from the ISBN. Without this check the loop below could
    // compare two empty fields and still pass.
    ASSERT_EQ(U8(window.Ljan), "9784000000000");

    CatalogueFields back;
    back.Mbsyosi = window.fullRecordText;
    ShowFullRecord(back);
    // EwriterN is left out of this list because its blank changes form on the way back; it is
    // checked on its own below.
    for (auto field : {&CatalogueFields::EbookN,    &CatalogueFields::Ebook2N,   &CatalogueFields::EbookY,
                       &CatalogueFields::Ebook2Y,   &CatalogueFields::EsrN,      &CatalogueFields::EsrY,
                       &CatalogueFields::Ekanzi,    &CatalogueFields::Ewriter2N, &CatalogueFields::Ewriter3N,
                       &CatalogueFields::Ewriter4N, &CatalogueFields::EwriterY,  &CatalogueFields::Ewriter2Y,
                       &CatalogueFields::Ewriter3Y, &CatalogueFields::Ewriter4Y, &CatalogueFields::Egensyo,
                       &CatalogueFields::EkenmeiN,  &CatalogueFields::EkenmeiY,  &CatalogueFields::Ehanb,
                       &CatalogueFields::EpubN,     &CatalogueFields::EpubYomi,  &CatalogueFields::EpubY,
                       &CatalogueFields::Epage,     &CatalogueFields::Esize,     &CatalogueFields::Eisbn,
                       &CatalogueFields::Ljan,      &CatalogueFields::Ekanren,   &CatalogueFields::Etokki,
                       &CatalogueFields::Ebunrui,   &CatalogueFields::Eteika,    &CatalogueFields::Ezenkoku,
                       &CatalogueFields::EsyosiID,  &CatalogueFields::Mtyuuki,   &CatalogueFields::Mnaiyou,
                       &CatalogueFields::Msyuuroku, &CatalogueFields::Mmokuzi,   &CatalogueFields::Msankou})
        EXPECT_EQ(U8(back.*field), U8(window.*field));
    // Author names are shown with plain blanks.
    EXPECT_EQ(U8(window.EwriterN), U8(u"作者\u3000一"));
    EXPECT_EQ(U8(back.EwriterN), U8(u"作者 一"));
    // The thousands comma of "1,500" does not survive the build, whereas the line break inside a
    // note does.
    EXPECT_EQ(U8(back.Eteika), "1500");
    EXPECT_EQ(U8(back.Mtyuuki), U8(u"注記\r\n二行目"));
}

} // namespace
