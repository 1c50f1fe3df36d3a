/*
 * Runs the plat file calls against a temporary folder tree: whole rewrites, exclusive creates,
 * in-place record writes, appends and their undoing, listings, tree copies and bounded removal.
 * The calls answer 0 or an error number, and the tests then look at the real folder through the
 * tree's Read, std::filesystem or POSIX calls, so that a leftover file or a wrong spelling shows
 * up as well as a wrong answer. Failures come from switches inside plat (write faults, lost races,
 * simulated servers) that stay armed across calls, so the order between arming a switch and the
 * calls after it is part of what a test states. Operations that might block run through
 * WithinBoundedTime, and tests about the life of a process or about true concurrency use fork or
 * threads.
 */
#include "platform/FileIO.h"
#include "platform/NewFile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <fstream>
#include <future>
#include <iterator>
#include <thread>
#include <vector>

#include "platform/Paths.h"
#include "platform/RemovalCheck.h"
#include "platform/testing/FileSizeLimit.h"
#include "platform/testing/TempTree.h"

namespace fs = std::filesystem;
using plat::testing::TempTree;

namespace {

// Every entry of a folder on disk, temporary files included.
std::vector<std::string> EntriesOf(const fs::path& folder)
{
    std::vector<std::string> names;
    // A folder that does not exist makes the iterator throw, which gtest reports as a failed test;
    // an empty folder gives an empty list. The iterator itself leaves out "." and "..", so the
    // names compare directly with a list of expected files.
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // The iterator's order is unspecified, so the names are sorted to compare with fixed lists.
    // The sort goes by byte value: names starting with a dot come first, then capitals, then small
    // letters, which is why expected lists read "Count.1", "count.1".
    std::sort(names.begin(), names.end());
    return names;
}

using Names = std::vector<std::string>;

// gtest builds a new fixture object for each test, so m_tree and the files in it start afresh and
// no test sees what another one wrote.
class FileIOTest : public ::testing::Test {
protected:
    // The real folder behind the path \SHELVXGYO\SXI. Nothing here creates it: the tests count on
    // the tree having it from the start, as the EEXIST for CreateDir on that path confirms.
    fs::path Sxi() const { return m_tree.DataRoot() / "SHELVXGYO" / "SXI"; }
    TempTree m_tree;
};

// Runs `work` on its own thread so that an operation that blocks fails the
// test instead of hanging it; a FIFO it waits on is then opened from here,
// which lets any open or read of it end.
int WithinBoundedTime(const std::function<int()>& work, const fs::path& fifo = {})
{
    // The async policy is needed: with the default policy the library may defer the work until
    // get(), and wait_for would then answer "deferred" at once, which the next line would take for
    // a blocked operation.
    std::future<int> result = std::async(std::launch::async, work);
    if (result.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        ADD_FAILURE() << "the operation blocked";
        if (!fifo.empty()) {
            // Opening a FIFO for both reading and writing gives it a reader and a writer at once,
            // so an open waiting for the other end can go on; the close that follows leaves a
            // waiting reader at end of file. O_NONBLOCK keeps this rescue from blocking in its
            // turn.
            const int fd = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK);
            if (fd >= 0)
                ::close(fd);
        }
    }
    // The call still waits for the work to end after a timeout, so the variables the work holds by
    // reference in the caller stay alive as long as it uses them. Work that blocks on something
    // other than the given FIFO therefore keeps the test waiting here, with the failure already
    // recorded.
    return result.get();
}

void SetAge(const fs::path& path, std::chrono::seconds age)
{
    // The age is subtracted from now, so a negative age gives a time in the future: -3600 dates
    // the file one hour ahead, which the CopyTree test uses to make a file clearly newer.
    const std::time_t when = std::time(nullptr) - static_cast<std::time_t>(age.count());
    const struct timespec times[2] = {{when, 0}, {when, 0}};
    // AT_SYMLINK_NOFOLLOW dates a link itself instead of its target. A failed assertion returns
    // from this helper alone; the calling test goes on with the failure recorded.
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

std::time_t ModifiedAt(const fs::path& path)
{
    struct stat st;
    // The time is in whole seconds and follows links. A missing file gives 0, so two missing files
    // would compare equal; a caller has to know by other means that the files exist.
    return ::stat(path.c_str(), &st) == 0 ? st.st_mtime : 0;
}

} // namespace

TEST_F(FileIOTest, WholeFileRewriteReplacesContentAndKeepsPermissions)
{
    // The folders are written in small letters here while they stand on disk as SHELVXGYO/SXI, so
    // the first write also shows that folders are found in any case. The file does not exist yet
    // and takes the spelling given.
    const char16_t* path = u"\\shelvxgyo\\sxi\\wsysenv41.txt";
    ASSERT_EQ(plat::WriteWholeFile(path, "first version\r\n"), 0);
    EXPECT_EQ(m_tree.Read(path), "first version\r\n");
    // Sets a mode that a newly made file would not have under the usual umask of 022 (that gives
    // 0644), so the check further down can tell permissions carried over from those of a fresh
    // file.
    ASSERT_EQ(::chmod((Sxi() / "wsysenv41.txt").c_str(), 0640), 0);

    // The length is passed because the content holds a zero byte: built from the literal alone,
    // the string would end at that byte and hold just "2". The new content is also shorter than
    // the old, so old bytes left at the end would show.
    ASSERT_EQ(plat::WriteWholeFile(path, std::string("2\0x", 3)), 0);
    std::string bytes;
    ASSERT_EQ(plat::ReadWholeFile(path, bytes), 0);
    EXPECT_EQ(bytes, std::string("2\0x", 3));
    // Compares the whole folder and not just the file, so a temporary file left behind by either
    // rewrite would fail here.
    EXPECT_EQ(EntriesOf(Sxi()), Names{"wsysenv41.txt"});
    struct stat st;
    ASSERT_EQ(::stat((Sxi() / "wsysenv41.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);

    // Empty content is a valid rewrite: the file stays and its size is 0, which differs from the
    // empty optional that FileSize gives for a folder or a FIFO.
    ASSERT_EQ(plat::WriteWholeFile(path, ""), 0);
    EXPECT_EQ(plat::FileSize(path), 0);
}

TEST_F(FileIOTest, FailedRewriteKeepsTheOldBytesAndLeavesNoTemporaryFile)
{
    const char16_t* path = u"\\SHELVXGYO\\SXI\\list.txt";
    m_tree.Write(path, "old bytes");

    // Arms the next counted write to fail. Without a second argument the failure is EIO, as the
    // following line expects; the second round passes ENOSPC to show that the chosen error reaches
    // the caller unchanged.
    plat::InjectWriteFault(1);
    EXPECT_EQ(plat::WriteWholeFile(path, "new bytes that never land"), EIO);
    // The old bytes must still be there after the failure, so the rewrite may not empty or
    // overwrite the target before the new content is complete. The folder listing then shows that
    // the half-made file was removed as well.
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
    // The target name belongs to a folder: the write answers EISDIR, and the listing after it
    // shows the folder still in place with no temporary file beside it.
    EXPECT_EQ(plat::WriteWholeFile(u"\\SHELVXGYO\\SXI\\sub", "x"), EISDIR);
    EXPECT_EQ(EntriesOf(Sxi()), (Names{"list.txt", "sub"}));
}

TEST_F(FileIOTest, CreateExclusiveTakesOnlyAFreeName)
{
    const fs::path haita = m_tree.DataRoot() / "SHELVXGYO" / "HAITA41";
    const char16_t* lock = u"\\SHELVXGYO\\HAITA41\\kasidasi.lck";

    // The first create takes a free name and leaves exactly one entry, so whatever it used on the
    // way to the final name is gone once it returns 0.
    ASSERT_EQ(plat::CreateExclusive(lock, "023"), 0);
    EXPECT_EQ(m_tree.Read(lock), "023");
    EXPECT_EQ(EntriesOf(haita), Names{"kasidasi.lck"});

    // The same name in another spelling counts as taken. The answer is EEXIST, and the holder's
    // "023" must survive: the loser may not touch the bytes of the file that holds the name.
    EXPECT_EQ(plat::CreateExclusive(u"\\shelvxgyo\\haita41\\KASIDASI.LCK", "045"), EEXIST);
    EXPECT_EQ(m_tree.Read(lock), "023");
    EXPECT_EQ(EntriesOf(haita), Names{"kasidasi.lck"});

    // An empty file still holds the name.
    m_tree.Write(u"\\SHELVXGYO\\HAITA41\\empty.lck", "");
    EXPECT_EQ(plat::CreateExclusive(u"\\SHELVXGYO\\HAITA41\\empty.lck", "045"), EEXIST);
    EXPECT_EQ(m_tree.Read(u"\\SHELVXGYO\\HAITA41\\empty.lck"), "");

    // Here the name is free, so the create gets as far as writing and meets the fault. Neither
    // other.lck nor a temporary file may remain, or the name would look taken by a create that
    // failed.
    plat::InjectWriteFault(1);
    EXPECT_EQ(plat::CreateExclusive(u"\\SHELVXGYO\\HAITA41\\other.lck", "023"), EIO);
    EXPECT_EQ(EntriesOf(haita), (Names{"empty.lck", "kasidasi.lck"}));

    EXPECT_EQ(plat::CreateExclusive(u"\\SHELVXGYO\\NOFOLDER\\x.lck", "023"), ENOENT);
}

TEST_F(FileIOTest, ANewFileTakesItsNameAsGivenInOneOpen)
{
    const fs::path haita = m_tree.DataRoot() / "SHELVXGYO" / "HAITA41";
    // The capital in Count.1 is kept on disk. CreateNewFile differs from the default
    // CreateExclusive in how it looks for the name: the default takes any spelling as a match,
    // while this one lets count.1 be made beside Count.1.
    ASSERT_EQ(plat::CreateNewFile(u"\\SHELVXGYO\\HAITA41\\Count.1", std::string(4, '\x01')), 0);
    EXPECT_EQ(m_tree.Read(u"\\SHELVXGYO\\HAITA41\\Count.1"), std::string(4, '\x01'));
    EXPECT_EQ(plat::CreateNewFile(u"\\SHELVXGYO\\HAITA41\\Count.1", "x"), EEXIST);
    EXPECT_EQ(m_tree.Read(u"\\SHELVXGYO\\HAITA41\\Count.1"), std::string(4, '\x01'));
    // Only its own spelling is looked at; no temporary file is left beside it.
    ASSERT_EQ(plat::CreateNewFile(u"\\SHELVXGYO\\HAITA41\\count.1", "y"), 0);
    EXPECT_EQ(EntriesOf(haita), (Names{"Count.1", "count.1"}));

    // After the failed write the listing still has the two earlier names, so the create has also
    // taken back the name other.1 that it was making, and a later attempt would find it free.
    plat::InjectWriteFault(1);
    EXPECT_EQ(plat::CreateNewFile(u"\\SHELVXGYO\\HAITA41\\other.1", "z"), EIO);
    EXPECT_EQ(EntriesOf(haita), (Names{"Count.1", "count.1"}));
    EXPECT_EQ(plat::CreateNewFile(u"\\SHELVXGYO\\NOFOLDER\\x.1", "z"), ENOENT);
}

TEST_F(FileIOTest, AnExclusiveCreateFindsItsNameTakenInAnySpellingBeforeItWrites)
{
    const fs::path haita = m_tree.DataRoot() / "SHELVXGYO" / "HAITA41";
    m_tree.Write(u"\\SHELVXGYO\\HAITA41\\Taken_H.txt", "5\r\n");
    // The fault is armed before a create that should be refused, and serves as a probe. A create
    // that wrote anything would use it up and answer EIO; the EEXIST on the next line and the EIO
    // on the create after it together show that the refusal came before any counted write.
    plat::InjectWriteFault(1);
    EXPECT_EQ(plat::CreateExclusive(u"\\SHELVXGYO\\HAITA41\\taken_h.TXT", "1\r\n"), EEXIST);
    EXPECT_EQ(EntriesOf(haita), Names{"Taken_H.txt"}) << "no temporary file was written";
    EXPECT_EQ(plat::CreateExclusive(u"\\SHELVXGYO\\HAITA41\\free_H.txt", "1\r\n"), EIO)
        << "the fault still waits for the first create that writes";

    // A share without hard links: the create falls back and the folder is known so.
    EXPECT_FALSE(plat::ExclusiveCreateFallsBackIn(u"\\SHELVXGYO\\HAITA41\\x"));
    plat::SimulateNoHardLinks(true);
    // With hard links switched off the create must still succeed and hold the full bytes. The
    // refusal two lines below, for another spelling of the same name, shows that the fallback
    // keeps the any-case rule too.
    EXPECT_EQ(plat::CreateExclusive(u"\\SHELVXGYO\\HAITA41\\free_H.txt", "1\r\n", false), 0);
    EXPECT_EQ(m_tree.Read(u"\\SHELVXGYO\\HAITA41\\free_H.txt"), "1\r\n");
    EXPECT_EQ(plat::CreateExclusive(u"\\SHELVXGYO\\HAITA41\\FREE_h.txt", "2\r\n", false), EEXIST);
    // What is known about links is kept for each folder and learned from a create there. HAITA41
    // has seen a create fall back, while SXI answers false although the simulation covers it too,
    // since no create was tried in it. The name x does not have to exist.
    EXPECT_TRUE(plat::ExclusiveCreateFallsBackIn(u"\\SHELVXGYO\\HAITA41\\x"));
    EXPECT_FALSE(plat::ExclusiveCreateFallsBackIn(u"\\SHELVXGYO\\SXI\\x"));
    // Clearing the faults also drops what was learned about the folder, as the next line shows.
    // Without that, a folder marked during a simulation would stay marked after it ended.
    plat::ClearFaults();
    EXPECT_FALSE(plat::ExclusiveCreateFallsBackIn(u"\\SHELVXGYO\\HAITA41\\x"));
}

// sshfs answers EPERM where a link() or an O_EXCL create finds its name
// taken. A name that is there was taken; only a folder where the link of a
// free name is refused has no links.
TEST_F(FileIOTest, AnEpermForATakenNameIsARaceLostNotAFolderWithoutLinks)
{
    const fs::path haita = m_tree.DataRoot() / "SHELVXGYO" / "HAITA41";
    plat::SimulateEpermForTakenNames(true);
    // Both ways of looking up a name run through the same lost race, because the EPERM has to be
    // read as "taken" in either of them.
    for (const auto spelling : {plat::Spelling::AnyCase, plat::Spelling::AsGiven}) {
        SCOPED_TRACE(static_cast<int>(spelling));
        // Makes the next exclusive create lose its name to a file with these bytes. The content
        // differs from the "1\r\n" being written, so the read afterwards tells whose file stands
        // at the name.
        plat::LoseNextExclusiveCreate("2\r\n");
        EXPECT_EQ(plat::CreateExclusive(u"\\SHELVXGYO\\HAITA41\\raced_H.txt", "1\r\n", false, spelling), EEXIST);
        EXPECT_EQ(m_tree.Read(u"\\SHELVXGYO\\HAITA41\\raced_H.txt"), "2\r\n");
        EXPECT_EQ(EntriesOf(haita), Names{"raced_H.txt"}) << "no temporary file is left";
        // An EPERM taken for "no links here" would mark the folder as one that falls back, and
        // later creates would change their method for no reason. The folder must stay unmarked
        // after a race that was merely lost.
        EXPECT_FALSE(plat::ExclusiveCreateFallsBackIn(u"\\SHELVXGYO\\HAITA41\\x"));
        // Frees the name for the second round, which uses the same path; left in place, the file
        // would make that round fail for a name taken beforehand and not for a lost race.
        ASSERT_EQ(plat::DeleteFile(u"\\SHELVXGYO\\HAITA41\\raced_H.txt"), 0);
    }
    // A move that may not replace: the name found there is EEXIST too.
    m_tree.Write(u"\\SHELVXGYO\\HAITA41\\from.1", "new");
    m_tree.Write(u"\\SHELVXGYO\\HAITA41\\to.1", "old");
    EXPECT_EQ(plat::RenameNoReplace(u"\\SHELVXGYO\\HAITA41\\from.1", u"\\SHELVXGYO\\HAITA41\\to.1"), EEXIST);
    EXPECT_EQ(m_tree.Read(u"\\SHELVXGYO\\HAITA41\\to.1"), "old");

    // Without links: the fallback's O_EXCL create that loses says EEXIST as well.
    plat::SimulateNoHardLinks(true);
    // The switch that turns EEXIST into EPERM is still on, so this covers both at once: no links,
    // and a lost O_EXCL create. The folder now really has no links, and unlike in the loop above
    // it must be marked.
    plat::LoseNextExclusiveCreate("2\r\n");
    EXPECT_EQ(plat::CreateExclusive(u"\\SHELVXGYO\\HAITA41\\raced_H.txt", "1\r\n", false), EEXIST);
    EXPECT_EQ(m_tree.Read(u"\\SHELVXGYO\\HAITA41\\raced_H.txt"), "2\r\n");
    EXPECT_TRUE(plat::ExclusiveCreateFallsBackIn(u"\\SHELVXGYO\\HAITA41\\x"));
}

TEST_F(FileIOTest, ANameUsedAsGivenIsFoundInItsOwnSpellingAlone)
{
    constexpr auto kAsGiven = plat::Spelling::AsGiven;
    const fs::path gyo = m_tree.DataRoot() / "SHELVXGYO";
    const fs::path haita = gyo / "HAITA41";
    m_tree.Write(u"\\SHELVXGYO\\HAITA41\\Taken_H.txt", "5\r\n");

    // Another spelling is another name; the folders are still found in any case.
    std::string bytes;
    // The spelling rule concerns the last part of the path. The folders are given in small letters
    // and found as SHELVXGYO/HAITA41, while taken_H.txt is a new name beside Taken_H.txt.
    EXPECT_EQ(plat::CreateExclusive(u"\\shelvxgyo\\haita41\\taken_H.txt", "1\r\n", false, kAsGiven), 0);
    EXPECT_EQ(EntriesOf(haita), (Names{"Taken_H.txt", "taken_H.txt"}));
    EXPECT_EQ(plat::ReadWholeFile(u"\\SHELVXGYO\\HAITA41\\TAKEN_H.txt", bytes, 256, kAsGiven), ENOENT);
    EXPECT_EQ(plat::ReadWholeFile(u"\\SHELVXGYO\\HAITA41\\taken_H.txt", bytes, 256, kAsGiven), 0);
    EXPECT_EQ(bytes, "1\r\n");
    // A delete in a third spelling must find nothing. If it matched in any case it would remove
    // one of the two files present, and the listing below would come out wrong.
    EXPECT_EQ(plat::DeleteFile(u"\\SHELVXGYO\\HAITA41\\TAKEN_H.txt", kAsGiven), ENOENT);
    EXPECT_EQ(plat::DeleteFile(u"\\SHELVXGYO\\HAITA41\\taken_H.txt", kAsGiven), 0);
    EXPECT_EQ(EntriesOf(haita), Names{"Taken_H.txt"});

    // Its own spelling taken: refused before anything is written.
    plat::InjectWriteFault(1);
    // The same probe as in the any-case test: the armed fault outlives this refusal and strikes
    // the next create, which shows that a name taken in its own spelling is noticed before
    // anything is written.
    EXPECT_EQ(plat::CreateExclusive(u"\\SHELVXGYO\\HAITA41\\Taken_H.txt", "1\r\n", false, kAsGiven), EEXIST);
    EXPECT_EQ(EntriesOf(haita), Names{"Taken_H.txt"}) << "no temporary file was written";
    EXPECT_EQ(plat::CreateExclusive(u"\\SHELVXGYO\\HAITA41\\free_H.txt", "1\r\n", false, kAsGiven), EIO)
        << "the fault still waits for the first create that writes";
    EXPECT_EQ(EntriesOf(haita), Names{"Taken_H.txt"});

    // The remembered folder renamed and made anew in another spelling: found again.
    fs::rename(haita, gyo / "HAITA41.old");
    // The path used next still says HAITA41, but that folder is now called HAITA41.old and the new
    // one is haita41. A lookup that trusted its remembered folder without trying again would
    // answer ENOENT for a folder that exists.
    fs::create_directory(gyo / "haita41");
    EXPECT_EQ(plat::CreateExclusive(u"\\SHELVXGYO\\HAITA41\\free_H.txt", "2\r\n", false, kAsGiven), 0);
    EXPECT_EQ(EntriesOf(gyo / "haita41"), Names{"free_H.txt"});
    EXPECT_EQ(plat::ReadWholeFile(u"\\SHELVXGYO\\HAITA41\\free_H.txt", bytes, 256, kAsGiven), 0);
    EXPECT_EQ(bytes, "2\r\n");
    EXPECT_EQ(plat::DeleteFile(u"\\SHELVXGYO\\HAITA41\\free_H.txt", kAsGiven), 0);
    EXPECT_EQ(EntriesOf(gyo / "haita41"), Names{});
    // The file made before the rename is still in the old folder and nothing was added to it, so
    // the calls in between went to the new folder and not to the one remembered earlier.
    EXPECT_EQ(EntriesOf(gyo / "HAITA41.old"), Names{"Taken_H.txt"});
}

// Folders are remembered for speed, but a folder renamed and made anew (by
// another PC, in another spelling) is still found by every operation.
TEST_F(FileIOTest, ARememberedFolderThatIsGoneIsLookedForAgain)
{
    m_tree.Write(u"\\SHELVXGYO\\RF\\one.txt", "old");
    std::string bytes;
    // This read is what makes the folder known under its first spelling; without it the rename
    // that follows would test an ordinary first lookup.
    ASSERT_EQ(plat::ReadWholeFile(u"\\SHELVXGYO\\RF\\one.txt", bytes), 0);
    const fs::path gyo = m_tree.DataRoot() / "SHELVXGYO";
    fs::rename(gyo / "RF", gyo / "RF.old");
    fs::create_directory(gyo / "rf");
    m_tree.Write(u"\\SHELVXGYO\\rf\\One.txt", "new");

    EXPECT_EQ(plat::CreateDir(u"\\SHELVXGYO\\RF\\sub"), 0);
    EXPECT_TRUE(fs::is_directory(gyo / "rf" / "sub"));
    EXPECT_EQ(plat::CreateDir(u"\\SHELVXGYO\\RF\\SUB"), EEXIST);
    // The name is asked for as one.txt and stands as One.txt in the new folder, so both the folder
    // and the file have to be found in another spelling before the create can answer EEXIST.
    EXPECT_EQ(plat::CreateExclusive(u"\\SHELVXGYO\\RF\\one.txt", "x"), EEXIST);
    EXPECT_EQ(plat::DeleteFile(u"\\SHELVXGYO\\RF\\one.txt"), 0);
    EXPECT_EQ(EntriesOf(gyo / "rf"), Names{"sub"});
    EXPECT_EQ(EntriesOf(gyo / "RF.old"), Names{"one.txt"}) << "the old folder is left alone";
    EXPECT_EQ(plat::DeleteFile(u"\\SHELVXGYO\\RF\\one.txt"), ENOENT);
    // DeleteFile is for files: a folder is refused with EISDIR and not removed, even when it is
    // found by a new lookup.
    EXPECT_EQ(plat::DeleteFile(u"\\SHELVXGYO\\RF"), EISDIR);
}

TEST_F(FileIOTest, AnUpdateInPlaceReadsAndWritesThroughOneOpen)
{
    const char16_t* path = u"\\SHELVXGYO\\SXI\\rec.dat";
    m_tree.Write(path, "0123456789");
    // Counts how often the work runs. It is raised once by the good update and would be raised
    // again if any of the refused paths below got as far as the work.
    int calls = 0;
    EXPECT_EQ(plat::UpdateInPlace(u"\\shelvxgyo\\sxi\\REC.DAT", true,
                                  [&](plat::InPlaceFile& file) {
                                      ++calls;
                                      EXPECT_EQ(file.Size(), 10);
                                      std::string bytes;
                                      EXPECT_EQ(file.ReadAt(2, 3, bytes), 0);
                                      EXPECT_EQ(bytes, "234");
                                      // The file has 10 bytes, so a read of 5 at offset 8 gets the
                                      // last 2, "89", and still answers 0. A short read is told by
                                      // the length of the result and not by an error.
                                      EXPECT_EQ(file.ReadAt(8, 5, bytes), 0);
                                      EXPECT_EQ(bytes, "89") << "none beyond the end";
                                      // The two bytes land at offsets 2 and 3, so "0123456789"
                                      // becomes "01ab456789" with its length unchanged. What the
                                      // work returns becomes the answer of UpdateInPlace, as the
                                      // EBADMSG case below shows.
                                      return file.WriteAt(2, "ab");
                                  }),
              0);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(m_tree.Read(path), "01ab456789");

    EXPECT_EQ(plat::UpdateInPlace(path, false, [](plat::InPlaceFile&) { return EBADMSG; }), EBADMSG)
        << "the work's own answer";
    plat::InjectWriteFault(1);
    EXPECT_EQ(plat::UpdateInPlace(path, false, [](plat::InPlaceFile& file) { return file.WriteAt(0, "zz"); }), EIO);
    EXPECT_EQ(m_tree.Read(path), "01ab456789");

    ASSERT_EQ(::mkfifo((Sxi() / "fifo").c_str(), 0666), 0);
    fs::create_directory(Sxi() / "dir");
    const struct {
        const char16_t* path;
        int err;
    } refused[] = {{u"\\SHELVXGYO\\SXI\\none.dat", ENOENT},
                   {u"\\SHELVXGYO\\NONE\\rec.dat", ENOENT},
                   {u"\\SHELVXGYO\\SXI\\fifo", plat::kErrNotRegular},
                   {u"\\SHELVXGYO\\SXI\\dir", EISDIR}};
    for (const auto& c : refused) {
        // The comma expression returns 0 after counting, so a work that ran by mistake would show
        // twice: in the answer, 0 in place of the expected error, and in the counter.
        EXPECT_EQ(plat::UpdateInPlace(c.path, true, [&](plat::InPlaceFile&) { return ++calls, 0; }), c.err);
    }
    EXPECT_EQ(calls, 1) << "the work runs only on an opened regular file";
    EXPECT_FALSE(m_tree.Exists(u"\\SHELVXGYO\\SXI\\none.dat")) << "nothing is created";
}

TEST_F(FileIOTest, RenameNoReplaceNeverOverwrites)
{
    m_tree.Write(u"\\SHELVXGYO\\SXI\\a.txt", "A");
    m_tree.Write(u"\\SHELVXGYO\\SXI\\b.txt", "B");

    // The target is spelled B.TXT while b.txt is on disk, so a check of the exact name alone would
    // find it free and leave two files that differ in case. Both files must keep their bytes after
    // the refusal.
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
    // The target folder is empty on purpose: a plain POSIX rename replaces an empty folder without
    // complaint, so EEXIST here needs a test of its own for folders.
    EXPECT_EQ(plat::RenameNoReplace(u"\\SHELVXGYO\\SXI\\dir1", u"\\SHELVXGYO\\SXI\\dir2"), EEXIST);
    ASSERT_EQ(plat::RenameNoReplace(u"\\SHELVXGYO\\SXI\\dir1", u"\\SHELVXGYO\\SXI\\dir3"), 0);
    EXPECT_TRUE(fs::is_directory(Sxi() / "dir3" / "inner"));
    EXPECT_FALSE(fs::exists(Sxi() / "dir1"));
}

TEST_F(FileIOTest, RenameFileReplacesTheTarget)
{
    m_tree.Write(u"\\SHELVXGYO\\SXI\\new.tmp", "new");
    m_tree.Write(u"\\SHELVXGYO\\SXI\\list.txt", "old");
    // The target is asked for as LIST.TXT and the listing afterwards has list.txt: the replaced
    // file keeps the spelling it had on disk, and no second name in capitals appears.
    ASSERT_EQ(plat::RenameFile(u"\\SHELVXGYO\\SXI\\new.tmp", u"\\SHELVXGYO\\SXI\\LIST.TXT"), 0);
    EXPECT_EQ(EntriesOf(Sxi()), Names{"list.txt"});
    EXPECT_EQ(m_tree.Read(u"\\SHELVXGYO\\SXI\\list.txt"), "new");
    EXPECT_EQ(plat::RenameFile(u"\\SHELVXGYO\\SXI\\new.tmp", u"\\SHELVXGYO\\SXI\\list.txt"), ENOENT);
}

TEST_F(FileIOTest, RecordsAreReadAndWrittenInPlace)
{
    const char16_t* path = u"\\SHELVXGYO\\SXI\\records.dat";
    // Without the last argument WriteAt needs an existing file: it answers ENOENT and must not
    // leave an empty one. Passing true, as two lines below, lets it create the file.
    EXPECT_EQ(plat::WriteAt(path, 0, "abc"), ENOENT);
    EXPECT_FALSE(m_tree.Exists(path));
    ASSERT_EQ(plat::WriteAt(path, 0, "0123456789", true), 0);
    // Two bytes at offset 4 replace "45" and leave the rest: "0123" + "xy" + "6789". A write that
    // cut the file at its end would leave "0123xy".
    ASSERT_EQ(plat::WriteAt(path, 4, "xy"), 0);
    EXPECT_EQ(m_tree.Read(path), "0123xy6789");
    // Past the end the gap reads as zero bytes.
    ASSERT_EQ(plat::WriteAt(path, 12, "Z"), 0);
    // The file had 10 bytes and the write starts at 12, so offsets 10 and 11 are the gap and the
    // new length is 13. The expected string states that length because it holds zero bytes.
    EXPECT_EQ(m_tree.Read(path), std::string("0123xy6789\0\0Z", 13));

    struct Case {
        std::int64_t offset;
        std::size_t size;
        std::string expected;
    };
    // The file has 13 bytes. Offset 3 with size 4 gives "3xy6"; offset 10 with size 5 gives the 3
    // bytes that are left; offsets 13 and 100 start at or past the end and give an empty result,
    // still with answer 0.
    const Case cases[] = {
        {0, 4, "0123"}, {3, 4, "3xy6"}, {10, 5, std::string("\0\0Z", 3)}, // fewer at the end
        {13, 4, ""},                                                      // none beyond it
        {100, 4, ""},   {0, 0, ""},
    };
    for (const Case& c : cases) {
        // The buffer starts with other content so that a read which appends to it, or leaves it
        // alone when there is nothing to read, fails the comparison.
        std::string bytes = "stale";
        EXPECT_EQ(plat::ReadAt(path, c.offset, c.size, bytes), 0) << c.offset;
        EXPECT_EQ(bytes, c.expected) << c.offset;
    }
    std::string bytes;
    // A negative offset is a wrong argument and answers EINVAL, unlike an offset past the end,
    // which is an ordinary empty read.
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
    // Append makes a missing file but not a missing folder, so a wrong folder name shows as ENOENT
    // and does not grow a new folder.
    EXPECT_EQ(plat::AppendToFile(u"\\SHELVXGYO\\NOFOLDER\\log.txt", "x"), ENOENT);
}

TEST_F(FileIOTest, AnAppendToANameFoundMissingCreatesItOrAppendsToOneMadeMeanwhile)
{
    const char16_t* path = u"\\SHELVXIDX\\12\\34\\56";
    // Writes a neighbour so that the folder 12\34 exists; an append would not create it. The name
    // 56 itself stays free for the first append below.
    m_tree.Write(u"\\SHELVXIDX\\12\\34\\other", "");
    ASSERT_EQ(plat::AppendToFile(path, "one\r\n", nullptr, true), 0);
    EXPECT_EQ(m_tree.Read(path), "one\r\n");
    // Made by another PC after this one found it missing: its lines stay.
    ASSERT_EQ(plat::AppendToFile(path, "two\r\n", nullptr, true), 0);
    EXPECT_EQ(m_tree.Read(path), "one\r\ntwo\r\n");
    // A link that leads nowhere is no free name.
    std::filesystem::create_symlink(m_tree.DataRoot() / "unmounted" / "share",
                                    m_tree.DataRoot() / "SHELVXIDX" / "12" / "34" / "78");
    // The caller claims the name is missing, yet a link stands there. Creating through it would
    // make a file at the link's target, so the append answers kErrDanglingLink, and the check
    // after it shows that nothing appeared at the far end.
    EXPECT_EQ(plat::AppendToFile(u"\\SHELVXIDX\\12\\34\\78", "x\r\n", nullptr, true), plat::kErrDanglingLink);
    EXPECT_FALSE(std::filesystem::exists(m_tree.DataRoot() / "unmounted"));
}

TEST_F(FileIOTest, AnAppendThatFailsPartWayLeavesTheFileAsItWas)
{
    const char16_t* path = u"\\SHELVXDAT\\Hat\\hatdata.txt";
    const std::string before = "old,line\r\n";
    const std::string lines = "one,1\r\ntwo,2\r\n";
    // Part of a line, one whole line, all of them: a disk that fills at any
    // point of the write.
    for (const std::size_t part : {std::size_t{1}, std::size_t{7}, std::size_t{9}, lines.size()}) {
        m_tree.Write(path, before);
        plat::InjectWriteFault(1, ENOSPC, part);
        plat::AppendedBytes appended;
        EXPECT_EQ(plat::AppendToFile(path, lines, &appended), ENOSPC) << part;
        EXPECT_EQ(m_tree.Read(path), before) << part;
        // An offset of -1 says that no append remains to be taken back. A caller that kept a real
        // offset here could later try to cut bytes the failed append did not leave.
        EXPECT_EQ(appended.offset, -1) << part;
        ASSERT_EQ(plat::AppendToFile(path, "three,3\r\n"), 0);
        // The next append must follow the old bytes directly. A part of the failed lines still in
        // the file would be joined to "three,3" and spoil that line.
        EXPECT_EQ(m_tree.Read(path), before + "three,3\r\n") << part;
    }
    // A file the failing append made stays, empty.
    const char16_t* fresh = u"\\SHELVXDAT\\Hat\\hatdate.txt";
    plat::InjectWriteFault(1, ENOSPC, 4);
    EXPECT_EQ(plat::AppendToFile(fresh, lines), ENOSPC);
    EXPECT_TRUE(m_tree.Exists(fresh));
    EXPECT_EQ(m_tree.Read(fresh), "");
}

TEST_F(FileIOTest, AnAppendCutShortByTheSystemIsTakenBackWhole)
{
    // The file size limit makes the kernel write part of the bytes and then
    // refuse the rest, as a disk that fills does.
    const char16_t* path = u"\\SHELVXGYO\\SXLGS41\\log.txt";
    m_tree.Write(path, "0123456789\r\n");
    int err = 0;
    {
        // The file has 12 bytes and the append 18, so under a limit of 20 the kernel can take 8
        // and refuses the rest with EFBIG. The limit lasts for this block; the error is kept in a
        // variable outside it so that the checks run after the limit is gone.
        const plat::testing::FileSizeLimit limit(20);
        ASSERT_TRUE(limit.Set());
        err = plat::AppendToFile(path, "abcdefghijklmnop\r\n");
    }
    EXPECT_EQ(err, EFBIG);
    EXPECT_EQ(m_tree.Read(path), "0123456789\r\n");
}

TEST_F(FileIOTest, AnAppendIsTakenBackOnlyWhileNothingFollowsIt)
{
    const char16_t* path = u"\\SHELVXDAT\\Hat\\hatdata.txt";
    m_tree.Write(path, "old\r\n");
    plat::AppendedBytes appended;
    ASSERT_EQ(plat::AppendToFile(path, "new\r\n", &appended), 0);
    // The old content "old\r\n" is 5 bytes, so the append starts at 5 and is 5 long. Taking it
    // back cuts the file at offset 5, which is allowed because 5 + 5 is still the end of the file.
    EXPECT_EQ(appended.offset, 5);
    EXPECT_EQ(appended.size, 5);
    EXPECT_EQ(plat::TakeBackAppend(path, appended), 0);
    EXPECT_EQ(m_tree.Read(path), "old\r\n");

    // Another append came after it: both stay.
    ASSERT_EQ(plat::AppendToFile(path, "new\r\n", &appended), 0);
    ASSERT_EQ(plat::AppendToFile(path, "other\r\n"), 0);
    // The recorded append ends at 10, but "other\r\n" has brought the file to 17. Cutting at 5
    // would throw away the later append too, so the call answers ESTALE and changes nothing.
    EXPECT_EQ(plat::TakeBackAppend(path, appended), ESTALE);
    EXPECT_EQ(m_tree.Read(path), "old\r\nnew\r\nother\r\n");

    // The file at the name is another one by now, of the same length.
    ASSERT_EQ(plat::AppendToFile(path, "last\r\n", &appended), 0);
    const std::string now = m_tree.Read(path);
    // Rewrites the file with the very same bytes. Offset, size and length all still fit the
    // recorded append, so the refusal that follows has to rest on which file it is and not on its
    // length.
    ASSERT_EQ(plat::WriteWholeFile(path, now), 0);
    EXPECT_EQ(plat::TakeBackAppend(path, appended), ESTALE);
    EXPECT_EQ(m_tree.Read(path), now);

    // A take-back that fails cuts nothing; one of nothing is refused.
    ASSERT_EQ(plat::AppendToFile(path, "x\r\n", &appended), 0);
    plat::InjectWriteFault(1);
    // Taking back is itself a counted write: a fault there answers EIO and leaves the appended
    // line in place. A default AppendedBytes describes no append and is refused with EINVAL in
    // place of cutting at some default offset.
    EXPECT_EQ(plat::TakeBackAppend(path, appended), EIO);
    EXPECT_EQ(m_tree.Read(path), now + "x\r\n");
    EXPECT_EQ(plat::TakeBackAppend(path, plat::AppendedBytes{}), EINVAL);
}

TEST_F(FileIOTest, EachCountedOperationFailsWhenItsTurnComes)
{
    m_tree.Write(u"\\SHELVXGYO\\SXI\\f.txt", "0123");
    m_tree.Write(u"\\SHELVXGYO\\SXI\\g.txt", "g");
    const Names before{"f.txt", "g.txt"};

    struct Case {
        const char* name;
        std::function<int()> run;
    };
    // Each entry is one operation that uses up a counted write. Both RenameFile and
    // RenameNoReplace are in the list, so a rename counts as a write although it moves no content.
    const Case cases[] = {
        {"WriteWholeFile", [] { return plat::WriteWholeFile(u"\\SHELVXGYO\\SXI\\f.txt", "new"); }},
        {"AppendToFile", [] { return plat::AppendToFile(u"\\SHELVXGYO\\SXI\\f.txt", "more"); }},
        {"WriteAt", [] { return plat::WriteAt(u"\\SHELVXGYO\\SXI\\f.txt", 0, "xx"); }},
        {"CreateExclusive", [] { return plat::CreateExclusive(u"\\SHELVXGYO\\SXI\\h.txt", "h"); }},
        {"RenameFile", [] { return plat::RenameFile(u"\\SHELVXGYO\\SXI\\g.txt", u"\\SHELVXGYO\\SXI\\f.txt"); }},
        {"RenameNoReplace",
         [] { return plat::RenameNoReplace(u"\\SHELVXGYO\\SXI\\g.txt", u"\\SHELVXGYO\\SXI\\h.txt"); }},
    };
    for (const Case& c : cases) {
        // Armed anew for each case, since a fault strikes once. EROFS is chosen over the default
        // EIO so that the check also shows the given error coming through. Because each case must
        // leave both files unchanged, the next one starts from the same state.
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
    // The third counted write is to fail. WriteWholeFile is the first and the append of "2" the
    // second; the read, ForceDirectories and CopyFile between them do not count. So the append of
    // "3" fails, "4" goes through again, and the file reads "124".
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
    // A count of 0 disarms the fault set on the line before; otherwise the append of "7", the
    // second write after it, would fail.
    plat::InjectWriteFault(0);
    EXPECT_EQ(plat::AppendToFile(path, "6"), 0);
    EXPECT_EQ(plat::AppendToFile(path, "7"), 0);
    EXPECT_EQ(m_tree.Read(path), "124567");
}

TEST_F(FileIOTest, FoldersAreCreatedListedCopiedAndRemoved)
{
    EXPECT_EQ(plat::CreateDir(u"\\SHELVXGYO\\SXI"), EEXIST);
    // CreateDir makes the last folder alone and answers ENOENT when its parent is missing, while
    // ForceDirectories makes the whole chain and answers 0 again when the chain already exists, in
    // any spelling.
    EXPECT_EQ(plat::CreateDir(u"\\SHELVXGYO\\A\\B"), ENOENT);
    EXPECT_EQ(plat::ForceDirectories(u"\\SHELVXGYO\\A\\B"), 0);
    EXPECT_EQ(plat::ForceDirectories(u"\\shelvxgyo\\a\\b"), 0);
    EXPECT_TRUE(plat::DirectoryExists(u"\\SHELVXGYO\\A\\B"));
    EXPECT_EQ(plat::CreateDir(u"\\SHELVXGYO\\A\\C"), 0);
    m_tree.Write(u"\\SHELVXGYO\\A\\z.txt", "zz");
    m_tree.Write(u"\\SHELVXGYO\\A\\B\\deep.txt", "deep");
    // A file stands where a folder is needed on the way. The test asks for some error without
    // fixing its number, so callers should not rely on a particular one here.
    EXPECT_NE(plat::ForceDirectories(u"\\SHELVXGYO\\A\\z.txt\\D"), 0);

    std::vector<UnicodeString> names;
    ASSERT_EQ(plat::ListDirectory(u"\\SHELVXGYO\\A", names), 0);
    EXPECT_EQ(names, (std::vector<UnicodeString>{u"B", u"C", u"z.txt"}));
    ASSERT_EQ(plat::ListDirectory(u"\\SHELVXGYO\\A", names, plat::EntryKind::Files), 0);
    EXPECT_EQ(names, std::vector<UnicodeString>{u"z.txt"});
    ASSERT_EQ(plat::ListDirectory(u"\\SHELVXGYO\\A", names, plat::EntryKind::Folders), 0);
    EXPECT_EQ(names, (std::vector<UnicodeString>{u"B", u"C"}));
    // A listing that fails also empties the result. The vector still held "B" and "C" from the
    // call before, and a caller that ignored the error would otherwise work on names from another
    // folder.
    EXPECT_EQ(plat::ListDirectory(u"\\SHELVXGYO\\NONE", names), ENOENT);
    EXPECT_TRUE(names.empty());

    EXPECT_TRUE(plat::FileExists(u"\\shelvxgyo\\a\\Z.TXT"));
    EXPECT_FALSE(plat::FileExists(u"\\SHELVXGYO\\A"));
    EXPECT_FALSE(plat::DirectoryExists(u"\\SHELVXGYO\\A\\z.txt"));
    EXPECT_EQ(plat::FileSize(u"\\SHELVXGYO\\A\\z.txt"), 2);
    EXPECT_EQ(plat::FileSize(u"\\SHELVXGYO\\A"), std::nullopt);

    // The last argument says whether an existing target may be replaced. With false the copy
    // answers EEXIST and "deep" stays; with true the same copy goes through and the file reads
    // "zz".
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
    // Removing a tree that is already gone answers 0, unlike DeleteFile, which answers ENOENT for
    // a missing file. The check after it shows that the copy made on drive C does not depend on
    // its source.
    EXPECT_EQ(plat::RemoveTree(u"\\SHELVXGYO\\A"), 0);
    EXPECT_TRUE(m_tree.Exists(u"C:\\SX41TMP\\A\\B\\deep.txt"));
}

TEST_F(FileIOTest, TemporaryNamesStayBesideTheTarget)
{
    // Two calls for the same target must give different names in the target's own folder. Staying
    // in that folder matters because a later rename or hard link onto the target works within one
    // file system alone.
    const UnicodeString first = plat::TempNameBeside(u"\\SHELVXGYO\\HAITA41\\x.lck");
    const UnicodeString second = plat::TempNameBeside(u"\\SHELVXGYO\\HAITA41\\x.lck");
    EXPECT_EQ(plat::ExtractFilePath(first), u"\\SHELVXGYO\\HAITA41\\");
    EXPECT_NE(first, second);
    EXPECT_NE(plat::ExtractFileName(first), u"x.lck");
    EXPECT_EQ(plat::CreateExclusive(first, "t"), 0);
    EXPECT_EQ(plat::CreateExclusive(second, "t"), 0);
}

TEST_F(FileIOTest, ReadsTellMissingFromCannotBeReadWithoutBlocking)
{
    const fs::path sxi = Sxi();
    m_tree.Write(u"\\SHELVXGYO\\SXI\\real.txt", "real\r\n");
    ASSERT_EQ(::mkfifo((sxi / "fifo.txt").c_str(), 0644), 0);
    // A device that gives bytes without end: a whole-file read that followed this link would not
    // finish by itself. The link has to be recognised before its content is read.
    fs::create_symlink("/dev/zero", sxi / "zero.txt");
    fs::create_symlink("/dev/urandom", sxi / "random.txt");
    fs::create_symlink(m_tree.DataRoot() / "unmounted" / "share.txt", sxi / "dangling.txt");
    fs::create_symlink(sxi / "real.txt", sxi / "linked.txt");
    fs::create_directory(sxi / "folder.txt");
    // A folder link that leads nowhere. A file asked for beneath it must answer kErrDanglingLink
    // and not ENOENT, so that a share that is not mounted is not taken for a file that was never
    // written.
    fs::create_directory_symlink(m_tree.DataRoot() / "unmounted", sxi / "share");

    struct Case {
        const char16_t* path;
        int expected;
    };
    const Case cases[] = {
        {u"\\SHELVXGYO\\SXI\\real.txt", 0},
        {u"\\SHELVXGYO\\SXI\\LINKED.TXT", 0}, // a link to a file reads as the file
        {u"\\SHELVXGYO\\SXI\\missing.txt", ENOENT},
        {u"\\SHELVXGYO\\NOFOLDER\\missing.txt", ENOENT},    // a missing folder on the way
        {u"\\SHELVXGYO\\SXI\\real.txt\\inner.txt", ENOENT}, // a file as a folder on the way
        {u"\\SHELVXGYO\\SXI\\fifo.txt", plat::kErrNotRegular},
        // Devices of this PC, through links: never shown (nor read without end).
        {u"\\SHELVXGYO\\SXI\\zero.txt", plat::kErrLinkAtName},
        {u"\\SHELVXGYO\\SXI\\random.txt", plat::kErrLinkAtName},
        {u"\\SHELVXGYO\\SXI\\dangling.txt", plat::kErrDanglingLink},
        {u"\\SHELVXGYO\\SXI\\share\\wsysenv41.txt", plat::kErrDanglingLink}, // a share not mounted yet
        {u"\\SHELVXGYO\\SXI\\folder.txt", EISDIR},
    };
    for (const Case& c : cases) {
        const std::string name = plat::ToUtf8(c.path);
        // The buffer holds old text before the read, and a failing read must empty it; a caller
        // that misses the error then gets no bytes from an earlier file.
        std::string bytes = "stale";
        EXPECT_EQ(WithinBoundedTime([&] { return plat::ReadWholeFile(c.path, bytes); }, sxi / "fifo.txt"), c.expected)
            << name;
        EXPECT_EQ(bytes, c.expected == 0 ? "real\r\n" : "") << name;
        EXPECT_EQ(WithinBoundedTime([&] { return plat::ReadAt(c.path, 0, 4, bytes); }, sxi / "fifo.txt"), c.expected)
            << name;
        EXPECT_EQ(bytes, c.expected == 0 ? "real" : "") << name;
    }
}

TEST_F(FileIOTest, WholeFileReadsStopAtTheirBound)
{
    m_tree.Write(u"\\SHELVXGYO\\HAITA41\\big_H.txt", std::string(1 << 20, '7'));
    m_tree.Write(u"\\SHELVXGYO\\HAITA41\\kasidasi_H.txt", std::string(plat::kLockFileBound, '7'));

    std::string bytes;
    // The big file has 1,048,576 bytes and goes past the bound, so the read answers kErrTooLarge
    // with an empty result and does not hand over a shortened content. The next read has exactly
    // the bound's size and succeeds: the bound itself is still allowed.
    EXPECT_EQ(plat::ReadWholeFile(u"\\SHELVXGYO\\HAITA41\\big_H.txt", bytes, plat::kLockFileBound), plat::kErrTooLarge);
    EXPECT_TRUE(bytes.empty());
    EXPECT_EQ(plat::ReadWholeFile(u"\\SHELVXGYO\\HAITA41\\kasidasi_H.txt", bytes, plat::kLockFileBound), 0);
    EXPECT_EQ(bytes.size(), plat::kLockFileBound);
    // A bound of 0 means that no byte is allowed, not that there is no limit. An empty file still
    // fits, as the end of the test shows.
    EXPECT_EQ(plat::ReadWholeFile(u"\\SHELVXGYO\\HAITA41\\big_H.txt", bytes, 0), plat::kErrTooLarge);
    // Without a bound of its own a read keeps the default one.
    EXPECT_EQ(plat::ReadWholeFile(u"\\SHELVXGYO\\HAITA41\\big_H.txt", bytes), 0);
    EXPECT_EQ(bytes.size(), std::size_t{1} << 20);
    // An empty file is no error at any bound.
    m_tree.Write(u"\\SHELVXGYO\\HAITA41\\empty_H.txt", "");
    EXPECT_EQ(plat::ReadWholeFile(u"\\SHELVXGYO\\HAITA41\\empty_H.txt", bytes, 0), 0);
    EXPECT_TRUE(bytes.empty());
}

TEST_F(FileIOTest, AFileWithoutReadRightsIsNotMissing)
{
    // The kernel does not apply these permission checks to root, so under that user the expected
    // EACCES would not come.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads a file without read rights";
    m_tree.Write(u"\\SHELVXGYO\\SXI\\wsysenv41.txt", "1,0\r\n");
    m_tree.Write(u"\\SHELVXGYO\\KIDOU41\\kidoumenu0.txt", "1\r\n");
    ASSERT_EQ(::chmod((Sxi() / "wsysenv41.txt").c_str(), 0), 0);
    // Takes the rights from the folder, so a file inside cannot even be looked up, which is a
    // different failure from a readable folder with an unreadable file. Both must answer EACCES
    // and not ENOENT. The rights are given back at the end because a folder without them cannot be
    // emptied.
    ASSERT_EQ(::chmod((m_tree.DataRoot() / "SHELVXGYO" / "KIDOU41").c_str(), 0), 0);

    std::string bytes;
    EXPECT_EQ(plat::ReadWholeFile(u"\\SHELVXGYO\\SXI\\wsysenv41.txt", bytes), EACCES);
    EXPECT_EQ(plat::ReadAt(u"\\SHELVXGYO\\SXI\\wsysenv41.txt", 0, 1, bytes), EACCES);
    EXPECT_EQ(plat::ReadWholeFile(u"\\SHELVXGYO\\KIDOU41\\kidoumenu0.txt", bytes), EACCES);
    ::chmod((m_tree.DataRoot() / "SHELVXGYO" / "KIDOU41").c_str(), 0755);
}

TEST_F(FileIOTest, WritesNeverBlockOnOrReplaceASpecialName)
{
    const fs::path sxi = Sxi();
    const fs::path fifo = sxi / "fifo.txt";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    // The target of the dangling link lies in the tree's data root and does not exist. The loop
    // checks after every case that it still does not, since an ordinary open with O_CREAT through
    // the link would make it.
    const fs::path outside = m_tree.DataRoot() / "elsewhere.txt";
    fs::create_symlink(outside, sxi / "dangling.txt");
    m_tree.Write(u"\\SHELVXGYO\\SXI\\real.txt", "real");

    struct Case {
        const char* name;
        std::function<int()> run;
        int expected;
    };
    const Case cases[] = {
        {"append to a FIFO", [] { return plat::AppendToFile(u"\\SHELVXGYO\\SXI\\fifo.txt", "x"); },
         plat::kErrNotRegular},
        {"write into a FIFO", [] { return plat::WriteAt(u"\\SHELVXGYO\\SXI\\fifo.txt", 0, "x", true); },
         plat::kErrNotRegular},
        {"rewrite a FIFO", [] { return plat::WriteWholeFile(u"\\SHELVXGYO\\SXI\\fifo.txt", "x"); },
         plat::kErrNotRegular},
        {"copy from a FIFO",
         [] { return plat::CopyFile(u"\\SHELVXGYO\\SXI\\fifo.txt", u"\\SHELVXGYO\\SXI\\copy.txt", true); },
         plat::kErrNotRegular},
        {"copy over a FIFO",
         [] { return plat::CopyFile(u"\\SHELVXGYO\\SXI\\real.txt", u"\\SHELVXGYO\\SXI\\fifo.txt", true); },
         plat::kErrNotRegular},
        // A link planted in the shared folder never makes a file where it points.
        {"append through a dangling link", [] { return plat::AppendToFile(u"\\SHELVXGYO\\SXI\\dangling.txt", "x"); },
         plat::kErrDanglingLink},
        {"write through a dangling link", [] { return plat::WriteAt(u"\\SHELVXGYO\\SXI\\dangling.txt", 0, "x", true); },
         plat::kErrDanglingLink},
        {"rewrite a dangling link", [] { return plat::WriteWholeFile(u"\\SHELVXGYO\\SXI\\dangling.txt", "x"); },
         plat::kErrDanglingLink},
    };
    for (const Case& c : cases) {
        // Run under a time limit because opening a FIFO for writing waits until a reader comes.
        // The FIFO is passed along so that a case that does block can be released.
        EXPECT_EQ(WithinBoundedTime(c.run, fifo), c.expected) << c.name;
        struct stat st;
        // lstat looks at the name itself. A plain stat would follow the link and fail on the
        // missing target, and could not tell a link that was kept from one that was replaced.
        ASSERT_EQ(::lstat(fifo.c_str(), &st), 0) << c.name;
        EXPECT_TRUE(S_ISFIFO(st.st_mode)) << c.name;
        ASSERT_EQ(::lstat((sxi / "dangling.txt").c_str(), &st), 0) << c.name;
        EXPECT_TRUE(S_ISLNK(st.st_mode)) << c.name;
        EXPECT_FALSE(fs::exists(outside)) << c.name;
        EXPECT_EQ(EntriesOf(sxi), (Names{"dangling.txt", "fifo.txt", "real.txt"})) << c.name;
    }
    EXPECT_FALSE(plat::FileExists(u"\\SHELVXGYO\\SXI\\fifo.txt"));
    EXPECT_EQ(plat::FileSize(u"\\SHELVXGYO\\SXI\\fifo.txt"), std::nullopt);
}

TEST_F(FileIOTest, OldLeftoversOfInterruptedWritesAreRemovedAndFreshOnesKept)
{
    struct Case {
        const char* name;
        std::function<int()> write;
        fs::path folder;
    };
    // The two writers work in different folders. A folder is looked at for leftovers once a minute
    // at most, so if they shared one, the second case would come too soon and its old leftover
    // would stay.
    const Case cases[] = {
        {"WriteWholeFile", [] { return plat::WriteWholeFile(u"\\SHELVXGYO\\SXI\\wsysenv41.txt", "x"); }, Sxi()},
        {"CreateExclusive", [] { return plat::CreateExclusive(u"\\SHELVXGYO\\HAITA41\\kasidasi_H.txt", "001\r\n"); },
         m_tree.DataRoot() / "SHELVXGYO" / "HAITA41"},
    };
    for (const Case& c : cases) {
        const fs::path old = c.folder / ".sxtmp-4242-7-1f.tmp";
        const fs::path fresh = c.folder / ".sxtmp-4243-8-2e.tmp";
        const fs::path notOurs = c.folder / ".sxtmp-notes.txt";
        // Three files with known ages: the one of 11 minutes must go, the one of 9 minutes may
        // belong to a write still under way and must stay, and the third is a day old but does not
        // have the form of a temporary name, so its age does not matter.
        for (const fs::path& p : {old, fresh, notOurs})
            std::ofstream(p) << "half a file";
        SetAge(old, std::chrono::minutes(11));
        SetAge(fresh, std::chrono::minutes(9));
        SetAge(notOurs, std::chrono::hours(24));

        ASSERT_EQ(c.write(), 0) << c.name;
        EXPECT_FALSE(fs::exists(old)) << c.name;
        EXPECT_TRUE(fs::exists(fresh)) << c.name;
        EXPECT_TRUE(fs::exists(notOurs)) << c.name;

        // The folder is looked at once a minute at most, so rewrites stay cheap.
        const fs::path later = c.folder / ".sxtmp-4244-9-3d.tmp";
        std::ofstream(later) << "half a file";
        SetAge(later, std::chrono::hours(1));
        // The new leftover is an hour old and would be removed by a look at the folder. That it is
        // still there after this write shows that the look was skipped, the folder having been
        // looked at moments before.
        ASSERT_EQ(plat::WriteWholeFile(plat::FromUtf8((c.folder / "other.txt").string()), "y"), 0) << c.name;
        EXPECT_TRUE(fs::exists(later)) << c.name;
    }
}

// The source files an exclusive create of repeated bytes links from, of one
// maker or of all.
Names SourcesIn(const fs::path& folder, pid_t maker = 0)
{
    // For maker 42 the prefix is ".sxtmp-src-42-". The closing dash keeps 42 from matching the
    // sources of process 421; with maker 0 the number is left out and the sources of all processes
    // match.
    const std::string prefix = ".sxtmp-src-" + (maker ? std::to_string(maker) + "-" : std::string());
    Names sources;
    for (const std::string& name : EntriesOf(folder))
        if (name.rfind(prefix, 0) == 0)
            sources.push_back(name);
    return sources;
}

int CreateRepeated(const fs::path& folder, const std::string& name, std::string_view bytes)
{
    // Gives the real path on disk, which plat takes as well as the backslash form.
    // Content::Repeated asks for a name hard-linked from a shared source file, so creates of the
    // same bytes in one folder can share one inode.
    return plat::CreateExclusive(plat::FromUtf8((folder / name).string()), bytes, false, plat::Spelling::AsGiven,
                                 plat::Content::Repeated);
}

std::string ReadOnDisk(const fs::path& path)
{
    // Reads past plat, so the armed faults and its name lookup play no part. A missing file gives
    // an empty string, the same as an empty file.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

ino_t InodeOf(const fs::path& path)
{
    struct stat st {};
    // lstat gives the inode of a link itself and not of its target. Failure gives 0, so two
    // missing names would compare equal.
    return ::lstat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

TEST_F(FileIOTest, RepeatedBytesAreLinkedFromOneSourceThatNoNameWritesThrough)
{
    const fs::path haita = m_tree.DataRoot() / "SHELVXGYO" / "HAITA41";
    ASSERT_EQ(CreateRepeated(haita, "a_H.txt", "1\r\n"), 0);
    ASSERT_EQ(CreateRepeated(haita, "b_H.txt", "1\r\n"), 0);
    EXPECT_EQ(CreateRepeated(haita, "a_H.txt", "2\r\n"), EEXIST);
    ASSERT_EQ(CreateRepeated(haita, "c_H.txt", "2\r\n"), 0);
    const Names sources = SourcesIn(haita, ::getpid());
    // Three files were made from two contents, "1\r\n" twice and "2\r\n" once, so two sources
    // stand. The source names start with a dot and sort before the letters, which is why they come
    // first in the expected listing.
    ASSERT_EQ(sources.size(), 2u) << "one source for each content";
    EXPECT_EQ(EntriesOf(haita), (Names{sources[0], sources[1], "a_H.txt", "b_H.txt", "c_H.txt"}));
    EXPECT_EQ(ReadOnDisk(haita / "a_H.txt"), "1\r\n");
    EXPECT_EQ(ReadOnDisk(haita / "c_H.txt"), "2\r\n");
    // The same inode number shows that the two names are hard links to one file and not two
    // copies. From here on, a write in place through either name would change the other as well.
    EXPECT_EQ(InodeOf(haita / "a_H.txt"), InodeOf(haita / "b_H.txt"));

    // A name deleted or replaced whole leaves the others sharing its inode as they were.
    ASSERT_EQ(plat::DeleteFile(plat::FromUtf8((haita / "a_H.txt").string())), 0);
    EXPECT_EQ(ReadOnDisk(haita / "b_H.txt"), "1\r\n");
    // The rewrite has to put a new file at the name b_H.txt. Writing into the shared inode would
    // also change the source to "9\r\n", and the next create, d_H.txt, would then be linked to the
    // wrong bytes.
    ASSERT_EQ(plat::WriteWholeFile(plat::FromUtf8((haita / "b_H.txt").string()), "9\r\n"), 0);
    ASSERT_EQ(CreateRepeated(haita, "d_H.txt", "1\r\n"), 0);
    EXPECT_EQ(ReadOnDisk(haita / "d_H.txt"), "1\r\n");
    EXPECT_EQ(ReadOnDisk(haita / "b_H.txt"), "9\r\n");

    // Another PC's clean-up removed the sources: the next create makes a new one.
    for (const std::string& source : SourcesIn(haita))
        fs::remove(haita / source);
    ASSERT_EQ(CreateRepeated(haita, "e_H.txt", "1\r\n"), 0);
    EXPECT_EQ(ReadOnDisk(haita / "e_H.txt"), "1\r\n");
    // Both sources were deleted by hand, and one create of "1\r\n" has made one again. The source
    // for "2\r\n" comes back when its bytes are next asked for.
    EXPECT_EQ(SourcesIn(haita).size(), 1u);

    // Bytes made once (a guard's) leave nothing beside their name; a fault still fails the create.
    ASSERT_EQ(plat::CreateExclusive(plat::FromUtf8((haita / ".e_H.guard").string()), "1\r\nx\r\n", false,
                                    plat::Spelling::AsGiven),
              0);
    EXPECT_EQ(SourcesIn(haita).size(), 1u);
    // The six entries are b_H.txt, c_H.txt, d_H.txt, e_H.txt, the guard and one source. A seventh
    // would be a leftover of the create that used no source.
    EXPECT_EQ(EntriesOf(haita).size(), 6u);
    // The source for these bytes already exists, so the create has no content to write; the fault
    // must still strike it, because a create by link counts as a write too.
    plat::InjectWriteFault(1);
    EXPECT_EQ(CreateRepeated(haita, "f_H.txt", "1\r\n"), EIO);
    EXPECT_FALSE(fs::exists(haita / "f_H.txt"));

    // A folder without links: the create falls back to O_EXCL and still holds the bytes.
    plat::SimulateNoHardLinks(true);
    ASSERT_EQ(CreateRepeated(haita, "g_H.txt", "1\r\n"), 0);
    EXPECT_EQ(ReadOnDisk(haita / "g_H.txt"), "1\r\n");
    EXPECT_TRUE(plat::ExclusiveCreateFallsBackIn(plat::FromUtf8((haita / "x").string())));
}

// The folder a source stands in is written by every user: a source replaced
// under its name never makes a name stand for other bytes, or for none.
TEST_F(FileIOTest, ANameLinkedFromAReplacedSourceIsNotMade)
{
    const fs::path haita = m_tree.DataRoot() / "SHELVXGYO" / "HAITA41";
    std::ofstream(m_tree.DriveC() / "one.txt") << "1\r\n";
    struct Case {
        const char* name;
        std::function<void(const fs::path& source)> replace;
    };
    auto fileHolding = [](std::string bytes) {
        return [bytes](const fs::path& source) {
            const fs::path temp = source.string() + ".new";
            std::ofstream(temp, std::ios::binary) << bytes;
            // Renaming a new file over the source gives the source name another inode. Writing
            // into the old one would also change the name already made from it, and the later
            // check on that first file would fail for the wrong reason.
            fs::rename(temp, source);
        };
    };
    const Case cases[] = {
        {"another number", fileHolding("2\r\n")},
        {"an empty file", fileHolding("")},
        {"random bytes", fileHolding(std::string("\x93\x01\xff\r\n", 5))},
        {"a FIFO", [](const fs::path& source) { fs::remove(source), ::mkfifo(source.c_str(), 0666); }},
        {"a link to the same bytes",
         [&](const fs::path& source) { fs::remove(source), fs::create_symlink(m_tree.DriveC() / "one.txt", source); }},
    };
    int round = 0;
    for (const Case& c : cases) {
        const std::string first = "a" + std::to_string(round) + "_H.txt";
        const std::string second = "b" + std::to_string(round++) + "_H.txt";
        // Makes sure a source of "1\r\n" exists before it is replaced. In later rounds this create
        // links from the source that the round before left standing, so one source is expected
        // each time.
        ASSERT_EQ(CreateRepeated(haita, first, "1\r\n"), 0) << c.name;
        const Names sources = SourcesIn(haita, ::getpid());
        ASSERT_EQ(sources.size(), 1u) << c.name;
        c.replace(haita / sources[0]);

        // One of the replacements is a FIFO at the source's name, and a plain open of it to check
        // its bytes would wait for a writer; hence the time limit.
        EXPECT_EQ(WithinBoundedTime([&] { return CreateRepeated(haita, second, "1\r\n"); }), 0) << c.name;
        struct stat st;
        ASSERT_EQ(::lstat((haita / second).c_str(), &st), 0) << c.name;
        EXPECT_TRUE(S_ISREG(st.st_mode)) << c.name;
        EXPECT_EQ(ReadOnDisk(haita / second), "1\r\n") << c.name;
        EXPECT_EQ(ReadOnDisk(haita / first), "1\r\n") << c.name; // made before, by the old inode
        // The replaced source is given up: one source of this process stands, the fresh one.
        const Names after = SourcesIn(haita, ::getpid());
        ASSERT_EQ(after.size(), 1u) << c.name;
        EXPECT_NE(after[0], sources[0]) << c.name;
        EXPECT_EQ(ReadOnDisk(haita / after[0]), "1\r\n") << c.name;
        // The fresh source and the new name share an inode, so the create threw away the replaced
        // source, made a new one and linked from that, and did not fall back to a file of its own.
        EXPECT_EQ(InodeOf(haita / after[0]), InodeOf(haita / second)) << c.name;
    }
    EXPECT_EQ(ReadOnDisk(m_tree.DriveC() / "one.txt"), "1\r\n");
}

// Every user of every PC can write in the shared folder: a link put at a
// file's name must never carry a write out of the tree, nor a read to a file
// of this PC.
TEST_F(FileIOTest, ALinkAtAFilesNameIsNeverWrittenThroughAndReadOnlyInsideTheTree)
{
    const fs::path sxi = Sxi();
    const std::string inTree = "in the tree\r\n";
    const std::string ofThisPc = std::string(64, 'p') + "\r\n";
    m_tree.Write(u"\\SHELVXGYO\\SXI\\real.txt", inTree);
    m_tree.Write(u"C:\\SX41LENV\\wtanmatu.txt", ofThisPc); // drive C lies outside the data drive's folder
    const fs::path outside = m_tree.DriveC() / "SX41LENV" / "wtanmatu.txt";
    fs::create_symlink(sxi / "real.txt", sxi / "inside.txt");
    // A relative link: it is resolved from the folder it stands in, so it leads to the real.txt
    // beside it. The link above holds the full path to the same file.
    fs::create_symlink("real.txt", sxi / "beside.txt");
    fs::create_symlink(outside, sxi / "outside.txt");
    m_tree.Write(u"\\SHELVXGYO\\SXI\\append.txt", "a");

    // Whatever the link leads to, no writer goes through it or replaces it.
    struct Writer {
        const char* name;
        std::function<int(const UnicodeString& path)> write;
    };
    std::int64_t torn = 0;
    // Nine writers run against three links, 27 combinations. Each must answer kErrLinkAtName, even
    // for a link whose target lies inside the tree, where a read would be allowed.
    const Writer writers[] = {
        {"append", [](const UnicodeString& p) { return plat::AppendToFile(p, "x\r\n"); }},
        {"append found missing", [](const UnicodeString& p) { return plat::AppendToFile(p, "x\r\n", nullptr, true); }},
        {"append a record", [&](const UnicodeString& p) { return plat::AppendRecord(p, "rec", 3, torn); }},
        {"write in place", [](const UnicodeString& p) { return plat::WriteAt(p, 0, "zz"); }},
        {"write in place or create", [](const UnicodeString& p) { return plat::WriteAt(p, 0, "zz", true); }},
        {"update in place",
         [](const UnicodeString& p) {
             return plat::UpdateInPlace(p, true, [](plat::InPlaceFile& f) { return f.WriteAt(0, "zz"); });
         }},
        {"rewrite whole", [](const UnicodeString& p) { return plat::WriteWholeFile(p, "new\r\n"); }},
        {"copy over", [](const UnicodeString& p) { return plat::CopyFile(u"\\SHELVXGYO\\SXI\\append.txt", p, true); }},
        {"rewrite appended",
         [](const UnicodeString& p) {
             // The rewrite empties the records, so if this call did get through a link, the target
             // would lose its content and the comparison with the original bytes would fail.
             return plat::RewriteAppendedFile(p, 1, 1024, [](std::string& r) { return r.clear(), 0; });
         }},
    };
    for (const char* link : {"inside.txt", "beside.txt", "outside.txt"}) {
        const UnicodeString path = u"\\SHELVXGYO\\SXI\\" + plat::FromUtf8(link);
        for (const Writer& w : writers) {
            const std::string label = std::string(w.name) + " at " + link;
            EXPECT_EQ(w.write(path), plat::kErrLinkAtName) << label;
            EXPECT_TRUE(fs::is_symlink(sxi / link)) << label;
            EXPECT_EQ(ReadOnDisk(sxi / "real.txt"), inTree) << label;
            EXPECT_EQ(ReadOnDisk(outside), ofThisPc) << label;
        }
    }
    EXPECT_EQ(EntriesOf(sxi), (Names{"append.txt", "beside.txt", "inside.txt", "outside.txt", "real.txt"}));

    // A read follows a link into the data drive's folder or beside itself, never out of it.
    struct ReadCase {
        const char* link;
        int expected;
    };
    for (const ReadCase& c :
         {ReadCase{"inside.txt", 0}, ReadCase{"beside.txt", 0}, ReadCase{"outside.txt", plat::kErrLinkAtName}}) {
        const UnicodeString path = u"\\SHELVXGYO\\SXI\\" + plat::FromUtf8(c.link);
        const std::string expected = c.expected == 0 ? inTree : "";
        std::string bytes = "stale";
        EXPECT_EQ(plat::ReadWholeFile(path, bytes), c.expected) << c.link;
        EXPECT_EQ(bytes, expected) << c.link;
        EXPECT_EQ(plat::ReadAt(path, 0, 64, bytes), c.expected) << c.link;
        EXPECT_EQ(bytes, expected) << c.link;
        EXPECT_EQ(plat::CopyFile(path, u"C:\\copy.txt", true), c.expected) << c.link;
        EXPECT_EQ(m_tree.Read(u"C:\\copy.txt"), c.expected == 0 ? inTree : "") << c.link;
        // Removes the copy before the next round. Otherwise the round for outside.txt, where no
        // copy may be made, would find the copy made from beside.txt.
        fs::remove(m_tree.DriveC() / "copy.txt");
    }
    plat::ListedFiles listed;
    ASSERT_EQ(listed.List(u"\\SHELVXGYO\\SXI", u"*side.txt"), 0);
    ASSERT_EQ(listed.Names(), (std::vector<UnicodeString>{u"beside.txt", u"inside.txt", u"outside.txt"}));
    std::string bytes;
    // The index refers to the sorted names: 0 is beside.txt, 1 inside.txt and 2 outside.txt. Being
    // listed does not mean a file can be read: outside.txt appears among the names, and its read
    // is refused all the same.
    EXPECT_EQ(listed.ReadAt(1, 0, 64, bytes), 0);
    EXPECT_EQ(listed.ReadAt(2, 0, 64, bytes), plat::kErrLinkAtName);
    EXPECT_TRUE(bytes.empty());

    // A folder linked in from another disk keeps working, its own links beside their targets too.
    const fs::path otherDisk = m_tree.DriveC().parent_path() / "other-disk";
    fs::create_directories(otherDisk / "ZBDATA41");
    std::ofstream(otherDisk / "ZBDATA41" / "BSYOSIn0", std::ios::binary) << "record";
    fs::create_symlink("BSYOSIn0", otherDisk / "ZBDATA41" / "alias");
    // Here the link is a folder on the way and not the file's own name. Such a link is followed
    // for writing as well, and a link inside that folder may lead to a file beside it, so alias
    // reads what was written to BSYOSIn0: "record", then "REcord", then "REcord!".
    fs::create_directory_symlink(otherDisk, m_tree.DataRoot() / "SHELVXDAT");
    EXPECT_EQ(plat::WriteAt(u"\\SHELVXDAT\\ZBDATA41\\BSYOSIn0", 0, "RE"), 0);
    EXPECT_EQ(plat::AppendToFile(u"\\SHELVXDAT\\ZBDATA41\\BSYOSIn0", "!"), 0);
    EXPECT_EQ(plat::WriteWholeFile(u"\\SHELVXDAT\\ZBDATA41\\new.txt", "n"), 0);
    EXPECT_EQ(plat::ReadWholeFile(u"\\SHELVXDAT\\ZBDATA41\\alias", bytes), 0);
    EXPECT_EQ(bytes, "REcord!");
    EXPECT_EQ(ReadOnDisk(otherDisk / "ZBDATA41" / "new.txt"), "n");
}

// What a FUSE client leaves of a file deleted while open on its mount
// (".fuse_hidden*"): the lock folder's clean-up removes it once old; in other
// folders, where a file may stay open for long, it is left alone.
TEST_F(FileIOTest, TheLockFolderCleanUpRemovesOldClientLeftovers)
{
    const fs::path haita = m_tree.DataRoot() / "SHELVXGYO" / "HAITA41";
    const fs::path old = haita / ".fuse_hidden0000001a00000002";
    const fs::path fresh = haita / ".fuse_hidden0000001b00000003";
    const fs::path elsewhere = Sxi() / ".fuse_hidden0000001c00000004";
    for (const fs::path& p : {old, fresh, elsewhere})
        std::ofstream(p) << "1\r\n";
    SetAge(old, std::chrono::minutes(11));
    SetAge(fresh, std::chrono::minutes(9));
    SetAge(elsewhere, std::chrono::hours(1));

    // This write gives the clean-up of the SXI folder its chance. The hidden file there is an hour
    // old, older than the one removed from HAITA41, and must still be present: for these names it
    // is the folder that decides and not the age alone.
    ASSERT_EQ(plat::WriteWholeFile(u"\\SHELVXGYO\\SXI\\wsysenv41.txt", "x"), 0);
    ASSERT_EQ(CreateRepeated(haita, "kidoumenu_H.txt", "1\r\n"), 0);
    EXPECT_FALSE(fs::exists(old));
    EXPECT_TRUE(fs::exists(fresh));
    EXPECT_TRUE(fs::exists(elsewhere));
}

// Takers in threads, some with the same bytes (one source between them),
// race for one name: never two hold it, and each finds its own bytes whole.
TEST_F(FileIOTest, TakersOfOneNameFromSourcesNeverHoldItTogether)
{
    const fs::path haita = m_tree.DataRoot() / "SHELVXGYO" / "HAITA41";
    const UnicodeString lock = plat::FromUtf8((haita / "race_H.txt").string());
    constexpr int kTakers = 4;
    constexpr int kRounds = 300;
    std::atomic<int> holders{0}, taken{0};
    std::atomic<bool> together{false}, foreign{false};
    std::vector<std::thread> takers;
    for (int t = 0; t < kTakers; ++t)
        takers.emplace_back([&, t] {
            // Takers 0 and 2 write "1\r\n", takers 1 and 3 write "2\r\n". So some rivals share a
            // source and others do not, and exactly two sources are expected at the end.
            const std::string bytes = std::to_string(t % 2 + 1) + "\r\n";
            for (int r = 0; r < kRounds; ++r) {
                if (CreateRepeated(haita, "race_H.txt", bytes) != 0)
                    continue;
                // fetch_add returns the count before the increase: 0 means this taker is the sole
                // holder, anything else that another one holds the name at the same moment.
                together = together || holders.fetch_add(1) != 0;
                std::string seen;
                foreign = foreign || plat::ReadWholeFile(lock, seen, plat::kLockFileBound, plat::Spelling::AsGiven) != 0 ||
                          seen != bytes;
                ++taken;
                // The count goes down before the name is deleted. In the other order a rival could
                // take the freed name while the count still stood at 1, and the test would report
                // two holders where there was one.
                --holders;
                plat::DeleteFile(lock, plat::Spelling::AsGiven);
            }
        });
    for (std::thread& t : takers)
        t.join();
    EXPECT_FALSE(together);
    EXPECT_FALSE(foreign);
    // Guards against an empty success: if no create had gone through, the two flags above would be
    // false without anything having been tested.
    EXPECT_GT(taken.load(), 0);
    EXPECT_EQ(SourcesIn(haita).size(), 2u);
}

// A source goes with its process: at its program's end at once, after a crash by
// the clean-up of the next writer in its folder once ten minutes old. A
// child's exit leaves its parent's source and locks alone.
TEST_F(FileIOTest, ASourceDoesNotOutliveItsProcess)
{
    struct Case {
        const char* name;
        bool normalExit;
        const char* folder;
    };
    const Case cases[] = {{"normal end", true, "HAITA41"}, {"crash", false, "KIDOU41"}};
    for (const Case& c : cases) {
        const fs::path folder = m_tree.DataRoot() / "SHELVXGYO" / c.folder;
        if (c.normalExit) {
            // For the normal end the parent makes its own source first, so the forked child
            // inherits the knowledge of it. The child must then link from a source under its own
            // process number and remove no other. In the crash case the parent makes nothing here
            // before the fork.
            ASSERT_EQ(CreateRepeated(folder, "parent_H.txt", "1\r\n"), 0) << c.name;
        }
        const Names parentSources = SourcesIn(folder, ::getpid());
        const pid_t child = fork();
        if (child == 0) {
            const int err = CreateRepeated(folder, "child_H.txt", "1\r\n");
            // A program's end removes its sources (those of its parent stay).
            if (c.normalExit)
                plat::RemoveLinkSources();
            // _exit skips exit handlers and destructors, so in the crash case the child's source
            // stays as a killed process would leave it. The create's error number becomes the exit
            // status, which the parent checks to be 0.
            _exit(err);
        }
        ASSERT_GT(child, 0) << c.name;
        int status = -1;
        ASSERT_EQ(waitpid(child, &status, 0), child) << c.name;
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.name;
        EXPECT_EQ(ReadOnDisk(folder / "child_H.txt"), "1\r\n") << c.name << ": the lock stays";
        EXPECT_EQ(SourcesIn(folder, ::getpid()), parentSources) << c.name;
        if (c.normalExit) {
            EXPECT_TRUE(SourcesIn(folder, child).empty()) << c.name;
            ASSERT_EQ(CreateRepeated(folder, "again_H.txt", "1\r\n"), 0) << c.name;
            // The same list as before the child ran: the parent's source was not removed with the
            // child's, and the parent's next create went on using it without making a second one.
            EXPECT_EQ(SourcesIn(folder, ::getpid()), parentSources) << c.name;
            continue;
        }
        const Names left = SourcesIn(folder, child);
        ASSERT_EQ(left.size(), 1u) << c.name;
        // Puts the source past the ten-minute limit. The next create is the parent's first in this
        // folder, so its look for leftovers is due and not held back by the once-a-minute rule.
        SetAge(folder / left[0], std::chrono::minutes(11));
        ASSERT_EQ(CreateRepeated(folder, "next_H.txt", "1\r\n"), 0) << c.name;
        EXPECT_TRUE(SourcesIn(folder, child).empty()) << c.name;
        // Removing the source takes away one name of the inode. The file child_H.txt is another
        // name for it and keeps the bytes.
        EXPECT_EQ(ReadOnDisk(folder / "child_H.txt"), "1\r\n") << c.name << ": its lock still holds its bytes";
        EXPECT_EQ(ReadOnDisk(folder / "next_H.txt"), "1\r\n") << c.name;
    }
}

// Adds the two ends of a backup copy to the fixture. Source() and Target() are the real folders
// behind the paths \SHELVXDAT and C:\BACKUP\SHELVXDAT used in the calls, so a change to one form
// needs the same change in the other.
class CopyTreeTest : public FileIOTest {
protected:
    fs::path Source() const { return m_tree.DataRoot() / "SHELVXDAT"; }
    fs::path Target() const { return m_tree.DriveC() / "BACKUP" / "SHELVXDAT"; }
    static std::vector<std::string> Files(const fs::path& root)
    {
        std::vector<std::string> files;
        if (!fs::exists(root))
            return files;
        // Gives paths relative to the root, with a slash after folders so that a folder and a file
        // of the same name differ in the result. The iterator does not go down into linked
        // folders. A root that does not exist gives an empty list and no exception.
        for (const auto& entry : fs::recursive_directory_iterator(root))
            files.push_back(fs::relative(entry.path(), root).string() + (entry.is_directory() ? "/" : ""));
        std::sort(files.begin(), files.end());
        return files;
    }
    static std::vector<UnicodeString> FailedPaths(const plat::CopyTreeReport& report)
    {
        std::vector<UnicodeString> paths;
        // Keeps the order of the report, since the tests also check that failures come in name
        // order.
        for (const plat::CopyFailure& f : report.failed)
            paths.push_back(f.path);
        return paths;
    }
};

TEST_F(CopyTreeTest, ASecondRunCopiesOnlyWhatChanged)
{
    m_tree.Write(u"\\SHELVXDAT\\Ebase41", "base");
    m_tree.Write(u"\\SHELVXDAT\\ZBDATA41\\BSYOSIn0", "records");
    m_tree.Write(u"\\SHELVXDAT\\ZLDATA41\\LSYOSIn0", "short");
    plat::CopyTreeOptions options;
    options.onlyMissingOrOlder = true;
    plat::CopyTreeReport report;

    ASSERT_EQ(plat::CopyTree(u"\\SHELVXDAT", u"C:\\BACKUP\\SHELVXDAT", options, &report), 0);
    EXPECT_EQ(report.copied, 3);
    // The copy carries over the modification time. The second run depends on it: with equal times
    // it finds all three files up to date and copies none.
    EXPECT_EQ(ModifiedAt(Target() / "ZBDATA41" / "BSYOSIn0"), ModifiedAt(Source() / "ZBDATA41" / "BSYOSIn0"));

    ASSERT_EQ(plat::CopyTree(u"\\SHELVXDAT", u"C:\\BACKUP\\SHELVXDAT", options, &report), 0);
    EXPECT_EQ(report.copied, 0);
    EXPECT_EQ(report.upToDate, 3);

    // One source changed; one target edited later than its source stays as it is.
    m_tree.Write(u"\\SHELVXDAT\\ZBDATA41\\BSYOSIn0", "records, more");
    // Dates the changed source an hour ahead. The whole test may run within one second, and a
    // source written that soon could have the same whole-second time as its copy.
    SetAge(Source() / "ZBDATA41" / "BSYOSIn0", std::chrono::seconds(-3600));
    m_tree.Write(u"C:\\BACKUP\\SHELVXDAT\\Ebase41", "edited on the backup");
    SetAge(Target() / "Ebase41", std::chrono::seconds(-7200));
    ASSERT_EQ(plat::CopyTree(u"\\SHELVXDAT", u"C:\\BACKUP\\SHELVXDAT", options, &report), 0);
    EXPECT_EQ(report.copied, 1);
    // Ebase41 differs in content but is newer on the target, so it counts as up to date beside the
    // untouched LSYOSIn0. The option compares times and does not look at the bytes.
    EXPECT_EQ(report.upToDate, 2);
    EXPECT_EQ(m_tree.Read(u"C:\\BACKUP\\SHELVXDAT\\ZBDATA41\\BSYOSIn0"), "records, more");
    EXPECT_EQ(m_tree.Read(u"C:\\BACKUP\\SHELVXDAT\\Ebase41"), "edited on the backup");

    // Without the option every file is copied again.
    ASSERT_EQ(plat::CopyTree(u"\\SHELVXDAT", u"C:\\BACKUP\\SHELVXDAT", plat::CopyTreeOptions(), &report), 0);
    EXPECT_EQ(report.copied, 3);
    EXPECT_EQ(m_tree.Read(u"C:\\BACKUP\\SHELVXDAT\\Ebase41"), "base");
}

TEST_F(CopyTreeTest, AFileThatCannotBeCopiedIsReportedAndTheRestCopied)
{
    m_tree.Write(u"\\SHELVXDAT\\a.txt", "a");
    m_tree.Write(u"\\SHELVXDAT\\ZBDATA41\\b.txt", "b");
    m_tree.Write(u"\\SHELVXDAT\\ZBDATA41\\c.txt", "c");
    const fs::path fifo = Source() / "ZBDATA41" / "b.pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    fs::create_symlink(m_tree.DataRoot() / "nowhere", Source() / "gone.txt");
    // A link back to its own parent folder, which would be walked round and round if followed; the
    // link to "/" on the next line would pull in the whole disk. Both have to be reported as
    // failures and passed by.
    fs::create_directory_symlink(Source() / "ZBDATA41", Source() / "ZBDATA41" / "loop");
    fs::create_directory_symlink("/", Source() / "ZBDATA41" / "root");
    fs::create_symlink(Source() / "a.txt", Source() / "ZBDATA41" / "linked.txt");

    plat::CopyTreeOptions options;
    options.carryOnPastErrors = true;
    plat::CopyTreeReport report;
    EXPECT_EQ(WithinBoundedTime(
                  [&] { return plat::CopyTree(u"\\SHELVXDAT", u"C:\\BACKUP\\SHELVXDAT", options, &report); }, fifo),
              plat::kErrNotRegular); // the first failure, in name order
    // The four files are a.txt, b.txt, c.txt and linked.txt. The last is a link to a file in the
    // tree and is copied as its content, while links to folders are refused.
    EXPECT_EQ(report.copied, 4);
    EXPECT_EQ(Files(Target()), (std::vector<std::string>{"ZBDATA41/", "ZBDATA41/b.txt", "ZBDATA41/c.txt",
                                                         "ZBDATA41/linked.txt", "a.txt"}));
    EXPECT_EQ(m_tree.Read(u"C:\\BACKUP\\SHELVXDAT\\ZBDATA41\\linked.txt"), "a");
    // Links to folders are never followed, so none can pull a whole disk in.
    EXPECT_EQ(FailedPaths(report),
              (std::vector<UnicodeString>{u"\\SHELVXDAT\\ZBDATA41\\b.pipe", u"\\SHELVXDAT\\ZBDATA41\\loop",
                                          u"\\SHELVXDAT\\ZBDATA41\\root", u"\\SHELVXDAT\\gone.txt"}));
    ASSERT_EQ(report.failed.size(), 4u);
    EXPECT_EQ(report.failed[0].error, plat::kErrNotRegular);
    EXPECT_EQ(report.failed[1].error, plat::kErrNotRegular);
    EXPECT_EQ(report.failed[2].error, plat::kErrNotRegular);
    EXPECT_EQ(report.failed[3].error, plat::kErrDanglingLink);

    // Without carrying on the copy stops at the first failure.
    fs::remove_all(Target());
    EXPECT_EQ(
        WithinBoundedTime(
            [&] { return plat::CopyTree(u"\\SHELVXDAT", u"C:\\BACKUP\\SHELVXDAT", plat::CopyTreeOptions(), &report); },
            fifo),
        plat::kErrNotRegular);
    // The same report object is used again and now holds one failure and not five, so each run
    // starts it afresh. In name order b.pipe comes before c.txt, which is why c.txt was not
    // reached.
    EXPECT_EQ(FailedPaths(report), std::vector<UnicodeString>{u"\\SHELVXDAT\\ZBDATA41\\b.pipe"});
    EXPECT_FALSE(fs::exists(Target() / "ZBDATA41" / "c.txt"));
}

TEST_F(CopyTreeTest, AFileWithoutReadRightsIsReportedAndTheRestCopied)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads a file without read rights";
    m_tree.Write(u"\\SHELVXDAT\\a.txt", "a");
    m_tree.Write(u"\\SHELVXDAT\\b.txt", "b");
    ASSERT_EQ(::chmod((Source() / "a.txt").c_str(), 0), 0);
    plat::CopyTreeOptions options;
    options.carryOnPastErrors = true;
    plat::CopyTreeReport report;
    // With carryOnPastErrors the answer is still the error of the file that failed, not 0, even
    // though the remaining file was copied. A caller has to read the report to learn what is
    // missing.
    EXPECT_EQ(plat::CopyTree(u"\\SHELVXDAT", u"C:\\BACKUP\\SHELVXDAT", options, &report), EACCES);
    EXPECT_EQ(FailedPaths(report), std::vector<UnicodeString>{u"\\SHELVXDAT\\a.txt"});
    EXPECT_EQ(m_tree.Read(u"C:\\BACKUP\\SHELVXDAT\\b.txt"), "b");
}

TEST_F(CopyTreeTest, FoldersWithoutFilesAndHiddenEntriesAreLeftOut)
{
    fs::create_directories(Source() / "EMPTY" / "EMPTIER");
    fs::create_directories(Source() / ".hidden");
    m_tree.Write(u"\\SHELVXDAT\\ZBDATA41\\deep\\b.txt", "b");
    m_tree.Write(u"\\SHELVXDAT\\.hidden\\h.txt", "h");
    m_tree.Write(u"\\SHELVXDAT\\ZBDATA41\\.sxtmp-1-2-3.tmp", "half");

    plat::CopyTreeOptions options;
    options.skipEmptyFolders = true;
    options.skipHidden = true;
    ASSERT_EQ(plat::CopyTree(u"\\SHELVXDAT", u"C:\\BACKUP\\SHELVXDAT", options), 0);
    // ZBDATA41 has no file directly in it that counts, but one further down, so it and deep are
    // made. EMPTY holds just another empty folder and is left out, and so are .hidden and the
    // temporary file with the leading dot.
    EXPECT_EQ(Files(Target()), (std::vector<std::string>{"ZBDATA41/", "ZBDATA41/deep/", "ZBDATA41/deep/b.txt"}));

    // A source without a file makes no target at all.
    ASSERT_EQ(plat::CopyTree(u"\\SHELVXDAT\\EMPTY", u"C:\\BACKUP\\EMPTY", options), 0);
    EXPECT_FALSE(fs::exists(m_tree.DriveC() / "BACKUP" / "EMPTY"));

    // Without the options every folder and entry is copied.
    fs::remove_all(Target());
    ASSERT_EQ(plat::CopyTree(u"\\SHELVXDAT", u"C:\\BACKUP\\SHELVXDAT"), 0);
    EXPECT_EQ(Files(Target()),
              (std::vector<std::string>{".hidden/", ".hidden/h.txt", "EMPTY/", "EMPTY/EMPTIER/", "ZBDATA41/",
                                        "ZBDATA41/.sxtmp-1-2-3.tmp", "ZBDATA41/deep/", "ZBDATA41/deep/b.txt"}));
}

TEST_F(CopyTreeTest, ATargetInsideItsSourceIsRefused)
{
    m_tree.Write(u"\\SHELVXDAT\\a.txt", "a");
    // The target is written in another case and its last folder does not exist yet, so the check
    // has to compare the resolved places and not the text. A copy into its own source could meet
    // its own output while walking; the listing shows that the refusal came before anything was
    // made.
    EXPECT_EQ(plat::CopyTree(u"\\SHELVXDAT", u"\\shelvxdat\\BACKUP"), EINVAL);
    EXPECT_EQ(plat::CopyTree(u"\\SHELVXDAT", u"\\SHELVXDAT"), EINVAL);
    EXPECT_EQ(Files(Source()), std::vector<std::string>{"a.txt"});
}

TEST(MatchesWildcard, FollowsWindowsPatterns)
{
    struct Case {
        const char16_t* name;
        const char16_t* pattern;
        bool matches;
    };
    const Case cases[] = {
        {u"a.txt", u"*.txt", true},
        {u"B.TXT", u"*.txt", true}, // either case
        {u"c.txt.bak", u"*.txt", false},
        {u".txt", u"*.txt", true},
        {u"ENTYOU2019", u"entyou*", true},
        {u"ENTYOU", u"ENTYOU*", true},
        {u"ENTYOU2019", u"ENTYOU????", true},
        {u"ENTYOU201", u"ENTYOU????", false},
        {u"noext", u"*.*", true}, // as on Windows
        {u"", u"*", true},
        {u"", u"?", false},
        {u"abcabd", u"*abd", true}, // back-tracking past a false start
        {u"abcab", u"*abd", false},
        {u"ab", u"a*b*", true},
        {u"Y1.txt", u"Y*.txt", true},
        {u"H1.txt", u"Y*.txt", false},
        {u"蔵書A.txt", u"蔵書a.*", true},
        {u"蔵書Ａ.txt", u"蔵書a.*", false}, // a full-width letter is another character
        {u"予約.txt", u"??.txt", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(plat::MatchesWildcard(c.name, c.pattern), c.matches)
            << plat::ToUtf8(c.name) << " ~ " << plat::ToUtf8(c.pattern);
}

TEST_F(FileIOTest, ListDirectoryKeepsTheNamesMatchingAPattern)
{
    for (const char16_t* name :
         {u"ENTYOU2019", u"entyou2020", u"Y1.txt", u"y2.TXT", u"H1.txt", u"予約.txt", u"notes.doc"})
        m_tree.Write(UnicodeString(u"\\SHELVXGYO\\KASIDASI\\") + name, "x");
    fs::create_directories(m_tree.DataRoot() / "SHELVXGYO" / "KASIDASI" / "ENTYOU_OLD");
    using List = std::vector<UnicodeString>;

    struct Case {
        const char16_t* pattern;
        plat::EntryKind kind;
        List expected;
    };
    // Matching ignores case but sorting does not: for "ENTYOU*" the order is ENTYOU2019,
    // ENTYOU_OLD, entyou2020, since "2" comes before "_" and small letters come after both. The
    // folder ENTYOU_OLD appears for Any and for Folders and is left out for Files.
    const Case cases[] = {
        {u"ENTYOU*", plat::EntryKind::Any, {u"ENTYOU2019", u"ENTYOU_OLD", u"entyou2020"}},
        {u"ENTYOU*", plat::EntryKind::Files, {u"ENTYOU2019", u"entyou2020"}},
        {u"ENTYOU*", plat::EntryKind::Folders, {u"ENTYOU_OLD"}},
        {u"Y*.txt", plat::EntryKind::Files, {u"Y1.txt", u"y2.TXT"}},
        {u"*.TXT", plat::EntryKind::Files, {u"H1.txt", u"Y1.txt", u"y2.TXT", u"予約.txt"}},
        {u"*.csv", plat::EntryKind::Any, {}},
    };
    for (const Case& c : cases) {
        // Starts with a name that is not in the folder, so a listing that adds to the vector
        // without emptying it first is caught, above all for "*.csv", where nothing matches.
        List names{u"stale"};
        ASSERT_EQ(plat::ListDirectory(u"\\shelvxgyo\\kasidasi", c.pattern, names, c.kind), 0)
            << plat::ToUtf8(c.pattern);
        EXPECT_EQ(names, c.expected) << plat::ToUtf8(c.pattern);
    }
    List names{u"stale"};
    EXPECT_EQ(plat::ListDirectory(u"\\SHELVXGYO\\NONE", u"*", names), ENOENT);
    EXPECT_TRUE(names.empty());
}

// The kind the listing gives stands for files and folders; a link counts as
// what it leads to, and a FIFO or a link that leads nowhere is neither.
TEST_F(FileIOTest, ListingsTellFilesFromFoldersThroughLinks)
{
    const fs::path a = m_tree.DataRoot() / "SHELVXGYO" / "A";
    m_tree.Write(u"\\SHELVXGYO\\A\\file", "x");
    fs::create_directories(a / "folder");
    ASSERT_EQ(::mkfifo((a / "fifo").c_str(), 0644), 0);
    fs::create_symlink(a / "file", a / "to-file");
    fs::create_symlink(a / "folder", a / "to-folder");
    fs::create_symlink(a / "gone", a / "dangling");
    using List = std::vector<UnicodeString>;
    List names;
    ASSERT_EQ(plat::ListDirectory(u"\\SHELVXGYO\\A", names, plat::EntryKind::Files), 0);
    EXPECT_EQ(names, (List{u"file", u"to-file"}));
    ASSERT_EQ(plat::ListDirectory(u"\\SHELVXGYO\\A", names, plat::EntryKind::Folders), 0);
    EXPECT_EQ(names, (List{u"folder", u"to-folder"}));

    // The listed files read under the names found; one renamed or gone since
    // is read as any path is.
    plat::ListedFiles files;
    ASSERT_EQ(files.List(u"\\shelvxgyo\\a", u"*"), 0);
    ASSERT_EQ(files.Names(), (List{u"file", u"to-file"}));
    std::string bytes = "stale";
    EXPECT_EQ(files.ReadAt(1, 0, 8, bytes), 0);
    EXPECT_EQ(bytes, "x");
    // The link to-file still points at the old spelling, and the file system follows links by
    // exact name, so from here on it leads nowhere. A read of entry 0 still works because a name
    // not found as listed is looked for again in any case.
    fs::rename(a / "file", a / "FILE");
    bytes = "stale";
    EXPECT_EQ(files.ReadAt(0, 0, 8, bytes), 0);
    EXPECT_EQ(bytes, "x");
    fs::remove(a / "FILE");
    EXPECT_EQ(files.ReadAt(0, 0, 8, bytes), ENOENT);
    EXPECT_TRUE(bytes.empty());
    EXPECT_EQ(files.ReadAt(1, 0, 8, bytes), plat::kErrDanglingLink);
    // The list has two names, so index 2 is past its end. That answers ENOENT like a missing file
    // and needs no check by the caller.
    EXPECT_EQ(files.ReadAt(2, 0, 8, bytes), ENOENT);
}

namespace {

std::string Record(std::uint32_t serial)
{
    // A record is 16 bytes: the serial in the first four, lowest byte first, then zeros.
    // Record(258) starts with the bytes 2, 1, 0, 0. The fixed size lets the tests place a record
    // at any multiple of 16.
    std::string bytes(16, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[static_cast<std::size_t>(i)] = static_cast<char>((serial >> (8 * i)) & 0xFF);
    return bytes;
}

std::uint32_t SerialOf(std::string_view record)
{
    std::uint32_t serial = 0;
    // The inverse of Record. The step through unsigned char matters where char is signed: a byte
    // of 0x80 would otherwise widen to 0xFFFFFF80 and set all the higher bits of the serial. The
    // record must have at least four bytes.
    for (int i = 0; i < 4; ++i)
        serial |= static_cast<std::uint32_t>(static_cast<unsigned char>(record[static_cast<std::size_t>(i)])) << (8 * i);
    return serial;
}

} // namespace

TEST_F(FileIOTest, ARecordAppendThatFailsPartWayLeavesNoTornRecord)
{
    const char16_t* path = u"\\SHELVXGYO\\KASIKIROKU_B\\records.dat";
    const std::string before = Record(1) + Record(2);
    m_tree.Write(path, before);
    std::int64_t tornAt = 0;
    // Lets 5 of the 16 bytes through before the disk counts as full. The file of 32 bytes would
    // then stand at 37, and the append has to bring it back to 32.
    plat::InjectWriteFault(1, ENOSPC, 5);
    EXPECT_EQ(plat::AppendRecord(path, Record(3), 16, tornAt), ENOSPC);
    EXPECT_EQ(m_tree.Read(path), before);
    ASSERT_EQ(plat::AppendRecord(path, Record(4), 16, tornAt), 0);
    EXPECT_EQ(tornAt, -1) << "nothing was left to complete";
    EXPECT_EQ(m_tree.Read(path), before + Record(4));
}

TEST_F(FileIOTest, RewriteOfAnAppendedFileKeepsWhatCameMeanwhileAndCompletesATornRecord)
{
    const char16_t* path = u"\\SHELVXDAT\\list.sxi";
    // Three whole records and 4 bytes of a fourth, 52 bytes in all. The rewrite is handed the
    // first 48; the 4 torn bytes stay outside its reach.
    m_tree.Write(path, Record(1) + Record(2) + Record(3) + "torn");
    std::int64_t gained = -1;
    std::string given;
    ASSERT_EQ(plat::RewriteAppendedFile(path, 16, 1 << 20,
                                        [&](std::string& records) {
                                            given = records;
                                            records = Record(3) + Record(1);
                                            // Another PC's append while the rewrite is under way.
                                            std::int64_t tornAt = -1;
                                            // Appends from inside the rewrite, after the records
                                            // were read and before the new file takes the name.
                                            // The file ends at 52, so the append first fills up to
                                            // 64 with 12 zeros and then writes its record, up to
                                            // 80.
                                            return plat::AppendRecord(path, Record(9), 16, tornAt);
                                        },
                                        &gained),
              0);
    EXPECT_EQ(given, Record(1) + Record(2) + Record(3)) << "whole records only";
    // The record that was torn when read is completed with zeros, then comes the append.
    EXPECT_EQ(m_tree.Read(path), Record(3) + Record(1) + "torn" + std::string(12, '\0') + Record(9));
    // The old file grew from the 48 bytes that were read to 80, so 32 bytes had to be carried over
    // behind the rewritten records. The result is two records from the rewrite, the completed torn
    // one and Record(9), 64 bytes in all.
    EXPECT_EQ(gained, 32);

    // What lies past the bound is not given to the rewrite, and not lost either.
    m_tree.Write(path, Record(1) + Record(2) + Record(3));
    ASSERT_EQ(plat::RewriteAppendedFile(path, 16, 20,
                                        [&](std::string& records) {
                                            given = records;
                                            return 0;
                                        }),
              0);
    // A bound of 20 bytes holds one whole record of 16. The other two are not shown to the rewrite
    // and are carried over behind its result, so the file comes out complete.
    EXPECT_EQ(given, Record(1));
    EXPECT_EQ(m_tree.Read(path), Record(1) + Record(2) + Record(3));

    // A refusal of the rewrite, a failed write and a missing file leave the file as it was.
    EXPECT_EQ(plat::RewriteAppendedFile(path, 16, 1 << 20, [](std::string&) { return EIO; }), EIO);
    // The rewrite asks for an empty file and the write then fails, so success by mistake would be
    // plain to see: the three records would be gone.
    plat::InjectWriteFault(1);
    EXPECT_EQ(plat::RewriteAppendedFile(path, 16, 1 << 20, [](std::string& r) { r.clear(); return 0; }), EIO);
    plat::ClearFaults();
    EXPECT_EQ(m_tree.Read(path), Record(1) + Record(2) + Record(3));
    EXPECT_EQ(plat::RewriteAppendedFile(u"\\SHELVXDAT\\none.sxi", 16, 1 << 20, [](std::string&) { return 0; }), ENOENT);
    EXPECT_EQ(EntriesOf(m_tree.DataRoot() / "SHELVXDAT"), (Names{"list.sxi"}));
}

// A forked appender adds numbered records as fast as it can while this
// process rewrites the file round after round, keeping every record: each
// record must come out exactly once.
TEST_F(FileIOTest, RewritesUnderAForkedAppenderLoseAndDoubleNoRecord)
{
    const char16_t* path = u"\\SHELVXDAT\\list.sxi";
    m_tree.Write(path, "");
    constexpr std::uint32_t kAppends = 30000;
    constexpr int kMinRounds = 400;
    const pid_t appender = ::fork();
    ASSERT_GE(appender, 0);
    if (appender == 0) {
        for (std::uint32_t serial = 1; serial <= kAppends; ++serial) {
            std::int64_t tornAt = 0;
            if (plat::AppendRecord(path, Record(serial), 16, tornAt) != 0)
                ::_exit(2);
            // A short pause after each 64 records spreads the appends over many rewrites, so that
            // they fall into different stages of them.
            if (serial % 64 == 0)
                ::usleep(100);
        }
        ::_exit(0);
    }
    int rounds = 0, status = 0;
    long long carried = 0;
    for (bool appending = true; appending || rounds < kMinRounds; ++rounds) {
        // waitpid with WNOHANG answers 0 while the child still runs and stores its exit status
        // once it has ended. The test of "appending" first keeps it from being called again for a
        // child already collected. The rewrite below still runs in that last round and in any
        // needed to reach 400.
        appending = appending && ::waitpid(appender, &status, WNOHANG) == 0;
        std::int64_t gained = 0;
        ASSERT_EQ(plat::RewriteAppendedFile(path, 16, 1 << 24, [](std::string&) { return 0; }, &gained), 0);
        carried += gained / 16;
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const std::string file = m_tree.Read(path);
    // A length that is no multiple of 16 would mean a torn record, and the loop below, which steps
    // by 16, would read the serials from the wrong places.
    ASSERT_EQ(file.size() % 16, 0u);
    // One slot for each serial from 1 to kAppends, indexed by the serial itself. Slot 0 is unused,
    // and the counts further down start behind it; otherwise it would be reported as a lost
    // record.
    std::vector<int> seen(kAppends + 1, 0);
    for (std::size_t at = 0; at < file.size(); at += 16) {
        const std::uint32_t serial = SerialOf(std::string_view(file).substr(at, 16));
        // Checked before the serial is used as an index. It also catches a record filled up with
        // zeros alone, whose serial would be 0.
        ASSERT_TRUE(serial >= 1 && serial <= kAppends) << "a record no one appended at " << at;
        ++seen[serial];
    }
    const long long lost = std::count(seen.begin() + 1, seen.end(), 0);
    const long long doubled = std::count_if(seen.begin() + 1, seen.end(), [](int n) { return n > 1; });
    EXPECT_EQ(lost, 0);
    EXPECT_EQ(doubled, 0);
    std::printf("[ figures  ] %u appends, %d rewrites, %lld carried over a rename, %lld lost, %lld doubled\n",
                kAppends, rounds, carried, lost, doubled);
}

TEST_F(FileIOTest, RemovalStaysInsideTheDataRootAndNeverPassesALink)
{
    m_tree.Write(u"\\SHELVXGYO\\KASITOUKEI41\\2025\\E\\KASI_toukei.0", "x");
    const fs::path outside = m_tree.DataRoot().parent_path() / "elsewhere";
    fs::create_directories(outside / "keep");
    std::ofstream(outside / "keep" / "f.txt") << "keep";
    // The name 2024 stands inside the data root but leads to a folder outside it. A removal that
    // compared the text of the path alone would take it for a folder of the tree and delete what
    // lies behind the link.
    fs::create_directory_symlink(outside, m_tree.DataRoot() / "SHELVXGYO" / "KASITOUKEI41" / "2024");
    fs::create_symlink(outside / "keep" / "f.txt", m_tree.DataRoot() / "SHELVXGYO" / "SXI" / "linked.txt");

    struct Case {
        const char16_t* path;
        int expected;
    };
    // A missing path answers 0, because there is nothing on it to go through. Paths with ".." are
    // refused even where they would end up inside the root, as 2025\.. does, and so is the root
    // itself, written as "\" or as an empty path.
    const Case cases[] = {
        {u"\\SHELVXGYO\\KASITOUKEI41\\2025", 0},
        {u"\\SHELVXGYO\\KASITOUKEI41\\2025\\E\\KASI_toukei.0", 0},
        {u"\\SHELVXGYO\\KASITOUKEI41\\2023", 0},          // missing: nothing to pass
        {u"\\SHELVXGYO\\KASITOUKEI41\\2024", ELOOP},      // the link itself
        {u"\\SHELVXGYO\\KASITOUKEI41\\2024\\keep", ELOOP}, // through the link
        {u"\\SHELVXGYO\\SXI\\linked.txt", ELOOP},
        {u"\\SHELVXGYO\\KASITOUKEI41\\..\\..", EXDEV},
        {u"\\SHELVXGYO\\KASITOUKEI41\\2025\\..", EXDEV},
        {u"\\", EXDEV},
        {u"", EXDEV},
        {u"/tmp", EXDEV},
        {u"C:\\SX41LENV", EXDEV},
    };
    for (const Case& c : cases)
        EXPECT_EQ(plat::CheckInsideDataRoot(c.path), c.expected) << plat::ToUtf8(c.path);

    EXPECT_EQ(plat::RemoveTreeInDataRoot(u"\\SHELVXGYO\\KASITOUKEI41\\2024\\keep"), ELOOP);
    EXPECT_EQ(plat::DeleteFileInDataRoot(u"\\SHELVXGYO\\SXI\\linked.txt"), ELOOP);
    EXPECT_EQ(plat::RemoveTreeInDataRoot(u"\\SHELVXGYO\\.."), EXDEV);
    EXPECT_TRUE(fs::exists(outside / "keep" / "f.txt"));
    EXPECT_TRUE(fs::is_symlink(m_tree.DataRoot() / "SHELVXGYO" / "SXI" / "linked.txt"));

    EXPECT_EQ(plat::RemoveTreeInDataRoot(u"\\SHELVXGYO\\KASITOUKEI41\\2025"), 0);
    EXPECT_FALSE(m_tree.Exists(u"\\SHELVXGYO\\KASITOUKEI41\\2025"));
    EXPECT_EQ(plat::CheckInsideRoot(u"/tmp/a/b", u"/tmp/a"), 0);
    // The text "/tmp/ab" begins with "/tmp/a" but is another folder, so the comparison has to go
    // by whole path parts and not by leading characters.
    EXPECT_EQ(plat::CheckInsideRoot(u"/tmp/ab", u"/tmp/a"), EXDEV);
    // This folder was made beside the data root and not in it, so the test removes it itself.
    fs::remove_all(outside);
}

namespace {

// The identity a look gives tells the file a create made from another made
// at its name since, by its inode where the file system keeps one a file,
// else (a mount that numbers each name) by its time and size alone.
TEST_F(FileIOTest, AFileIsToldFromAnotherMadeAtItsNameByItsIdentity)
{
    const char16_t* path = u"\\SHELVXGYO\\SXI\\lock_H.txt";
    const fs::path onDisk = Sxi() / "lock_H.txt";
    // Reads the file afresh on each call and returns the identity that came with the read, so each
    // comparison below sees the state on disk at that moment.
    const auto look = [&] {
        std::string bytes;
        plat::FileIdentity file;
        EXPECT_EQ(plat::ReadWholeFile(path, bytes, plat::kLockFileBound, plat::Spelling::AsGiven, file), 0);
        return file;
    };
    plat::CreateMade create;
    ASSERT_EQ(plat::CreateExclusive(path, "3\r\n", false, plat::Spelling::AsGiven, plat::Content::Repeated, &create), 0);
    const plat::FileIdentity made = create.file;
    ASSERT_TRUE(made.Known());
    EXPECT_EQ(plat::CompareFiles(made, look()), plat::SameFile::Yes);

    // Touched, or made anew with the same bytes: another file.
    const auto then = fs::last_write_time(onDisk);
    fs::last_write_time(onDisk, then - std::chrono::seconds(5));
    EXPECT_EQ(plat::CompareFiles(made, look()), plat::SameFile::No);
    // Putting the old time back makes the file count as the same again, which shows that the "No"
    // before it came from the time alone.
    fs::last_write_time(onDisk, then);
    EXPECT_EQ(plat::CompareFiles(made, look()), plat::SameFile::Yes);
    const fs::path aside = Sxi() / "aside";
    fs::rename(onDisk, aside); // keeps the inode in use: the new file gets another
    std::ofstream(onDisk) << "3\r\n";
    // The new file now has the same bytes, size and time as the old one, so nothing but the inode
    // can tell them apart. That is why the answer turns to "Yes" as soon as inodes are simulated
    // as belonging to names.
    fs::last_write_time(onDisk, then);
    EXPECT_EQ(plat::CompareFiles(made, look()), plat::SameFile::No) << "another inode";
    plat::SimulateInodesPerName(true);
    EXPECT_EQ(plat::CompareFiles(made, look()), plat::SameFile::Yes) << "by time and size alone";
    plat::SimulateInodesPerName(false);

    // Another mount of the share tells nothing; nothing known tells nothing.
    plat::FileIdentity remounted = look();
    // Flips one bit to get a device number that is certainly different. The answer is Unknown and
    // not No: across devices the inode numbers cannot be compared, so a caller may not conclude
    // that the file was replaced.
    remounted.device ^= 1;
    EXPECT_EQ(plat::CompareFiles(made, remounted), plat::SameFile::Unknown);
    EXPECT_EQ(plat::CompareFiles(plat::FileIdentity{}, look()), plat::SameFile::Unknown);

    // A delete holding the identity leaves the other file.
    EXPECT_EQ(plat::DeleteFileHolding(
                  path,
                  [&](const std::string&, const plat::FileIdentity& file) {
                      // The check receives the content and identity of the file found at the name.
                      // Here it says no, since the file was made anew; the delete answers
                      // kErrHoldsOther and the file stays.
                      return plat::CompareFiles(made, file) == plat::SameFile::Yes;
                  },
                  plat::Spelling::AsGiven),
              plat::kErrHoldsOther);
    EXPECT_TRUE(fs::exists(onDisk));
    fs::remove(onDisk);
    fs::remove(aside);
}

// A create whose answer is lost tells what it may have made: what it made
// (the source the name is linked from), whether it made it or not.
TEST_F(FileIOTest, ACreateWhoseAnswerIsLostTellsWhatItMayHaveMade)
{
    const char16_t* path = u"\\SHELVXGYO\\SXI\\lock_H.txt";
    for (const bool made : {true, false}) {
        SCOPED_TRACE(made ? "made, then the answer lost" : "the answer lost, nothing made");
        if (made)
            plat::InjectLostAnswer(1, ENOTCONN);
        else
            plat::InjectWriteFault(1, ENOTCONN);
        plat::CreateMade create;
        // Both rounds get the same ENOTCONN, once after the name was made and once without it. The
        // caller cannot tell them apart by the error, so it needs the identity in create.file to
        // compare with whatever stands at the name later.
        EXPECT_EQ(plat::CreateExclusive(path, "3\r\n", false, plat::Spelling::AsGiven, plat::Content::Repeated,
                                        &create),
                  ENOTCONN);
        EXPECT_TRUE(create.tried);
        const plat::FileIdentity mayHave = create.file;
        EXPECT_TRUE(mayHave.Known());
        EXPECT_EQ(m_tree.Exists(path), made);
        std::string bytes;
        plat::FileIdentity file;
        if (made) {
            ASSERT_EQ(plat::ReadWholeFile(path, bytes, plat::kLockFileBound, plat::Spelling::AsGiven, file), 0);
            EXPECT_EQ(bytes, "3\r\n");
            EXPECT_EQ(plat::CompareFiles(mayHave, file), plat::SameFile::Yes);
            // Frees the name for the second round, in which the check that nothing was made needs
            // it to be missing at the start.
            plat::DeleteFile(path);
        }
    }
}

// A replace the server refuses at its rename (SMB, while another client has
// the file open) answers its refusal and leaves the file as it was, with no
// temporary of its own beside it; a file not there yet is no replace.
TEST_F(FileIOTest, AReplaceTheServerRefusesLeavesTheFileAsItWas)
{
    const char16_t* path = u"\\SHELVXGYO\\SXI\\x.txt";
    m_tree.Write(path, "old");
    plat::SimulateReplaceRefusal(EEXIST, 1);
    EXPECT_EQ(plat::WriteWholeFile(path, "new"), EEXIST);
    EXPECT_EQ(m_tree.Read(path), "old");
    for (const auto& e : fs::directory_iterator(Sxi()))
        EXPECT_EQ(e.path().filename().string().rfind(".sxtmp-", 0), std::string::npos) << e.path();
    EXPECT_EQ(plat::WriteWholeFile(path, "new"), 0) << "refused once";
    EXPECT_EQ(m_tree.Read(path), "new");

    // Without a count the refusal goes on until it is switched off with 0, where the call above
    // with 1 struck once. The fresh name goes through in between because there is no file to
    // replace.
    plat::SimulateReplaceRefusal(EEXIST);
    EXPECT_EQ(plat::WriteWholeFile(u"\\SHELVXGYO\\SXI\\fresh.txt", "new"), 0);
    EXPECT_EQ(plat::WriteWholeFile(path, "newer"), EEXIST);
    plat::SimulateReplaceRefusal(0);
    EXPECT_EQ(m_tree.Read(path), "new");
}

// The caller hears of each step that may make the name right before it
// goes: a link from a source with the file it would make, which the name
// then holds (a link refused for a taken name is told all the same); a
// create that finds the name taken before any such step tells nothing.
TEST_F(FileIOTest, ACreateTellsItsCallerWhatItWouldMakeBeforeItMakesIt)
{
    const char16_t* path = u"\\SHELVXGYO\\SXI\\lock_H.txt";
    for (const plat::Content content : {plat::Content::Repeated, plat::Content::Once}) {
        const bool linked = content == plat::Content::Repeated;
        SCOPED_TRACE(linked ? "from a source" : "a file of its own");
        std::vector<plat::FileIdentity> told;
        // Starts as true, so the check below fails if the callback is not called at all, as well
        // as when it is called after the name was made.
        bool existedWhenTold = true;
        plat::CreateMade create;
        create.beforeMaking = [&](const plat::FileIdentity& wouldMake) {
            told.push_back(wouldMake);
            existedWhenTold = m_tree.Exists(path);
        };
        ASSERT_EQ(plat::CreateExclusive(path, "3\r\n", false, plat::Spelling::AsGiven, content, &create), 0);
        ASSERT_EQ(told.size(), 1u);
        EXPECT_FALSE(existedWhenTold) << "told before the name was made";
        EXPECT_TRUE(create.tried);
        // A create from a source knows in advance which file the name will hold, because the link
        // takes over the source's inode. A file of its own does not exist yet at that moment, so
        // there the identity told is not a known one.
        EXPECT_EQ(told[0].Known(), linked);
        if (linked) {
            EXPECT_EQ(plat::CompareFiles(told[0], create.file), plat::SameFile::Yes);
        }
        EXPECT_TRUE(static_cast<bool>(create.beforeMaking)) << "kept for the caller";

        told.clear();
        // The same create object is passed again and its callback is still set, so the step is
        // told a second time although it ends in EEXIST. A caller may therefore not take the call
        // as proof that the name was made.
        EXPECT_EQ(plat::CreateExclusive(path, "4\r\n", false, plat::Spelling::AsGiven, content, &create), EEXIST);
        EXPECT_EQ(told.size(), 1u) << "the link went, and found the name taken";
        plat::DeleteFile(path);
    }
    {
        m_tree.Write(path, "9\r\n");
        bool told = false;
        plat::CreateMade create;
        create.beforeMaking = [&](const plat::FileIdentity&) { told = true; };
        // The third argument asks for a durable create. It looks for the name first and stops
        // there, so the callback stays silent and "tried" stays false: the caller knows that
        // nothing of its own can stand at the name.
        EXPECT_EQ(plat::CreateExclusive(path, "3\r\n", true, plat::Spelling::AsGiven, plat::Content::Once, &create),
                  EEXIST);
        EXPECT_FALSE(told) << "a durable create looks first";
        EXPECT_FALSE(create.tried);
    }
}

// A share that does not answer a read or a look: every one fails with its
// errno until the share answers (or for as many as asked), none reads as missing.
TEST_F(FileIOTest, AReadOrLookTheShareDoesNotAnswerFailsWithItsErrno)
{
    const char16_t* path = u"\\SHELVXGYO\\SXI\\x.txt";
    m_tree.Write(path, "abc");
    plat::SimulateReadFailure(ENOTCONN);
    std::string bytes;
    EXPECT_EQ(plat::ReadWholeFile(path, bytes), ENOTCONN);
    EXPECT_EQ(plat::ReadAt(path, 0, 2, bytes), ENOTCONN);
    // FileExists can say just yes or no, so a share that does not answer looks the same here as a
    // missing file. A caller that must tell the two apart needs a call that returns the errno,
    // such as the read above.
    EXPECT_FALSE(plat::FileExists(path));
    EXPECT_FALSE(plat::FileSize(path).has_value());
    EXPECT_FALSE(plat::ModificationTime(path).has_value());
    EXPECT_TRUE(bytes.empty());
    // Replaces the endless failure set before with one that lasts for two reads; the third
    // succeeds and returns the content.
    plat::SimulateReadFailure(ESTALE, 2);
    EXPECT_EQ(plat::ReadWholeFile(path, bytes), ESTALE);
    EXPECT_EQ(plat::ReadWholeFile(path, bytes), ESTALE);
    EXPECT_EQ(plat::ReadWholeFile(path, bytes), 0);
    EXPECT_EQ(bytes, "abc");
    // These errors mean that the share gave no answer, so the state of the file stays open. The
    // second list holds real answers, among them ENOENT and EEXIST, as well as 0 for success, and
    // must not count as silence.
    for (const int err : {ENOTCONN, ESTALE, EIO, ECONNABORTED, ETIMEDOUT})
        EXPECT_TRUE(plat::NoAnswer(err)) << err;
    for (const int err : {0, ENOENT, EEXIST, EACCES, ENOSPC})
        EXPECT_FALSE(plat::NoAnswer(err)) << err;
}

} // namespace
