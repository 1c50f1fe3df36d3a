// A program that ends holding locks whose delete failed ends cleanly, as a
// window program through its close and as a tool: exit 0, its record naming
// every lock it kept, so that this PC's next start frees them.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "common/LockFiles.h"
#include "common/LockOwnership.h"
#include "common/testing/ProgramFixture.h"
#include "platform/Encoding.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

class ProgramEndTest : public sx::testing::ProgramFixture {
protected:
    // The child's exit status as waitpid gives it; -1 when it could not be started.
    int RunChild(const std::string& mode)
    {
        // Built beside this test binary.
        const std::string path = (fs::read_symlink("/proc/self/exe").parent_path() / "sx_kept_lock_end_child").string();
        std::vector<std::string> args{path, mode};
        std::vector<char*> argv;
        for (std::string& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        if (::posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
            return -1;
        int status = 0;
        ::waitpid(pid, &status, 0);
        return status;
    }

    std::vector<std::string> LockFolder() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(tree.DataRoot() / "SHELVXGYO" / "HAITA41"))
            names.push_back(entry.path().filename().string());
        return names;
    }
};

TEST_F(ProgramEndTest, AProgramThatEndsWithKeptLocksExitsCleanlyAndItsNextStartFreesThem)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    SetLocking(3, 1);
    const UnicodeString update = sx::FileUpdateLockName(u"\\SHELVXGYO\\KASITOUKEI41\\2026\\S\\KASI_toukei.73");
    for (const char* mode : {"window", "tool"}) {
        SCOPED_TRACE(mode);
        const int status = RunChild(mode);
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
        EXPECT_EQ(WEXITSTATUS(status), 0);

        // The locks stand, named by the ended program's record; its link
        // sources went at its end.
        const sx::ThisPcTakes pc = sx::OtherProcessesOfThisPc();
        for (const UnicodeString& name : {UnicodeString(u"BKkasi0"), update, UnicodeString(u"kidoumenu")}) {
            EXPECT_EQ(pc.endedLocks.count(name), 1u) << plat::ToUtf8(name);
            EXPECT_EQ(sx::LockFileOwner(name), 3) << plat::ToUtf8(name);
        }
        for (const std::string& name : LockFolder())
            EXPECT_EQ(name.rfind(".sxtmp-src-", 0), std::string::npos) << name;

        // This PC's next start frees them at once.
        const std::vector<UnicodeString> freed = sx::ReleaseOwnLocks([](UnicodeStringView) { return true; }, 3);
        EXPECT_EQ(freed.size(), 3u);
        for (const std::string& name : LockFolder())
            EXPECT_EQ(name.find("_H.txt"), std::string::npos) << name;
        EXPECT_TRUE(sx::OtherProcessesOfThisPc().endedLocks.empty());
        // The guard kept at the end (no record names a guard) waits for the
        // others' rule on guards left behind; the next round starts clean.
        fs::remove(tree.DataRoot() / "SHELVXGYO" / "HAITA41" / ".BKkasi0_H.guard");
    }
}

} // namespace
