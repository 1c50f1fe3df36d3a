// The statistics' start-up frees a counter lock this terminal left when it
// stopped holding it, and only one too old for any live take.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "common/LockFiles.h"
#include "common/ProgramStart.h"
#include "common/RunningMenuRegister.h"
#include "common/testing/ProgramFixture.h"
#include "platform/Clock.h"
#include "platform/Encoding.h"
#include "platform/Paths.h"
#include "statistics/StatisticsStartUp.h"

namespace {

class StatisticsStartUpTest : public sx::testing::ProgramFixture {
protected:
    StatisticsStartUpTest()
    {
        plat::SetFixedNow(plat::testing::MakeDateTime(2026, 4, 10));
        UseIdentity(sx::statistics::StatisticsIdentity());
        tree.WriteCp932(u"\\SHELVXGYO\\SXI\\logenv41.txt", u"0,0\r\n32,貸出統計,011111000,3\r\n");
        tree.WriteCp932(u"C:\\SX41LENV\\wtanmatu.txt", u"1,2\r\n");
        tree.WriteCp932(u"\\SHELVXGYO\\SXI\\school41.txt", u"1,123\r\n2,しぇるびっくす中学校\r\n3,3\r\n4,5\r\n");
        tree.WriteCp932(u"\\SHELVXGYO\\SXI\\wsysenv41.txt", u"3,3,5\r\n7,1\r\n9,1\r\n10,0\r\n");
    }

    void PutLock(UnicodeStringView name, const char* owner, std::chrono::seconds age) const
    {
        tree.Write(sx::LockFilePath(name), owner);
        tree.Age(sx::LockFilePath(name), age);
    }
};

// A counter or update lock a killed program of this PC held is freed at
// once, whatever its age. One no record of this PC names goes by its age:
// older than a minute and twice the lock wait (5 seconds) freed, a
// younger one may be another PC's of the same number. The desk's count locks
// are the desk's start's to free (it mends their counts).
TEST_F(StatisticsStartUpTest, StartFreesItsPcsCrashLeftoversAtOnceAndByAgeWhatNoRecordNames)
{
    const UnicodeString update = sx::FileUpdateLockName(u"\\SHELVXGYO\\KASITOUKEI41\\2026\\S\\KASI_toukei.73");
    ASSERT_TRUE(LeaveLockOfKilledProcess(u"kasiinfo2023", 2));
    ASSERT_TRUE(LeaveLockOfKilledProcess(update, 2));
    ASSERT_TRUE(LeaveLockOfKilledProcess(u"userkasizanT26", 2));
    struct Case {
        const char16_t* name;
        const char* owner; // nullptr: left by the killed process
        int ageSeconds;
        bool freed;
    };
    const Case cases[] = {{u"kasiinfo2023", nullptr, 0, true},
                          {update.c_str(), nullptr, 0, true},
                          {u"userkasizanT26", nullptr, 0, false},
                          {u"kasiinfo2026", "2\r\n", 80, true},
                          {u"kasiinfo2025", "2\r\n", 65, false},
                          {u"kasiinfo2024", "3\r\n", 600, false},
                          {u"userkasizanS26", "2\r\n", 600, false}};
    for (const Case& c : cases) {
        if (c.owner) {
            PutLock(c.name, c.owner, std::chrono::seconds(c.ageSeconds));
        }
    }
    ASSERT_EQ(sx::statistics::RunStatisticsStartUp(sx::ParseStartParams(u"32")),
              sx::statistics::StartResult::Started);
    for (const Case& c : cases)
        EXPECT_EQ(tree.Exists(sx::LockFilePath(c.name)), !c.freed) << plat::ToUtf8(c.name);
    int err = 0;
    EXPECT_EQ(sx::TryLockSharedFile(u"kasiinfo2025", 2, err), -1) << "a young lock of its number it did not take is held";
}

} // namespace

namespace {

// A school or system file the file system says is missing is logged and the
// start goes on, as it always has; one that is there but cannot be read (the
// share not answering, a folder in its place) ends the start with its error,
// the lost share in its own words: the counts are never kept by settings not known.
TEST_F(StatisticsStartUpTest, OnlyAMissingSettingsFileLetsTheStartGoOn)
{
    constexpr const char16_t* kSchool = u"\\SHELVXGYO\\SXI\\school41.txt";
    constexpr const char16_t* kSystem = u"\\SHELVXGYO\\SXI\\wsysenv41.txt";
    enum class Fault { Missing, Folder, ShareLost };
    struct Case {
        const char16_t* path;
        Fault fault;
        sx::statistics::StartResult result;
        const char16_t* box;    // among the boxes, or none
        const char16_t* logged; // when the log can be written
    };
    const Case cases[] = {
        {kSchool, Fault::Missing, sx::statistics::StartResult::Started, nullptr,
         u",32,101,605,学校設定ファイル不在エラー,-1,"},
        {kSchool, Fault::Folder, sx::statistics::StartResult::Unreadable,
         u"ファイル \"\\SHELVXGYO\\SXI\\school41.txt\" を開けません。\n同じ名前のフォルダーがあります。",
         u",32,101,901,学校設定ファイル読込エラー,-9,"},
        {kSystem, Fault::Folder, sx::statistics::StartResult::Unreadable,
         u"ファイル \"\\SHELVXGYO\\SXI\\wsysenv41.txt\" を開けません。\n同じ名前のフォルダーがあります。",
         u",32,104,902,システム設定ファイル読込エラー,-9,"},
        {kSchool, Fault::ShareLost, sx::statistics::StartResult::Unreadable,
         u"共有フォルダーに接続できません！\nファイル \"\\SHELVXGYO\\SXI\\school41.txt\" を開けません。\n"
         u"ネットワークの接続が切れています。（エラー 107）",
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.fault));
        const std::string bytes = tree.Read(c.path);
        const std::filesystem::path file = plat::ResolvePath(c.path);
        if (c.fault == Fault::ShareLost) {
            tree.LoseShare();
        } else {
            std::filesystem::remove(file);
            if (c.fault == Fault::Folder)
                std::filesystem::create_directories(file);
        }
        boxes.clear();

        EXPECT_EQ(sx::statistics::RunStatisticsStartUp(sx::ParseStartParams(u"32")), c.result);
        plat::SimulateHeldRootLost(false);
        if (c.box)
            EXPECT_TRUE(std::any_of(boxes.begin(), boxes.end(), [&](const auto& b) { return b.text == c.box; }));
        if (c.logged)
            EXPECT_NE(Log().find(c.logged), UnicodeString::npos) << plat::ToUtf8(Log());
        if (c.result == sx::statistics::StartResult::Unreadable)
            EXPECT_EQ(tree.ReadCp932(sx::RunningMenuRegisterPath(2)), u"") << "left the register";
        sx::statistics::CloseStatistics();
        std::filesystem::remove_all(file);
        tree.Write(c.path, bytes);
    }
}

} // namespace
