/*
 * Builds the full and the short record text of a book and compares them with the expected texts,
 * along with the numbers read out on the way. Everything passes through two shared objects:
 * WebData for the fetched book, and Registration for the desk's own values and the results.
 * BuildRecordFromWebData reads the price first, then come the full text and, with the collection
 * defaults, the short one. Both objects outlive a test, so the fixture resets them before each
 * one.
 */
#include "desk/Registration.h"

#include <gtest/gtest.h>

#include "desk/RegistrationFlow.h"
#include "web/WebBookData.h"
#include "lending/tests/LendingFixture.h"

namespace {

using namespace sx;
using namespace sx::desk;
using namespace sx::lending;

class RegistrationTest : public fixture::LendingFixture {
protected:
    RegistrationTest() { ResetRegistration(); }

    // A book as the look-ups leave it, with separators, quotes and a
    // tag-like text in its values.
    static void FillFetchedBook()
    {
        sx::web::WebBookData& d = sx::web::WebData();
        d.Title = u"ＡＢＣの本, 第2版";
        d.TitleReading = u"エービーシーノホン";
        d.NdlSubtitle = u"副題";
        d.Author1 = u"山田／太郎";
        d.CreatorId1 = u"00012345";
        d.AuthorReading1 = u"ヤマダ, タロウ";
        d.Publisher = u"出版\"社\"";
        d.PublishDate = u"２０２０.３";
        d.Pages = u"xii，253p";
        d.BookSize = u"19，26cm";
        d.Price = u"１，２００";
        d.Summary = u"あらすじ,$b999 に続く文章";
        d.Note = u"短い";
        d.ClassNumber = u"913.6";
        d.JpNumber = u"23456789";
        d.NdlItemNumber = u"I000123";
        d.NdlIsbn = u"9784061234567";
        d.PublishPlace = u"東京";
        d.Language = u"jpn";
        Registration().AccessionText = u"1201";
        Registration().EnteredCode = u"978-4-06-123456-7";
    }

    // The numbered texts go whole into the record, and their leading number reappears in the code
    // fields: 2:図書費 goes with ExpenseCode 2. The two rounding methods carry their index
    // separately.
    static CollectionDefaultValues Defaults()
    {
        CollectionDefaultValues v;
        v.Ewari = u"10";
        v.Eszei = u"8";
        v.Eukey = u"2026/4/1";
        v.Etuika = u"寄贈, 特別";
        v.CBwsiki = u"2:四捨五入";
        v.wsikiIndex = 2;
        v.CBzsiki = u"1:四捨五入";
        v.zsikiIndex = 1;
        v.CBmise = u"3:本屋\"A\"";
        v.CBhimoku = u"2:図書費";
        v.CBsyubetu = u"1:購入";
        v.CBsiryou = u"1:図書";
        v.CBbetu = u"5:別置";
        v.CBkinka = u"0:可貸";
        v.CBsyozou = u"3:貸出";
        return v;
    }
};

TEST_F(RegistrationTest, RecordTextsFromWebDataAreBuiltByteForByte)
{
    FillFetchedBook();
    // This has to run before the short text, which calculates from PriceNumber and not from the
    // price text １，２００.
    BuildRecordFromWebData();
    EXPECT_EQ(Registration().PriceNumber, 1200);
    BuildFullRecordText();
    const RegistrationValues& r = Registration();
    // A comma followed by $ opens a tag, so commas inside values turn full-width: the summary's
    // $b999 stays plain text behind ，. Quotes and blanks turn full-width too, while full-width
    // letters and digits turn half-width. Pages and size get separators of their own, + and ×.
    EXPECT_EQ(r.FullRecordText, u",$v1201,$T1ABCの本，　第2版,$t1エービーシーノホン,$T2副題,$A1山田，太郎:00012345"
                                u",$a1ヤマダ，　タロウ,$P出版＂社＂,$p2020.3,$gxii+253p,$z19×26cm,$C1200"
                                u",$i9784061234567,$j978-4-06-123456-7,$Iあらすじ，$b999　に続く文章,$b913.6"
                                u",$L23456789,$QI000123,$x∥出版地：東京∥言語：jpn,$$");
    EXPECT_EQ(r.ClassCode, 9);
    EXPECT_EQ(r.PublishYear, 2020);

    BuildShortRecordText(Defaults());
    // 1200 less 10% is 1080, and 8% on top gives 1166.4, rounded to 1166.
    EXPECT_EQ(r.ShortRecordText, u",$v1201,$q1:図書,$b913.6,$M3:本屋＂A＂,$w10,$E8,$X2:四捨五入,$e1:四捨五入"
                                 u",$c1080,$d1166,$Y2:図書費,$u2026/4/1,$B5:別置,$o0:可貸,$O寄贈，　特別,$x3:貸出"
                                 u",$y1:購入,$i9784061234567,$L23456789,$QI000123,$C1200,$p2020.3"
                                 u",$TABCの本，　第2版,$z19×26cm,$gxii+,$$");
    EXPECT_EQ(r.MaterialCode, 1);
    EXPECT_EQ(r.ExpenseCode, 2);
    EXPECT_EQ(r.SeparateShelfCode, 5);
    EXPECT_EQ(r.AcceptDate, 20260401);
    EXPECT_EQ(r.SchoolYear, 2026);
    EXPECT_EQ(r.DiscountMethod, 2);
    EXPECT_EQ(r.TaxMethod, 1);
    EXPECT_EQ(r.CollectionDataIncomplete, 0);
}

TEST_F(RegistrationTest, ATypedTitleWithEmptyDefaultsGivesTheShortestRecords)
{
    Registration().AccessionText = u"55";
    sx::web::WebData().Title = u"星の 王子, \"新訳\"";
    sx::web::WebData().ClassNumber = u"E";
    // Empty values leave out their tags, so just the number, title, class and end mark remain.
    BuildFullRecordText();
    BuildShortRecordText({});
    const RegistrationValues& r = Registration();
    EXPECT_EQ(r.FullRecordText, u",$v55,$T1星の　王子，　＂新訳＂,$bE,$$");
    EXPECT_EQ(r.ShortRecordText, u",$v55,$bE,$T星の　王子，　＂新訳＂,$$");
    EXPECT_EQ(r.ClassCode, 7);
    EXPECT_EQ(r.MaterialCode, 1);
    EXPECT_EQ(r.SchoolYear, 2026);
    EXPECT_EQ(r.AcceptDate, 0);
    EXPECT_EQ(r.CollectionDataIncomplete, 1);
    EXPECT_TRUE(r.DiscountedPriceText.empty());
}

TEST_F(RegistrationTest, ShortRecordPricesFollowTheDialogsMethods)
{
    struct Case {
        int wsiki, zsiki;
        const char16_t* prices;
    };
    // 1234 less 15% is 1048.9: method 1 cuts it to 1048, methods 0 and 2 show 1049. With 8% tax,
    // 1048 becomes 1131.84 and 1049 becomes 1132.92; zsiki 0 cuts that and 1 rounds it. For method
    // 0 the unrounded 1048.9 would lead to the same prices, through 1132.812.
    const Case cases[] = {
        {0, 0, u",$c1049,$d1132"}, {0, 1, u",$c1049,$d1133"}, {1, 0, u",$c1048,$d1131"},
        {1, 1, u",$c1048,$d1132"}, {2, 0, u",$c1049,$d1132"}, {2, 1, u",$c1049,$d1133"},
    };
    for (const Case& c : cases) {
        Registration().PriceNumber = 1234;
        CollectionDefaultValues v;
        v.Ewari = u"15";
        v.Eszei = u"8";
        v.CBwsiki = c.wsiki == 0 ? u"0:税と一括計算" : c.wsiki == 1 ? u"1:切り捨て" : u"2:四捨五入";
        v.wsikiIndex = c.wsiki;
        v.CBzsiki = c.zsiki == 0 ? u"0:切り捨て" : u"1:四捨五入";
        v.zsikiIndex = c.zsiki;
        BuildShortRecordText(v);
        EXPECT_NE(Registration().ShortRecordText.find(c.prices), UnicodeString::npos)
            << plat::ToUtf8(Registration().ShortRecordText);
    }
    // No price: neither tag; a full discount: a purchase price of 0 and no taxed price.
    Registration().PriceNumber = 0;
    BuildShortRecordText({});
    EXPECT_EQ(Registration().ShortRecordText.find(u",$c"), UnicodeString::npos);
    Registration().PriceNumber = 500;
    CollectionDefaultValues all;
    all.Ewari = u"100";
    BuildShortRecordText(all);
    EXPECT_NE(Registration().ShortRecordText.find(u",$c0,"), UnicodeString::npos);
    EXPECT_EQ(Registration().ShortRecordText.find(u",$d"), UnicodeString::npos);
}

TEST_F(RegistrationTest, PricesWithThousandsSeparatorsReadWhole)
{
    // Commas and a blank between digits are skipped and the words after the number are ignored. A
    // text without digits gives 0, and the web data's own price is then replaced by 0 too.
    const std::pair<const char16_t*, int> cases[] = {
        {u"1,200", 1200}, {u"１，２００", 1200}, {u"1 200円", 1200}, {u"価格不明", 0}, {u"２，５００円+税", 2500}};
    for (const auto& [price, number] : cases) {
        ResetRegistration();
        sx::web::WebData().Price = price;
        BuildRecordFromWebData();
        EXPECT_EQ(Registration().PriceNumber, number) << plat::ToUtf8(price);
        if (number == 0) {
            EXPECT_EQ(sx::web::WebData().Price, u"0");
        }
    }
}

TEST_F(RegistrationTest, HalfWidthDatesAndClassCodes)
{
    // Commas and blanks go the other way, from half-width to full-width, because a half-width
    // comma would split the record text. The minus sign is left alone.
    EXPECT_EQ(ToHalfWidth(u"ＡＢｚ０９　−，x ,．＃＊"), u"ABz09　−，x　，.#*");
    struct DateCase {
        const char16_t* text;
        int date;
        int schoolYear;
    };
    // Dates are packed as year × 10000 + month × 100 + day, with 0 for a missing day: 2019.4 gives
    // 20190400. The school year begins in April, so 2019/3/31 counts as 2018. Eight digits in a
    // row give a date but no school year.
    const DateCase dates[] = {{u"2019/3/31", 20190331, 2018},
                              {u"2019.4", 20190400, 2019},
                              {u"20190331", 20190331, 0},
                              {u"2019 4 1", 20190401, 2019},
                              {u"", 0, 0}};
    for (const DateCase& c : dates) {
        EXPECT_EQ(ParseDateText(c.text), c.date) << plat::ToUtf8(c.text);
        // ParseDateText sets this as a side effect, 0 included: there is no reset between the
        // cases, so a value left from the case before would show.
        EXPECT_EQ(Registration().SchoolYear, c.schoolYear) << plat::ToUtf8(c.text);
    }
    // The first digit counts, past a leading K: K913 gives 9. E and C give 7, E even with text
    // after it, and 10 stands for an empty class.
    const std::pair<const char16_t*, int> classes[] = {{u"913.6", 9}, {u"K913", 9}, {u"E", 7},  {u"C", 7},
                                                       {u"K", 0},     {u"", 10},    {u"07", 0}, {u"Eほん", 7}};
    for (const auto& [text, code] : classes)
        EXPECT_EQ(DeskRecordClassCode(text), code) << plat::ToUtf8(text);

    // An acceptance date of eight digits is no date the short record keeps.
    CollectionDefaultValues v;
    v.Eukey = u"20190331";
    BuildShortRecordText(v);
    EXPECT_EQ(Registration().AcceptDate, 20190331);
    EXPECT_EQ(Registration().SchoolYear, 0);
    v.Eukey = u"1949/12/1";
    BuildShortRecordText(v);
    EXPECT_EQ(Registration().AcceptDate, 0);
    EXPECT_EQ(Registration().SchoolYear, 0);
}

TEST_F(RegistrationTest, PanelNumbersAndSearchCodes)
{
    // Empty and non-numeric texts give 0 just as 000000 does, so a caller cannot tell them apart.
    const std::pair<const char16_t*, int> numbers[] = {
        {u"000100", 100}, {u"000001", 1}, {u"999999", 999999}, {u"000000", 0}, {u"", 0}, {u"ABC", 0},
    };
    for (const auto& [text, n] : numbers)
        EXPECT_EQ(PanelAccessionNumber(text), n) << plat::ToUtf8(text);

    // Hyphens go and x becomes X. Ten eights satisfy the ISBN-10 sum, 8 × 55 = 440 = 40 × 11, so
    // their empty result is a rule of its own and not the work of a check digit.
    const std::pair<const char16_t*, const char16_t*> codes[] = {
        {u"4-06-123456-x", u"406123456X"},
        {u"978-4-10-101001-4", u"9784101010014"},
        {u"8888888888", u""},
        {u"888", u""},
        {u"", u""},
    };
    for (const auto& [entered, code] : codes)
        EXPECT_EQ(SearchCodeOf(entered), code) << plat::ToUtf8(entered);
}

TEST_F(RegistrationTest, ResetLeavesNothingOfAnEarlierRegistration)
{
    FillFetchedBook();
    BuildRecordFromWebData();
    BuildFullRecordText();
    BuildShortRecordText(Defaults());
    ResetRegistration();
    // The web data is compared whole, the registration values by four samples, so a new field
    // there needs its own line here.
    EXPECT_EQ(sx::web::WebData(), sx::web::WebBookData{});
    EXPECT_TRUE(Registration().AccessionText.empty());
    EXPECT_TRUE(Registration().EnteredCode.empty());
    EXPECT_EQ(Registration().PriceNumber, 0);
    EXPECT_EQ(Registration().AcceptDate, 0);
}

} // namespace
