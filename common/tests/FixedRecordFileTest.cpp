/*
 * Tests a store that spreads numbered records of fixed size over files of equal length, using four
 * 8-byte records a file. A typical test plants a file's bytes, calls Read, Write, Update or Append
 * and compares the bytes afterwards, so a stray change shows. Lock tests set the shared lock mode
 * and wait, then play the other terminal with a planted lock file or a forked child. A format with
 * a lock prefix locks by prefix and file number; one without it uses a name made from the file's
 * path.
 */
#include "common/FixedRecordFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "common/LockFiles.h"
#include "common/TerminalSettings.h"
#include "common/UiHooks.h"
#include "common/testing/ProgramFixture.h"
#include "platform/MessageFlags.h"
#include "platform/ByteOrder.h"
#include "platform/FileIO.h"
#include "platform/Paths.h"

namespace {

namespace fs = std::filesystem;
using sx::RecordResult;

// A small family: four 8-byte records a file. A blank record holds its own
// number, then "BLNK"; a written one its number, then four bytes of data.
std::string Record(int n, const char* tail)
{
    std::string bytes(4, '\0');
    plat::PutI32(bytes, 0, n);
    // Takes exactly four bytes, zeros included, so a tail like "\1\0\0\0" keeps its zeros; the
    // tail must be at least four bytes long.
    return bytes + std::string(tail, 4);
}
std::string Blank(int n)
{
    return Record(n, "BLNK");
}

sx::FixedRecordFormat SmallFormat(sx::ShortFileRule rule = sx::ShortFileRule::Repair)
{
    sx::FixedRecordFormat f;
    f.recordBytes = 8;
    f.recordsPerFile = 4;
    f.pathPrefix = u"\\SHELVXDAT\\TREC\\R";
    f.lockPrefix = u"trec";
    f.shortFile = rule;
    f.blankRecord = Blank;
    // A record is accepted only if it starts with its own number; this check is what turns a
    // zeroed record into Damaged.
    f.headMatches = [](std::string_view record, int n) { return plat::GetI32(record, 0) == n; };
    return f;
}

class FixedRecordFileTest : public sx::testing::ProgramFixture {
protected:
    FixedRecordFileTest()
    {
        UseIdentity(sx::MakeIdentity(u"sx41kcounter", 1, u"2026/04/01", u"簡単カウンター"));
        // Locking starts switched off; the lock tests raise the mode themselves.
        SetLocking(0, 0);
        sx::Locking().logTimeOut = false;
        sx::TerminalEnv().terminalNumber = 1;
        plat::ForceDirectories(u"\\SHELVXDAT\\TREC");
    }
    std::string File(int k) const { return tree.Read(u"\\SHELVXDAT\\TREC\\R" + plat::IntToStr(k)); }
    void PutFile(int k, const std::string& bytes) const
    {
        tree.Write(u"\\SHELVXDAT\\TREC\\R" + plat::IntToStr(k), bytes);
    }
    fs::path Folder() const { return tree.DataRoot() / "SHELVXDAT" / "TREC"; }

    sx::FixedRecordFile file{SmallFormat()};
};

TEST_F(FixedRecordFileTest, ANumberPlacesItsRecordAndAMissingFileIsCreatedWhole)
{
    EXPECT_EQ(file.FilePath(12), u"\\SHELVXDAT\\TREC\\R12");
    EXPECT_EQ(file.LockName(12), u"trec12");
    // Numbers start at 1 and files and slots at 0: record 6 lies in file (6 - 1) / 4 = 1 at slot
    // (6 - 1) % 4 = 1.
    const sx::RecordPlace place = file.PlaceOf(6);
    EXPECT_EQ(place.path, u"\\SHELVXDAT\\TREC\\R1");
    EXPECT_EQ(place.slot, 1);
    EXPECT_EQ(place.RecordNumber(), 6);

    ASSERT_EQ(file.Write(6, Record(6, "data")), RecordResult::Done);
    // Creating R1 for record 6 also writes blanks for its neighbours 5, 7 and 8, so the file has
    // its full 32 bytes from the start.
    EXPECT_EQ(File(1), Blank(5) + Record(6, "data") + Blank(7) + Blank(8));
    EXPECT_FALSE(fs::exists(Folder() / "R0"));
    EXPECT_EQ(file.Write(0, Record(0, "data")), RecordResult::BadNumber);
    // Five bytes where a record has eight: refused before anything reaches the file, as the
    // unchanged bytes below show.
    EXPECT_EQ(file.Write(5, "short"), RecordResult::NotWritten);
    EXPECT_EQ(File(1), Blank(5) + Record(6, "data") + Blank(7) + Blank(8));

    std::string back;
    EXPECT_EQ(file.Read(6, back), RecordResult::Done);
    EXPECT_EQ(back, Record(6, "data"));
    EXPECT_EQ(file.Read(7, back), RecordResult::Done);
    EXPECT_EQ(back, Blank(7));
    // Record 9 belongs to R2, which does not exist; a read reports that and does not create the
    // file.
    EXPECT_EQ(file.Read(9, back), RecordResult::NoFile);
    EXPECT_EQ(file.Read(0, back), RecordResult::BadNumber);
}

TEST_F(FixedRecordFileTest, AFileCreatedWithoutSyncHoldsTheSameBytes)
{
    sx::FixedRecordFormat f = SmallFormat();
    f.syncNewFile = false;
    ASSERT_EQ(sx::FixedRecordFile(f).Write(2, Record(2, "fast")), RecordResult::Done);
    EXPECT_EQ(File(0), Blank(1) + Record(2, "fast") + Blank(3) + Blank(4));
    // One entry in the folder means that the temporary name used for the creation is gone.
    EXPECT_EQ(std::distance(fs::directory_iterator(Folder()), fs::directory_iterator()), 1);
}

// Synced or not, whatever the create answered (a share that made the
// temporary name and lost its answer among them): no file, no temporary.
TEST_F(FixedRecordFileTest, AFailedCreationLeavesNoFile)
{
    for (const bool sync : {true, false}) {
        for (const int err : {EIO, ENOTCONN, ENOSPC}) {
            SCOPED_TRACE(std::string(sync ? "synced" : "not synced") + ", errno " + std::to_string(err));
            sx::FixedRecordFormat f = SmallFormat();
            f.syncNewFile = sync;
            // Makes the first write fail with this errno, which hits the creation of the file
            // before any record is in place.
            plat::InjectWriteFault(1, err);
            EXPECT_EQ(sx::FixedRecordFile(f).Write(2, Record(2, "data")), RecordResult::NotCreated);
            EXPECT_TRUE(fs::is_empty(Folder()));
        }
    }
}

TEST_F(FixedRecordFileTest, InLockModeThreeTheFileLockIsTakenAndReleased)
{
    // The file is there in full, so neither creation nor mending takes part and the lock alone
    // decides the result.
    PutFile(0, Blank(1) + Blank(2) + Blank(3) + Blank(4));
    SetLocking(3, 0);
    // Terminal 2 holds the lock while the fixture runs as terminal 1; with a wait of 0 the write
    // is refused.
    HoldLock(u"trec0", 2);
    EXPECT_EQ(file.Write(3, Record(3, "mine")), RecordResult::LockRefused);
    EXPECT_EQ(File(0), Blank(1) + Blank(2) + Blank(3) + Blank(4));
    EXPECT_EQ(tree.Read(sx::LockFilePath(u"trec0")), "2\r\n");

    // Lock mode 2 locks no record file: the write goes through, and the other lock stays.
    SetLocking(2, 0);
    EXPECT_EQ(file.Write(3, Record(3, "mine")), RecordResult::Done);
    EXPECT_EQ(tree.Read(sx::LockFilePath(u"trec0")), "2\r\n");

    plat::DeleteFile(sx::LockFilePath(u"trec0"));
    SetLocking(3, 0);
    plat::InjectWriteFault(2); // the lock is the first write, the record the second
    EXPECT_EQ(file.Write(3, Record(3, "lost")), RecordResult::NotWritten);
    EXPECT_FALSE(tree.Exists(sx::LockFilePath(u"trec0"))) << "released on the failure too";
    // Record 3 starts at byte (3 - 1) * 8 = 16. It still holds "mine" from the write in lock mode
    // 2, so the failed write changed nothing.
    EXPECT_EQ(File(0).substr(16, 8), Record(3, "mine"));
}

// Counts that no lock of their own guards (the day statistics, the item
// lending counts): the record's count after its number.
sx::FixedRecordFormat CountFormat(sx::RecordLocking locking = sx::RecordLocking::OwnLockOnShare)
{
    sx::FixedRecordFormat f = SmallFormat();
    // Without a prefix there is no numbered lock name, and the update lock is named after the
    // file's path.
    f.lockPrefix.clear();
    f.locking = locking;
    return f;
}

// A change for Update: it raises the number in bytes 4 to 7 and returns true, which asks for the
// record to be written back.
bool AddOne(std::string& record)
{
    plat::PutI32(record, 4, plat::GetI32(record, 4) + 1);
    return true;
}

// In lock mode 3 on every file system: the PC that holds the share on its
// own disk meets the lock of the PCs that mount it, whose clients may keep
// the file's own lock to themselves.
TEST_F(FixedRecordFileTest, AnUnguardedUpdateTakesTheLockNamedAfterItsFileInLockModeThree)
{
    const sx::FixedRecordFile counts(CountFormat());
    // The count of record 1 starts at 1, stored low byte first.
    PutFile(0, Record(1, "\1\0\0\0") + Blank(2) + Blank(3) + Blank(4));
    const UnicodeString lock = sx::FileUpdateLockName(u"\\SHELVXDAT\\TREC\\R0");
    HoldLock(lock, 2);
    SetLocking(3, 0);
    auto count = [&] { return plat::GetI32(File(0), 4); };

    // Tried with both kinds of file system, because terminal 2's lock has to stop an update and a
    // plain write on either.
    for (bool share : {false, true}) {
        plat::SimulateClientOnlyFileLocks(share);
        EXPECT_EQ(counts.Update(1, AddOne), RecordResult::LockRefused) << (share ? "share" : "local disk");
        EXPECT_EQ(counts.Write(2, Record(2, "data")), RecordResult::LockRefused) << (share ? "share" : "local disk");
    }
    EXPECT_EQ(File(0), Record(1, std::string("\1\0\0\0", 4).c_str()) + Blank(2) + Blank(3) + Blank(4));
    // Below lock mode 3 no record is locked; a caller that holds the file's lock takes none.
    SetLocking(2, 0);
    EXPECT_EQ(counts.Update(1, AddOne), RecordResult::Done);
    SetLocking(3, 0);
    EXPECT_EQ(sx::FixedRecordFile(CountFormat(sx::RecordLocking::Never)).Update(1, AddOne), RecordResult::Done);
    // The count was 1, the update in lock mode 2 made it 2 and the one that takes no lock 3; the
    // refused ones added nothing.
    EXPECT_EQ(count(), 3);
    // Terminal 2's lock file is still in place, since neither of the two updates touched it.
    EXPECT_EQ(tree.Read(sx::LockFilePath(lock)), "2\r\n");

    ASSERT_EQ(plat::DeleteFile(sx::LockFilePath(lock)), 0);
    EXPECT_EQ(counts.Update(1, AddOne), RecordResult::Done);
    EXPECT_EQ(count(), 4);
    EXPECT_FALSE(tree.Exists(sx::LockFilePath(lock))) << "released";
}

// Two PCs adding to one unguarded count, on a share whose client keeps file
// locks to itself: no update that reports success is lost.
TEST_F(FixedRecordFileTest, TwoPCsUpdatingOneUnguardedRecordOnAShareLoseNothing)
{
    constexpr int kUpdates = 200;
    constexpr int kMaxAttempts = 20000; // bounds a run should the lock ever stall
    const sx::FixedRecordFile counts(CountFormat());
    PutFile(0, Record(1, "\0\0\0\0") + Blank(2) + Blank(3) + Blank(4));
    SetLocking(3, 5);
    plat::SimulateClientOnlyFileLocks(true);

    struct Desk {
        pid_t pid = -1;
        int fromDesk = -1;
    };
    std::vector<Desk> desks;
    for (int terminal = 1; terminal <= 2; ++terminal) {
        int up[2];
        ASSERT_EQ(::pipe(up), 0);
        const pid_t pid = ::fork();
        // The child works on its own copy of the globals and shares only the files with the other
        // one. It leaves through _exit, so it runs neither the rest of this test nor the fixture's
        // destructor.
        if (pid == 0) {
            ::close(up[0]);
            // Two terminals need two numbers, since the lock file names its owner by it.
            sx::TerminalEnv().terminalNumber = terminal;
            int done = 0;
            // A refused update is tried again and not counted, so `done` holds only those that
            // were reported as written.
            for (int attempt = 0; attempt < kMaxAttempts && done < kUpdates; ++attempt) {
                const RecordResult result = counts.Update(1, AddOne);
                done += result == RecordResult::Done ? 1 : 0;
                // A pause of the lock wait does not sleep here: give way now and then.
                if (result != RecordResult::Done)
                    ::usleep(100);
            }
            (void)!::write(up[1], &done, sizeof done);
            ::_exit(0);
        }
        ::close(up[1]);
        desks.push_back({pid, up[0]});
    }
    int reported = 0;
    for (const Desk& desk : desks) {
        int done = 0;
        // Blocks until the child reports. Should the child die first, the pipe closes, read
        // returns 0 and this check fails.
        EXPECT_EQ(::read(desk.fromDesk, &done, sizeof done), static_cast<ssize_t>(sizeof done));
        ::close(desk.fromDesk);
        int status = 0;
        ::waitpid(desk.pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        EXPECT_EQ(done, kUpdates);
        reported += done;
    }
    // Two updates starting from the same old count would write the same new one, and the record
    // would end below the 400 reported.
    EXPECT_EQ(plat::GetI32(File(0), 4), reported);
    EXPECT_EQ(tree.LockFolderEntries(), std::vector<std::string>{});
}

// A holder stalled between its read and its write (a suspended PC, a hung
// share) until its update lock is old enough to break: the others' updates
// meanwhile are each applied or refused and reported, and the stalled one,
// finding its lock gone right before its write, reads again under a new take
// and writes on top of them. On a local disk the file's own lock, held by the
// stalled update, keeps the others out for the lock wait, then refuses them.
TEST_F(FixedRecordFileTest, AnUpdateStalledPastItsLockBreakLosesNoneOfTheOthers)
{
    const sx::FixedRecordFile counts(CountFormat());
    const UnicodeString lock = sx::FileUpdateLockName(u"\\SHELVXDAT\\TREC\\R0");
    struct Case {
        bool share;
        int others;         // updates of the other PC during the stall
        int othersApplied;  // of them
        const char* what;
    };
    for (const Case& c : {Case{true, 5, 5, "share: the file's own lock excludes no other PC"},
                          Case{false, 2, 0, "local disk: the file's own lock waited for, then refused"}}) {
        SCOPED_TRACE(c.what);
        PutFile(0, Record(1, "\0\0\0\0") + Blank(2) + Blank(3) + Blank(4));
        SetLocking(3, 1);
        plat::SimulateClientOnlyFileLocks(c.share);
        int reads = 0;
        int applied = -1, refused = -1;
        // The change function runs between Update's read and its write, which makes it the place
        // to stage the stall and to count the reads.
        const RecordResult result = counts.Update(1, [&](std::string& record) {
            // Only the first call stalls; the second, made after the repeated read, just adds one.
            if (++reads == 1) {
                // The stall: the folder dates the take two minutes back, and
                // terminal 2 works meanwhile.
                tree.Age(sx::LockFilePath(lock), std::chrono::seconds(120));
                int up[2];
                if (::pipe(up) != 0)
                    return false;
                const pid_t pid = ::fork();
                if (pid == 0) {
                    ::close(up[0]);
                    sx::TerminalEnv().terminalNumber = 2;
                    int done[2] = {0, 0};
                    for (int i = 0; i < c.others; ++i) {
                        const RecordResult r = counts.Update(1, AddOne);
                        // Index 0 counts the applied updates and index 1 the refused ones.
                        done[r == RecordResult::Done ? 0 : 1] += 1;
                        // The 100 spoils the total on purpose: two refusals, one of them with the
                        // wrong lock name, give 102 and fail the comparison with 2.
                        if (r == RecordResult::LockRefused && sx::LastLockRefused() != lock)
                            done[1] += 100; // refused, but not named
                    }
                    (void)!::write(up[1], done, sizeof done);
                    ::_exit(0);
                }
                ::close(up[1]);
                // The -1 values survive if the child never reports, and then fail the checks on
                // `applied` and `refused`.
                int done[2] = {-1, -1};
                (void)!::read(up[0], done, sizeof done);
                ::close(up[0]);
                ::waitpid(pid, nullptr, 0);
                applied = done[0];
                refused = done[1];
            }
            return AddOne(record);
        });
        EXPECT_EQ(result, RecordResult::Done);
        EXPECT_EQ(reads, 2) << "read again under a new take";
        EXPECT_EQ(applied, c.othersApplied);
        EXPECT_EQ(refused, c.others - c.othersApplied);
        // On the share terminal 2 brings the count from 0 to 5, and the repeated read sees 5 and
        // writes 6. On the local disk none of its updates gets through, which leaves 1.
        EXPECT_EQ(plat::GetI32(File(0), 4), 1 + applied);
        EXPECT_FALSE(tree.Exists(sx::LockFilePath(lock))) << "released";
        plat::SimulateClientOnlyFileLocks(false);
    }
}

TEST_F(FixedRecordFileTest, AShortFileIsMendedWithBlankRecordsBeforeTheWrite)
{
    // A copy that stopped in the middle of record 2.
    const std::string kept = Blank(1) + Record(2, "data").substr(0, 6);
    PutFile(0, kept);
    ASSERT_EQ(file.Write(4, Record(4, "last")), RecordResult::Done);
    // The mend appends only what is missing: record 2 keeps its number and "da" and gets the last
    // two bytes of a blank, "NK". Record 3 becomes a full blank.
    EXPECT_EQ(File(0), kept + Blank(2).substr(6) + Blank(3) + Record(4, "last")) << "every byte there stays";
    EXPECT_NE(Log().find(u",009,730,レコードファイル補修,\\SHELVXDAT\\TREC\\R0/14,"), UnicodeString::npos);

    std::string back;
    EXPECT_EQ(file.Read(3, back), RecordResult::Done);
    EXPECT_EQ(back, Blank(3));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(FixedRecordFileTest, AShortFileOfARefusingFormatIsLeftAsItIs)
{
    const sx::FixedRecordFile refusing(SmallFormat(sx::ShortFileRule::Refuse));
    // 16 of 32 bytes: the records there are whole, but two are missing.
    const std::string kept = Blank(1) + Record(2, "data");
    PutFile(0, kept);
    EXPECT_EQ(refusing.Write(4, Record(4, "last")), RecordResult::ShortFile);
    EXPECT_EQ(refusing.Write(1, Record(1, "firs")), RecordResult::ShortFile) << "also inside what is there";
    EXPECT_EQ(File(0), kept);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, u"ファイル \"\\SHELVXDAT\\TREC\\R0\" を作成できません。\n"
                             u"ファイルまたはディレクトリが壊れているため、読み取ることができません。");
    EXPECT_NE(Log().find(u",009,640,レコードファイル長不足,\\SHELVXDAT\\TREC\\R0/16,"), UnicodeString::npos);

    std::string back;
    EXPECT_EQ(refusing.Read(3, back), RecordResult::Short) << "the gap never reads as a record";
    // Reading is judged by record and not by file: record 2 is there in full, so it is served
    // although the file is short.
    EXPECT_EQ(refusing.Read(2, back), RecordResult::Done);
}

TEST_F(FixedRecordFileTest, AShortFileRefusedUnderItsLockIsToldOnceTheLockIsLetGo)
{
    const sx::FixedRecordFile refusing(SmallFormat(sx::ShortFileRule::Refuse));
    PutFile(0, Blank(1) + Record(2, "data"));
    SetLocking(3, 0);
    int shown = 0;
    // Starts as true, so the test cannot pass on a box that was never shown.
    bool lockStood = true;
    // Replaces the fixture's box handler with one that looks, at the moment the box opens, whether
    // the lock file still stands.
    sx::Ui().messageBox = [&](UnicodeStringView, UnicodeStringView, int) {
        ++shown;
        lockStood = plat::FileExists(sx::LockFilePath(u"trec0"));
        return int(plat::IDOK);
    };
    EXPECT_EQ(refusing.Write(4, Record(4, "last")), RecordResult::ShortFile);
    EXPECT_EQ(shown, 1);
    EXPECT_FALSE(lockStood) << "another PC would wait behind the box";
    EXPECT_FALSE(plat::FileExists(sx::LockFilePath(u"trec0")));
}

TEST_F(FixedRecordFileTest, AWriteThatCompletesTheFileItselfNeedsNoMend)
{
    const sx::FixedRecordFile refusing(SmallFormat(sx::ShortFileRule::Refuse));
    // 29 bytes. Record 4 covers bytes 24 to 31, so writing it leaves no gap, and even a refusing
    // format accepts it without a box or a log line.
    PutFile(0, Blank(1) + Blank(2) + Blank(3) + Blank(4).substr(0, 5));
    EXPECT_EQ(refusing.Write(4, Record(4, "last")), RecordResult::Done);
    EXPECT_EQ(File(0), Blank(1) + Blank(2) + Blank(3) + Record(4, "last"));
    EXPECT_EQ(Log(), u"");
    EXPECT_TRUE(boxes.empty());
}

TEST_F(FixedRecordFileTest, ARecordWithAnotherHeadReadsAsDamaged)
{
    // What a write past the end once left: zeros where records should be.
    PutFile(0, Blank(1) + std::string(16, '\0') + Record(4, "data"));
    std::string back;
    // The zeros give the number 0 where 2 is expected.
    EXPECT_EQ(file.Read(2, back), RecordResult::Damaged);
    EXPECT_EQ(file.Read(3, back), RecordResult::Damaged);
    EXPECT_EQ(file.Read(4, back), RecordResult::Done);
    // A damaged record is not handed on for a change, so the update cannot overwrite what is left
    // of it.
    EXPECT_EQ(file.Update(2, [](std::string&) { return true; }), RecordResult::Damaged);
    EXPECT_EQ(File(0), Blank(1) + std::string(16, '\0') + Record(4, "data"));
}

TEST_F(FixedRecordFileTest, AnUpdateReadsChangesAndWritesUnderOneLock)
{
    SetLocking(3, 0);
    bool lockedWhileChanging = false;
    // R1 does not exist yet: the update creates it, and the change function is given the fresh
    // blank record 6.
    ASSERT_EQ(file.Update(6,
                          [&](std::string& record) {
                              // The lock file names terminal 1 while the change runs, so the read
                              // and the write lie under the same take.
                              lockedWhileChanging = tree.Read(sx::LockFilePath(u"trec1")) == "1\r\n";
                              EXPECT_EQ(record, Blank(6));
                              record.replace(4, 4, "chg1");
                              return true;
                          }),
              RecordResult::Done);
    EXPECT_TRUE(lockedWhileChanging);
    EXPECT_FALSE(tree.Exists(sx::LockFilePath(u"trec1")));
    EXPECT_EQ(File(1), Blank(5) + Record(6, "chg1") + Blank(7) + Blank(8));

    // Returning false drops the change, whatever was done to the string, and the result is Kept.
    EXPECT_EQ(file.Update(6,
                          [](std::string& record) {
                              record = "x";
                              return false;
                          }),
              RecordResult::Kept);
    EXPECT_EQ(file.Update(6,
                          [](std::string& record) {
                              // Nine bytes, one more than a record has; a wrong size is refused in
                              // either direction, or it would run into record 7.
                              record = "too short";
                              return true;
                          }),
              RecordResult::NotWritten);
    EXPECT_EQ(File(1), Blank(5) + Record(6, "chg1") + Blank(7) + Blank(8));
    EXPECT_FALSE(tree.Exists(sx::LockFilePath(u"trec1")));
}

TEST_F(FixedRecordFileTest, AWholeFileReadNeedsTheWholeFile)
{
    std::string bytes;
    EXPECT_EQ(file.ReadFile(0, bytes), RecordResult::NoFile);
    // Three records make 24 of the 32 bytes, and the caller gets none of them.
    PutFile(0, Blank(1) + Blank(2) + Blank(3));
    EXPECT_EQ(file.ReadFile(0, bytes), RecordResult::Short);
    EXPECT_TRUE(bytes.empty());
    PutFile(0, Blank(1) + Blank(2) + Blank(3) + Blank(4));
    EXPECT_EQ(file.ReadFile(0, bytes), RecordResult::Done);
    EXPECT_EQ(bytes.size(), 32u);
}

TEST_F(FixedRecordFileTest, SpecialFilesAreNeitherReadNorReplaced)
{
    // Opening a pipe without a writer can block for good, and /dev/zero never ends, so both have
    // to be turned down by their kind.
    ASSERT_EQ(::mkfifo((Folder() / "R0").c_str(), 0666), 0);
    fs::create_symlink("/dev/zero", Folder() / "R1");
    // Records 2 and 6 lie in R0, the pipe, and in R1, the link.
    for (int n : {2, 6}) {
        std::string back;
        EXPECT_EQ(file.Read(n, back), RecordResult::OpenFailed) << n;
        EXPECT_EQ(file.Write(n, Record(n, "data")), RecordResult::NotCreated) << n;
    }
    // A creation that put a new file over the name would have replaced the pipe or the link; both
    // are still what they were.
    EXPECT_TRUE(fs::is_fifo(fs::symlink_status(Folder() / "R0")));
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(Folder() / "R1")));
}

TEST_F(FixedRecordFileTest, AnAppendCompletesATornEntryFirst)
{
    sx::FixedRecordFormat f;
    f.recordBytes = 8;
    // Without numbers there is one growing file, and pathPrefix is its full name.
    f.numbered = false;
    f.pathPrefix = u"\\SHELVXDAT\\TREC\\list.sxi";
    f.locking = sx::RecordLocking::Never;
    const sx::FixedRecordFile list(f);

    ASSERT_EQ(list.Append(Record(1, "one.")), RecordResult::Done);
    EXPECT_EQ(tree.Read(f.pathPrefix), Record(1, "one."));
    // 8 + 3 = 11 bytes, the length given in the log line.
    tree.Write(f.pathPrefix, Record(1, "one.") + std::string("\x02\x00\x00", 3)); // an append that stopped short
    ASSERT_EQ(list.Append(Record(3, "thr.")), RecordResult::Done);
    // Five zeros fill the torn entry up to 8 bytes, so the next one starts at 16. Appended
    // straight after byte 11, it and all that follow would be out of step with the record size.
    EXPECT_EQ(tree.Read(f.pathPrefix),
              Record(1, "one.") + std::string("\x02\x00\x00", 3) + std::string(5, '\0') + Record(3, "thr."));
    EXPECT_NE(Log().find(u",009,730,レコードファイル補修,\\SHELVXDAT\\TREC\\list.sxi/11,"), UnicodeString::npos);
    EXPECT_EQ(list.Append("short"), RecordResult::NotWritten);

    ASSERT_EQ(::mkfifo((Folder() / "fifo.sxi").c_str(), 0666), 0);
    // `list` was built from the earlier path, so the pipe is tried through a new object made from
    // the changed format.
    f.pathPrefix = u"\\SHELVXDAT\\TREC\\fifo.sxi";
    EXPECT_EQ(sx::FixedRecordFile(f).Append(Record(4, "four")), RecordResult::OpenFailed);
}

} // namespace
