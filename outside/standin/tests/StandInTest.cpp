// The stand-ins' shared entry: the menu check and the record of each start;
// and the start program's hand-over to the launch menu beside it.
#include "outside/standin/SettingsStandIn.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/Process.h"
#include "platform/testing/EnvGuard.h"
#include "platform/testing/TempTree.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

std::string ReadText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

int RunProgram(std::vector<std::string> words)
{
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class StandInTest : public ::testing::Test {
protected:
    int Call(std::vector<std::string> words, std::initializer_list<int> menus)
    {
        std::vector<char*> argv;
        for (std::string& w : words)
            argv.push_back(w.data());
        return outside::RunMenuStandIn(static_cast<int>(argv.size()), argv.data(), menus, "sx41category");
    }
    plat::testing::TempTree tree;
    fs::path record = tree.DataRoot() / "record.txt";
};

TEST_F(StandInTest, TheFirstWordMustBeOneOfItsMenus)
{
    struct Case {
        std::vector<std::string> words;
        int result;
    };
    const Case cases[] = {
        {{"sx41category", "0"}, outside::StandInDone},
        {{"sx41category", "100"}, outside::StandInDone},
        {{"sx41category", "100", "ka"}, outside::StandInDone},
        {{"sx41category"}, outside::StandInNotItsMenu},
        {{"sx41category", "1"}, outside::StandInNotItsMenu},
        {{"sx41category", "x"}, outside::StandInNotItsMenu}, // no number, not menu 0
        {{"sx41category", ""}, outside::StandInNotItsMenu},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Call(c.words, {0, 100}), c.result) << c.words.size();
    EXPECT_FALSE(fs::exists(record)) << "nothing is recorded unless asked";
}

TEST_F(StandInTest, EachStartIsRecordedWhenAsked)
{
    plat::testing::EnvGuard env(outside::kRecordVariable, record.string());
    EXPECT_EQ(Call({"/opt/bin/sx41category", "0"}, {0, 100}), outside::StandInDone);
    EXPECT_EQ(Call({"sx41category", "12", "0"}, {0, 100}), outside::StandInNotItsMenu);
    EXPECT_EQ(Call({"sx41category"}, {0, 100}), outside::StandInNotItsMenu);
    EXPECT_EQ(ReadText(record), "sx41category 0\nsx41category 12 0\nsx41category\n");

    // A record that cannot be written does not change the answer.
    plat::testing::EnvGuard bad(outside::kRecordVariable, (tree.DataRoot() / "no" / "such" / "r.txt").string());
    EXPECT_EQ(Call({"sx41category", "100"}, {0, 100}), outside::StandInDone);
}

// The start program hands over, without an argument, to the sx41kantan in its
// own folder only. A copy of the diary stand-in plays the launch menu here:
// started without its menu number it records the start and answers 2.
TEST_F(StandInTest, TheStartProgramHandsOverToTheLaunchMenuBesideIt)
{
    // The stand-ins are built beside this test.
    const std::string bin = plat::ExecutableDir();
    ASSERT_FALSE(bin.empty());
    const fs::path own = tree.DataRoot() / "bin";
    const fs::path other = tree.DataRoot() / "path";
    fs::create_directories(own);
    fs::create_directories(other);
    fs::copy_file(fs::path(bin) / "sx41start", own / "sx41start");
    fs::copy_file(fs::path(bin) / "sx41dialy", other / "sx41kantan");
    plat::testing::EnvGuard env(outside::kRecordVariable, record.string());
    plat::testing::EnvGuard path("PATH", other.string() + ":/usr/bin:/bin");

    EXPECT_EQ(RunProgram({(own / "sx41start").string()}), 1) << "one on PATH is not taken";
    EXPECT_EQ(ReadText(record), "sx41start\n");

    fs::copy_file(fs::path(bin) / "sx41dialy", own / "sx41kantan");
    EXPECT_EQ(RunProgram({(own / "sx41start").string()}), outside::StandInNotItsMenu);
    EXPECT_EQ(ReadText(record), "sx41start\nsx41start\nsx41dialy\n");
}

} // namespace
