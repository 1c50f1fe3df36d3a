// The statistics' start-up frees a counter lock this terminal left when it
// stopped holding it, and only one too old for any live take.
#include <gtest/gtest.h>

#include <chrono>

#include "common/LockFiles.h"
#include "common/ProgramStart.h"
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
