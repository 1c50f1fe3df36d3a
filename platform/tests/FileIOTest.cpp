#include "platform/FileIO.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <functional>

#include "platform/Paths.h"
#include "platform/testing/TempTree.h"

namespace fs = std::filesystem;
using plat::testing::TempTree;

namespace {

// Every entry of a folder on disk, temporary files included.
std::vector<std::string> EntriesOf(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

using Names = std::vector<std::string>;

class FileIOTest : public ::testing::Test {
protected:
    fs::path Sxi() const { return m_tree.DataRoot() / "SHELVXGYO" / "SXI"; }
    TempTree m_tree;
};

} // namespace

TEST_F(FileIOTest, WholeFileRewriteReplacesContentAndKeepsPermissions)
{
    const char16_t* path = u"\\shelvxgyo\\sxi\\wsysenv41.txt";
    ASSERT_EQ(plat::WriteWholeFile(path, "first version\r\n"), 0);
    EXPECT_EQ(m_tree.Read(path), "first version\r\n");
    ASSERT_EQ(::chmod((Sxi() / "wsysenv41.txt").c_str(), 0640), 0);

    ASSERT_EQ(plat::WriteWholeFile(path, std::string("2\0x", 3)), 0);
    std::string bytes;
    ASSERT_EQ(plat::ReadWholeFile(path, bytes), 0);
    EXPECT_EQ(bytes, std::string("2\0x", 3));
    EXPECT_EQ(EntriesOf(Sxi()), Names{"wsysenv41.txt"});
    struct stat st;
    ASSERT_EQ(::stat((Sxi() / "wsysenv41.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);

    ASSERT_EQ(plat::WriteWholeFile(path, ""), 0);
    EXPECT_EQ(plat::FileSize(path), 0);
}

TEST_F(FileIOTest, FailedRewriteKeepsTheOldBytesAndLeavesNoTemporaryFile)
{
    const char16_t* path = u"\\SHELVXGYO\\SXI\\list.txt";
    m_tree.Write(path, "old bytes");

    plat::InjectWriteFault(1);
    EXPECT_EQ(plat::WriteWholeFile(path, "new bytes that never land"), EIO);
    EXPECT_EQ(m_tree.Read(path), "old bytes");
    EXPECT_EQ(EntriesOf(Sxi()), Names{"list.txt"});

    plat::InjectWriteFault(1, ENOSPC);
    EXPECT_EQ(plat::WriteWholeFile(path, "again"), ENOSPC);
    EXPECT_EQ(m_tree.Read(path), "old bytes");
    EXPECT_EQ(EntriesOf(Sxi()), Names{"list.txt"});

    // Real failures are reported the same way.
    EXPECT_EQ(plat::WriteWholeFile(u"\\SHELVXGYO\\NOFOLDER\\x.txt", "x"), ENOENT);
    EXPECT_FALSE(fs::exists(m_tree.DataRoot() / "SHELVXGYO" / "NOFOLDER"));
    fs::create_directory(Sxi() / "sub");
    EXPECT_EQ(plat::WriteWholeFile(u"\\SHELVXGYO\\SXI\\sub", "x"), EISDIR);
    EXPECT_EQ(EntriesOf(Sxi()), (Names{"list.txt", "sub"}));
}

TEST_F(FileIOTest, CreateExclusiveTakesOnlyAFreeName)
{
    const fs::path haita = m_tree.DataRoot() / "SHELVXGYO" / "HAITA41";
    const char16_t* lock = u"\\SHELVXGYO\\HAITA41\\kasidasi.lck";

    ASSERT_EQ(plat::CreateExclusive(lock, "023"), 0);
    EXPECT_EQ(m_tree.Read(lock), "023");
    EXPECT_EQ(EntriesOf(haita), Names{"kasidasi.lck"});

    EXPECT_EQ(plat::CreateExclusive(u"\\shelvxgyo\\haita41\\KASIDASI.LCK", "045"), EEXIST);
    EXPECT_EQ(m_tree.Read(lock), "023");
    EXPECT_EQ(EntriesOf(haita), Names{"kasidasi.lck"});

    // An empty file still holds the name.
    m_tree.Write(u"\\SHELVXGYO\\HAITA41\\empty.lck", "");
    EXPECT_EQ(plat::CreateExclusive(u"\\SHELVXGYO\\HAITA41\\empty.lck", "045"), EEXIST);
    EXPECT_EQ(m_tree.Read(u"\\SHELVXGYO\\HAITA41\\empty.lck"), "");

    plat::InjectWriteFault(1);
    EXPECT_EQ(plat::CreateExclusive(u"\\SHELVXGYO\\HAITA41\\other.lck", "023"), EIO);
    EXPECT_EQ(EntriesOf(haita), (Names{"empty.lck", "kasidasi.lck"}));

    EXPECT_EQ(plat::CreateExclusive(u"\\SHELVXGYO\\NOFOLDER\\x.lck", "023"), ENOENT);
}

TEST_F(FileIOTest, RenameNoReplaceNeverOverwrites)
{
    m_tree.Write(u"\\SHELVXGYO\\SXI\\a.txt", "A");
    m_tree.Write(u"\\SHELVXGYO\\SXI\\b.txt", "B");

    EXPECT_EQ(plat::RenameNoReplace(u"\\SHELVXGYO\\SXI\\a.txt", u"\\SHELVXGYO\\SXI\\B.TXT"), EEXIST);
    EXPECT_EQ(m_tree.Read(u"\\SHELVXGYO\\SXI\\a.txt"), "A");
    EXPECT_EQ(m_tree.Read(u"\\SHELVXGYO\\SXI\\b.txt"), "B");

    ASSERT_EQ(plat::RenameNoReplace(u"\\SHELVXGYO\\SXI\\a.txt", u"\\SHELVXGYO\\SXI\\c.txt"), 0);
    EXPECT_EQ(EntriesOf(Sxi()), (Names{"b.txt", "c.txt"}));
    EXPECT_EQ(m_tree.Read(u"\\SHELVXGYO\\SXI\\c.txt"), "A");

    EXPECT_EQ(plat::RenameNoReplace(u"\\SHELVXGYO\\SXI\\gone.txt", u"\\SHELVXGYO\\SXI\\d.txt"), ENOENT);

    // Folders cannot be hard-linked; they move all the same, and are refused the same.
    fs::create_directories(Sxi() / "dir1" / "inner");
    fs::create_directories(Sxi() / "dir2");
    EXPECT_EQ(plat::RenameNoReplace(u"\\SHELVXGYO\\SXI\\dir1", u"\\SHELVXGYO\\SXI\\dir2"), EEXIST);
    ASSERT_EQ(plat::RenameNoReplace(u"\\SHELVXGYO\\SXI\\dir1", u"\\SHELVXGYO\\SXI\\dir3"), 0);
    EXPECT_TRUE(fs::is_directory(Sxi() / "dir3" / "inner"));
    EXPECT_FALSE(fs::exists(Sxi() / "dir1"));
}

TEST_F(FileIOTest, RenameFileReplacesTheTarget)
{
    m_tree.Write(u"\\SHELVXGYO\\SXI\\new.tmp", "new");
    m_tree.Write(u"\\SHELVXGYO\\SXI\\list.txt", "old");
    ASSERT_EQ(plat::RenameFile(u"\\SHELVXGYO\\SXI\\new.tmp", u"\\SHELVXGYO\\SXI\\LIST.TXT"), 0);
    EXPECT_EQ(EntriesOf(Sxi()), Names{"list.txt"});
    EXPECT_EQ(m_tree.Read(u"\\SHELVXGYO\\SXI\\list.txt"), "new");
    EXPECT_EQ(plat::RenameFile(u"\\SHELVXGYO\\SXI\\new.tmp", u"\\SHELVXGYO\\SXI\\list.txt"), ENOENT);
}

TEST_F(FileIOTest, RecordsAreReadAndWrittenInPlace)
{
    const char16_t* path = u"\\SHELVXGYO\\SXI\\records.dat";
    EXPECT_EQ(plat::WriteAt(path, 0, "abc"), ENOENT);
    EXPECT_FALSE(m_tree.Exists(path));
    ASSERT_EQ(plat::WriteAt(path, 0, "0123456789", true), 0);
    ASSERT_EQ(plat::WriteAt(path, 4, "xy"), 0);
    EXPECT_EQ(m_tree.Read(path), "0123xy6789");
    // Past the end the gap reads as zero bytes.
    ASSERT_EQ(plat::WriteAt(path, 12, "Z"), 0);
    EXPECT_EQ(m_tree.Read(path), std::string("0123xy6789\0\0Z", 13));

    struct Case { std::int64_t offset; std::size_t size; std::string expected; };
    const Case cases[] = {
        {0, 4, "0123"},
        {3, 4, "3xy6"},
        {10, 5, std::string("\0\0Z", 3)},   // fewer at the end
        {13, 4, ""},                         // none beyond it
        {100, 4, ""},
        {0, 0, ""},
    };
    for (const Case& c : cases) {
        std::string bytes = "stale";
        EXPECT_EQ(plat::ReadAt(path, c.offset, c.size, bytes), 0) << c.offset;
        EXPECT_EQ(bytes, c.expected) << c.offset;
    }
    std::string bytes;
    EXPECT_EQ(plat::ReadAt(path, -1, 4, bytes), EINVAL);
    EXPECT_EQ(plat::WriteAt(path, -1, "x"), EINVAL);
    EXPECT_EQ(plat::ReadAt(u"\\SHELVXGYO\\SXI\\missing.dat", 0, 4, bytes), ENOENT);
    EXPECT_EQ(plat::ReadWholeFile(u"\\SHELVXGYO\\SXI\\missing.dat", bytes), ENOENT);
}

TEST_F(FileIOTest, AppendCreatesThenAppends)
{
    const char16_t* path = u"\\SHELVXGYO\\SXLGS41\\log.txt";
    ASSERT_EQ(plat::AppendToFile(path, "one\r\n"), 0);
    ASSERT_EQ(plat::AppendToFile(path, "two\r\n"), 0);
    EXPECT_EQ(m_tree.Read(path), "one\r\ntwo\r\n");
    EXPECT_EQ(plat::AppendToFile(u"\\SHELVXGYO\\NOFOLDER\\log.txt", "x"), ENOENT);
}

TEST_F(FileIOTest, EachCountedOperationFailsWhenItsTurnComes)
{
    m_tree.Write(u"\\SHELVXGYO\\SXI\\f.txt", "0123");
    m_tree.Write(u"\\SHELVXGYO\\SXI\\g.txt", "g");
    const Names before{"f.txt", "g.txt"};

    struct Case { const char* name; std::function<int()> run; };
    const Case cases[] = {
        {"WriteWholeFile", [] { return plat::WriteWholeFile(u"\\SHELVXGYO\\SXI\\f.txt", "new"); }},
        {"AppendToFile", [] { return plat::AppendToFile(u"\\SHELVXGYO\\SXI\\f.txt", "more"); }},
        {"WriteAt", [] { return plat::WriteAt(u"\\SHELVXGYO\\SXI\\f.txt", 0, "xx"); }},
        {"CreateExclusive", [] { return plat::CreateExclusive(u"\\SHELVXGYO\\SXI\\h.txt", "h"); }},
        {"RenameFile", [] { return plat::RenameFile(u"\\SHELVXGYO\\SXI\\g.txt", u"\\SHELVXGYO\\SXI\\f.txt"); }},
        {"RenameNoReplace", [] { return plat::RenameNoReplace(u"\\SHELVXGYO\\SXI\\g.txt", u"\\SHELVXGYO\\SXI\\h.txt"); }},
    };
    for (const Case& c : cases) {
        plat::InjectWriteFault(1, EROFS);
        EXPECT_EQ(c.run(), EROFS) << c.name;
        EXPECT_EQ(m_tree.Read(u"\\SHELVXGYO\\SXI\\f.txt"), "0123") << c.name;
        EXPECT_EQ(m_tree.Read(u"\\SHELVXGYO\\SXI\\g.txt"), "g") << c.name;
        EXPECT_EQ(EntriesOf(Sxi()), before) << c.name;
    }
}

TEST_F(FileIOTest, FaultHitsTheNthWriteOnlyAndOnce)
{
    const char16_t* path = u"\\SHELVXGYO\\SXI\\n.txt";
    plat::InjectWriteFault(3);
    EXPECT_EQ(plat::WriteWholeFile(path, "1"), 0);
    // Reads and folder work are not counted.
    std::string bytes;
    EXPECT_EQ(plat::ReadWholeFile(path, bytes), 0);
    EXPECT_EQ(plat::ForceDirectories(u"\\SHELVXGYO\\SXI\\sub"), 0);
    EXPECT_EQ(plat::CopyFile(path, u"\\SHELVXGYO\\SXI\\copy.txt", true), 0);
    EXPECT_EQ(plat::AppendToFile(path, "2"), 0);
    EXPECT_EQ(plat::AppendToFile(path, "3"), EIO);
    EXPECT_EQ(plat::AppendToFile(path, "4"), 0);
    EXPECT_EQ(m_tree.Read(path), "124");

    plat::InjectWriteFault(1);
    plat::ClearFaults();
    EXPECT_EQ(plat::AppendToFile(path, "5"), 0);
    plat::InjectWriteFault(2);
    plat::InjectWriteFault(0);
    EXPECT_EQ(plat::AppendToFile(path, "6"), 0);
    EXPECT_EQ(plat::AppendToFile(path, "7"), 0);
    EXPECT_EQ(m_tree.Read(path), "124567");
}

TEST_F(FileIOTest, FoldersAreCreatedListedCopiedAndRemoved)
{
    EXPECT_EQ(plat::CreateDir(u"\\SHELVXGYO\\SXI"), EEXIST);
    EXPECT_EQ(plat::CreateDir(u"\\SHELVXGYO\\A\\B"), ENOENT);
    EXPECT_EQ(plat::ForceDirectories(u"\\SHELVXGYO\\A\\B"), 0);
    EXPECT_EQ(plat::ForceDirectories(u"\\shelvxgyo\\a\\b"), 0);
    EXPECT_TRUE(plat::DirectoryExists(u"\\SHELVXGYO\\A\\B"));
    EXPECT_EQ(plat::CreateDir(u"\\SHELVXGYO\\A\\C"), 0);
    m_tree.Write(u"\\SHELVXGYO\\A\\z.txt", "zz");
    m_tree.Write(u"\\SHELVXGYO\\A\\B\\deep.txt", "deep");
    EXPECT_NE(plat::ForceDirectories(u"\\SHELVXGYO\\A\\z.txt\\D"), 0);

    std::vector<UnicodeString> names;
    ASSERT_EQ(plat::ListDirectory(u"\\SHELVXGYO\\A", names), 0);
    EXPECT_EQ(names, (std::vector<UnicodeString>{u"B", u"C", u"z.txt"}));
    ASSERT_EQ(plat::ListDirectory(u"\\SHELVXGYO\\A", names, plat::EntryKind::Files), 0);
    EXPECT_EQ(names, std::vector<UnicodeString>{u"z.txt"});
    ASSERT_EQ(plat::ListDirectory(u"\\SHELVXGYO\\A", names, plat::EntryKind::Folders), 0);
    EXPECT_EQ(names, (std::vector<UnicodeString>{u"B", u"C"}));
    EXPECT_EQ(plat::ListDirectory(u"\\SHELVXGYO\\NONE", names), ENOENT);
    EXPECT_TRUE(names.empty());

    EXPECT_TRUE(plat::FileExists(u"\\shelvxgyo\\a\\Z.TXT"));
    EXPECT_FALSE(plat::FileExists(u"\\SHELVXGYO\\A"));
    EXPECT_FALSE(plat::DirectoryExists(u"\\SHELVXGYO\\A\\z.txt"));
    EXPECT_EQ(plat::FileSize(u"\\SHELVXGYO\\A\\z.txt"), 2);
    EXPECT_EQ(plat::FileSize(u"\\SHELVXGYO\\A"), std::nullopt);

    EXPECT_EQ(plat::CopyFile(u"\\SHELVXGYO\\A\\z.txt", u"\\SHELVXGYO\\A\\B\\deep.txt", false), EEXIST);
    EXPECT_EQ(m_tree.Read(u"\\SHELVXGYO\\A\\B\\deep.txt"), "deep");
    EXPECT_EQ(plat::CopyFile(u"\\SHELVXGYO\\A\\z.txt", u"\\SHELVXGYO\\A\\B\\deep.txt", true), 0);
    EXPECT_EQ(m_tree.Read(u"\\SHELVXGYO\\A\\B\\deep.txt"), "zz");
    EXPECT_EQ(plat::CopyFile(u"\\SHELVXGYO\\A\\z.txt", u"\\SHELVXGYO\\A\\C\\fresh.txt", false), 0);
    EXPECT_EQ(m_tree.Read(u"\\SHELVXGYO\\A\\C\\fresh.txt"), "zz");
    EXPECT_EQ(plat::CopyFile(u"\\SHELVXGYO\\A\\none.txt", u"\\SHELVXGYO\\A\\C\\x.txt", true), ENOENT);
    EXPECT_EQ(plat::CopyFile(u"\\SHELVXGYO\\A\\C", u"\\SHELVXGYO\\A\\x.txt", true), EISDIR);

    ASSERT_EQ(plat::CopyTree(u"\\SHELVXGYO\\A", u"C:\\SX41TMP\\A"), 0);
    EXPECT_EQ(m_tree.Read(u"C:\\SX41TMP\\A\\B\\deep.txt"), "zz");
    EXPECT_EQ(m_tree.Read(u"C:\\SX41TMP\\A\\C\\fresh.txt"), "zz");
    EXPECT_EQ(plat::CopyTree(u"\\SHELVXGYO\\NONE", u"C:\\SX41TMP\\N"), ENOENT);
    EXPECT_EQ(plat::CopyTree(u"\\SHELVXGYO\\A\\z.txt", u"C:\\SX41TMP\\N"), ENOTDIR);

    EXPECT_EQ(plat::DeleteFile(u"\\SHELVXGYO\\A\\Z.txt"), 0);
    EXPECT_EQ(plat::DeleteFile(u"\\SHELVXGYO\\A\\z.txt"), ENOENT);
    EXPECT_EQ(plat::RemoveTree(u"\\SHELVXGYO\\A"), 0);
    EXPECT_FALSE(m_tree.Exists(u"\\SHELVXGYO\\A"));
    EXPECT_EQ(plat::RemoveTree(u"\\SHELVXGYO\\A"), 0);
    EXPECT_TRUE(m_tree.Exists(u"C:\\SX41TMP\\A\\B\\deep.txt"));
}

TEST_F(FileIOTest, TemporaryNamesStayBesideTheTarget)
{
    const UnicodeString first = plat::TempNameBeside(u"\\SHELVXGYO\\HAITA41\\x.lck");
    const UnicodeString second = plat::TempNameBeside(u"\\SHELVXGYO\\HAITA41\\x.lck");
    EXPECT_EQ(plat::ExtractFilePath(first), u"\\SHELVXGYO\\HAITA41\\");
    EXPECT_NE(first, second);
    EXPECT_NE(plat::ExtractFileName(first), u"x.lck");
    EXPECT_EQ(plat::CreateExclusive(first, "t"), 0);
    EXPECT_EQ(plat::CreateExclusive(second, "t"), 0);
}
