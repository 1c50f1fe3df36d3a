// Every user of every PC can write in the shared folder, so a link may stand
// at the name of any of its files. Each kind of shared file, written by the
// routine that writes it, with a link at its name to a file of this PC: the
// write is refused and that file stays byte for byte as it was; a read
// through the link is refused too. A folder of the tree that is a link still
// works.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "common/DailyLog.h"
#include "lending/BookLoanRecords.h"
#include "lending/LendingCounters.h"
#include "lending/LendingHistories.h"
#include "lending/tests/LendingFixture.h"
#include "platform/FileIO.h"
#include "platform/Paths.h"
#include "settings/KeyedLineFile.h"
#include "users/UserFiles.h"

namespace {

namespace fs = std::filesystem;
using namespace sx::lending;

constexpr const char16_t* kPupil = u"1123190042";
constexpr std::uint64_t kPupilNumber = 1123190042;

std::string OnDisk(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class SharedLinksTest : public fixture::LendingFixture {
protected:
    // A file of this PC (its profile, its settings) that a link in the share
    // points at: larger than any record, so only the link stops a write.
    fs::path Outside(const std::string& name)
    {
        const fs::path path = tree.DriveC().parent_path() / "profile" / name;
        fs::create_directories(path.parent_path());
        std::string bytes;
        for (int i = 0; i < 40000; ++i)
            bytes += static_cast<char>('a' + i % 26);
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    // A link at the system path's name (in place of what an earlier write
    // made there), pointing at `target`.
    void LinkAt(UnicodeStringView systemPath, const fs::path& target) const
    {
        const fs::path at = plat::ResolvePath(systemPath);
        fs::create_directories(at.parent_path());
        fs::remove(at);
        fs::create_symlink(target, at);
    }
};

TEST_F(SharedLinksTest, NoWriterWritesThroughALinkAtItsFileAndNoReaderReadsOutOfTheTree)
{
    struct Kind {
        const char* name;
        const char16_t* path;
        std::function<bool()> write; // true when the routine reports the write done
        std::function<bool()> read;  // true when the routine read the file (unset: no reader here)
    };
    LoanValues values;
    sx::users::UserSummary summary;
    const Kind kinds[] = {
        // First: every failure below logs a line.
        {"day log", u"\\SHELVXGYO\\SXLGS41\\20260410.log",
         [this] {
             sx::WriteLogLine(9, u"001", u"999", u"test", u"line");
             return Log().find(u"test") != UnicodeString::npos;
         },
         nullptr},
        {"book-loan record", u"\\SHELVXGYO\\KASIKIROKU41\\Kbook_0",
         [] { return BookLendingRecordWritten(WriteBookLendingRecord(1, 1, 1, kPupilNumber, 0, 0)); },
         [&] { return ReadBookLendingRecord(1, values) >= 0; }},
        {"pupil's books-on-loan count", u"\\SHELVXGYO\\KASIKOZIN41\\S19\\190042_zan",
         [] { return UpdateUserRemainingCount(1, kPupil, 1) == 0; },
         [] { return UpdateUserRemainingCount(1, kPupil, 2) == 0; }},
        {"pupil's count of the year", u"\\SHELVXGYO\\KASIKOZIN41\\2026\\S19\\190042_nendo",
         [] { return UpdateUserYearCount(1, kPupil, 1) == 0; }, nullptr},
        {"history line", u"\\SHELVXGYO\\KASIKIROKU_A\\2026\\kasikirokuA.4",
         [] { return AppendLendingLogs(1, u"000001", kPupil, 9, 9, 3, 2) == 0; }, nullptr},
        {"history record", u"\\SHELVXGYO\\KASIKIROKU_B\\2026\\kasikirokuB.4",
         [] { return AppendLendingLogs(1, u"000001", kPupil, 9, 9, 3, 2) == 0; }, nullptr},
        {"lending counters", u"\\SHELVXGYO\\KASITOUKEI41\\kasi_info.2026", [] { return UpdateLendingInfo(1) == 0; },
         nullptr},
        {"day statistics", u"\\SHELVXGYO\\KASITOUKEI41\\2026\\S24\\KASI_toukei.9",
         [] { return UpdateLendingStatistics(1, 9, 9, 3, 2) == 0; }, nullptr},
        {"item lending count", u"\\SHELVXGYO\\KASITOUKEI41\\2026\\Tbook_0",
         [] { return UpdateBookLendingCount(1, 4) == 0; }, nullptr},
        {"settings line file", u"\\SHELVXGYO\\SXI\\KASIENV41.txt",
         [] {
             return sx::KeyedLineFile::Update(u"\\SHELVXGYO\\SXI\\KASIENV41.txt", sx::SettingsLock::None(),
                                              [](sx::KeyedLineFile& f) { f.SetLine(1, u"1,14"); }) == 0;
         },
         [] { return sx::KeyedLineFile(u"\\SHELVXGYO\\SXI\\KASIENV41.txt").Read() == sx::SettingsFileState::Read; }},
        {"user file", u"\\SHELVXGYO\\KASIDASI\\S19\\1123190042",
         [] { return sx::users::WriteUserFile(1, kPupil, {u"0,1"}, false) == sx::users::kUserFileWritten; },
         [&] {
             return sx::users::ReadUserFile(u"\\SHELVXGYO\\KASIDASI\\S19\\1123190042", 1, summary) !=
                    sx::users::kUserFileUnreadable;
         }},
    };
    for (const Kind& k : kinds) {
        const fs::path outside = Outside(k.name);
        const std::string before = OnDisk(outside);
        LinkAt(k.path, outside);
        boxes.clear();

        EXPECT_FALSE(k.write()) << k.name;
        EXPECT_EQ(OnDisk(outside), before) << k.name;
        EXPECT_TRUE(fs::is_symlink(plat::ResolvePath(k.path))) << k.name;
        if (k.read) {
            EXPECT_FALSE(k.read()) << k.name;
        }
        EXPECT_EQ(OnDisk(outside), before) << k.name;
    }
}

// The loan records' folder linked to another disk would let anyone who can
// write the share make this PC write wherever the link leads: refused, and
// nothing lands there. A school that keeps the tree elsewhere links or mounts
// a top folder (or the whole data folder), which the programs find at their
// start and keep working through.
TEST_F(SharedLinksTest, AFolderLinkedOutOfTheTreeIsRefusedWhereALinkedTopFolderWorks)
{
    const fs::path otherDisk = tree.DriveC().parent_path() / "loans-disk";
    fs::create_directories(otherDisk);
    const fs::path folder = plat::ResolvePath(u"\\SHELVXGYO\\KASIKIROKU41");
    fs::remove_all(folder);
    fs::create_directory_symlink(otherDisk, folder);
    EXPECT_FALSE(BookLendingRecordWritten(WriteBookLendingRecord(1, 1, 1, kPupilNumber, 0, 0)));
    EXPECT_TRUE(fs::is_empty(otherDisk));
    fs::remove(folder);
    fs::create_directory(folder);

    // The whole SHELVXGYO on the other disk, linked in before the start.
    const fs::path top = tree.DataRoot() / "SHELVXGYO";
    fs::rename(top, otherDisk / "SHELVXGYO");
    fs::create_directory_symlink(otherDisk / "SHELVXGYO", top);
    plat::ResetPathCache();
    ASSERT_EQ(WriteBookLendingRecord(1, 1, 1, kPupilNumber, 0, 0), kLoanRecordWritten);
    EXPECT_TRUE(fs::is_regular_file(otherDisk / "SHELVXGYO" / "KASIKIROKU41" / "Kbook_0"));
    LoanValues values;
    EXPECT_EQ(ReadBookLendingRecord(1, values), kLent);
    EXPECT_EQ(values.borrower, kPupilNumber);
}

} // namespace
