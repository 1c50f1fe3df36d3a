/*
 * Checks how a desktop shortcut is made: the folder lookup, the text of the desktop entry, the
 * file name and the final write. The lookup depends on HOME and XDG_CONFIG_HOME, so its test
 * points them into a temporary tree and restores them afterwards. The text and name tests compare
 * strings and need no files.
 */
#include "settings/DesktopShortcut.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <fstream>

#include "platform/testing/TempTree.h"

namespace {

namespace fs = std::filesystem;

// Sets a variable, or removes it when value is null, and puts the former situation back at the end
// of the scope. Objects for the same name can be nested, because destruction in reverse order
// undoes the latest change first. The name is kept as a pointer and has to outlive the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : m_name(name)
    {
        // The old value is copied, since a later setenv may invalidate what getenv returned. m_had
        // separates an unset variable from one set to an empty string.
        if (const char* old = std::getenv(name))
            m_old = old, m_had = true;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnv()
    {
        if (m_had)
            ::setenv(m_name, m_old.c_str(), 1);
        else
            ::unsetenv(m_name);
    }

private:
    const char* m_name;
    std::string m_old;
    bool m_had = false;
};

class DesktopShortcutTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        home = tree.DataRoot().parent_path() / "home";
        fs::create_directories(home / ".config");
    }
    void UserDirs(const std::string& text) const { std::ofstream(home / ".config" / "user-dirs.dirs") << text; }

    plat::testing::TempTree tree;
    fs::path home;
};

TEST_F(DesktopShortcutTest, TheDesktopFolderComesFromTheUserDirs)
{
    ScopedEnv h("HOME", home.c_str());
    ScopedEnv c("XDG_CONFIG_HOME", nullptr);
    EXPECT_EQ(sx::DesktopFolder(), home / "Desktop"); // no user-dirs file yet

    UserDirs("XDG_DOWNLOAD_DIR=\"$HOME/dl\"\nXDG_DESKTOP_DIR=\"$HOME/机\"\n");
    EXPECT_EQ(sx::DesktopFolder(), home / "机");

    UserDirs("XDG_DESKTOP_DIR=\"/srv/desk\"\r\n");
    EXPECT_EQ(sx::DesktopFolder(), fs::path("/srv/desk"));

    UserDirs("XDG_DESKTOP_DIR=\"relative/desk\"\n"); // not a valid entry
    EXPECT_EQ(sx::DesktopFolder(), home / "Desktop");

    const fs::path other = home / "cfg";
    fs::create_directories(other);
    std::ofstream(other / "user-dirs.dirs") << "XDG_DESKTOP_DIR=\"$HOME/other\"\n";
    // The file under .config still holds the rejected relative entry, so home/other can come from
    // the new folder alone.
    ScopedEnv c2("XDG_CONFIG_HOME", other.c_str());
    EXPECT_EQ(sx::DesktopFolder(), home / "other");

    ScopedEnv noHome("HOME", nullptr);
    ScopedEnv noConfig("XDG_CONFIG_HOME", nullptr);
    EXPECT_EQ(sx::DesktopFolder(), fs::path());
}

TEST_F(DesktopShortcutTest, ExecWordsAreQuotedAndEscaped)
{
    sx::DesktopShortcut shortcut;
    shortcut.name = u"貸出 100%";
    // The $ is escaped for the quoted word and that backslash is doubled for the string value, so
    // two backslashes stand before it. The argument is split at its space into two words, while
    // the program path stays one.
    shortcut.program = "/opt/my apps/$x/sx41kcounter";
    shortcut.argument = u"49 a\"b";
    shortcut.workingFolder = "/data/C:\\root";
    EXPECT_EQ(sx::DesktopEntryText(shortcut),
              "[Desktop Entry]\nType=Application\nVersion=1.0\nName=貸出 100%\n"
              "Exec=\"/opt/my apps/\\\\$x/sx41kcounter\" 49 \"a\\\\\"b\"\nPath=/data/C:\\\\root\nTerminal=false\n");

    shortcut.program = "/usr/bin/sx41kcounter";
    shortcut.argument = u"49";
    shortcut.name = u"a\nb";
    shortcut.comment = u"%u";
    shortcut.workingFolder.clear();
    EXPECT_EQ(sx::DesktopEntryText(shortcut), "[Desktop Entry]\nType=Application\nVersion=1.0\nName=a\\nb\nComment=%u\n"
                                              "Exec=/usr/bin/sx41kcounter 49\nTerminal=false\n");
    // A percent sign starts a field code in Exec and is doubled there; Name and Comment above keep
    // it single.
    shortcut.program = "/usr/bin/100%";
    EXPECT_NE(sx::DesktopEntryText(shortcut).find("Exec=/usr/bin/100%% 49\n"), std::string::npos);
}

TEST_F(DesktopShortcutTest, FileNamesCannotLeaveTheFolder)
{
    EXPECT_EQ(sx::DesktopFileName(u"SX41簡単カウンター"), "SX41簡単カウンター.desktop");
    // Slashes become underscores, while a bare .. or an empty name falls back to shortcut.
    EXPECT_EQ(sx::DesktopFileName(u"../x/y"), ".._x_y.desktop");
    EXPECT_EQ(sx::DesktopFileName(u".."), "shortcut.desktop");
    EXPECT_EQ(sx::DesktopFileName(u""), "shortcut.desktop");
}

TEST_F(DesktopShortcutTest, TheEntryIsWrittenIntoAFolderItCreates)
{
    sx::DesktopShortcut shortcut{u"テスト", "/bin/true", u"1", "", u""};
    fs::path written;
    const fs::path folder = home / "new" / "Desktop";
    ASSERT_EQ(sx::MakeDesktopShortcut(shortcut, &written, folder), 0);
    EXPECT_EQ(written, folder / "テスト.desktop");
    EXPECT_TRUE(fs::is_regular_file(written));
    // A null pointer is accepted for the written path, and a relative folder is refused with
    // ENOENT.
    EXPECT_EQ(sx::MakeDesktopShortcut(shortcut, nullptr, fs::path("relative")), ENOENT);
}

} // namespace
