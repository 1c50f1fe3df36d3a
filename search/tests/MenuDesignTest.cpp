/*
 * Checks how the menu screen's settings file is read and written, and how the panel password's
 * field and stored value work together. Load tests put CP932 text under the fixture's tree and
 * look at the MenuDesign that LoadMenuDesign fills; the save test compares bytes and then loads
 * the result, so both directions must agree on keys, quoting and field counts. The password test
 * touches no file and passes the field's text and the stored value straight to the functions.
 */
#include <gtest/gtest.h>

#include "common/PasswordDigest.h"
#include "common/testing/ProgramFixture.h"
#include "platform/Encoding.h"
#include "search/MenuDesign.h"

namespace sx::search {
namespace {

class MenuDesignTest : public testing::ProgramFixture {
protected:
    // EXPECT is used because an ASSERT returns without a value and so cannot stand in a function
    // that returns a MenuDesign.
    MenuDesign Load(UnicodeStringView text)
    {
        tree.WriteCp932(kMenuScreenSettingsPath, text);
        MenuDesign design;
        EXPECT_EQ(LoadMenuDesign(design), 0);
        return design;
    }
};

TEST_F(MenuDesignTest, ReadsEachKeyAndSkipsLinesWhoseFieldCountDoesNotFit)
{
    const MenuDesign only = Load(u"2,255\r\n");
    EXPECT_EQ(only.background, 255);
    EXPECT_FALSE(only.picture);
    EXPECT_FALSE(only.highlight);
    for (const auto& text : only.texts)
        EXPECT_FALSE(text);

    // A line's key comes first, and the font lines fill texts[key - 4]: the good line of key 5
    // lands in texts[1], while the skipped line of key 6 leaves texts[2] unset. Key 1 with nothing
    // after its comma gives a picture that is set but empty, unlike a key without a line.
    const MenuDesign d = Load(u"1,\r\n"
                              u"3,128,9\r\n"                 // three fields: skipped
                              u"4,1,ＭＳ+Ｐ明朝,128,24\r\n"
                              u"5,0,,,\r\n"
                              u"6,1,Gothic,0\r\n"           // four fields: skipped
                              u"\r\n"
                              u"9,1,1,0,1,0,0\r\n"
                              u"12,whatever\r\n");
    ASSERT_TRUE(d.picture);
    EXPECT_EQ(*d.picture, u"");
    EXPECT_FALSE(d.highlight);
    ASSERT_TRUE(d.texts[0]);
    EXPECT_EQ(d.texts[0]->mode, 1);
    EXPECT_EQ(d.texts[0]->fontName, u"ＭＳ Ｐ明朝"); // "+" reads back as a blank
    EXPECT_EQ(d.texts[0]->colorField, u"128");
    EXPECT_EQ(d.texts[0]->sizeField, u"24");
    // The panel's form of the field keeps the "+" that fontName has turned into a blank.
    EXPECT_EQ(d.texts[0]->panelField, u"ＭＳ+Ｐ明朝,128,24");
    ASSERT_TRUE(d.texts[1]);
    EXPECT_EQ(d.texts[1]->mode, 0);
    EXPECT_EQ(d.texts[1]->fontName, u"");
    EXPECT_EQ(d.texts[1]->panelField, u""); // ",," means not set
    EXPECT_FALSE(d.texts[2]);
    // The flags come out reversed from the file's digits: 1,1,0,1,0,0 gives false, false, true,
    // false, true, true.
    const std::array<bool, 6> off{false, false, true, false, true, true};
    EXPECT_EQ(d.buttonOff, off);
    EXPECT_EQ(d.password, u"");
}

TEST_F(MenuDesignTest, MissingFolderIsMadeAndMissingFileReportsMinusOne)
{
    std::filesystem::remove_all(tree.DriveC() / "SX41LENV");
    MenuDesign design;
    EXPECT_EQ(LoadMenuDesign(design), -1);
    EXPECT_TRUE(std::filesystem::is_directory(tree.DriveC() / "SX41LENV"));
    EXPECT_EQ(LoadMenuDesign(design), -1);
}

TEST_F(MenuDesignTest, SavesTheLinesByteForByteAndAPathWithABlankReadsBack)
{
    MenuDesignSave save;
    // The comma and the blank force quotes round the path; unquoted, it would read back as more
    // than one field.
    save.picture = u"/home/pupil/My Pictures/空,1.png";
    save.background = 255;
    save.highlight = kDesignHighlightColor;
    save.modes = {1, 0, 0, 1, 0};
    // Entry i goes with modes[i] on the line of key 4 + i. An empty entry is still written as
    // ",,", which keeps the line at five fields, the count the loader takes.
    save.fontFields = {u"ＭＳ+Ｐ明朝,128,24", u"", u"", u"", u"Noto+Sans,-16777208,12"};
    save.buttons = {true, true, false, true, true, false};
    ASSERT_EQ(SaveMenuDesign(save), 0);
    EXPECT_EQ(tree.Read(kMenuScreenSettingsPath),
              plat::Utf16ToCp932(u"1,\"/home/pupil/My Pictures/空,1.png\"\r\n"
                                 u"2,255\r\n"
                                 u"3,16766421\r\n"
                                 u"4,1,ＭＳ+Ｐ明朝,128,24\r\n"
                                 u"5,0,,,\r\n"
                                 u"6,0,,,\r\n"
                                 u"7,1,,,\r\n"
                                 u"8,0,Noto+Sans,-16777208,12\r\n"
                                 u"9,1,1,0,1,1,0\r\n"));
    MenuDesign back;
    ASSERT_EQ(LoadMenuDesign(back), 0);
    ASSERT_TRUE(back.picture);
    EXPECT_EQ(*back.picture, save.picture);
    EXPECT_EQ(back.texts[4]->fontName, u"Noto Sans");
}

TEST_F(MenuDesignTest, AFailedWriteIsReported)
{
    // A name that is no file cannot be replaced by one.
    std::filesystem::create_directories(tree.DriveC() / "SX41LENV" / "wtanmatu_kensakumenu.txt");
    EXPECT_EQ(SaveMenuDesign(MenuDesignSave{}), -1);
    EXPECT_TRUE(std::filesystem::is_directory(tree.DriveC() / "SX41LENV" / "wtanmatu_kensakumenu.txt"));
}

TEST_F(MenuDesignTest, PasswordIsKeptOneWayAndTheFieldDecidesWhatCounts)
{
    UnicodeString field;
    // A new password: only its digest is written.
    ASSERT_TRUE(PasswordFieldToSave(u"abc123", u"", field));
    EXPECT_TRUE(IsPasswordDigest(field));
    EXPECT_EQ(field.find(u"abc123"), UnicodeString::npos);
    const UnicodeString stored = field;

    // After a restart the placeholder stands for the stored digest.
    EXPECT_TRUE(HasPanelPassword(kPasswordPlaceholder, stored));
    EXPECT_TRUE(CheckPanelPassword(u"abc123", kPasswordPlaceholder, stored));
    EXPECT_FALSE(CheckPanelPassword(u"abc124", kPasswordPlaceholder, stored));
    // The placeholder stands for the stored value and is itself no password.
    EXPECT_FALSE(CheckPanelPassword(kPasswordPlaceholder, kPasswordPlaceholder, stored));
    // Saving an untouched placeholder hands the stored digest back unchanged instead of digesting
    // it again.
    ASSERT_TRUE(PasswordFieldToSave(kPasswordPlaceholder, stored, field));
    EXPECT_EQ(field, stored);

    // An older file's clear line works, and the next save makes it one-way.
    EXPECT_TRUE(CheckPanelPassword(u"old", kPasswordPlaceholder, u"old"));
    ASSERT_TRUE(PasswordFieldToSave(kPasswordPlaceholder, u"old", field));
    EXPECT_TRUE(IsPasswordDigest(field));
    EXPECT_TRUE(CheckStoredPassword(u"old", field));

    // A typed value guards the panel for this run; an emptied field removes the password.
    EXPECT_TRUE(CheckPanelPassword(u"new", u"new", stored));
    EXPECT_FALSE(CheckPanelPassword(u"abc123", u"new", stored));
    EXPECT_FALSE(HasPanelPassword(u"", stored));
    ASSERT_TRUE(PasswordFieldToSave(u"", stored, field));
    EXPECT_EQ(field, u"");
    // With nothing stored the placeholder stands for nothing, so there is no password.
    EXPECT_FALSE(HasPanelPassword(kPasswordPlaceholder, u""));
}

} // namespace
} // namespace sx::search
