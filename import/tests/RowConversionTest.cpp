/*
 * Checks how one row of cell texts becomes record texts and codes. ConvertRowToRecord reads cells
 * through a callback, finds fields by column mapping or by tags inside the cells, and fills a
 * ConvertedRow with two texts, basicText and perCollectionText, plus numeric codes. Both texts are
 * runs of items, a comma, a dollar sign, a tag and the value, so the expected strings also fix the
 * order of the items. The helpers it builds on are tested by themselves as well: dates, name
 * lookup in the pick lists, panel values and price computation.
 */
#include "import/RowConversion.h"

#include <gtest/gtest.h>

#include "import/ImportPreview.h"
#include "import/ImportValues.h"

namespace {

using namespace sx::inport;
using Cells = std::vector<UnicodeString>;
const UnicodeString M(1, kBlankMarker);

// Copies the cells into the returned function, so it stays valid after a temporary list is gone. A
// column below 0 or past the end reads as empty.
RowCells Of(const Cells& cells)
{
    return [cells](int col) { return col >= 0 && col < static_cast<int>(cells.size()) ? cells[col] : UnicodeString(); };
}

TEST(NormaliseImportDate, Forms)
{
    // A missing day becomes 1, and so does day 40, while 31 February stays as typed. Slashes and
    // dots may be mixed, but hyphens, a two-digit year, month 13 and the years 1949 and 2051 give
    // an empty text and zeros. The school year of a date in February or March is the year before:
    // 2020/3/31 belongs to 2019.
    struct Case {
        const char16_t* in;
        const char16_t* out;
        int date;
        int schoolYear;
    };
    const Case cases[] = {
        {u"20190501", u"2019/05/01", 20190501, 2019},
        {u"2019/5/1", u"2019/05/01", 20190501, 2019},
        {u"2019.5.1", u"2019/05/01", 20190501, 2019},
        {u"2019/5", u"2019/05/01", 20190501, 2019},
        {u"2019/05/1", u"2019/05/01", 20190501, 2019},
        {u"2019.05/01", u"2019/05/01", 20190501, 2019},
        {u"2019/02/31", u"2019/02/31", 20190231, 2018},
        {u"2019/05/40", u"2019/05/01", 20190501, 2019},
        {u"2020/3/31", u"2020/03/31", 20200331, 2019},
        {u"2019/13/01", u"", 0, 0},
        {u"1949/12/31", u"", 0, 0},
        {u"2051/01/01", u"", 0, 0},
        {u"19/05/01", u"", 0, 0},
        {u"2019-05-01", u"", 0, 0},
        {u"", u"", 0, 0},
    };
    for (const Case& c : cases) {
        const ImportDate d = NormaliseImportDate(c.in);
        EXPECT_EQ(d.text, c.out) << plat::ToUtf8(c.in);
        EXPECT_EQ(d.date, c.date) << plat::ToUtf8(c.in);
        EXPECT_EQ(d.schoolYear, c.schoolYear) << plat::ToUtf8(c.in);
    }
}

// Entries are a code, a comma and a name; shop entries add a number and two choices written as
// code and name. Tests below rely on the highest codes, 5 for shops and 10 for shelves.
PickLists Lists()
{
    PickLists lists;
    lists.items[kListShop] = {u"1,本屋,0,0:税と一括計算,0:切り捨て", u"5,駅前書店,10,2:四捨五入,1:四捨五入"};
    lists.items[kListShelf] = {u"1,A", u"2,B", u"10,絵本"};
    lists.items[kListExpense] = {u"3,図書費"};
    lists.items[kListSubject] = {u"7,国語"};
    return lists;
}

// With the flag set, the name after the colon or semicolon decides: "3:駅前書店" becomes "5:駅前書店"
// because the list has that shop under 5. An unlisted name, or a code with no name behind it,
// gives an empty text. With the flag off the text comes back unchanged, listed or not.
TEST(ResolveCodeName, LooksTheNameUpWhateverCodeTheFileGave)
{
    const PickLists lists = Lists();
    struct Case {
        const char16_t* in;
        int kind;
        const char16_t* out;
    };
    const Case cases[] = {
        {u"3:駅前書店", kListShop, u"5:駅前書店"}, {u"駅前書店", kListShop, u"5:駅前書店"},
        {u"9;駅前書店", kListShop, u"5:駅前書店"}, {u"町の本屋", kListShop, u""},
        {u"A", kListShelf, u""},                  {u"12:", kListShelf, u""},
        {u"x:絵本", kListShelf, u"10:絵本"},        {u"絵本", 7, u""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ResolveCodeName(c.in, c.kind, true, lists), c.out) << plat::ToUtf8(c.in);
    EXPECT_EQ(ResolveCodeName(u"3:駅前書店", kListShop, false, lists), u"3:駅前書店");
    EXPECT_EQ(ResolveCodeName(u"駅前書店", kListShop, false, lists), u"駅前書店");
}

TEST(AddMasterListEntry, NumbersOnFromTheHighestCode)
{
    PickLists lists = Lists();
    // Codes are compared as numbers: after 1, 2 and 10 comes 11, although "2" would sort last as
    // text.
    EXPECT_TRUE(AddMasterListEntry(kListShelf, u"図鑑", 0, 0, 0, lists));
    EXPECT_EQ(lists.items[kListShelf].back(), u"11,図鑑");
    // B is already on the list, so nothing is added.
    EXPECT_FALSE(AddMasterListEntry(kListShelf, u"2:B", 0, 0, 0, lists));
    // Lists() leaves this list empty, so numbering starts at 1.
    EXPECT_TRUE(AddMasterListEntry(kListSeparate, u"別置", 0, 0, 0, lists));
    EXPECT_EQ(lists.items[kListSeparate].back(), u"1,別置");
    EXPECT_TRUE(AddMasterListEntry(kListShop, u"新書店", 10, 2, 1, lists));
    EXPECT_EQ(lists.items[kListShop].back(), u"6,新書店,10,2:四捨五入,1:四捨五入");
    // Gets 7 because the shop added just before took 6. Zeros are written out as the full choice
    // texts of code 0.
    EXPECT_TRUE(AddMasterListEntry(kListShop, u"古書店", 0, 0, 0, lists));
    EXPECT_EQ(lists.items[kListShop].back(), u"7,古書店,0,0:税と一括計算,0:切り捨て");
    EXPECT_FALSE(AddMasterListEntry(9, u"x", 0, 0, 0, lists));
}

TEST(RemoveBlankMarkers, DeletesEveryMarker)
{
    EXPECT_EQ(RemoveBlankMarkers(u"山田" + M + u"太郎" + M), u"山田太郎");
    // CleanCellValue goes further than RemoveBlankMarkers: it also turns the comma full-width.
    EXPECT_EQ(CleanCellValue(u"a,b" + M + u"c"), u"a，bc");
}

class ConversionTest : public ::testing::Test {
protected:
    // Starts from a fresh row, so nothing carries over between calls in one test, while options
    // and mappings do stay.
    ConvertedRow Convert(const Cells& cells)
    {
        ConvertedRow row;
        // Set on each call because a test may replace options as a whole, which would lose the
        // pointer.
        options.lists = &lists;
        ConvertRowToRecord(Of(cells), options, row);
        return row;
    }
    void Map(int field, int col) { options.mapping.column[static_cast<std::size_t>(field)] = col; }

    PickLists lists = Lists();
    ConversionOptions options;
};

TEST_F(ConversionTest, TagCellsGoToTheirTexts)
{
    options.tagMode = true;
    const ConvertedRow row = Convert({u"v1123", u"T1本の題", u"A1山田" + M + u"太郎"});
    // The tag is a letter and a digit, so "v1123" is tag v1 with the value 123, not 1123. The
    // title keeps its digit in the basic text and loses it in the other; the author goes to the
    // basic text alone.
    EXPECT_EQ(row.basicText, u",$v123,$T1本の題,$A1山田太郎");
    EXPECT_EQ(row.perCollectionText, u",$v123,$T本の題");
    EXPECT_EQ(row.registrationNumber, 123);
    EXPECT_EQ(row.titleState, 1);
    // 10 stands for a row without any classification.
    EXPECT_EQ(row.classDigit, 10);
}

TEST_F(ConversionTest, TagCellsWithUnknownTagsAreIgnored)
{
    options.tagMode = true;
    // "T1" is a known tag but has no value, so it leaves no item. The T2 title reaches the basic
    // text and not the per-collection text, which took the T1 title in the test above.
    const ConvertedRow row = Convert({u"T3x", u"A5y", u"b3z", u"Uq", u"jxx", u"lxx", u"T1", u"T2題", u"X1a,b"});
    EXPECT_EQ(row.basicText, u",$T2題");
    // A comma inside a value becomes full-width, so it starts no item.
    EXPECT_EQ(row.perCollectionText, u",$Xa，b");
    EXPECT_EQ(row.titleState, 2);
}

TEST_F(ConversionTest, OnlyTheFirstSixtyColumnsCarryTags)
{
    options.tagMode = true;
    Cells cells(61);
    // Index 59 is the sixtieth column and is still read; index 60 is the first one left out.
    cells[59] = u"T1見える";
    cells[60] = u"A1見えない";
    EXPECT_EQ(Convert(cells).basicText, u",$T1見える");
}

TEST_F(ConversionTest, TheOffsetIsAddedToAGivenNumberOnly)
{
    options.numberOffset = 1000;
    Map(0, 0);
    Map(1, 1);
    ConvertedRow row = Convert({u"00123", u"題"});
    // 00123 reads as 123, and 123 + 1000 = 1123. The empty cell below stays at 0 and gets no $v
    // item, so the offset alone does not make up a number.
    EXPECT_EQ(row.registrationNumber, 1123);
    EXPECT_EQ(row.basicText, u",$v1123,$T1題");
    row = Convert({u"", u"題"});
    EXPECT_EQ(row.registrationNumber, 0);
    EXPECT_EQ(row.basicText, u",$T1題");
    // Full-width digits are no number: 0 plus the offset.
    EXPECT_EQ(Convert({u"１２３", u"題"}).registrationNumber, 1000);
}

TEST_F(ConversionTest, IsbnNeedsALeadingNumber)
{
    Map(25, 0);
    // A leading 0 counts as no number, and "ISBN4-06-1" starts with letters; both drop the item.
    // "4-06-1" starts with 4 and is kept whole, hyphens included.
    EXPECT_EQ(Convert({u"0-12"}).basicText, u"");
    EXPECT_EQ(Convert({u"ISBN4-06-1"}).basicText, u"");
    EXPECT_EQ(Convert({u"4-06-1"}).basicText, u",$i4-06-1");
    EXPECT_EQ(Convert({u"4-06-1"}).perCollectionText, u",$i4-06-1");
}

// There are two classification slots, the general one and the collection's own, and when one of
// them is empty the other fills both texts. With E913 and 913 both given, each text takes its own,
// and the letter code 1 comes from the E, since 913 has no letter.
TEST_F(ConversionTest, ClassificationSlots)
{
    struct Case {
        bool tagMode;
        Cells cells;
        const char16_t* basic;
        const char16_t* perCollection;
        int digit;
        int letter;
    };
    // Column mode maps 分類番号 from column 0 and 分類番号（個別館） from column 1.
    const Case cases[] = {
        {true, {u"b2913.6"}, u",$b913.6", u",$b913.6", 9, 0},
        {true, {u"b1E913"}, u",$bE913", u",$bE913", 9, 1},
        {true, {u"b1E"}, u",$bE", u",$bE", 0, 1},
        {true, {u"b1K12", u"b2C5"}, u",$bK12", u",$bC5", 0, 2},
        {true, {u"T1x"}, u",$T1x", u",$Tx", 10, 0},
        {false, {u"E913", u"913"}, u",$bE913", u",$b913", 9, 1},
        {false, {u"", u"913"}, u",$b913", u",$b913", 9, 0},
    };
    for (const Case& c : cases) {
        // Drops the mappings and the mode of the case before.
        options = ConversionOptions();
        options.tagMode = c.tagMode;
        // Mapped in tag mode too, where the mapping has no effect: "T1x" in column 0 gives a title
        // and no classification.
        Map(28, 0);
        Map(45, 1);
        const ConvertedRow row = Convert(c.cells);
        EXPECT_EQ(row.basicText, c.basic) << plat::ToUtf8(c.cells[0]);
        EXPECT_EQ(row.perCollectionText, c.perCollection) << plat::ToUtf8(c.cells[0]);
        EXPECT_EQ(row.classDigit, c.digit) << plat::ToUtf8(c.cells[0]);
        EXPECT_EQ(row.materialLetter, c.letter) << plat::ToUtf8(c.cells[0]);
    }
}

TEST_F(ConversionTest, OnlyTheOwnClassificationGoesToTheShortRecordAtItsPlace)
{
    Map(45, 0);
    Map(46, 1);
    const ConvertedRow row = Convert({u"913", u"G-1"});
    // Field 45 also fills the basic text because the general classification, field 28, is not
    // mapped. Field 46 appears in the per-collection text only.
    EXPECT_EQ(row.basicText, u",$b913");
    EXPECT_EQ(row.perCollectionText, u",$b913,$GG-1");
    EXPECT_EQ(row.classDigit, 9);
}

TEST_F(ConversionTest, ColumnRowToBothTextsAndHoldingsCodes)
{
    // Every column i of the file maps field i.
    for (int i = 0; i < 58; ++i)
        Map(i, i);
    // Makes the shop, expense, shelf and subject names go through the pick lists, so "9:図書費" comes
    // out as "3:図書費".
    options.listOption = true;
    Cells cells(58);
    cells[0] = u"42";
    cells[1] = u"題";
    cells[21] = u"2019年";
    cells[23] = u"26cm";
    cells[29] = u"1200";
    cells[30] = u"1000";
    cells[32] = u"駅前書店";
    cells[37] = u"9:図書費";
    cells[38] = u"2020/3/5";
    cells[41] = u"絵本";
    cells[43] = u"国語";
    cells[47] = u"0:可貸";
    cells[48] = u"17";
    cells[49] = u"300";
    cells[57] = u"ヨミ";
    const ConvertedRow row = Convert(cells);
    // Empty cells leave no item, which is why so few of the 58 mapped fields appear. The reading
    // in field 57 goes to the basic text and not to the other one.
    EXPECT_EQ(row.basicText, u",$v42,$T1題,$p2019年,$z26cm,$C1200,$nヨミ");
    EXPECT_EQ(row.perCollectionText,
              u",$v42,$T題,$p2019年,$z26cm,$C1200,$c1000,$M5:駅前書店,$Y3:図書費,$u2020/03/05,$F10:絵本,$Z7:国語,$o0:可貸"
              u",$R17,$r300");
    EXPECT_EQ(row.publicationYear, 2019);
    EXPECT_EQ(row.sizeCode, 3);
    EXPECT_EQ(row.listPrice, 1200);
    EXPECT_EQ(row.shopCode, 5);
    EXPECT_EQ(row.expenseCode, 3);
    EXPECT_EQ(row.subjectCode, 7);
    EXPECT_EQ(row.receiptDate, 20200305);
    // 5 March 2020 falls in school year 2019.
    EXPECT_EQ(row.receiptSchoolYear, 2019);
    EXPECT_EQ(row.copyGroup, 17);
    EXPECT_EQ(row.copyNumber, 300);
    EXPECT_EQ(row.supplied[kPanelShop], kFromRow);
    EXPECT_EQ(row.supplied[kPanelReceiving], kNotSupplied);
}

TEST_F(ConversionTest, PanelValuesFillWhatTheRowLacks)
{
    Map(1, 0);
    Map(32, 1);
    options.listOption = true;
    options.panelOption = true;
    std::array<UnicodeString, kPanelEntries> controls;
    controls[kPanelShop] = u"5,駅前書店";
    // A pick-list text needs a code and a name parted by a comma. This one has a single part and
    // counts as absent, so no $F item is expected.
    controls[kPanelShelf] = u"単独";
    controls[kPanelReceiptDate] = u"2019/04/01";
    controls[kPanelLending] = u"1:禁帯";
    options.panel = TakePanelValues(controls);
    // The row's shop cannot be resolved: the panel's shop stands in, its code stays 0.
    const ConvertedRow row = Convert({u"題", u"町の本屋"});
    // Panel items follow the row's own. The date from the panel reaches the text, but receiptDate
    // is left at 0.
    EXPECT_EQ(row.perCollectionText, u",$T題,$u2019/04/01,$o1:禁帯,$M5:駅前書店");
    EXPECT_EQ(row.shopCode, 0);
    EXPECT_EQ(row.receiptDate, 0);
    EXPECT_EQ(row.supplied[kPanelShop], kFromPanel);
    // Panel option off: nothing from the panel.
    options.panelOption = false;
    EXPECT_EQ(Convert({u"題", u"町の本屋"}).perCollectionText, u",$T題");
}

TEST_F(ConversionTest, PricesAreHeldBackOnlyWhenRecomputed)
{
    Map(29, 0);
    Map(30, 1);
    Map(31, 2);
    options.panelOption = true;
    EXPECT_EQ(Convert({u"", u"900", u"990"}).perCollectionText, u",$c900,$d990");
    options.recompute = true;
    // No list price: the kept prices as the file had them.
    EXPECT_EQ(Convert({u"", u"900", u"990"}).perCollectionText, u",$c900,$d990");
    // With a list price the file's 900 and 990 give way to computed prices. No discount or tax
    // rate is set, so both come out as 1000.
    EXPECT_EQ(Convert({u"1000", u"900", u"990"}).perCollectionText, u",$C1000,$c1000,$d1000");
    EXPECT_EQ(Convert({u"", u"", u""}).perCollectionText, u"");
}

// w and x are the discount rate and method, e and t the tax rate and method. For 995 less 15 %,
// method 1 cuts 845.75 to 845 and method 2 rounds it to 846. Tax is then added: 846 * 1.08 =
// 913.68, which tax method 0 cuts to 913 and tax method 1 rounds to 914.
TEST(RecomputePrices, PriceCases)
{
    struct Case {
        int listPrice;
        const char16_t *w, *x, *e, *t;
        const char16_t* texts;
    };
    const Case cases[] = {
        // 995 less 15 %: 845.75.
        {995, u"15", u"1", u"8", u"0", u",$c845,$d912"},
        {995, u"15", u"2", u"8", u"0", u",$c846,$d913"},
        {995, u"15", u"2", u"8", u"1", u",$c846,$d914"},
        // Method 0 taxes the unrounded 845.75: 913.41.
        {995, u"15", u"0", u"8", u"0", u",$c846,$d913"},
        {995, u"15", u"0", u"8", u"1", u",$c846,$d913"},
        {980, u"10", u"2", u"10", u"0", u",$c882,$d970"},
        {980, u"", u"", u"", u"", u",$c980,$d980"},
        // A formula text without a number counts as code 0 and still wins over the panel.
        {995, u"15", u"x", u"8", u"1", u",$c846,$d913"},
        // Above 100 % the price goes negative and is written so.
        {1000, u"110", u"1", u"0", u"0", u",$c-100,$d-100"},
    };
    for (const Case& c : cases) {
        ConvertedRow row;
        row.listPrice = c.listPrice;
        row.rowDiscountRate = c.w;
        row.rowDiscountFormula = c.x;
        row.rowTaxRate = c.e;
        row.rowTaxFormula = c.t;
        PanelValues panel;
        // Present in every case to show that a method given by the row wins: if the panel's were
        // used, the 995 rows with method 2 would give 845 instead of 846.
        panel[kPanelDiscountFormula] = {u"1:切り捨て", true};
        RecomputePrices(row, panel);
        EXPECT_EQ(row.perCollectionText, c.texts) << c.listPrice << " " << plat::ToUtf8(c.x);
    }
}

TEST(RecomputePrices, ThePanelStandsInForEmptyRowValues)
{
    ConvertedRow row;
    row.listPrice = 995;
    std::array<UnicodeString, kPanelEntries> controls;
    controls[kPanelDiscountRate] = u"15";
    controls[kPanelDiscountFormula] = u"2:四捨五入";
    controls[kPanelTaxRate] = u"8";
    controls[kPanelTaxFormula] = u"1:四捨五入";
    // The row has a list price and nothing else, so all four values come from the panel. The codes
    // in front of the colons are used: 995 becomes 846, then 914, as in the third case above.
    RecomputePrices(row, TakePanelValues(controls));
    EXPECT_EQ(row.perCollectionText, u",$c846,$d914");
}

TEST(TakePanelValues, PickListTextsBecomeCodeAndName)
{
    std::array<UnicodeString, kPanelEntries> controls;
    // The first two parts become "2:駅前書店" and the rest of the entry is dropped. The ledger value
    // further down has no comma either, yet it is plain text and is taken as it stands.
    controls[kPanelShop] = u"2,駅前書店,10,0:税と一括計算,0:切り捨て";
    controls[kPanelExpense] = u"図書費"; // one part only: absent
    controls[kPanelLedger] = u"G 1";
    const PanelValues values = TakePanelValues(controls);
    EXPECT_EQ(values[kPanelShop].text, u"2:駅前書店");
    EXPECT_TRUE(values[kPanelShop].present);
    EXPECT_FALSE(values[kPanelExpense].present);
    EXPECT_EQ(values[kPanelLedger].text, u"G 1");
    EXPECT_FALSE(values[kPanelShelf].present);
}

} // namespace
