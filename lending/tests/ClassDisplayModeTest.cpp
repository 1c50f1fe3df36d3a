/*
 * Checks how a class text is cut for display and how the chosen display mode is kept between
 * starts. The mode in use lives in ClassDisplayModeEnv(); SaveClassDisplayMode writes it to a
 * small file and ReadClassDisplayMode sets it again from there. Changing the mode alone leaves the
 * file as it was.
 */
#include "lending/ClassDisplayMode.h"

#include <gtest/gtest.h>

#include "lending/tests/LendingFixture.h"

namespace {

using namespace sx::lending;

class ClassDisplayModeTest : public fixture::LendingFixture {};

TEST_F(ClassDisplayModeTest, FormatsByTheFirstColon)
{
    struct Case {
        const char16_t* text;
        int mode;
        const char16_t* shown;
    };
    // Mode 1 shows what follows the first colon, mode 2 what precedes it, so 2:1:A gives 1:A or 2.
    // Without a colon the whole text is shown; an empty part stays empty.
    const Case cases[] = {{u"3:B組", 0, u"3:B組"}, {u"3:B組", 1, u"B組"}, {u"3:B組", 2, u"3"},
                          {u"2:1:A", 1, u"1:A"},   {u"2:1:A", 2, u"2"},   {u"3", 1, u"3"},
                          {u"B組", 2, u"B組"},     {u":B", 2, u""},       {u"3:", 1, u""}};
    for (const Case& c : cases)
        EXPECT_EQ(FormatClassText(c.text, c.mode), UnicodeString(c.shown)) << plat::ToUtf8(c.text) << c.mode;
}

TEST_F(ClassDisplayModeTest, ASavedChoiceHoldsAtTheNextStart)
{
    ClassDisplayModeEnv() = kClassNameOnly;
    ASSERT_EQ(SaveClassDisplayMode(), 0);
    EXPECT_EQ(tree.Read(kClassDisplayModePath), "1\r\n");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, u"設定を保存しました。");

    // A choice not saved is never written, and is gone at the next start.
    ClassDisplayModeEnv() = kClassNumberOnly;
    EXPECT_EQ(tree.Read(kClassDisplayModePath), "1\r\n");
    ReadClassDisplayMode();
    EXPECT_EQ(ClassDisplayModeEnv(), kClassNameOnly);
}

TEST_F(ClassDisplayModeTest, OnlyAnExactDigitChooses)
{
    // The first line has to be exactly 1 or 2, with or without a line end; a space, another digit
    // or an empty first line gives 0.
    const std::pair<const char*, int> cases[] = {{"2\r\n", 2}, {"1", 1}, {" 1\r\n", 0},   {"1 \r\n", 0},
                                                 {"3\r\n", 0}, {"", 0},  {"\r\n1\r\n", 0}};
    for (const auto& [bytes, mode] : cases) {
        // Reset so that no case passes on the mode the one before it left.
        ClassDisplayModeEnv() = kClassWhole;
        tree.Write(kClassDisplayModePath, bytes);
        ReadClassDisplayMode();
        EXPECT_EQ(ClassDisplayModeEnv(), mode) << bytes;
    }
}

TEST_F(ClassDisplayModeTest, ASaveThatFailsShowsTheErrorAndKeepsTheMode)
{
    // Without its folder the setting file cannot be written.
    std::filesystem::remove_all(tree.DriveC() / "SX41LENV");
    ClassDisplayModeEnv() = kClassNumberOnly;
    EXPECT_NE(SaveClassDisplayMode(), 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find(u"kumihyouzi.txt"), UnicodeString::npos);
    EXPECT_EQ(ClassDisplayModeEnv(), kClassNumberOnly);
}

} // namespace
