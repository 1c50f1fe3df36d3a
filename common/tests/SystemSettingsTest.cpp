/*
 * Checks how the numbered lines of the system settings file become the lock mode, the barcode
 * layouts and the single switches, and how the desk panel words them. Read writes the bytes,
 * clears the state and runs the reader, whose effects then show in three places: SystemEnv,
 * Locking and the message boxes. A fourth, the login switch in TerminalEnv, is left to the tests
 * to set beforehand. The reader ends with a check for a barcode length, so cases about other lines
 * add kBookLine to get past it. The last test runs the option sets of other programs, which differ
 * in the lines they take, their checks and their results.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include <string>
#include <vector>
#include "common/LockFiles.h"
#include "common/SystemSettings.h"
#include "common/TerminalSettings.h"
#include "common/UiHooks.h"
#include "platform/FileIO.h"
#include "platform/Paths.h"
#include "common/testing/ProgramFixture.h"

namespace {

// Enough for the digits check, so the line under test decides the rest.
const std::string kBookLine = "4,0,10,1,1,2,3,5,6,0,0,0,0,0\r\n";

class SystemSettingsTest : public sx::testing::ProgramFixture {
protected:
    // The texts of the boxes shown since the last Read.
    std::vector<UnicodeString> Messages() const
    {
        std::vector<UnicodeString> texts;
        for (const auto& box : boxes)
            texts.push_back(box.text);
        return texts;
    }

    // Starts each read from default settings, default locking and no boxes, so that a case cannot
    // pass on what an earlier one left. TerminalEnv is not reset, which the login test relies on.
    // Tests for a missing or unreadable file call ReadSystemEnv directly, because this helper
    // would create the file.
    int Read(const std::string& bytes, const sx::SystemEnvOptions& options = {})
    {
        tree.Write(sx::kSystemSettingsPath, bytes);
        sx::SystemEnv() = sx::SystemSettings{};
        sx::Locking() = sx::LockConfig{};
        boxes.clear();
        return sx::ReadSystemEnv(options);
    }
};

TEST_F(SystemSettingsTest, LockLineBoundsTheWaitAndSetsLocking)
{
    struct Case {
        const char* line;
        int mode, wait;
    } cases[] = {
        {"3,2,\r\n", 2, 5}, // no wait field
        {"3,2\r\n", 2, 5},
        {"3,-1,45,\r\n", 0, 30},
        {"3,1,0,\r\n", 1, 5},
        {"3,3,30,\r\n", 3, 30},
        {"3,7,1,\r\n", 7, 1}, // no upper bound on the mode
        {"03,2,3,\r\n", 2, 3},
        {"3,2,3,\r\n3,1\r\n", 1, 3},  // the later line overwrites only what it carries
        {"3,2,3,\r\n3,1,\r\n", 1, 5}, // a trailing comma carries an empty wait
        {"3,x,y,\r\n", 0, 5},
        {"", 0, 0}, // no line 3: single terminal, wait 0
    };
    for (const auto& c : cases) {
        ASSERT_EQ(Read(c.line + kBookLine), 0) << c.line;
        EXPECT_EQ(sx::SystemEnv().lockMode, c.mode) << c.line;
        EXPECT_EQ(sx::SystemEnv().lockWait, c.wait) << c.line;
        // The lock values are held twice, in SystemEnv and in Locking, and a read must set both
        // alike.
        EXPECT_EQ(sx::Locking().mode, c.mode) << c.line;
        EXPECT_EQ(sx::Locking().wait, c.wait) << c.line;
    }
}

TEST_F(SystemSettingsTest, BarcodeLinesWalkUntilTheFirstEmptyField)
{
    ASSERT_EQ(Read(kBookLine), 0);
    // Fields 1 and 2 are the mode and the total digits. Then come pairs of start and length: kind
    // in 3 and 4, school in 5 and 6, item in 7 and 8. A 0 is a value like others and does not end
    // the walk.
    const sx::BookBarcodeLayout& b = sx::SystemEnv().book;
    EXPECT_EQ((std::vector<int>{b.mode, b.totalDigits, b.kindStart, b.kindLength, b.schoolStart, b.schoolLength,
                                b.itemStart, b.itemLength}),
              (std::vector<int>{0, 10, 1, 1, 2, 3, 5, 6}));
    EXPECT_TRUE(Messages().empty());

    ASSERT_EQ(Read("4,4,9,1,1,2,3,5,5,0,A,\r\n"), 0);
    EXPECT_EQ(sx::SystemEnv().book.mode, 4);
    EXPECT_EQ(sx::SystemEnv().book.totalDigits, 9);
    EXPECT_EQ(sx::SystemEnv().book.itemLength, 5);
    EXPECT_EQ(sx::SystemEnv().book.identification, u"A");

    // Field 10 holds A as in the read before, but it is no longer reached, so the identification
    // stays empty.
    ASSERT_EQ(Read("4,4,9,1,1,2,3,5,5,,A\r\n"), 0); // empty field 9 ends the walk
    EXPECT_EQ(sx::SystemEnv().book.itemLength, 5);
    EXPECT_EQ(sx::SystemEnv().book.identification, u"");

    // The user line has two more pairs than the book line, id before the school and year after it,
    // and its number pair sits in fields 11 and 12. The texts follow from field 14 on. No book
    // line is given, so the user's 8 digits alone satisfy the length check.
    ASSERT_EQ(Read("5,3,8,1,1,2,1,3,3,6,1,7,2,0,ID,P,S,G,X\r\n"), 0);
    const sx::UserBarcodeLayout& u = sx::SystemEnv().user;
    EXPECT_EQ((std::vector<int>{u.mode, u.totalDigits, u.kindStart, u.kindLength, u.idStart, u.idLength, u.schoolStart,
                                u.schoolLength, u.yearStart, u.yearLength, u.numberStart, u.numberLength}),
              (std::vector<int>{3, 8, 1, 1, 2, 1, 3, 3, 6, 1, 7, 2}));
    EXPECT_EQ(u.identification, u"ID");
    EXPECT_EQ(u.pupilCode, u"P");
    EXPECT_EQ(u.staffCode, u"S");
    EXPECT_EQ(u.generalCode, u"G");
}

TEST_F(SystemSettingsTest, WithoutTotalDigitsShowsTheMessageAndReturnsMinusTwo)
{
    // One total above zero, from either the book or the user line, is enough. If both are missing,
    // the read shows one box and returns -2.
    struct Case {
        const char* bytes;
        int result;
    } cases[] = {
        {"4,2,,5,1\r\n", -2},          // field 2 empty: only the mode is taken
        {"1,1,\r\n3,2,4,\r\n", -2},    // only lines 1 and 3
        {"4,2,,5,1\r\n5,0,7,\r\n", 0}, // the user line gives it
        {"", -2},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Read(c.bytes), c.result) << c.bytes;
        if (c.result == -2) {
            ASSERT_EQ(Messages().size(), 1u) << c.bytes;
            EXPECT_EQ(Messages()[0], sx::kNoDigitsMessage);
        } else {
            EXPECT_TRUE(Messages().empty()) << c.bytes;
        }
    }
    // The check comes after the lines have been stored, so a result of -2 does not mean that
    // nothing changed. The mode 2 is kept, while the 5 behind the empty field 2 never reaches
    // kindStart.
    Read("4,2,,5,1\r\n3,2,4,\r\n");
    EXPECT_EQ(sx::SystemEnv().book.mode, 2);
    EXPECT_EQ(sx::SystemEnv().book.kindStart, 0);
    EXPECT_EQ(sx::Locking().mode, 2); // taken all the same
    EXPECT_EQ(sx::Locking().wait, 4);
}

TEST_F(SystemSettingsTest, MissingFileChangesNothingAndShowsNothing)
{
    sx::SystemEnv().lockMode = 3;
    sx::Locking().mode = 3;
    sx::TerminalEnv().loginMode = 1;
    EXPECT_EQ(sx::ReadSystemEnv(), -2);
    EXPECT_EQ(sx::SystemEnv().lockMode, 3);
    EXPECT_EQ(sx::Locking().mode, 3);
    EXPECT_EQ(sx::TerminalEnv().loginMode, 1);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(SystemSettingsTest, AFileThatCannotBeReadShowsItsErrorAndChangesNothing)
{
    const std::filesystem::path path = plat::ResolvePath(sx::kSystemSettingsPath);
    // A FIFO is a name that exists but holds no settings. A plain blocking open for reading would
    // wait here for a writer, so the reader has to turn it down without hanging.
    ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
    sx::SystemEnv().lockMode = 3;
    sx::Locking().mode = 3;
    EXPECT_EQ(sx::ReadSystemEnv(), sx::kSettingsUnreadable) << "not as a missing file";
    EXPECT_EQ(sx::ReadSystemEnv(sx::SystemEnvOptions::Cataloguing()), sx::kSettingsUnreadable);
    EXPECT_EQ(sx::SystemEnv().lockMode, 3);
    EXPECT_EQ(sx::Locking().mode, 3);
    // One box for each of the two reads: the cataloguing options report the error as the default
    // ones do.
    ASSERT_EQ(Messages().size(), 2u);
    EXPECT_TRUE(plat::StartsWith(Messages()[0], u"ファイル \"\\SHELVXGYO\\SXI\\wsysenv41.txt\" を開けません。\n"));
    // symlink_status looks at the name itself, which shows that the reader neither removed nor
    // replaced it.
    EXPECT_EQ(std::filesystem::symlink_status(path).type(), std::filesystem::file_type::fifo);
}

TEST_F(SystemSettingsTest, SingleValueLines)
{
    struct Case {
        const char* line;
        int level;
        bool webOff;
        int rule;
        bool updateOff, local;
    } cases[] = {
        {"6,\r\n", 3, false, 0, false, false},
        {"6,2x,\r\n", 2, false, 0, false, false},
        {"6,-1,\r\n", 3, false, 0, false, false}, // '-' lies before '0'
        {"6,9,\r\n", 3, false, 0, false, false},
        {"6,0,\r\n", 0, false, 0, false, false},
        {"7,01,\r\n", 0, false, 0, false, false},       // exactly "1" only
        {"7,1,\r\n7,0,\r\n", 0, true, 0, false, false}, // another value leaves it on
        {"8,6\r\n", 0, false, 6, false, false},
        {"8,9,\r\n8,7\r\n", 0, false, 0, false, false},
        {"8,8\r\n", 0, false, 8, false, false},
        {"9,1,\r\n10,1,\r\n", 0, false, 0, true, true},
        {"9,2,\r\n10,x,\r\n", 0, false, 0, false, false},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(Read(c.line + kBookLine), 0) << c.line;
        const sx::SystemSettings& s = sx::SystemEnv();
        EXPECT_EQ(s.webDataLevel, c.level) << c.line;
        EXPECT_EQ(s.webCommunicationOff, c.webOff) << c.line;
        EXPECT_EQ(s.trailingDigitsRule, c.rule) << c.line;
        EXPECT_EQ(s.updateCheckOff, c.updateOff) << c.line;
        EXPECT_EQ(s.localManual, c.local) << c.line;
    }
}

TEST_F(SystemSettingsTest, MenuLoginZeroOrMissingClearsTheTerminalSwitch)
{
    struct Case {
        const char* line;
        bool loginKept;
    } cases[] = {
        {"1,1,\r\n", true}, {"1,2,\r\n", true}, {"1,0,\r\n", false}, {"1,x,\r\n", false}, {"", false},
    };
    for (const auto& c : cases) {
        sx::TerminalEnv().loginMode = 1;
        Read(c.line + kBookLine);
        EXPECT_EQ(sx::TerminalEnv().LoginOn(), c.loginKept) << c.line;
    }
}

TEST_F(SystemSettingsTest, DeskPanelTexts)
{
    // The same mode number can mean different things on the two lines: 3 is the six-digit V3
    // layout for books but the custom one for users, and 4 is custom for books but standard for
    // users. Numbers without a text of their own, such as 7 and -1, are shown as standard.
    struct Case {
        const char* bytes;
        const char16_t *bookMode, *bookLayout, *userMode, *userLayout;
        bool bookCustom, userCustom;
    } cases[] = {
        {"4,0,10,\r\n5,0,10,\r\n", u"標準10桁モード", u"資料バーコード=標準10桁", u"標準10桁モード",
         u"利用者バーコード=標準10桁", false, false},
        {"4,1,7,\r\n5,1,7,\r\n", u"標準7桁モード", u"資料バーコード=標準7桁", u"標準7桁モード",
         u"利用者バーコード=標準7桁", false, false},
        {"4,2,10,\r\n5,2,6,\r\n", u"V3互換10桁モード", u"資料バーコード=V3互換10桁", u"V3互換6桁モード",
         u"利用者バーコード=V3互換6桁", false, false},
        {"4,3,6,\r\n5,3,6,\r\n", u"V3互換6桁モード", u"資料バーコード=V3互換6桁", u"カスタム設定",
         u"利用者バーコード=カスタム設定", false, true},
        {"4,4,9,\r\n5,4,9,\r\n", u"カスタム設定", u"資料バーコード=カスタム設定", u"標準10桁モード",
         u"利用者バーコード=標準10桁", true, false},
        {"4,7,9,\r\n5,-1,9,\r\n", u"標準10桁モード", u"資料バーコード=標準10桁", u"標準10桁モード",
         u"利用者バーコード=標準10桁", false, false},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(Read(c.bytes), 0) << c.bytes;
        const sx::BarcodePanelTexts t = sx::DeskBarcodePanel(sx::SystemEnv());
        EXPECT_EQ(t.bookMode, c.bookMode) << c.bytes;
        EXPECT_EQ(t.bookLayout, c.bookLayout) << c.bytes;
        EXPECT_EQ(t.userMode, c.userMode) << c.bytes;
        EXPECT_EQ(t.userLayout, c.userLayout) << c.bytes;
        EXPECT_EQ(t.bookCustomVisible, c.bookCustom) << c.bytes;
        EXPECT_EQ(t.userCustomVisible, c.userCustom) << c.bytes;
    }
    // The fallback to the standard text is only for display; the setting still holds the number
    // from the file.
    EXPECT_EQ(sx::SystemEnv().book.mode, 7); // kept as read

    ASSERT_EQ(Read("4,4,9,1,1,2,3,5,5,0,A\r\n5,0,10,1,1,1,1,2,3,5,2,7,4\r\n8,9\r\n10,1\r\n"), 0);
    const sx::BarcodePanelTexts t = sx::DeskBarcodePanel(sx::SystemEnv());
    // The numbers are fields 2 to 8 of the book line and, below, 2 to 12 of the user line, in file
    // order and turned into text. The mode in field 1 is left out.
    EXPECT_EQ(t.bookNumbers, (std::array<UnicodeString, 7>{u"9", u"1", u"1", u"2", u"3", u"5", u"5"}));
    EXPECT_EQ(t.userNumbers,
              (std::array<UnicodeString, 11>{u"10", u"1", u"1", u"1", u"1", u"2", u"3", u"5", u"2", u"7", u"4"}));
    EXPECT_TRUE(t.trailingDigits.lastSix);
    EXPECT_FALSE(t.trailingDigits.lastFive);
    EXPECT_TRUE(t.trailingDigits.always);
    EXPECT_TRUE(t.manualMarked);

    // This local array hides the fixture's boxes for the rest of the test. Rules 8 and 9 mark the
    // same box as 5 and 6 and add the always mark; 7 marks nothing.
    struct Boxes {
        int rule;
        bool six, five, always;
    } boxes[] = {
        {0, false, false, false}, {5, false, true, false}, {6, true, false, false},
        {8, false, true, true},   {9, true, false, true},  {7, false, false, false},
    };
    for (const auto& b : boxes) {
        const sx::TrailingDigitsBoxes got = sx::TrailingDigitsChecks(b.rule);
        EXPECT_EQ(got.lastSix, b.six) << b.rule;
        EXPECT_EQ(got.lastFive, b.five) << b.rule;
        EXPECT_EQ(got.always, b.always) << b.rule;
    }
}

TEST_F(SystemSettingsTest, VariantsOfOtherPrograms)
{
    // The kiosk: no barcode lines, no digits check.
    EXPECT_EQ(Read("3,3\r\n4,4,9\r\n", sx::SystemEnvOptions::Kiosk()), 0);
    EXPECT_EQ(sx::Locking().mode, 3);
    EXPECT_EQ(sx::Locking().wait, 5);
    EXPECT_EQ(sx::SystemEnv().book.mode, 0);
    EXPECT_TRUE(Messages().empty());

    // The user register: only the user line's total digits count.
    EXPECT_EQ(Read(kBookLine, sx::SystemEnvOptions::UserRegister()), -2);
    EXPECT_EQ(Read("5,3,8,1,1,2,1,3,3,6,1,7,2,C7\r\n", sx::SystemEnvOptions::UserRegister()), 0);
    EXPECT_EQ(sx::SystemEnv().user.customNumber, u"C7");

    // The cataloguing program: empty fields skipped, seven of eight layout numbers
    // needed, a custom layout needs its number or identification.
    const auto catalogue = sx::SystemEnvOptions::Cataloguing();
    // A total of 10 is there, yet the result is the same as for no digits, because the other
    // layout numbers are missing.
    EXPECT_EQ(Read("4,0,10\r\n", catalogue), -2);
    EXPECT_EQ(Messages(), std::vector<UnicodeString>{sx::kNoDigitsMessage});
    // One empty field leaves seven numbers, so the first check passes. The read then fails on the
    // custom layout of mode 4, which has neither a number nor an identification. With X in field
    // 10 the next read succeeds, where the default walk would stop at the empty field 9.
    EXPECT_EQ(Read("4,4,9,,1,2,3,5,5\r\n", catalogue), -3);
    EXPECT_EQ(Messages(), std::vector<UnicodeString>{sx::kNoCustomNumberMessage});
    EXPECT_EQ(sx::SystemEnv().book.itemLength, 5); // read past the empty field
    EXPECT_EQ(Read("4,4,9,1,1,2,3,5,5,,X\r\n", catalogue), 0);
    // The fallbacks differ from the default reader: an empty value or a letter gives 2 instead of
    // 3, and 4 gives 0.
    struct Level {
        const char* line;
        int level;
    } levels[] = {
        {"6,4\r\n", 0}, {"6,3\r\n", 3}, {"6,1\r\n", 1}, {"6,x\r\n", 2}, {"6,\r\n", 2},
    };
    for (const auto& l : levels) {
        EXPECT_EQ(Read(kBookLine + l.line, catalogue), 0);
        EXPECT_EQ(sx::SystemEnv().webDataLevel, l.level) << l.line;
    }
    plat::DeleteFile(sx::kSystemSettingsPath);
    // This variant returns -1 for a missing file, where the default options return -2.
    EXPECT_EQ(sx::ReadSystemEnv(catalogue), -1);
}

} // namespace
