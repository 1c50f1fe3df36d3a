/*
 * Checks the conversion between the cataloguing window's fields and the short holdings record, a
 * single text of pieces such as ",$v000123" that closes with ",$$". BuildShortRecordText reads the
 * fields, fills the coded values in window.holdings and writes the text; ShowShortRecord splits
 * such a text back into the fields. Where the class group matters, BuildFullRecordText runs first
 * on the same window. MapChoiceCode and MapSubjectCode, which turn choice texts into codes, are
 * tested on their own, and the last test runs build and split as a round trip.
 */
#include "catalogue/HoldingsRecordText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalogue/BibRecordText.h"
#include "catalogue/CatalogueFields.h"

namespace {

using namespace sx;

// Comparing as UTF-8 lets a failed check print readable Japanese text instead of code units.
std::string U8(UnicodeStringView text)
{
    return plat::ToUtf8(text);
}

bool Has(UnicodeStringView text, UnicodeStringView part)
{
    return text.find(part) != UnicodeStringView::npos;
}

class HoldingsRecordTextTest : public ::testing::Test {
protected:
    // The registration's order: both builders, class group cleared first.
    void BuildBoth()
    {
        // 10 means that no class has been found yet, and it is what remains when both class fields
        // are blank. Some tests build several times on one window, so without this reset a date or
        // class from the previous round could pass for a new result.
        window.bib.classGroup = 10;
        window.holdings.acceptanceDate = 0;
        window.holdings.acceptanceYear = 0;
        window.holdings.expenseItemCode = 0;
        window.holdings.mainClass = 10;
        BuildFullRecordText(window);
        BuildShortRecordText(window);
    }

    CatalogueFields window;
};

TEST_F(HoldingsRecordTextTest, BuildsTheTaggedTextInItsOrder)
{
    window.Eznum = u"000123";
    window.CBsiryou = u"1:図書";
    window.Ebunrui = u"913.6";
    window.CBmise = u"5:書店";
    window.Ewari = u"10";
    window.Eszei = u"10";
    window.Ekprice = u"1,500";
    window.CBhimoku = u"2:図書費";
    window.Eukey = u"2019/03/31";
    window.CBsyubetu = u"1:購入";
    window.CBzsiki = u"0:切り捨て";
    window.CBkyouka = u"K12:国語";
    window.Egenbo = u"G-1";
    window.EbookN = u"本 の題";
    window.EpubY = u"2013.12";
    window.Esize = u"21 cm";
    window.Epage = u"320p. 図版";
    BuildBoth();

    // Values are normalised on the way in: "1,500" loses its comma, the space in the title becomes
    // a full-width one, "2013.12" is cut to the year, "21 cm" is closed up and the pages stop at
    // "320p". "$d" is 1500 plus 10 % tax, 1650; the discount of 10 does not enter it. "$o0:可貸" is
    // written although this test sets no field for it.
    EXPECT_EQ(U8(window.shortRecordText),
              U8(u",$v000123,$q1:図書,$b913.6,$M5:書店,$w10,$E10,$c1500,$d1650,$Y2:図書費,$u2019/03/31"
                 u",$y1:購入,$e0:切り捨て,$ZK12:国語,$GG-1,$o0:可貸,$p2013,$T本\u3000の題,$z21cm,$g320p,$$"));
    EXPECT_EQ(window.Mlsyosi, window.shortRecordText);
    EXPECT_EQ(window.Lkobetusize, static_cast<int>(window.shortRecordText.size()));
    // The first size counts UTF-16 units, the second two bytes for each of them.
    EXPECT_EQ(window.Lkobetusize2, 2 * window.Lkobetusize);

    const HoldingsValues& v = window.holdings;
    EXPECT_EQ(v.materialKindCode, 1);
    EXPECT_EQ(v.shopCode, 5);
    EXPECT_EQ(v.expenseItemCode, 2);
    EXPECT_EQ(v.acceptanceDate, 20190331);
    // The acceptance year starts in April, so 31 March 2019 still belongs to 2018.
    EXPECT_EQ(v.acceptanceYear, 2018);
    EXPECT_EQ(v.acceptanceKindCode, 1);
    // "K12" gives 12 + 1 = 13.
    EXPECT_EQ(v.subjectCode, 13);
    EXPECT_EQ(v.mainClass, 9);
    EXPECT_EQ(U8(v.publicationYearText), "2013.12");
    EXPECT_EQ(U8(v.sizeText), "21cm");
    EXPECT_EQ(window.discountValue, 10);
    EXPECT_EQ(window.taxValue, 10);
    EXPECT_EQ(window.purchasePrice, 1500);
    EXPECT_EQ(window.priceIncludingTax, 1650);
    EXPECT_EQ(U8(window.ledgerNumberText), "G-1");
    EXPECT_EQ(U8(window.acceptanceDateText), "2019/03/31");
    EXPECT_EQ(window.provisional, 0);
    // The builder also changes the field itself: the space in the page text is gone afterwards.
    EXPECT_EQ(U8(window.Epage), U8(u"320p.図版"));
}

TEST_F(HoldingsRecordTextTest, PricesIncludingTaxRoundByTheTaxRounding)
{
    struct Case {
        UnicodeString price;
        int rounding;
        const char16_t* c;
        const char16_t* d;
    };
    // 1499 with 10 % tax is 1648.9, which index 0 truncates to 1648 and index 1 rounds to 1649. An
    // empty price is written as 0.
    for (const Case& k : {Case{u"", 0, u",$c0,", u",$d0,"}, Case{u"1500", 0, u",$c1500,", u",$d1650,"},
                          Case{u"1499", 0, u",$c1499,", u",$d1648,"}, Case{u"1499", 1, u",$c1499,", u",$d1649,"}}) {
        CatalogueFields w;
        w.Eznum = u"1";
        w.Eszei = u"10";
        w.Ekprice = k.price;
        w.taxRoundingIndex = k.rounding;
        BuildShortRecordText(w);
        // The searched parts end with a comma so that the whole value has to match; ",$c1500"
        // alone would also be found in a longer number.
        EXPECT_TRUE(Has(w.shortRecordText, k.c)) << U8(w.shortRecordText);
        EXPECT_TRUE(Has(w.shortRecordText, k.d)) << U8(w.shortRecordText);
        // This also holds for the case with no price: the builder fills the blank field.
        EXPECT_EQ(w.Ekprice.empty(), false);
    }
    // A typed price including tax is kept as it is.
    CatalogueFields w;
    // 8 % on 1000 would come to 1080, so finding 1090 shows that the typed amount wins over the
    // calculation.
    w.Eszei = u"8";
    w.Ekprice = u"1000";
    w.Ezprice = u"1090";
    BuildShortRecordText(w);
    EXPECT_TRUE(Has(w.shortRecordText, u",$d1090,"));
    EXPECT_EQ(w.priceIncludingTax, 1090);
}

TEST_F(HoldingsRecordTextTest, CollectionClassGivesTheGroupWhenThereIsNoMainClass)
{
    struct Case {
        UnicodeString main;
        UnicodeString collection;
        int group;
    };
    // A main class decides alone: "210" beside "913" gives 2. Without one the collection class
    // counts: "913.6" gives 9 and "K9" gives 9 by its digit, "E" and "C726.1" give 7, a bare "K"
    // leaves 10 and the unknown "abc" gives 0.
    for (const Case& c : {Case{u"", u"E", 7}, Case{u"", u"K9", 9}, Case{u"", u"K", 10}, Case{u"", u"C726.1", 7},
                          Case{u"", u"913.6", 9}, Case{u"", u"abc", 0}, Case{u"210", u"913", 2}, Case{u"", u"", 10}}) {
        CatalogueFields w;
        w.Ebunrui = c.main;
        w.Ebunrui2 = c.collection;
        // BuildBoth works on the fixture's window, so a fresh set of fields is copied over it to
        // clear the case before.
        window = w;
        BuildBoth();
        EXPECT_EQ(window.bib.classGroup, c.group) << U8(c.main) << "/" << U8(c.collection);
        EXPECT_EQ(window.holdings.mainClass, c.group);
        // The tag prefers the collection class, the other way round from the group: "210" with
        // "913" has group 2 but writes "$b913".
        const UnicodeString tag = u",$b" + (c.collection.empty() ? c.main : c.collection) + u",";
        EXPECT_EQ(Has(window.shortRecordText, tag), !(c.collection.empty() && c.main.empty()));
    }
}

TEST_F(HoldingsRecordTextTest, AcceptanceDateAndProvisionalFlag)
{
    window.CBhimoku = u"1:図書費";
    window.Ebunrui = u"913";
    // There is no month 13, so the date and its year are stored as 0 and the item counts as
    // provisional.
    window.Eukey = u"2019/13/01";
    BuildBoth();
    EXPECT_EQ(window.holdings.acceptanceDate, 0);
    EXPECT_EQ(window.holdings.acceptanceYear, 0);
    EXPECT_EQ(window.provisional, 1);

    // Eight digits without slashes are read as well. 1 April opens a new acceptance year, hence
    // 2019 and not 2018.
    window.Eukey = u"20190401";
    BuildBoth();
    EXPECT_EQ(window.holdings.acceptanceDate, 20190401);
    EXPECT_EQ(window.holdings.acceptanceYear, 2019);
    EXPECT_EQ(window.provisional, 0);

    // The eight-digit form reaches back to 1900; the stored date starts at 1950.
    window.Eukey = u"19200401";
    BuildBoth();
    EXPECT_EQ(window.holdings.acceptanceDate, 0);
    EXPECT_EQ(window.holdings.acceptanceYear, 0);

    window.Eukey = u"2019/04/01";
    // The date is valid again, so the missing expense item is what makes the item provisional.
    window.CBhimoku.clear();
    BuildBoth();
    EXPECT_EQ(window.provisional, 1);
}

TEST_F(HoldingsRecordTextTest, CodesAreKeptOnlyInTheirRanges)
{
    // A code outside its range becomes 0 and is not cut to the nearest limit: shop 300, copy
    // number 251, copy reference -5 and material kind 150 are all dropped.
    window.CBmise = u"300:遠い店";
    window.Ehukuref = u"-5";
    window.Ehukuhon = u"251";
    window.CBsiryou = u"150:x";
    window.CBbetu = u"7:別置";
    BuildShortRecordText(window);
    EXPECT_EQ(window.holdings.shopCode, 0);
    EXPECT_EQ(window.holdings.copyReference, 0);
    EXPECT_EQ(window.holdings.copyNumber, 0);
    EXPECT_EQ(window.holdings.materialKindCode, 0);
    EXPECT_EQ(window.separateShelfCode, 7);

    window.Ehukuref = u"12";
    // 250 and 256 are still accepted, so the two fields have different upper limits.
    window.Ehukuhon = u"250";
    window.CBmise = u"256:店";
    BuildShortRecordText(window);
    EXPECT_EQ(window.holdings.copyReference, 12);
    EXPECT_EQ(window.holdings.copyNumber, 250);
    EXPECT_EQ(window.holdings.shopCode, 256);
}

TEST_F(HoldingsRecordTextTest, WithdrawalFollowsTheBoxInEveryState)
{
    // The same window is used for each state, and 0 comes last to show that an earlier "$U" does
    // not linger in the text.
    for (int tag : {1, 2, 0}) {
        window.CBzyoseki.tag = tag;
        BuildShortRecordText(window);
        EXPECT_EQ(window.holdings.withdrawalState, tag);
        EXPECT_EQ(Has(window.shortRecordText, u",$U1"), tag == 1);
        EXPECT_EQ(Has(window.shortRecordText, u",$U2"), tag == 2);
    }
}

TEST(HoldingsCodeTest, MapChoiceCode)
{
    // The number before the colon is the code. 99 is kept but 150 becomes 0, as does a text that
    // does not start with a number.
    for (auto [text, code] : std::vector<std::pair<UnicodeString, int>>{
             {u"12:文学", 12}, {u"150:x", 0}, {u"0:未設定", 0}, {u"", 0}, {u"99:a", 99}, {u"x:1", 0}})
        EXPECT_EQ(MapChoiceCode(text), code) << U8(text);
}

TEST(HoldingsCodeTest, MapSubjectCode)
{
    // A name is looked up among these rows: "理科" is row 4 counted from 0 and gives 3, "社会" is row
    // 5 and gives 4. A usable K number goes first, so "K12:国語" is 13 whatever its name. "K150" is
    // too large, so its name "算数" in row 3 decides and gives 2. Names that are not listed give 0.
    const std::vector<UnicodeString> rows = {
        u"0a;図書館・開架", u"0b:図書館・閉架", u"国語", u"算数", u"理科", u"社会"};
    for (auto [text, code] : std::vector<std::pair<UnicodeString, int>>{{u"0b:図書館・閉架", 1},
                                                                        {u"0a:図書館", 0},
                                                                        {u"K12:国語", 13},
                                                                        {u"理科", 3},
                                                                        {u"x:社会", 4},
                                                                        {u"K150:算数", 2},
                                                                        {u"K0:無い", 0},
                                                                        {u"", 0},
                                                                        {u"無い", 0},
                                                                        {u"0a;図書館・開架", 0}})
        EXPECT_EQ(MapSubjectCode(text, rows), code) << U8(text);
}

TEST_F(HoldingsRecordTextTest, ShowSplitsIntoTheFieldsAndSetsTheBox)
{
    // The choice shown for "$X" follows the code 0; the words stored behind it are replaced by the
    // window's own wording.
    window.Mlsyosi = u",$v5,$X0:切り捨て,$w10,$$";
    ShowShortRecord(window);
    EXPECT_EQ(U8(window.CBwsiki), U8(u"0:税と一括処理"));
    EXPECT_EQ(window.discountRoundingIndex, 0);
    EXPECT_EQ(U8(window.Ewari), "10");
    EXPECT_EQ(window.discountValue, 10);

    CatalogueFields w;
    // The withdrawal state and the provisional flag come from these fields; the text below carries
    // no "$U".
    w.withdrawalState = 2;
    w.provisional = 1;
    w.Ebunrui2 = u"old";
    // The text before the first tag is passed over. "$b726.1" replaces the old class and is shown
    // as "C726.1", the empty "$c" leaves the price blank, and "$T" does not reach the title field.
    w.Mlsyosi = u"00,000005,$v5,$b726.1,$e1:四捨五入,$E8,$c,$u2020/04/01,$y2:寄贈,$T無視,$z99";
    ShowShortRecord(w);
    EXPECT_EQ(U8(w.SBhelpPanel1), U8(u"仮登録"));
    EXPECT_EQ(w.CBzyoseki.tag, 2);
    EXPECT_TRUE(w.CBzyoseki.checked);
    EXPECT_EQ(U8(w.CBzyoseki.caption), U8(u"不明資料"));
    EXPECT_EQ(U8(w.Ebunrui2), "C726.1");
    EXPECT_EQ(w.taxRoundingIndex, 1);
    EXPECT_EQ(w.taxValue, 8);
    EXPECT_EQ(U8(w.Ekprice), "");
    EXPECT_EQ(U8(w.Eukey), "2020/04/01");
    EXPECT_EQ(U8(w.CBsyubetu), U8(u"2:寄贈"));
    EXPECT_EQ(U8(w.EbookN), "");
    EXPECT_EQ(w.Lkobetusize2, 2 * static_cast<int>(w.Mlsyosi.size()));

    CatalogueFields blank;
    // 7 is not a known state, so it is set back to 0 and the box stays unchecked.
    blank.withdrawalState = 7;
    // 2048 commas and the five characters after them make 2053. At this length the second size is
    // given as 0 and not as the double, 4106.
    blank.Mlsyosi = UnicodeString(2048, u',') + u"$T,$$";
    ShowShortRecord(blank);
    EXPECT_EQ(blank.withdrawalState, 0);
    EXPECT_FALSE(blank.CBzyoseki.checked);
    EXPECT_EQ(blank.Lkobetusize, 2053);
    EXPECT_EQ(blank.Lkobetusize2, 0);
}

TEST_F(HoldingsRecordTextTest, FieldsSurviveBuildAndSplit)
{
    window.Eznum = u"000009";
    window.CBsiryou = u"1:図書";
    window.Ebunrui2 = u"E";
    window.CBmise = u"3:店";
    window.Ewari = u"5";
    window.CBwsiki = u"2:四捨五入";
    window.Eszei = u"10";
    window.CBzsiki = u"1:四捨五入";
    window.Ekprice = u"2000";
    window.CBhimoku = u"4:費目";
    window.Eukey = u"2024/05/06";
    window.CBsyubetu = u"2:寄贈";
    window.CBbetu = u"1:別置";
    window.CBkyouka = u"0b:図書館・閉架";
    window.CBtana = u"3:棚";
    window.Egenbo = u"G123";
    window.Etosyo = u"ヤ";
    window.CBkinka = u"1:禁帯";
    window.Ehukuref = u"4";
    window.Ehukuhon = u"2";
    window.Etuika = u"追加 データ";
    window.Ezenkoku = u"20000001";
    window.EsyosiID = u"77";
    // The builder rounds the tax by this index, while splitting sets it from the stored "$e" text,
    // so both have to agree for the round trip.
    window.taxRoundingIndex = 1;
    BuildShortRecordText(window);

    CatalogueFields back;
    back.Mlsyosi = window.shortRecordText;
    ShowShortRecord(back);
    // The comparison is with the window after the build, because building fills in and rewrites
    // fields: the price including tax becomes 2000 + 10 % = 2200 and the space in Etuika turns
    // full-width.
    for (auto field : {&CatalogueFields::CBsiryou, &CatalogueFields::Ebunrui2, &CatalogueFields::CBmise,
                       &CatalogueFields::Ewari,    &CatalogueFields::CBwsiki,  &CatalogueFields::Eszei,
                       &CatalogueFields::CBzsiki,  &CatalogueFields::Ekprice,  &CatalogueFields::Ezprice,
                       &CatalogueFields::CBhimoku, &CatalogueFields::Eukey,    &CatalogueFields::CBsyubetu,
                       &CatalogueFields::CBbetu,   &CatalogueFields::CBkyouka, &CatalogueFields::CBtana,
                       &CatalogueFields::Egenbo,   &CatalogueFields::Etosyo,   &CatalogueFields::CBkinka,
                       &CatalogueFields::Ehukuref, &CatalogueFields::Ehukuhon, &CatalogueFields::Etuika,
                       &CatalogueFields::Ezenkoku, &CatalogueFields::EsyosiID})
        EXPECT_EQ(U8(back.*field), U8(window.*field));
    EXPECT_EQ(U8(window.Ezprice), "2200");
    EXPECT_EQ(U8(window.Etuika), U8(u"追加\u3000データ"));
    // These numbers were not set on the second window, so they must have been worked out from the
    // text.
    EXPECT_EQ(back.discountValue, 5);
    EXPECT_EQ(back.taxValue, 10);
    EXPECT_EQ(back.discountRoundingIndex, 2);
    EXPECT_EQ(back.taxRoundingIndex, 1);
}

} // namespace
