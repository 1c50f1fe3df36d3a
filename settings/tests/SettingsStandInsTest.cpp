// The stand-ins of the school, system and terminal settings programs, as the
// easy settings program's hand-over and the menus start them.
#include <gtest/gtest.h>

#include "common/SchoolSettings.h"
#include "common/SystemSettings.h"
#include "common/TerminalSettings.h"
#include "platform/Encoding.h"
#include "platform/Process.h"
#include "platform/testing/TempTree.h"
#include "settings/SchoolSettingsStore.h"
#include "settings/SystemSettingsStore.h"
#include "settings/TerminalSettingsStore.h"
#include "settings/tests/UnreadableFiles.h"

namespace {

// The same CR LF after each line, the last included, that the programs are expected to write, so
// whole files can be compared.
std::string Bytes(const std::vector<UnicodeString>& lines)
{
    UnicodeString text;
    for (const UnicodeString& line : lines)
        text += line + u"\r\n";
    return plat::Utf16ToCp932(text);
}

// One program with the menu number it accepts, the file it looks after and the lines it must write
// when that file is missing.
struct StandIn {
    const char16_t* program;
    const char16_t* menu;
    const char16_t* path;
    std::vector<UnicodeString> defaults;
};

// The defaults come from the same functions the settings stores offer, so a change there moves the
// expected bytes along with it.
std::vector<StandIn> StandIns()
{
    return {{u"sx41school", u"14", sx::kSchoolSettingsPath, sx::SchoolEnvDefaultLines()},
            {u"sx41system", u"15", sx::kSystemSettingsPath, sx::SystemEnvDefaultLines()},
            {u"sx41tanmatu", u"16", sx::kTerminalSettingsPath, sx::TerminalEnvDefaultLines()}};
}

TEST(SettingsStandInsTest, AMissingFileGetsTheWritersDefaults)
{
    for (const StandIn& s : StandIns()) {
        // A new tree for each program, so that no settings file left by the one before can count
        // as already there.
        plat::testing::TempTree tree;
        // Checked first so that a program which was not built or not found is reported by name,
        // and not as a puzzling exit code.
        ASSERT_FALSE(plat::FindProgram(s.program).empty()) << plat::ToUtf8(s.program);
        // The menu number is followed by a second argument here, while the tests below pass the
        // number alone. Both forms must be accepted.
        EXPECT_EQ(plat::StartProgram(s.program, UnicodeString(s.menu) + u" 0", plat::StartMode::Wait), 0);
        EXPECT_EQ(tree.Read(s.path), Bytes(s.defaults)) << plat::ToUtf8(s.program);
    }
}

TEST(SettingsStandInsTest, AnExistingFileIsLeftAlone)
{
    for (const StandIn& s : StandIns()) {
        plat::testing::TempTree tree;
        // A line that is not the full set of defaults, so any rewriting or filling in of missing
        // keys would show in the bytes.
        tree.Write(s.path, "1,7\r\n");
        EXPECT_EQ(plat::StartProgram(s.program, s.menu, plat::StartMode::Wait), 0);
        EXPECT_EQ(tree.Read(s.path), "1,7\r\n") << plat::ToUtf8(s.program);
    }
}

TEST(SettingsStandInsTest, ANameThatCannotBeReadIsAnErrorAndLeftAlone)
{
    for (const StandIn& s : StandIns()) {
        plat::testing::TempTree tree;
        ASSERT_TRUE(settings_test::MakeUnreadable(s.path, settings_test::Unreadable::DanglingLink));
        const std::string before = settings_test::Snapshot(s.path);
        // Exit code 3 is kept apart from the 2 for a wrong menu number, so a caller can tell the
        // two failures from each other.
        EXPECT_EQ(plat::StartProgram(s.program, s.menu, plat::StartMode::Wait), 3) << plat::ToUtf8(s.program);
        EXPECT_EQ(settings_test::Snapshot(s.path), before) << plat::ToUtf8(s.program);
    }
}

TEST(SettingsStandInsTest, AnotherMenuNumberIsRefused)
{
    for (const StandIn& s : StandIns()) {
        plat::testing::TempTree tree;
        // Both a foreign number and no number at all end with 2. The program must refuse before it
        // touches its file, as the check for the path shows.
        EXPECT_EQ(plat::StartProgram(s.program, u"53", plat::StartMode::Wait), 2) << plat::ToUtf8(s.program);
        EXPECT_EQ(plat::StartProgram(s.program, u"", plat::StartMode::Wait), 2) << plat::ToUtf8(s.program);
        EXPECT_FALSE(tree.Exists(s.path));
    }
}

} // namespace
