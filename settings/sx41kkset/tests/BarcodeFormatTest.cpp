/*
 * Checks how scanned codes are matched to a barcode format and how the chosen format travels
 * between page and settings file. The Detect functions only classify a code; the Test functions
 * classify it, then select the mode and copy its layout into the page, or show a message and leave
 * the page as it was. The custom entry cannot be chosen here, but a custom layout read by
 * ReadSystemEnv has to survive WriteSystemEnv unchanged. The layouts are arrays of text fields,
 * and state supplies the school number and collects changedMark.
 */
#include "settings/sx41kkset/BarcodeFormat.h"

#include "settings/sx41kkset/SystemPageStore.h"
#include "settings/sx41kkset/tests/KksetFixture.h"

namespace {

using kkset_test::FileBytes;
using sx::BarcodeFormatPage;

// The book layout has 8 fields and the user layout 16. Copying either into a vector lets both be
// compared with a plain list.
std::vector<UnicodeString> Layout(const BarcodeFormatPage& page, bool book)
{
    if (book)
        return {page.bookLayout.begin(), page.bookLayout.end()};
    return {page.userLayout.begin(), page.userLayout.end()};
}

TEST(BarcodeFormatTest, ListsHoldTheStandardAndCustomEntries)
{
    EXPECT_EQ(sx::BookBarcodeItems(), (std::vector<UnicodeString>{u"0,標準10桁", u"1,標準7桁", u"2,V3互換10桁",
                                                                  u"3,V3互換6桁", u"4,カスタム設定"}));
    EXPECT_EQ(sx::UserBarcodeItems(),
              (std::vector<UnicodeString>{u"0,標準10桁", u"1,標準7桁", u"2,V3互換6桁", u"3,カスタム設定"}));
}

TEST(BarcodeFormatTest, BookCodesAreClassified)
{
    // For school 9 the standard code 0009123456 splits into 0, 009 and 123456. The school has to
    // match and the item number must not be zero. The seven and six-digit codes carry no school,
    // so only their first digit and number count.
    struct Case {
        const char16_t* code;
        int school;
        int mode;
    } cases[] = {
        {u"0009123456", 9, 0},    {u"0123456", 9, 1},     {u"0123000", 9, 1}, {u"012345", 9, 3},
        {u"01234567", 9, -1},     {u"0045012345", 45, 0}, // fits both ten-digit formats: the standard one wins
        {u"1234012345", 1234, 2}, {u"0008123456", 9, -1}, // another school
        {u"0009000000", 9, -1},                           // no item number
        {u"0009123456 ", 9, -1},                          // a trailing blank makes eleven characters
        {u"1123456", 9, -1},      {u"000000", 9, -1},     {u"", 9, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sx::DetectBookBarcodeMode(c.code, c.school), c.mode) << plat::ToUtf8(c.code);
}

TEST(BarcodeFormatTest, UserCodesAreClassified)
{
    // With school 9, 1009001234 reads as 1, 009, 00 and 1234. The short forms drop the school:
    // 1001234 is 1, 00, 1234 and 911123 is 9, 11, 123. A wrong first digit, another school or a
    // number of zeros gives -1.
    struct Case {
        const char16_t* code;
        int mode;
    } cases[] = {
        {u"1009001234", 0},  {u"3009991234", 0}, {u"4009001234", -1}, {u"1008001234", -1},
        {u"1009990000", -1}, {u"1001234", 1},    {u"2991234", 1},     {u"9001234", -1},
        {u"911123", 2},      {u"111123", -1},    {u"911000", -1},     {u"12345678", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sx::DetectUserBarcodeMode(c.code, 9), c.mode) << plat::ToUtf8(c.code);
}

class BarcodeScanTest : public kkset_test::KksetFixture {
protected:
    BarcodeFormatPage page;
};

TEST_F(BarcodeScanTest, RecognisedScanSelectsAndAppliesTheMode)
{
    state.schoolNumber = 9;
    page.bookLayout[7] = UnicodeString(u"0");
    // Fields beyond the layout do not belong to a standard format, so applying one must leave them
    // in place.
    page.bookFurther = {u"X1"};
    EXPECT_EQ(sx::TestBookBarcode(page, state, u"0123456"), 1);
    EXPECT_EQ(page.zousyobar, 1);
    EXPECT_EQ(page.zousyobarTag, 1);
    EXPECT_EQ(Layout(page, true), (std::vector<UnicodeString>{u"7", u"1", u"1", u"0", u"0", u"2", u"6", u"0"}));
    EXPECT_EQ(page.bookFurther, std::vector<UnicodeString>{u"X1"});
    EXPECT_EQ(state.changedMark, 1);

    EXPECT_EQ(sx::TestUserBarcode(page, state, u"911123"), 2);
    EXPECT_EQ(page.userbar, 2);
    EXPECT_EQ(Layout(page, false), (std::vector<UnicodeString>{u"6", u"1", u"1", u"2", u"2", u"0", u"0", u"2", u"2",
                                                               u"4", u"3", u"", u"", u"", u"", u""}));
    EXPECT_TRUE(Texts().empty());
}

TEST_F(BarcodeScanTest, UnrecognisedScanChangesNothing)
{
    state.schoolNumber = 9;
    page.bookLayout = {u"10", u"1", u"1", u"2", u"3", u"5", u"6", u"0"};
    // A full copy taken before the scans, to compare against afterwards.
    const BarcodeFormatPage before = page;
    EXPECT_EQ(sx::TestBookBarcode(page, state, u"01234567"), -1);
    EXPECT_EQ(sx::TestUserBarcode(page, state, u"4009001234"), -1);
    ASSERT_EQ(Texts().size(), 2u);
    EXPECT_EQ(Texts()[0], u"Shelvix既定の形式とは認識できませんでした。カスタム設定が必要かも知れません。");
    EXPECT_EQ(Layout(page, true), Layout(before, true));
    EXPECT_EQ(page.zousyobar, before.zousyobar);
    EXPECT_EQ(page.userbar, before.userbar);
    EXPECT_EQ(state.changedMark, 0);
}

TEST_F(BarcodeScanTest, CustomEntryIsRefusedAndTheListGoesBack)
{
    EXPECT_TRUE(sx::CBzousyobarChange(page, state, 2));
    // The accepted change to mode 2 has set the mark; clearing it shows that the refusals below do
    // not.
    state.changedMark = 0;
    const auto layout = Layout(page, true);
    EXPECT_FALSE(sx::CBzousyobarChange(page, state, sx::kBookCustomMode));
    EXPECT_EQ(page.zousyobar, 2);
    EXPECT_EQ(Layout(page, true), layout);
    EXPECT_FALSE(sx::CBuserbarChange(page, state, sx::kUserCustomMode));
    EXPECT_EQ(page.userbar, -1) << "the user list had no mode yet";
    ASSERT_EQ(Texts().size(), 2u);
    EXPECT_EQ(Texts()[1], u"カスタム設定は｛システム管理｝メニューで行って下さい。");
    EXPECT_EQ(state.changedMark, 0);
    // Modes outside the list are rejected with -1: the book list ends at 4, and -1 means nothing
    // is chosen.
    EXPECT_EQ(sx::SetBookBarcodeLayout(page, state, 5), -1);
    EXPECT_EQ(sx::SetUserBarcodeLayout(page, state, -1), -1);
}

class BarcodeLinesTest : public kkset_test::KksetFixture {
protected:
    // Puts the given lines on disk and loads them into page, so a test can change the page, save
    // it and compare File() with what it started from.
    void ReadLines(const std::vector<UnicodeString>& lines)
    {
        tree.Write(sx::kSystemSettingsPath, FileBytes(lines));
        ASSERT_EQ(sx::ReadSystemEnv(grid, state, page), 0);
    }
    std::string File() const { return tree.Read(sx::kSystemSettingsPath); }
    sx::SystemPage page;
};

TEST_F(BarcodeLinesTest, CustomLayoutIsKeptAndWrittenBackUnchanged)
{
    // After the key 4 and mode 4 come the eight layout fields, 12 to 77; ABC, x and y go to
    // bookFurther. The user line has key 5, mode 3 and sixteen layout fields, 8 to G.
    const UnicodeString book = u"4,4,12,1,2,3,4,5,6,77,ABC,x,y,";
    const UnicodeString user = u"5,3,8,1,1,2,2,0,0,3,2,5,4,9,ID,P,S,G,";
    ReadLines({u"1,1,", book, user});
    EXPECT_EQ(page.barcode.zousyobar, 4);
    EXPECT_EQ(page.barcode.userbar, 3);
    EXPECT_EQ(page.barcode.bookLayout[7], u"77");
    EXPECT_EQ(page.barcode.bookFurther, (std::vector<UnicodeString>{u"ABC", u"x", u"y"}));
    EXPECT_EQ(page.barcode.userLayout[15], u"G");

    // Refused even though custom is already the current mode, so the list stays on 4 and the
    // layout read from the file is still there to save.
    EXPECT_FALSE(sx::CBzousyobarChange(page.barcode, state, 4));
    EXPECT_EQ(page.barcode.zousyobar, 4);
    ASSERT_EQ(sx::WriteSystemEnv(grid, state, page), 0);
    EXPECT_EQ(File(), FileBytes({u"1,1,", book, user, u"6,3,"}));
}

TEST_F(BarcodeLinesTest, UnknownModeShowsEntryZeroWithTheFileLayout)
{
    // Mode 7 is not in the list and becomes 0, yet the file's own layout is kept instead of the
    // standard one. The line has seven layout fields, so the eighth stays empty.
    ReadLines({u"4,7,10,,1,2,3,5,6"});
    EXPECT_EQ(page.barcode.zousyobar, 0);
    EXPECT_EQ(page.barcode.bookLayout[1], u"0") << "an empty field inside the line is 0";
    EXPECT_EQ(page.barcode.bookLayout[7], u"");
    page.menuninsyou = true;
    ASSERT_EQ(sx::WriteSystemEnv(grid, state, page), 0);
    EXPECT_EQ(File(), FileBytes({u"1,1,", u"4,0,10,0,1,2,3,5,6,", u"6,3,"}));
}

TEST_F(BarcodeLinesTest, StandardChoiceKeepsTheReservedAndLaterFields)
{
    ReadLines({u"4,0,10,1,1,2,3,5,6,0,0,0,0,0"});
    ASSERT_TRUE(sx::CBzousyobarChange(page.barcode, state, 1));
    ASSERT_EQ(sx::WriteSystemEnv(grid, state, page), 0);
    // The leading and trailing CRLF make this match a whole line: mode 1 and its seven numbers are
    // new, the five zeros after them come from the file.
    EXPECT_NE(File().find("\r\n4,1,7,1,1,0,0,2,6,0,0,0,0,0,\r\n"), std::string::npos);
}

} // namespace
