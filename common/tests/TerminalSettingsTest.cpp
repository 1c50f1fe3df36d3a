/*
 * Checks how the terminal's own settings are read from key and value lines, and what happens when
 * the file is missing or cannot be read. ReadTerminalEnv without arguments loads the file and
 * fills the global TerminalEnv. LoadSettingsLines is the quiet step that only reports how loading
 * went, and the overload with lines and options fills a struct of the caller. An existing file
 * resets the values it does not carry, while a missing or unreadable one leaves them alone, so the
 * tests plant a value first and see whether it survives.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "common/TerminalSettings.h"
#include "common/testing/ProgramFixture.h"
#include "platform/Paths.h"

namespace {

class TerminalSettingsTest : public sx::testing::ProgramFixture {};

TEST_F(TerminalSettingsTest, DeskTakesKeysOneFourFiveNine)
{
    // Key 1 is the terminal number, 4 the touch mode, 5 the login mode and 9 the spreadsheet kind.
    // Keys are compared as numbers, so 01 is key 1. Text that is no number gives the value 0.
    struct Case {
        const char* bytes;
        int terminal, touch, login, spreadsheet;
    } cases[] = {
        {"1,3\r\n", 3, 0, 0, 0},
        {"1, 5\r\n", 5, 0, 0, 0}, // the blank is a separator, not a value
        {"01,2\r\n", 2, 0, 0, 0},
        {"1,2\r\n1,7\r\n", 7, 0, 0, 0}, // the later line wins
        {"4,1\r\n1,7\r\n5,1\r\n9,1\r\n", 7, 1, 1, 1},
        {"1,4,\r\n", 4, 0, 0, 0}, // trailing comma: an empty third field
        {"1,abc\r\n4,x\r\n", 0, 0, 0, 0},
        {"1\r\n\r\n,5\r\nx,6\r\n", 0, 0, 0, 0}, // one field, empty line, empty key, key 0
        {"2,1\r\n3,4\r\n6,1\r\n7,1\r\n8,3\r\n", 0, 0, 0, 0},
        {"1,12\n4,2\n", 12, 2, 0, 0}, // LF only; values are not bounded
        {"", 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        tree.Write(sx::kTerminalSettingsPath, c.bytes);
        sx::TerminalEnv() = sx::TerminalSettings{};
        sx::TerminalEnv().terminalNumber = 99; // an existing file resets what it does not carry
        ASSERT_EQ(sx::ReadTerminalEnv(), 0) << c.bytes;
        const sx::TerminalSettings& t = sx::TerminalEnv();
        EXPECT_EQ(t.terminalNumber, c.terminal) << c.bytes;
        EXPECT_EQ(t.touchMode, c.touch) << c.bytes;
        EXPECT_EQ(t.loginMode, c.login) << c.bytes;
        EXPECT_EQ(t.spreadsheetKind, c.spreadsheet) << c.bytes;
        // The table gives these settings' keys only positive values, so a single one taken by
        // mistake would make the sum differ from 0.
        EXPECT_EQ(t.startMenu + t.categoryPage + t.clockMode + t.imageBackupMode + t.backupSet, 0) << c.bytes;
    }
}

TEST_F(TerminalSettingsTest, SwitchesAreOnOnlyForOne)
{
    tree.Write(sx::kTerminalSettingsPath, "4,01\r\n5,2\r\n9,1\r\n");
    ASSERT_EQ(sx::ReadTerminalEnv(), 0);
    EXPECT_TRUE(sx::TerminalEnv().TouchOn()); // "01" reads as the value 1
    // The stored value is 2, which is not 0 but still does not switch the login on.
    EXPECT_FALSE(sx::TerminalEnv().LoginOn());
    EXPECT_EQ(sx::TemplateExtension(sx::TerminalEnv()), u".ods");
    sx::TerminalEnv().spreadsheetKind = 2;
    EXPECT_EQ(sx::TemplateExtension(sx::TerminalEnv()), u".xls");
}

TEST_F(TerminalSettingsTest, MissingFileLeavesValuesAndReportsMinusOne)
{
    sx::TerminalEnv().terminalNumber = 6;
    sx::TerminalEnv().loginMode = 1;
    EXPECT_EQ(sx::ReadTerminalEnv(), -1);
    EXPECT_EQ(sx::TerminalEnv().terminalNumber, 6);
    EXPECT_EQ(sx::TerminalEnv().loginMode, 1);
}

// A name that exists but cannot be read is not "missing": the readers show
// the file error and go on as without the file, and the name is left alone.
TEST_F(TerminalSettingsTest, AFileThatCannotBeReadIsShownAndNotTakenForMissing)
{
    namespace fs = std::filesystem;
    const fs::path path = plat::ResolvePath(sx::kTerminalSettingsPath);
    // The cases create the name with plain system calls, which fail if the parent folder does not
    // exist.
    fs::create_directories(path.parent_path());
    struct Case {
        const char* kind;
        // Makes the name in one unreadable form and returns false if that could not be done, in
        // which case the loop skips the entry.
        bool (*make)(const fs::path&);
    } cases[] = {
        {"dangling link",
         [](const fs::path& p) { return ::symlink("/nonexistent/share/wtanmatu.txt", p.c_str()) == 0; }},
        {"FIFO", [](const fs::path& p) { return ::mkfifo(p.c_str(), 0644) == 0; }},
        {"folder", [](const fs::path& p) { return fs::create_directory(p); }},
        {"no read rights",
         [](const fs::path& p) {
             // The temporary stream is closed at the end of this statement, so the text is written
             // before the rights are taken away.
             std::ofstream(p) << "1,3\r\n";
             return ::geteuid() != 0 && ::chmod(p.c_str(), 0) == 0;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        std::error_code ec;
        // Clears the previous kind, because symlink, mkfifo and create_directory do not replace an
        // existing name. On the first pass there is nothing to remove, and the error code keeps
        // that from throwing.
        fs::remove_all(path, ec);
        if (!c.make(path))
            continue; // rights do not stop root
        boxes.clear();
        sx::TerminalEnv().terminalNumber = 6;

        plat::TStringList lines;
        int err = 0;
        EXPECT_EQ(sx::LoadSettingsLines(sx::kTerminalSettingsPath, lines, &err), sx::SettingsLoad::Unreadable);
        EXPECT_NE(err, 0);
        // Opening a dangling link normally gives ENOENT, the code for a missing file, so the
        // loader has to report another error for it.
        EXPECT_NE(err, ENOENT);
        EXPECT_TRUE(boxes.empty()) << "the quiet step shows nothing";

        EXPECT_EQ(sx::ReadTerminalEnv(), sx::kSettingsUnreadable) << "not missing";
        EXPECT_EQ(sx::TerminalEnv().terminalNumber, 6);
        // The quiet load added no box, so this one comes from ReadTerminalEnv alone.
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].caption, u"エラー");
        EXPECT_TRUE(plat::StartsWith(boxes[0].text, u"ファイル \"C:\\SX41LENV\\wtanmatu.txt\" を開けません。\n"))
            << plat::ToUtf8(boxes[0].text);
        // symlink_status does not follow links; status would report the dangling link as not found
        // although its name is still there.
        EXPECT_TRUE(fs::symlink_status(path).type() != fs::file_type::not_found) << "left where it was";
    }
    ::chmod(path.c_str(), 0600);
}

TEST_F(TerminalSettingsTest, VariantsTakeTheirOwnKeys)
{
    // The order matters: key 1 comes twice, and its second line stands after keys 1, 4 and 9 have
    // all been given. A variant that reads to the end gets 5, one that stops early gets 2.
    const auto lines = sx::SettingsLinesFromBytes("5,1\r\n1,2\r\n4,1\r\n9,1\r\n1,5\r\n");

    sx::TerminalSettings catalogue;
    sx::ReadTerminalEnv(lines, catalogue, sx::TerminalEnvOptions::Cataloguing());
    EXPECT_EQ(catalogue.terminalNumber, 5);
    EXPECT_EQ(catalogue.touchMode, 1);
    // Key 5 is in the lines, but the cataloguing options do not take it, nor key 9.
    EXPECT_EQ(catalogue.loginMode, 0);
    EXPECT_EQ(catalogue.spreadsheetKind, 0);

    // The user register stops once 1, 4 and 9 are set: the first line of key 1 wins.
    sx::TerminalSettings reg;
    sx::ReadTerminalEnv(lines, reg, sx::TerminalEnvOptions::UserRegister());
    EXPECT_EQ(reg.terminalNumber, 2);
    EXPECT_EQ(reg.touchMode, 1);
    EXPECT_EQ(reg.spreadsheetKind, 1);
    EXPECT_EQ(reg.loginMode, 0);

    sx::TerminalSettings partial;
    sx::ReadTerminalEnv(sx::SettingsLinesFromBytes("1,3\r\n"), partial, sx::TerminalEnvOptions::UserRegister());
    EXPECT_EQ(partial.terminalNumber, 3);
    // The user register marks a key that was not given with -1, where the desk's reader leaves 0,
    // so an absent key can be told from a written 0.
    EXPECT_EQ(partial.touchMode, -1); // never given
    EXPECT_EQ(partial.spreadsheetKind, -1);
}

} // namespace
