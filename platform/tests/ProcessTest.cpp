/*
 * Runs the platform layer's process functions against real children, small scripts and lock files:
 * finding and starting programs, opening addresses and workbooks, holding a single instance, and
 * naming the system, computer and user. The fixture tells platform_test_child through
 * SHELVIX_CHILD_OUT where to note its arguments, and the tests compare that text and the exit
 * code. Where nothing should really start, SetLaunchRecorder collects the requests in a vector and
 * supplies their result. The recorder and the environment are shared by the whole process, so the
 * fixture clears both after each of its tests. Tests of Overlay and of instance locks fork, since
 * those act on a whole process.
 */
#include "platform/Process.h"

#include <gtest/gtest.h>

#include "platform/Paths.h"
#include "platform/testing/EnvGuard.h"
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

#include "platform/testing/TempTree.h"

namespace fs = std::filesystem;
using plat::testing::TempTree;

namespace {

// The Windows spelling of a program that lies beside the test executable. It ends with its first
// argument as exit code, or 0 without one, and writes one argument per line.
const char16_t* const kChild = u"platform_test_child.exe";

using plat::testing::EnvGuard;

std::string ReadText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    // A file that cannot be opened puts nothing into the text, so a file not yet written and an
    // empty one both read as "".
    text << in.rdbuf();
    return text.str();
}

// Only a net against a hang: a started program may be kept from running for
// seconds on a loaded machine.
constexpr auto kHangNet = std::chrono::seconds(60);

// What `path` holds once it holds `expected`, which a program started without
// waiting writes in its own time; else what it held when the net ran out.
std::string WaitForText(const fs::path& path, const std::string& expected)
{
    // The steady clock is not moved by changes to the system time, so the net keeps its length.
    const auto until = std::chrono::steady_clock::now() + kHangNet;
    std::string text = ReadText(path);
    // Text that is only half written is just another mismatch, and the next turn reads the file
    // afresh.
    while (text != expected && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        text = ReadText(path);
    }
    // On a timeout the last text is returned, so the caller's EXPECT_EQ shows what was there
    // instead of only that it failed.
    return text;
}

// Children of this process that have ended but were not reaped.
int ZombieChildren()
{
    int zombies = 0;
    const std::string self = std::to_string(::getpid());
    // Goes through all of /proc, because a zombie keeps its entry there until its parent reaps it.
    for (const fs::directory_entry& entry : fs::directory_iterator("/proc")) {
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        // Entries that are no process have no such file to read, and a process may vanish during
        // the scan. Both are skipped.
        if (!std::getline(stat, line))
            continue;
        // pid (comm) state ppid ...
        std::size_t close = line.rfind(')');
        // The last ')' is the one that counts, because a program's name may itself hold blanks and
        // parentheses. With "12 (a) b) Z 7" the rest is " Z 7", which gives state Z and parent 7.
        if (close == std::string::npos)
            continue;
        std::istringstream rest(line.substr(close + 1));
        std::string state, ppid;
        rest >> state >> ppid;
        if (ppid == self && state == "Z")
            ++zombies;
    }
    return zombies;
}

class ProcessTest : public ::testing::Test {
protected:
    // Set in this process's own environment, which started children inherit.
    void SetUp() override { ::setenv("SHELVIX_CHILD_OUT", m_out.c_str(), 1); }
    void TearDown() override
    {
        ::unsetenv("SHELVIX_CHILD_OUT");
        // The tests hand over the address of a local vector, which is gone by the time this runs,
        // so the recorder has to be detached before any later launch.
        plat::SetLaunchRecorder(nullptr);
    }
    TempTree m_tree;
    // Its initialiser uses m_tree, so it has to stay declared after it.
    const fs::path m_out = m_tree.DataRoot() / "child-args.txt";
};

} // namespace

// Blanks at either end or in a row must not become empty arguments: "23 0 " gives two pieces, and
// a text of blanks alone gives none.
TEST(SplitArguments, SplitsAtBlanksAndDropsEmptyPieces)
{
    struct Case {
        const char16_t* argument;
        std::vector<UnicodeString> pieces;
    };
    const Case cases[] = {
        {u"23 0 ", {u"23", u"0"}}, {u"  a   b\tc ", {u"a", u"b", u"c"}},     {u"", {}}, {u"   ", {}},
        {u"one", {u"one"}},        {u"蔵書　検索 x", {u"蔵書　検索", u"x"}}, // a full-width blank is no separator
    };
    for (const Case& c : cases)
        EXPECT_EQ(plat::SplitArguments(c.argument), c.pieces) << plat::ToUtf8(c.argument);
}

TEST(CommandLine, IsNotedOnceAndReadByIndex)
{
    char program[] = "/opt/shelvix/sx41kuser";
    char first[] = "23";
    char second[] = "利用者";
    // Shaped like the argv of main. The count of 3 includes the program, so ParamCount gives 2 and
    // the last valid index is 2.
    char* argv[] = {program, first, second, nullptr};
    plat::SetCommandLine(3, argv);
    EXPECT_EQ(plat::ParamCount(), 2);
    EXPECT_EQ(plat::ParamStr(0), u"/opt/shelvix/sx41kuser");
    EXPECT_EQ(plat::ParamStr(1), u"23");
    EXPECT_EQ(plat::ParamStr(2), u"利用者");
    // An index past either end answers with an empty text, so callers can ask for a parameter
    // without checking the count first.
    EXPECT_EQ(plat::ParamStr(3), u"");
    EXPECT_EQ(plat::ParamStr(-1), u"");
    // Clears the noted line again, since it is kept for the whole process. With nothing noted,
    // even index 0 is empty.
    plat::SetCommandLine(0, nullptr);
    EXPECT_EQ(plat::ParamCount(), 0);
    EXPECT_EQ(plat::ParamStr(0), u"");
}

TEST_F(ProcessTest, FindsProgramsBesideTheExecutableThenOnPath)
{
    const std::string own = plat::ExecutableDir();
    ASSERT_FALSE(own.empty());
    const std::string child = own + "/platform_test_child";
    EXPECT_EQ(plat::FindProgram(kChild), child);
    // The name is folded to lower case and loses its .exe before the lookup, so this finds
    // platform_test_child.
    EXPECT_EQ(plat::FindProgram(u"PLATFORM_TEST_CHILD.EXE"), child);
    EXPECT_EQ(plat::FindProgram(u"platform_test_child"), child);
    EXPECT_EQ(plat::FindProgram(u"no_such_program_anywhere"), "");
    EXPECT_EQ(plat::FindProgram(u""), "");
    // This name exists in every folder, but as a folder, and must not be taken for a program.
    EXPECT_EQ(plat::FindProgram(u".."), "");

    const fs::path bin = m_tree.DriveC() / "bin";
    fs::create_directories(bin);
    std::ofstream(bin / "sxprobe") << "#!/bin/true\n";
    fs::permissions(bin / "sxprobe", fs::perms::owner_all);
    std::ofstream(bin / "sxplain") << "not executable\n";
    fs::permissions(bin / "sxplain", fs::perms::owner_read | fs::perms::owner_write);
    // The relative entry and the empty one between the colons, which a shell would read as the
    // current folder, come first. The program still has to be found through the absolute entry
    // behind them.
    EnvGuard path("PATH", "relative/bin::" + bin.string());
    EXPECT_EQ(plat::FindProgram(u"SXPROBE.exe"), (bin / "sxprobe").string());
    // The file is there and on PATH, but without the execute permission it does not count.
    EXPECT_EQ(plat::FindProgram(u"sxplain"), "");
}

// Names as a menu list or a caller may give them: only a bare name is looked
// up, and the own-folder lookup never reaches PATH.
TEST_F(ProcessTest, ProgramNamesAreBareAndTheOwnFolderLookupStaysAtHome)
{
    const fs::path bin = m_tree.DriveC() / "bin";
    fs::create_directories(bin);
    // Exit code 7 shows that this very script ran, as the child would end with 0 for the argument
    // passed below.
    std::ofstream(bin / "sxonpath") << "#!/bin/sh\nexit 7\n";
    fs::permissions(bin / "sxonpath", fs::perms::owner_all);
    // The system folders are included so that sh really could be found on PATH. Otherwise the row
    // that refuses it for the own folder would prove nothing.
    EnvGuard path("PATH", bin.string() + ":/usr/bin:/bin");
    const std::string child = plat::ExecutableDir() + "/platform_test_child";
    using L = plat::ProgramLookup;

    struct Case {
        const char16_t* name;
        L lookup;
        // Concerns only the form of the name: sh.exe is bare even where the lookup finds no
        // program for it.
        bool bare;
        std::string found; // empty: refused or not found
        int waited;        // StartProgram's result
    };
    const Case cases[] = {
        {kChild, L::OwnFolderThenPath, true, child, 0},
        {kChild, L::OwnFolderOnly, true, child, 0},
        {u"sxonpath.exe", L::OwnFolderThenPath, true, (bin / "sxonpath").string(), 7},
        {u"sxonpath.exe", L::OwnFolderOnly, true, "", plat::kStartFailed},
        {u"sh.exe", L::OwnFolderOnly, true, "", plat::kStartFailed},
        {u"../x", L::OwnFolderThenPath, false, "", plat::kStartFailed},
        {u"..", L::OwnFolderThenPath, false, "", plat::kStartFailed},
        {u"/bin/sh", L::OwnFolderThenPath, false, "", plat::kStartFailed},
        {u"bin/sh", L::OwnFolderThenPath, false, "", plat::kStartFailed},
        {u"C:\\SX41\\platform_test_child.exe", L::OwnFolderThenPath, false, "", plat::kStartFailed},
        {u"a\\b.exe", L::OwnFolderThenPath, false, "", plat::kStartFailed},
        {u"c:sh", L::OwnFolderThenPath, false, "", plat::kStartFailed},
        {u"sh\n", L::OwnFolderThenPath, false, "", plat::kStartFailed},
        {u"", L::OwnFolderThenPath, false, "", plat::kStartFailed},
        {u"", L::OwnFolderOnly, false, "", plat::kStartFailed},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(plat::IsBareProgramName(c.name), c.bare) << plat::ToUtf8(c.name);
        EXPECT_EQ(plat::FindProgram(c.name, c.lookup), c.found) << plat::ToUtf8(c.name);
        // Form, lookup and start are checked for the same row, so a name that FindProgram refuses
        // cannot slip through StartProgram by another way.
        EXPECT_EQ(plat::StartProgram(c.name, u"0", plat::StartMode::Wait, c.lookup), c.waited) << plat::ToUtf8(c.name);
    }

    // A refused name never reaches the recorder; an accepted one carries its lookup.
    std::vector<plat::LaunchRecord> launches;
    // The second argument is the result recorded launches give, so the 5 below comes from the
    // recorder and not from a program.
    plat::SetLaunchRecorder(&launches, 5);
    EXPECT_EQ(plat::StartProgram(u"/bin/sh", u"", plat::StartMode::Wait), plat::kStartFailed);
    EXPECT_EQ(plat::StartProgram(u"../x", u"", plat::StartMode::NoWait, L::OwnFolderOnly), plat::kStartFailed);
    EXPECT_EQ(plat::StartProgram(u"sx41skensaku.exe", u"23", plat::StartMode::Wait, L::OwnFolderOnly), 5);
    // Three requests were made, but the two with a path in the name were refused before the
    // recorder saw them.
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(launches[0].what, u"sx41skensaku.exe");
    EXPECT_EQ(launches[0].lookup, L::OwnFolderOnly);
}

TEST(OperatingSystemLabel, TakesThePrettyNameOrFallsBackToTheKernel)
{
    struct Case {
        const char* text;
        const char16_t* name;
    };
    // Quotes of either kind are stripped, \" becomes a plain quote, and a carriage return at the
    // line's end is dropped. The key has to stand at the very start of a line, so an indented one
    // is ignored.
    const Case cases[] = {
        {"NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nID=debian\n",
         u"Debian GNU/Linux 12 (bookworm)"},
        {"PRETTY_NAME=Plain\r\n", u"Plain"},
        {"PRETTY_NAME='Single quoted'\n", u"Single quoted"},
        {"PRETTY_NAME=\"Say \\\"hi\\\"\"\n", u"Say \"hi\""},
        {"  PRETTY_NAME=\"indented is not the key\"\nNAME=x\n", u""},
        {"NAME=only\n", u""},
        {"", u""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(plat::OsReleasePrettyName(c.text), c.name) << c.text;

    // This machine's label is the first file's name, else the kernel's.
    UnicodeString expected;
    for (const char* path : {"/etc/os-release", "/usr/lib/os-release"}) {
        // The second file is consulted only if the first one is absent or gave no name.
        if (expected.empty() && fs::exists(path))
            expected = plat::OsReleasePrettyName(ReadText(path));
    }
    const UnicodeString label = plat::OperatingSystemLabel();
    if (expected.empty()) {
        // The kernel's version differs between machines, so only the start of the fallback text
        // can be fixed.
        EXPECT_EQ(label.substr(0, 5), u"Linux");
    } else {
        EXPECT_EQ(label, expected);
    }
}

TEST_F(ProcessTest, WaitGivesTheExitCodeAndPassesSplitArguments)
{
    // The argument splits into "23" and "0". The child ends with the first and notes both, hence
    // 23 here and two lines in the file.
    EXPECT_EQ(plat::StartProgram(kChild, u"23 0 ", plat::StartMode::Wait), 23);
    EXPECT_EQ(ReadText(m_out), "23\n0\n");
    EXPECT_EQ(plat::StartProgram(kChild, u"", plat::StartMode::Wait), 0);
    // The earlier text "23\n0\n" has to be gone, so this also shows that the child ran again.
    EXPECT_EQ(ReadText(m_out), "");
    // Blanks and shell characters reach the program as they are: there is no shell.
    EXPECT_EQ(plat::StartProgram(kChild, u"7 $HOME;ls `x` 蔵書", plat::StartMode::Wait), 7);
    EXPECT_EQ(ReadText(m_out), "7\n$HOME;ls\n`x`\n蔵書\n");

    EXPECT_EQ(plat::StartProgram(u"no_such_program_anywhere.exe", u"1", plat::StartMode::Wait), -1);
    EXPECT_EQ(plat::StartProgram(u"no_such_program_anywhere.exe", u"1", plat::StartMode::NoWait), -1);
    // Overlay returns only when it fails. Had it replaced the process, the test run would have
    // ended here.
    EXPECT_EQ(plat::StartProgram(u"no_such_program_anywhere.exe", u"1", plat::StartMode::Overlay), -1);
}

TEST_F(ProcessTest, AProgramStartsInTheCurrentFolderOfTheShareMountedAgain)
{
    // The child notes the device and inode number of its working folder in the file named by this
    // variable.
    const fs::path cwdOut = m_tree.DriveC() / "child-cwd.txt";
    EnvGuard cwdVariable("SHELVIX_CHILD_CWD", cwdOut.c_str());
    ASSERT_EQ(plat::DataDriveRoot(), m_tree.DataRoot());

    // After these two calls the same path leads to a folder mounted anew, while a working folder
    // entered earlier still refers to the old one.
    m_tree.LoseShare();
    m_tree.MountShareAgain();
    // No open of this program has failed since: the start itself enters the folder again.
    ASSERT_EQ(plat::StartProgram(kChild, u"0", plat::StartMode::Wait), 0);
    struct stat mounted {};
    ASSERT_EQ(::stat(m_tree.DataRoot().c_str(), &mounted), 0);
    // Device and inode are compared instead of the path, because the path is the same for the lost
    // folder and the new one.
    EXPECT_EQ(ReadText(cwdOut), std::to_string(mounted.st_dev) + " " + std::to_string(mounted.st_ino));
}

TEST_F(ProcessTest, NoWaitReturnsAtOnceAndLeavesNoZombie)
{
    // The 0 means only that the start worked. The child's own exit code would be 5 and is not
    // reported in this mode.
    EXPECT_EQ(plat::StartProgram(kChild, u"5 x", plat::StartMode::NoWait), 0);
    EXPECT_EQ(WaitForText(m_out, "5\nx\n"), "5\nx\n");
    const auto until = std::chrono::steady_clock::now() + kHangNet;
    int zombies = ZombieChildren();
    // An ended child is a zombie for a moment until it is reaped, so only one that stays until the
    // net runs out counts as a failure.
    while (zombies > 0 && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        zombies = ZombieChildren();
    }
    EXPECT_EQ(zombies, 0);
}

TEST_F(ProcessTest, OverlayReplacesTheRunningProgram)
{
    // Overlay replaces the calling process, so a forked child makes the call and the test runner
    // lives on.
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // Comes back only on failure. The exit code 99 then differs from the expected 42, and
        // _exit leaves without running the exit handlers inherited from the test runner.
        plat::StartProgram(kChild, u"42 overlaid", plat::StartMode::Overlay);
        ::_exit(99);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    // The status belongs to the forked pid itself, so the program ran in its place and not as a
    // further child.
    EXPECT_EQ(WEXITSTATUS(status), 42);
    EXPECT_EQ(ReadText(m_out), "42\noverlaid\n");
}

TEST_F(ProcessTest, RecorderTakesTheLaunchesInstead)
{
    std::vector<plat::LaunchRecord> launches;
    plat::SetLaunchRecorder(&launches, 3);
    EXPECT_EQ(plat::StartProgram(kChild, u"1 2", plat::StartMode::Wait), 3);
    EXPECT_EQ(plat::StartProgram(u"sx41kuser.exe", u"", plat::StartMode::Overlay), 3);
    EXPECT_TRUE(plat::OpenUrl(u"https://example.test/page?q=1"));
    // Stored in capitals and opened in small letters below: the file is found whatever the case,
    // while the recorder keeps the caller's spelling.
    m_tree.Write(u"\\SHELVXGYO\\SXI\\manual.pdf", "%PDF");
    EXPECT_TRUE(plat::OpenDocument(u"\\shelvxgyo\\sxi\\manual.pdf"));
    EXPECT_FALSE(plat::OpenDocument(u"\\SHELVXGYO\\SXI\\missing.pdf"));
    // No child wrote its arguments, so the recorded starts did not run a program.
    EXPECT_FALSE(fs::exists(m_out));

    // Two starts, one address and one document. The document that does not exist was refused
    // before the recorder.
    ASSERT_EQ(launches.size(), 4u);
    EXPECT_EQ(launches[0].what, kChild);
    EXPECT_EQ(launches[0].argument, u"1 2");
    EXPECT_EQ(launches[0].mode, plat::StartMode::Wait);
    EXPECT_EQ(launches[1].what, u"sx41kuser.exe");
    EXPECT_EQ(launches[1].mode, plat::StartMode::Overlay);
    EXPECT_EQ(launches[2].what, u"https://example.test/page?q=1");
    EXPECT_EQ(launches[3].what, u"\\shelvxgyo\\sxi\\manual.pdf");

    // A negative result makes the open fail for the caller, but the request is still noted as the
    // fifth.
    plat::SetLaunchRecorder(&launches, -1);
    EXPECT_FALSE(plat::OpenUrl(u"http://example.test/"));
    EXPECT_EQ(launches.size(), 5u);

    // Detached, so the start is real again: 4 is the child's exit code and no longer the
    // recorder's answer.
    plat::SetLaunchRecorder(nullptr);
    EXPECT_EQ(plat::StartProgram(kChild, u"4", plat::StartMode::Wait), 4);
}

TEST_F(ProcessTest, OpenUrlTakesOnlyWebAddresses)
{
    std::vector<plat::LaunchRecord> launches;
    plat::SetLaunchRecorder(&launches);
    // Only http and https pass, with both slashes and something after them. A line break anywhere
    // refuses the address, and a leading '-' is no part of a scheme.
    const char16_t* refused[] = {u"ftp://example.test/file",
                                 u"file:///etc/passwd",
                                 u"javascript:alert(1)",
                                 u"",
                                 u"http://",
                                 u"https:",
                                 u"httpx://example.test",
                                 u"-http://x",
                                 u"mailto:a@example.test",
                                 u"http://example.test/\nx"};
    for (const char16_t* url : refused)
        EXPECT_FALSE(plat::OpenUrl(url)) << plat::ToUtf8(url);
    EXPECT_TRUE(launches.empty());
    // The scheme is matched whatever its case, and blanks or Japanese text in the query are no
    // reason to refuse.
    const char16_t* accepted[] = {u"http://example.test/", u"HTTPS://Example.Test/x?y=1", u"Http://127.0.0.1:8080",
                                  u"https://example.test/search?q=蔵書 検索"};
    for (const char16_t* url : accepted)
        EXPECT_TRUE(plat::OpenUrl(url)) << plat::ToUtf8(url);
    EXPECT_EQ(launches.size(), 4u);
}

// A stand-in for an office program or xdg-open: notes its name, its argument
// count and its arguments in $SHELVIX_CHILD_OUT. It uses no PATH of its own.
void WriteFakeOpener(const fs::path& folder, const std::string& name)
{
    fs::create_directories(folder);
    const fs::path script = folder / name;
    // The script writes to a .part file and then renames it, so a polling reader finds the whole
    // text or none. mv is called by its full path because the tests set PATH to folders that do
    // not hold it.
    std::ofstream(script) << "#!/bin/sh\n"
                             "{ echo "
                          << name
                          << "; echo \"$#\"; for a in \"$@\"; do echo \"$a\"; done; }"
                             " > \"$SHELVIX_CHILD_OUT.part\"\n"
                             "exec /bin/mv \"$SHELVIX_CHILD_OUT.part\" \"$SHELVIX_CHILD_OUT\"\n";
    fs::permissions(script, fs::perms::owner_all);
}

TEST_F(ProcessTest, SpreadsheetGoesToLibreOfficeWhenInstalledElseXdgOpen)
{
    const fs::path office = m_tree.DriveC() / "office";
    const fs::path desktop = m_tree.DriveC() / "desktop";
    const fs::path none = m_tree.DriveC() / "none";
    WriteFakeOpener(office, "soffice");
    WriteFakeOpener(desktop, "xdg-open");
    fs::create_directories(none);
    // Blanks and shell characters in the name reach the program as one argument.
    const std::string book = "SX4fp 印刷;$(x).ods";
    std::ofstream(m_tree.DataRoot() / book) << "workbook";
    const std::string full = (m_tree.DataRoot() / book).string();

    {
        // The folder with xdg-open comes first on PATH, yet soffice is chosen: the kind of program
        // decides before the order of the folders.
        EnvGuard path("PATH", desktop.string() + ":" + office.string());
        EXPECT_EQ(plat::SpreadsheetOpener(), (office / "soffice").string());
        ASSERT_TRUE(plat::OpenSpreadsheet(plat::FromUtf8(book)));
        // The 1 is the script's argument count. It shows that the blank, the semicolon and $(x) in
        // the name were neither split nor run by a shell.
        const std::string expected = "soffice\n1\n" + full + "\n";
        EXPECT_EQ(WaitForText(m_out, expected), expected);
        fs::remove(m_out);
    }
    {
        // A soffice in the current folder does not count: a PATH entry naming it is skipped.
        WriteFakeOpener(m_tree.DataRoot(), "soffice");
        // Three entries that are not absolute (".", an empty one and "relative") stand before the
        // only usable folder, so the answer falls to xdg-open.
        EnvGuard path("PATH", ".::relative:" + desktop.string());
        EXPECT_EQ(plat::SpreadsheetOpener(), (desktop / "xdg-open").string());
        ASSERT_TRUE(plat::OpenSpreadsheet(plat::FromUtf8(book)));
        const std::string expected = "xdg-open\n1\n" + full + "\n";
        EXPECT_EQ(WaitForText(m_out, expected), expected);
    }
    {
        EnvGuard path("PATH", none.string());
        // With neither program on PATH the opener is empty, and opening reports failure instead of
        // starting something else.
        EXPECT_EQ(plat::SpreadsheetOpener(), "");
        EXPECT_FALSE(plat::OpenSpreadsheet(plat::FromUtf8(book)));
    }
}

TEST_F(ProcessTest, SpreadsheetOpenIsRecordedWithItsPathAndProgram)
{
    const fs::path office = m_tree.DriveC() / "office";
    WriteFakeOpener(office, "soffice");
    m_tree.Write(u"\\SHELVXGYO\\SXI\\book.XLSM", "workbook");
    std::vector<plat::LaunchRecord> launches;
    plat::SetLaunchRecorder(&launches);

    EnvGuard path("PATH", office.string());
    ASSERT_TRUE(plat::OpenSpreadsheet(u"\\shelvxgyo\\sxi\\Book.xlsm"));
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(launches[0].what, u"\\shelvxgyo\\sxi\\Book.xlsm");
    // The argument is the real path with the spelling found on disk, book.XLSM, while what keeps
    // the caller's Book.xlsm.
    EXPECT_EQ(launches[0].argument, plat::FromUtf8((m_tree.DataRoot() / "SHELVXGYO" / "SXI" / "book.XLSM").string()));
    EXPECT_EQ(launches[0].mode, plat::StartMode::NoWait);
    EXPECT_EQ(launches[0].program, (office / "soffice").string());
    EXPECT_FALSE(fs::exists(m_out));

    // With nothing to open it, the request is still seen, naming no program.
    EnvGuard empty("PATH", (m_tree.DriveC() / "none").string());
    // True because the recorder decides the result. Without it, a PATH that holds no opener makes
    // the same call fail.
    EXPECT_TRUE(plat::OpenSpreadsheet(u"\\SHELVXGYO\\SXI\\book.xlsm"));
    ASSERT_EQ(launches.size(), 2u);
    EXPECT_EQ(launches[1].program, "");

    plat::SetLaunchRecorder(&launches, -1);
    EXPECT_FALSE(plat::OpenSpreadsheet(u"\\SHELVXGYO\\SXI\\book.xlsm"));
    EXPECT_EQ(launches.size(), 3u);
}

TEST_F(ProcessTest, SpreadsheetOpenRefusesWhatIsNoWorkbookFile)
{
    m_tree.Write(u"\\SHELVXGYO\\SXI\\manual.pdf", "%PDF");
    m_tree.Write(u"\\SHELVXGYO\\SXI\\run.sh", "#!/bin/sh\n");
    // A file named just "ods" has no dot, so its name is not taken for an extension.
    m_tree.Write(u"\\SHELVXGYO\\SXI\\ods", "no extension");
    fs::create_directories(m_tree.DataRoot() / "SHELVXGYO" / "folder.ods");
    // The extension fits, but neither this FIFO nor the folder above is a regular file, so the
    // name alone does not get them opened.
    ASSERT_EQ(::mkfifo((m_tree.DataRoot() / "SHELVXGYO" / "fifo.xls").c_str(), 0600), 0);
    std::vector<plat::LaunchRecord> launches;
    plat::SetLaunchRecorder(&launches);
    const char16_t* refused[] = {u"\\SHELVXGYO\\SXI\\missing.xls",
                                 u"\\SHELVXGYO\\SXI\\manual.pdf",
                                 u"\\SHELVXGYO\\SXI\\run.sh",
                                 u"\\SHELVXGYO\\SXI\\ods",
                                 u"\\SHELVXGYO\\folder.ods",
                                 u"\\SHELVXGYO\\fifo.xls",
                                 u"",
                                 u".xlsx"};
    for (const char16_t* name : refused)
        EXPECT_FALSE(plat::OpenSpreadsheet(name)) << plat::ToUtf8(name);
    EXPECT_TRUE(launches.empty());
}

TEST_F(ProcessTest, SingleInstanceIsRefusedWhileAnotherProcessHoldsIt)
{
    const fs::path runtime = m_tree.DriveC() / "run";
    fs::create_directories(runtime);
    EnvGuard xdg("XDG_RUNTIME_DIR", runtime.string());

    // The child reports its result through ready. The other pipe, release, carries no data: the
    // child holds the name until the parent closes its end.
    int ready[2], release[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(release), 0);
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::close(ready[0]);
        ::close(release[1]);
        char state = plat::AcquireSingleInstance(u"SX41KUSER") == plat::InstanceState::Acquired ? 'A' : 'X';
        (void)!::write(ready[1], &state, 1);
        // The read blocks until the parent closes the write end. The child closed its own copy of
        // that end above, otherwise the end of file would never come.
        char dummy;
        (void)!::read(release[0], &dummy, 1);
        ::_exit(0);
    }
    ::close(ready[1]);
    ::close(release[0]);
    char state = 0;
    ASSERT_EQ(::read(ready[0], &state, 1), 1);
    EXPECT_EQ(state, 'A');
    EXPECT_TRUE(fs::exists(runtime / "SX41KUSER.lock"));
    // Asked while the child still waits, so the name is taken. The next line shows that another
    // name is independent of it.
    EXPECT_EQ(plat::AcquireSingleInstance(u"SX41KUSER"), plat::InstanceState::AlreadyRunning);
    EXPECT_EQ(plat::AcquireSingleInstance(u"SX41KDESK"), plat::InstanceState::Acquired);

    ::close(release[1]);
    int status = 0;
    // The child has to be gone first, since its hold on the name ends with the process.
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ::close(ready[0]);
    EXPECT_EQ(plat::AcquireSingleInstance(u"SX41KUSER"), plat::InstanceState::Acquired);
    // Asking again for a name this process already holds succeeds, so callers need not remember
    // that they have it.
    EXPECT_EQ(plat::AcquireSingleInstance(u"SX41KUSER"), plat::InstanceState::Acquired);
    // Separators in a mutex name stay inside the runtime folder.
    EXPECT_EQ(plat::AcquireSingleInstance(u"Global\\../x"), plat::InstanceState::Acquired);
    EXPECT_TRUE(fs::exists(runtime / "Global_.._x.lock"));
    // Without a name there is nothing to lock, and that is told apart from an instance that is
    // already running.
    EXPECT_EQ(plat::AcquireSingleInstance(u""), plat::InstanceState::Unavailable);
    // Gives up the names taken so far. It has to come before the fork, so that the child below
    // really takes SX41KUSER itself.
    plat::ReleaseSingleInstance();

    // Released: another process takes it.
    pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0)
        ::_exit(plat::AcquireSingleInstance(u"SX41KUSER") == plat::InstanceState::Acquired ? 0 : 1);
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST_F(ProcessTest, SingleInstanceFallsBackToAPrivateTmpFolder)
{
    EnvGuard xdg("XDG_RUNTIME_DIR", std::nullopt);
    // The /tmp folder is the user's real one, so the process id keeps this lock apart from those
    // of other runs and programs.
    const std::string name = "sxtest-" + std::to_string(::getpid());
    ASSERT_EQ(plat::AcquireSingleInstance(plat::FromUtf8(name)), plat::InstanceState::Acquired);
    const fs::path folder = "/tmp/shelvix-" + std::to_string(::getuid());
    struct stat st;
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    // Mode 0700 keeps other users out of a folder that lies in a place they can all write to.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_TRUE(fs::exists(folder / (name + ".lock")));
    plat::ReleaseSingleInstance();
    // Removes only this test's lock file, after the release. The folder stays, as other programs
    // of the user may be using it.
    fs::remove(folder / (name + ".lock"));
}

TEST(Identity, NamesTheComputerAndTheUser)
{
    char host[256] = {};
    // One byte less than the buffer is offered, and the buffer starts zeroed, so the name ends in
    // a null even if it was cut short.
    ASSERT_EQ(::gethostname(host, sizeof host - 1), 0);
    EXPECT_EQ(plat::ComputerName(), plat::FromUtf8(host));
    EXPECT_FALSE(plat::ComputerName().empty());
    // The expected name comes from the user database by the real user id, so a changed USER
    // variable would not alter it.
    const passwd* pw = ::getpwuid(::getuid());
    ASSERT_NE(pw, nullptr);
    EXPECT_EQ(plat::UserName(), plat::FromUtf8(pw->pw_name));
    EXPECT_FALSE(plat::UserName().empty());
}
