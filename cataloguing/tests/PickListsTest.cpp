/*
 * Tests the pick lists of the cataloguing form from CSV file to form field. A test writes a small
 * CSV into the fixture's file tree, loads it into the fields object `w`, types a code into a combo
 * text and checks what the selection changed. Loading must come before selecting, because the
 * typed code is looked up in the rows loaded last. Choosing a shop also copies its discount and
 * rounding terms into the form and recomputes both prices.
 */
#include <gtest/gtest.h>

#include "catalogue/CatalogueFields.h"
#include "cataloguing/KztouSettings.h"
#include "cataloguing/PickLists.h"
#include "common/testing/ProgramFixture.h"
#include "platform/Encoding.h"
#include "platform/FileIO.h"

namespace {

using namespace sx::cataloguing;

std::string U8(UnicodeStringView text)
{
    return plat::ToUtf8(text);
}

std::vector<std::string> U8(const std::vector<UnicodeString>& items)
{
    std::vector<std::string> texts;
    for (const UnicodeString& item : items)
        texts.push_back(U8(item));
    return texts;
}

class PickListsTest : public sx::testing::ProgramFixture {
protected:
    // Runs before each test body, so the program identity is in place before a list is loaded or a
    // log line written.
    PickListsTest() { UseIdentity(sx::cataloguing::KztouIdentity()); }
    void WriteList(const char16_t* file, UnicodeStringView text)
    {
        // The lists are stored in code page 932, so the text is converted before writing. A
        // failing ASSERT here leaves only this helper, and the calling test runs on.
        ASSERT_EQ(plat::WriteWholeFile(UnicodeString(u"\\SHELVXGYO\\SXI\\") + file, plat::Utf16ToCp932(text)), 0);
    }
    // Starts fresh for each test, since gtest builds a new fixture object every time.
    sx::CatalogueFields w;
};

TEST_F(PickListsTest, ShopListSkipsShortLinesAndKeepsTerms)
{
    // A missing file gives -1 and an empty one -2; the built-in "0:" row is there even without a
    // file.
    EXPECT_EQ(LoadShopList(w), -1);
    EXPECT_EQ(U8(w.CBmiseItems), std::vector<std::string>{"0:書店未設定"});
    WriteList(u"MISE.csv", u"");
    EXPECT_EQ(LoadShopList(w), -2);

    // Shop 2 has four fields where five are needed, so it gets neither a row nor terms. The
    // rounding "2:四捨五入" counts by its leading number, 2.
    WriteList(u"MISE.csv", u"1,駅前書店,5,1,0\r\n2,四欄書店,5,1\r\n3,本町書店,10,2:四捨五入,1\r\n"
                           u"600,遠い書店,20,1,1\r\n4,丸 善,0,0,0\r\n");
    ASSERT_EQ(LoadShopList(w), 0);
    // A name with a blank is cut there: the rest is the next field.
    EXPECT_EQ(U8(w.CBmiseItems),
              (std::vector<std::string>{"0:書店未設定", "1:駅前書店", "3:本町書店", "600:遠い書店", "4:丸"}));
    EXPECT_EQ(ShopTerms().discountRate[3], 10);
    EXPECT_EQ(ShopTerms().discountRounding[3], 2);
    EXPECT_EQ(ShopTerms().taxRounding[3], 1);
    EXPECT_EQ(ShopTerms().discountRate[2], 0);
}

TEST_F(PickListsTest, TypedShopCodeTakesItsTermsAndRecomputes)
{
    WriteList(u"MISE.csv", u"1,駅前書店,5,1,0\r\n2,本町書店,10,2,1\r\n3,中央書店,20,1,1\r\n");
    ASSERT_EQ(LoadShopList(w), 0);
    w.Eteika = u"1000";
    w.Eszei = u"10";
    int index = -1;

    w.CBmise = u"2";
    // Shop 2 gives 10 % off 1000, which is 900, and 10 % tax on that makes 990.
    EXPECT_EQ(SelectShopByCode(w, index), 0);
    EXPECT_EQ(index, 2);
    EXPECT_EQ(U8(w.CBmise), "2:本町書店");
    EXPECT_EQ(U8(w.Ewari), "10");
    EXPECT_EQ(U8(w.CBwsiki), "2:四捨五入");
    EXPECT_EQ(U8(w.CBzsiki), "1:四捨五入");
    EXPECT_EQ(U8(w.Ekprice), "900");
    EXPECT_EQ(U8(w.Ezprice), "990");

    w.CBmise = u"9";
    // Code 9 is not in the list.
    EXPECT_EQ(SelectShopByCode(w, index), -1);
    EXPECT_EQ(U8(w.Ewari), "10"); // nothing else changes

    // Code 0 clears the shop and the discount; the rounding choices stay.
    w.CBmise = u"0";
    EXPECT_EQ(SelectShopByCode(w, index), 0);
    EXPECT_EQ(index, -1);
    EXPECT_EQ(U8(w.CBmise), "");
    EXPECT_EQ(U8(w.Ewari), "0");
    EXPECT_EQ(U8(w.CBwsiki), "2:四捨五入");
    EXPECT_EQ(U8(w.Ekprice), "1000");
    EXPECT_EQ(U8(w.Ezprice), "1100");
}

TEST_F(PickListsTest, ShopBeyondTheTermsTableHasNoTerms)
{
    UnicodeString lines;
    for (int code = 1; code <= 502; ++code)
        lines += plat::IntToStr(code) + u",店,30,1,1\r\n";
    WriteList(u"MISE.csv", lines);
    ASSERT_EQ(LoadShopList(w), 0);
    // 502 shops plus the built-in row 0.
    ASSERT_EQ(w.CBmiseItems.size(), 503u);
    int index = -1;
    w.CBmise = u"501";
    // Shop 501 can be chosen, but its 30 % is not applied; 500 is the last code here that brings
    // its terms.
    EXPECT_EQ(SelectShopByCode(w, index), 0);
    EXPECT_EQ(index, 501);
    EXPECT_EQ(U8(w.Ewari), "0");
    w.CBmise = u"500";
    EXPECT_EQ(SelectShopByCode(w, index), 0);
    EXPECT_EQ(U8(w.Ewari), "30");
}

TEST_F(PickListsTest, CodeListsByTypedCode)
{
    // The line "2" lacks a name and is skipped, while the extra field "x" after 寄贈 is ignored.
    WriteList(u"SYUBETU.csv", u"1,購入\r\n2\r\n2,寄贈,x\r\n3,交換\r\n4,その他\r\n");
    ASSERT_EQ(LoadCodeList(1, w), 0);
    EXPECT_EQ(U8(w.CBsyubetuItems), (std::vector<std::string>{"0:未設定", "1:購入", "2:寄贈", "3:交換", "4:その他"}));
    int index = -1;
    struct Case {
        const char16_t* typed;
        int result;
        const char* text;
    };
    // A listed code is replaced by its full row, and "4:x" counts as 4. Code 0 gives 1 and an
    // unlisted or negative code -1, both leaving the typed text alone.
    const Case cases[] = {
        {u"2", 0, "2:寄贈"}, {u"0", 1, "0"}, {u"5", -1, "5"}, {u"-1", -1, "-1"}, {u"4:x", 0, "4:その他"}};
    for (const Case& c : cases) {
        w.CBsyubetu = c.typed;
        EXPECT_EQ(SelectKindByCode(w, index), c.result) << U8(c.typed);
        EXPECT_EQ(U8(w.CBsyubetu), c.text);
    }

    EXPECT_EQ(LoadCodeList(5, w), -1); // no file: the built-in rows only
    EXPECT_EQ(U8(w.CBkyoukaItems), (std::vector<std::string>{"0a:図書館・開架", "0b:図書館・閉架"}));
    w.CBkyouka = u"0b";
    // The subject list is matched by the text before the colon, and the result is the row: "0b" is
    // the second, so 1.
    EXPECT_EQ(SelectSubjectByPrefix(w), 1);
    EXPECT_EQ(U8(w.CBkyouka), "0b:図書館・閉架");
    w.CBkyouka = u"理科";
    EXPECT_EQ(SelectSubjectByPrefix(w), -1);
    EXPECT_EQ(U8(w.CBkyouka), "理科");

    WriteList(u"BETU.csv", u"1,絵本コーナー\r\n");
    ASSERT_EQ(LoadCodeList(3, w), 0);
    w.CBbetu = u"0";
    // Unlike the kind list, code 0 here succeeds and empties the field.
    EXPECT_EQ(SelectSeparateShelfByCode(w, index), 0);
    EXPECT_EQ(U8(w.CBbetu), "");
    w.CBbetu = u"1";
    EXPECT_EQ(SelectSeparateShelfByCode(w, index), 0);
    EXPECT_EQ(U8(w.CBbetu), "1:絵本コーナー");
}

TEST_F(PickListsTest, SettingButtonCallsTheEditorAndReloads)
{
    WriteList(u"TANA.csv", u"1,A棚\r\n");
    const ListEditorCall* tana = nullptr;
    for (const ListEditorCall& call : ListEditorCalls()) {
        if (UnicodeStringView(call.button) == u"Btana")
            tana = &call;
    }
    ASSERT_NE(tana, nullptr);
    ASSERT_EQ(LoadCodeList(4, w), 0);
    WriteList(u"TANA.csv", u"1,A棚\r\n2,B棚\r\n"); // as the editor would leave it
    // The editor must be started in Wait mode, or the reload would read TANA.csv before the user's
    // changes are saved.
    CallListEditor(*tana, w);
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(U8(launches[0].argument), "18 5");
    EXPECT_EQ(launches[0].mode, plat::StartMode::Wait);
    EXPECT_EQ(U8(w.CBtanaItems), (std::vector<std::string>{"0:未設定", "1:A棚", "2:B棚"}));
    // The day-log line names the editor with the list it was called for.
    EXPECT_NE(U8(Log()).find("114,201,Shelvixメニューコール,sx41kobetuenv.exe 18 5"), std::string::npos) << U8(Log());
}

} // namespace
