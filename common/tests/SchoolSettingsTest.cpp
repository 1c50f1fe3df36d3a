/*
 * Checks how the school settings and the class list get from comma-separated lines into the values
 * the programs share. Some tests write a file into the fixture's tree, call the reader without
 * arguments and look at the global it fills, SchoolEnv or ClassListEnv. Others parse bytes
 * straight into a struct of their own, with the options of one program. The globals outlive a
 * read, so the tables reset them before each case, while the missing-file tests fill them first to
 * see what stays.
 */
#include <gtest/gtest.h>

#include "common/SchoolSettings.h"
#include "common/testing/ProgramFixture.h"

namespace {

class SchoolSettingsTest : public sx::testing::ProgramFixture {};

TEST_F(SchoolSettingsTest, SchoolNumberNameAndGrades)
{
    struct Case {
        const char* bytes;
        const char16_t *number3, *name;
        int grades;
    } cases[] = {
        {"1,9\r\n", u"009", u"", 3},
        {"2,x\r\n", u"000", u"x", 3}, // no line 1
        {"01,5\r\n", u"005", u"", 3},
        {"1,1234\r\n", u"234", u"", 3},
        {"1,abc\r\n", u"000", u"", 3},
        {"1,7\r\n1,42\r\n", u"042", u"", 3},    // the later line wins
        {"1,9,\r\n3,12,\r\n", u"009", u"", 12}, // trailing commas
        {"3,0\r\n", u"000", u"", 3},
        {"3,13\r\n", u"000", u"", 3},
        {"3,word\r\n", u"000", u"", 3},
        {"3,1\r\n4,5\r\n5,40\r\n", u"000", u"", 1},
        {"2,\x93\x8c \x8f\xac\r\n", u"000", u"東", 3}, // a half-width blank ends the name
        {"2,\x93\x8c\x8f\xac\x81\x40\x82\x50\x94\x4e\r\n", u"000", u"東小　１年", 3},
        {"1\r\n2\r\n", u"000", u"", 3}, // single fields are skipped
    };
    for (const auto& c : cases) {
        tree.Write(sx::kSchoolSettingsPath, c.bytes);
        sx::SchoolEnv() = sx::SchoolSettings{};
        // A file without a usable line still counts as read: the padded number becomes 000, not
        // the empty text that a missing file leaves.
        ASSERT_EQ(sx::ReadSchoolEnv(), 0) << c.bytes;
        EXPECT_EQ(sx::SchoolEnv().schoolNumber3, c.number3) << c.bytes;
        EXPECT_EQ(sx::SchoolEnv().schoolName, c.name) << c.bytes;
        EXPECT_EQ(sx::SchoolEnv().grades, c.grades) << c.bytes;
        EXPECT_EQ(sx::SchoolEnv().classesPerGrade, 0) << c.bytes; // not the desk's
    }
    tree.Write(sx::kSchoolSettingsPath, "1,12\r\n");
    sx::ReadSchoolEnv();
    EXPECT_EQ(sx::SchoolEnv().schoolNumberText, u"12");
    EXPECT_EQ(sx::SchoolEnv().schoolNumber, 12);
}

TEST_F(SchoolSettingsTest, ThreeDigitsKeepCharactersTwoToFour)
{
    // The values fit 1000 plus the number, cut to characters two to four: 1234 gives 2234 and so
    // 234. For -5 the sum 995 has only three characters, which leaves 95.
    struct Case {
        long long number;
        const char16_t* text;
    } cases[] = {
        {0, u"000"}, {9, u"009"}, {999, u"999"}, {1000, u"000"}, {1234, u"234"}, {-5, u"95"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sx::ThreeDigitSchoolNumber(c.number), c.text) << c.number;
}

TEST_F(SchoolSettingsTest, MissingFileChangesNothing)
{
    sx::SchoolEnv().schoolName = u"前の値";
    EXPECT_EQ(sx::ReadSchoolEnv(), -1);
    EXPECT_EQ(sx::SchoolEnv().schoolName, u"前の値");
    EXPECT_EQ(sx::SchoolEnv().schoolNumber3, u"");
}

TEST_F(SchoolSettingsTest, UserRegisterVariantCapsGradesAndReadsClassSizes)
{
    sx::SchoolSettings s;
    // 15 is cut to 12 here, whereas the default options turn 13 into 3.
    sx::ReadSchoolEnv(sx::SettingsLinesFromBytes("3,15\r\n4,4\r\n5,35\r\n"), s, sx::SchoolEnvOptions::UserRegister());
    EXPECT_EQ(s.grades, 12);
    EXPECT_EQ(s.classesPerGrade, 4);
    EXPECT_EQ(s.pupilsPerClass, 35);
    // The same struct is read into again: this variant accepts 0, which replaces the 12.
    sx::ReadSchoolEnv(sx::SettingsLinesFromBytes("3,0\r\n"), s, sx::SchoolEnvOptions::UserRegister());
    EXPECT_EQ(s.grades, 0);

    sx::SchoolSettings kiosk;
    sx::ReadSchoolEnv(sx::SettingsLinesFromBytes("1,5\r\n3,6\r\n"), kiosk, sx::SchoolEnvOptions::NumberAndName());
    EXPECT_EQ(kiosk.schoolNumber3, u"005");
    EXPECT_EQ(kiosk.grades, 3);
}

TEST_F(SchoolSettingsTest, ClassListTakesEveryLineOfTwoFields)
{
    struct Case {
        const char* bytes;
        std::vector<UnicodeString> numbers, names;
    } cases[] = {
        {"1,\x82\x60\x91\x67\r\n2,B\r\n", {u"1", u"2"}, {u"Ａ組", u"B"}},
        {"1,A\r\n3\r\n2,B\r\n", {u"1", u"2"}, {u"A", u"B"}}, // no comma: skipped
        {",C\r\n", {u""}, {u"C"}},                           // empty class number
        {"01,A,extra\r\n", {u"01"}, {u"A"}},                 // field 0 kept as written
        {"", {}, {}},
    };
    for (const auto& c : cases) {
        tree.Write(sx::kClassListPath, c.bytes);
        sx::ClassListEnv() = sx::ClassList{};
        ASSERT_EQ(sx::ReadClassList(), 0) << c.bytes;
        EXPECT_EQ(sx::ClassListEnv().numbers, c.numbers) << c.bytes;
        EXPECT_EQ(sx::ClassListEnv().names, c.names) << c.bytes;
        EXPECT_EQ(sx::ClassListEnv().count, static_cast<int>(c.names.size())) << c.bytes;
        EXPECT_TRUE(sx::ClassListEnv().present) << c.bytes;
    }
}

TEST_F(SchoolSettingsTest, MissingClassListEmptiesTheListsAndKeepsTheFlag)
{
    sx::ClassListEnv().numbers = {u"1"};
    sx::ClassListEnv().names = {u"A"};
    sx::ClassListEnv().count = 1;
    sx::ClassListEnv().present = true;
    // The result is 0 for an existing file too, and the flag may date from an earlier read, so
    // neither tells that the file is missing.
    EXPECT_EQ(sx::ReadClassList(), 0);
    EXPECT_TRUE(sx::ClassListEnv().names.empty());
    EXPECT_TRUE(sx::ClassListEnv().numbers.empty());
    EXPECT_EQ(sx::ClassListEnv().count, 0);
    EXPECT_TRUE(sx::ClassListEnv().present);
}

TEST_F(SchoolSettingsTest, UserRegisterClassListKeepsNumbersUpToTwenty)
{
    sx::ClassList classes;
    const auto reg = sx::ClassListOptions::UserRegister();
    // The result tells whether a class was kept. 20 is the last number accepted, and the next read
    // drops A although it keeps nothing itself.
    EXPECT_EQ(sx::ReadClassList(sx::SettingsLinesFromBytes("20,A\r\n21,B\r\n"), classes, reg), 1);
    EXPECT_EQ(classes.names, std::vector<UnicodeString>{u"A"});
    EXPECT_EQ(sx::ReadClassList(sx::SettingsLinesFromBytes("21,B\r\n"), classes, reg), 0);
    EXPECT_EQ(classes.count, 0);
}

} // namespace
