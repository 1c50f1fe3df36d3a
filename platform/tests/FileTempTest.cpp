// The temporary files that whole-file writes and exclusive creates go
// through: a create or write that fails leaves none of its own behind, and a
// name met taken is never removed.
#include "platform/FileIO.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/testing/FileSizeLimit.h"
#include "platform/testing/TempTree.h"

namespace fs = std::filesystem;
using plat::testing::TempTree;

namespace {

using Names = std::vector<std::string>;

Names EntriesOf(const fs::path& folder)
{
    Names names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

Names TemporariesOf(const fs::path& folder)
{
    Names temps;
    for (const std::string& name : EntriesOf(folder))
        if (name.rfind(".sxtmp-", 0) == 0)
            temps.push_back(name);
    return temps;
}

// The roads through a temporary file, each into the lock folder: a file
// replaced and one made by a whole write, and the exclusive creates of a
// record file and of an update lock's take (not synced).
struct Road {
    const char* what;
    const char16_t* path;
    const char* name; // the same name on disk
    std::function<int(const char16_t* path, const std::string& bytes)> write;
};

const std::vector<Road>& Roads()
{
    static const std::vector<Road> roads = {
        {"rewrite", u"\\SHELVXGYO\\HAITA41\\list.txt", "list.txt",
         [](const char16_t* p, const std::string& b) { return plat::WriteWholeFile(p, b); }},
        {"new whole file", u"\\SHELVXGYO\\HAITA41\\new.txt", "new.txt",
         [](const char16_t* p, const std::string& b) { return plat::WriteWholeFile(p, b); }},
        {"exclusive create", u"\\SHELVXGYO\\HAITA41\\record.1", "record.1",
         [](const char16_t* p, const std::string& b) { return plat::CreateExclusive(p, b); }},
        {"update lock's take", u"\\SHELVXGYO\\HAITA41\\kousinx.txt", "kousinx.txt",
         [](const char16_t* p, const std::string& b) {
             return plat::CreateExclusive(p, b, false, plat::Spelling::AsGiven, plat::Content::Once);
         }},
        {"record file's first create, not synced", u"\\SHELVXGYO\\HAITA41\\record.2", "record.2",
         [](const char16_t* p, const std::string& b) { return plat::CreateExclusive(p, b, false); }},
    };
    return roads;
}

class FileTempTest : public ::testing::Test {
protected:
    fs::path LockFolder() const { return m_tree.DataRoot() / "SHELVXGYO" / "HAITA41"; }
    TempTree m_tree;
};

TEST_F(FileTempTest, AFailedCreateOrWriteLeavesNoTemporary)
{
    // A share that made the name and lost its answer (the seam's fault), and
    // a disk that fills during the write.
    struct Failure {
        const char* what;
        int fault;             // of the seam, at the temporary's create
        std::size_t sizeLimit; // else the write runs into this file size limit
        int expected;
    };
    const Failure failures[] = {
        {"share lost", ENOTCONN, 0, ENOTCONN},
        {"input/output error", EIO, 0, EIO},
        {"disk full at the create", ENOSPC, 0, ENOSPC},
        {"access denied", EACCES, 0, EACCES},
        {"disk full during the write", 0, 4, EFBIG},
    };
    m_tree.Write(u"\\SHELVXGYO\\HAITA41\\list.txt", "old");
    const Names before = EntriesOf(LockFolder());
    const std::string bytes(64, 'x');
    for (const Road& road : Roads()) {
        for (const Failure& f : failures) {
            SCOPED_TRACE(std::string(road.what) + ", " + f.what);
            int result = 0;
            if (f.fault != 0) {
                plat::InjectWriteFault(1, f.fault);
                result = road.write(road.path, bytes);
            } else {
                plat::testing::FileSizeLimit limit(f.sizeLimit);
                ASSERT_TRUE(limit.Set());
                result = road.write(road.path, bytes);
            }
            EXPECT_EQ(result, f.expected) << std::strerror(result);
            EXPECT_EQ(EntriesOf(LockFolder()), before);
        }
    }
    EXPECT_EQ(m_tree.Read(u"\\SHELVXGYO\\HAITA41\\list.txt"), "old");
}

// The folder's clock is the time its server gives a file made there now: a
// probe made by the one temporary-file routine and removed again, whatever
// its create answered.
TEST_F(FileTempTest, TheFolderClockProbeLeavesNothingWhateverItsCreateAnswered)
{
    const Names before = EntriesOf(LockFolder());
    const std::optional<std::int64_t> now = plat::FolderTimeNs(u"\\SHELVXGYO\\HAITA41\\now");
    ASSERT_TRUE(now.has_value());
    const fs::path made = LockFolder() / "made-now";
    m_tree.Write(u"\\SHELVXGYO\\HAITA41\\made-now", "");
    const auto madeNs = std::chrono::duration_cast<std::chrono::nanoseconds>(
                            std::chrono::file_clock::to_sys(fs::last_write_time(made)).time_since_epoch())
                            .count();
    EXPECT_LE(*now, madeNs);
    EXPECT_GT(*now, madeNs - std::int64_t{5'000'000'000});
    fs::remove(made);
    EXPECT_EQ(EntriesOf(LockFolder()), before);
    for (const int fault : {ENOTCONN, EIO, ENOSPC, EACCES}) {
        SCOPED_TRACE(std::strerror(fault));
        plat::InjectWriteFault(1, fault);
        EXPECT_FALSE(plat::FolderTimeNs(u"\\SHELVXGYO\\HAITA41\\now").has_value());
        EXPECT_EQ(EntriesOf(LockFolder()), before);
    }
}

TEST_F(FileTempTest, ANameMetTakenIsLeftToItsMakerAndAnotherNameServes)
{
    // EEXIST, and EPERM as sshfs answers for a name taken at the server:
    // another process's name, kept as it is; the write goes on under a new one.
    m_tree.Write(u"\\SHELVXGYO\\HAITA41\\list.txt", "old");
    for (const int taken : {EEXIST, EPERM}) {
        for (const Road& road : Roads()) {
            SCOPED_TRACE(std::string(road.what) + ", " + std::strerror(taken));
            plat::InjectWriteFault(1, taken);
            ASSERT_EQ(road.write(road.path, "new"), 0);
            EXPECT_EQ(m_tree.Read(road.path), "new");
            const Names temps = TemporariesOf(LockFolder());
            EXPECT_EQ(temps.size(), 1u) << "the taken name stays, and only it";
            for (const std::string& name : temps)
                fs::remove(LockFolder() / name);
            if (road.name == std::string("list.txt"))
                m_tree.Write(road.path, "old");
            else
                fs::remove(LockFolder() / road.name);
        }
    }
}

} // namespace
