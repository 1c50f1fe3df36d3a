/*
 * Checks the catalogue base record, a 128-byte file with the count of registered items, the
 * highest accession number and the highest file number. Typically a test prepares the file, loads
 * it with ReadCatalogueBase, registers a number through UpdateCatalogueBase, and compares the
 * stored bytes and the window's copies of the values. An update works from what the file holds at
 * that moment, and in lock mode 2 under a lock file. Failures come back as negative codes, and the
 * tests require that they leave a stored record as it was.
 */
#include "catalogue/CatalogueBase.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include <sys/stat.h>

#include "catalogue/CatalogueFields.h"
#include "catalogue/RecordFiles.h"
#include "common/LockFiles.h"
#include "common/TerminalSettings.h"
#include "common/UiHooks.h"
#include "common/testing/ProgramFixture.h"
#include "platform/FileIO.h"
#include "platform/Paths.h"

namespace {

using namespace sx;

// 128 bytes: three little-endian int32, then the reserved bytes.
std::string BaseBytes(int count, int highest, int fileNumber, std::string reserved = {})
{
    // The bytes are put together by hand so that the expected record depends neither on
    // EncodeCatalogueBase nor on the byte order of the machine.
    std::string bytes;
    for (int value : {count, highest, fileNumber}) {
        // Shifting the unsigned value keeps negative numbers well defined: -1 becomes four 0xFF
        // bytes.
        const auto u = static_cast<unsigned>(value);
        for (int b = 0; b < 4; ++b)
            bytes.push_back(static_cast<char>((u >> (8 * b)) & 0xFF));
    }
    // 116 is 128 less the 12 bytes of the three numbers; a shorter text such as "keep me" is
    // filled up with zeros.
    reserved.resize(116, '\0');
    return bytes + reserved;
}

class CatalogueBaseTest : public sx::testing::ProgramFixture {
protected:
    void SetUp() override
    {
        // These settings live outside the fixture, so a lock mode or terminal number set by one
        // test would otherwise reach the next.
        Locking() = {};
        Locking().showWaitMark = false;
        TerminalEnv() = {};
        Ui() = {};
        ASSERT_EQ(plat::ForceDirectories(u"\\SHELVXDAT\\ZBDATA41"), 0);
    }

    std::string Stored() const { return tree.Read(kCatalogueBasePath); }

    CatalogueFields window;
};

TEST_F(CatalogueBaseTest, AMissingRecordIsCreatedAsZerosAtStartUp)
{
    // A stale value is planted to show that creating the record also resets what the window holds.
    window.Llastzn = 99;
    ASSERT_EQ(ReadCatalogueBase(window), 0);
    EXPECT_EQ(Stored(), std::string(128, '\0'));
    EXPECT_EQ(window.Llastzn, 0);
    EXPECT_EQ(window.Ltotalzn, 0);
    EXPECT_EQ(window.currentHighestFileNumber, 0);
}

TEST_F(CatalogueBaseTest, TheFirstRegistrationWritesCountOneAndItsNumber)
{
    ASSERT_EQ(ReadCatalogueBase(window), 0);
    ASSERT_EQ(UpdateCatalogueBase(5, window), 0);
    EXPECT_EQ(Stored(), BaseBytes(1, 5, 0));
    EXPECT_EQ(window.Llastzn, 5);
    EXPECT_EQ(window.Ltotalzn, 1);
}

TEST_F(CatalogueBaseTest, UpdateCreatesAMissingRecordWithTheFirstCount)
{
    // No read comes first here. The count starts at 0 and becomes 1, and the file number 2 is
    // taken from the window.
    window.currentHighestFileNumber = 2;
    ASSERT_EQ(UpdateCatalogueBase(2500, window), 0);
    EXPECT_EQ(Stored(), BaseBytes(1, 2500, 2));
    EXPECT_EQ(window.Llastzn, 2500);
    EXPECT_EQ(window.Ltotalzn, 1);
}

TEST_F(CatalogueBaseTest, CountsGrowByOneAndTheHighestValuesByMaximum)
{
    tree.Write(kCatalogueBasePath, BaseBytes(10, 1200, 1, "keep me"));
    ASSERT_EQ(ReadCatalogueBase(window), 0);
    EXPECT_EQ(window.Llastzn, 1200);
    EXPECT_EQ(window.Ltotalzn, 10);
    EXPECT_EQ(window.currentHighestFileNumber, 1);

    // The record write and the update together move the stored file number from 1 to 2, the count
    // from 10 to 11 and the highest number from 1200 to 2500. The reserved bytes must come through
    // unchanged.
    window.fullRecordText = u",$v2500,$$";
    ASSERT_EQ(WriteBookMasterRecord(2500, window), 0);
    ASSERT_EQ(UpdateCatalogueBase(2500, window), 0);
    EXPECT_EQ(Stored(), BaseBytes(11, 2500, 2, "keep me"));

    // 300 lies below the highest number, so the count alone moves, from 11 to 12.
    ASSERT_EQ(UpdateCatalogueBase(300, window), 0);
    EXPECT_EQ(Stored(), BaseBytes(12, 2500, 2, "keep me"));

    // Saving an item that is already registered must not count it twice; even 9000 does not raise
    // the highest number.
    window.alreadyRegistered = true;
    ASSERT_EQ(UpdateCatalogueBase(9000, window), 0);
    EXPECT_EQ(Stored(), BaseBytes(12, 2500, 2, "keep me"));
    EXPECT_EQ(window.Llastzn, 2500);
    EXPECT_EQ(window.Ltotalzn, 12);
}

TEST_F(CatalogueBaseTest, CountsOfOtherTerminalsSinceStartUpSurvive)
{
    tree.Write(kCatalogueBasePath, BaseBytes(10, 1200, 1));
    ASSERT_EQ(ReadCatalogueBase(window), 0);
    // Another PC registers two items meanwhile.
    tree.Write(kCatalogueBasePath, BaseBytes(12, 1400, 1));
    // The window still remembers 10 items and 1200, but the file now says 12 and 1400. Counting
    // from the file gives 13, where the remembered value would give 11 and lose two items; 1300
    // does not lower the 1400.
    ASSERT_EQ(UpdateCatalogueBase(1300, window), 0);
    EXPECT_EQ(Stored(), BaseBytes(13, 1400, 1));
    EXPECT_EQ(window.Ltotalzn, 13);
}

TEST_F(CatalogueBaseTest, AShortRecordKeepsTheRestAsHeld)
{
    window.base.highestFileNumber = 4;
    // Eight bytes hold the count and the highest accession number but not the file number, so the
    // 4 already in memory stays. The next update writes the full 128 bytes with it.
    tree.Write(kCatalogueBasePath, BaseBytes(3, 7, 0).substr(0, 8));
    ASSERT_EQ(ReadCatalogueBase(window), 0);
    EXPECT_EQ(window.base.registeredCount, 3);
    EXPECT_EQ(window.base.highestAccessionNumber, 7);
    EXPECT_EQ(window.base.highestFileNumber, 4);

    ASSERT_EQ(UpdateCatalogueBase(8, window), 0);
    EXPECT_EQ(Stored(), BaseBytes(4, 8, 4));
}

TEST_F(CatalogueBaseTest, AForeignEbaseLockInModeTwoLeavesTheFileUnchanged)
{
    tree.Write(kCatalogueBasePath, BaseBytes(10, 1200, 1));
    ASSERT_EQ(ReadCatalogueBase(window), 0);
    Locking().mode = 2;
    Locking().wait = 0;
    TerminalEnv().terminalNumber = 1;
    // The lock file names terminal 2 while this one is terminal 1, which makes the lock foreign.
    tree.Write(LockFilePath(u"ebase"), "2\r\n");

    EXPECT_EQ(UpdateCatalogueBase(1500, window), -3);
    EXPECT_EQ(Stored(), BaseBytes(10, 1200, 1));
    // A terminal that did not get the lock must not remove the holder's file, and its own
    // displayed count must not move either.
    EXPECT_EQ(tree.Read(LockFilePath(u"ebase")), "2\r\n");
    EXPECT_EQ(window.Ltotalzn, 10);

    // Lock modes 0 and 1 take no lock.
    Locking().mode = 1;
    // The foreign lock file is still in place, yet the update goes through.
    EXPECT_EQ(UpdateCatalogueBase(1500, window), 0);
    EXPECT_EQ(Stored(), BaseBytes(11, 1500, 1));
}

TEST_F(CatalogueBaseTest, AFailedWriteLeavesTheOldRecordAndReleasesTheLock)
{
    tree.Write(kCatalogueBasePath, BaseBytes(10, 1200, 1));
    ASSERT_EQ(ReadCatalogueBase(window), 0);
    Locking().mode = 2;
    TerminalEnv().terminalNumber = 1;

    plat::InjectWriteFault(2); // the lock is the first write, the record the second
    EXPECT_EQ(UpdateCatalogueBase(1500, window), -2);
    EXPECT_EQ(Stored(), BaseBytes(10, 1200, 1));
    // The lock has to go on the failing path too, or it would stay behind with nobody working
    // under it.
    EXPECT_FALSE(tree.Exists(LockFilePath(u"ebase")));
    EXPECT_EQ(window.Ltotalzn, 10);

    // The injected fault strikes once, so the same call now succeeds and counts the item a single
    // time, from 10 to 11.
    ASSERT_EQ(UpdateCatalogueBase(1500, window), 0);
    EXPECT_EQ(Stored(), BaseBytes(11, 1500, 1));
    EXPECT_FALSE(tree.Exists(LockFilePath(u"ebase")));
}

TEST_F(CatalogueBaseTest, ANumberOutsideTheRangeIsRefused)
{
    ASSERT_EQ(ReadCatalogueBase(window), 0);
    // The numbers 0 and 1000000 are refused with -4 before anything is counted, so the record
    // keeps its zeros.
    EXPECT_EQ(UpdateCatalogueBase(0, window), -4);
    EXPECT_EQ(UpdateCatalogueBase(1000000, window), -4);
    EXPECT_EQ(Stored(), std::string(128, '\0'));
}

TEST_F(CatalogueBaseTest, AMissingFolderIsReportedAsNotCreated)
{
    // A missing record is made on the spot, but a missing folder is not: both calls return -1 and
    // create nothing.
    ASSERT_EQ(plat::RemoveTree(u"\\SHELVXDAT"), 0);
    EXPECT_EQ(ReadCatalogueBase(window), -1);
    EXPECT_EQ(UpdateCatalogueBase(1, window), -1);
    EXPECT_FALSE(tree.Exists(kCatalogueBasePath));
}

// "Absent" and "could not find out" must stay apart. If a failed look passed for a missing record,
// a fresh one would replace the stored 7 items and highest number 4321.
TEST_F(CatalogueBaseTest, ARecordThatCouldNotBeLookedAtIsNeitherReadNorMade)
{
    struct Case {
        const char* name;
        bool stored; // a record stands at the name
        int err;
    };
    const Case cases[] = {
        {"share not answering, record there", true, ENOTCONN},
        {"share not answering, no record", false, ENOTCONN},
        {"an I/O error, record there", true, EIO},
    };
    const std::string held = BaseBytes(7, 4321, 4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(plat::ResolvePath(kCatalogueBasePath));
        if (c.stored)
            tree.Write(kCatalogueBasePath, held);
        CatalogueFields fields;
        CatalogueBase remembered;
        // This fault stays on for all three calls until ClearFaults, which runs before the checks
        // look at the disk.
        plat::SimulateReadFailure(c.err);
        const int read = ReadCatalogueBase(fields);
        const int update = UpdateCatalogueBase(9, fields);
        const int raise = RaiseCatalogueBase(9, remembered);
        plat::ClearFaults();
        EXPECT_EQ(read, -2);
        EXPECT_EQ(update, -2);
        EXPECT_EQ(raise, -2);
        EXPECT_EQ(fields.base.registeredCount, 0);
        if (c.stored)
            EXPECT_EQ(Stored(), held);
        else
            EXPECT_FALSE(tree.Exists(kCatalogueBasePath)) << "nothing made on a look that did not answer";
    }

    // A FIFO at the name is no missing record either.
    std::filesystem::remove(plat::ResolvePath(kCatalogueBasePath));
    // Opening a FIFO for reading normally blocks until a writer comes, so getting -2 here also
    // shows that the read does not hang.
    ASSERT_EQ(::mkfifo(plat::ResolvePath(kCatalogueBasePath).c_str(), 0644), 0);
    EXPECT_EQ(ReadCatalogueBase(window), -2);
    std::filesystem::remove(plat::ResolvePath(kCatalogueBasePath));

    // Truly missing: made, as before.
    EXPECT_EQ(ReadCatalogueBase(window), 0);
    EXPECT_EQ(Stored(), std::string(128, '\0'));
}

TEST(CatalogueBaseCodecTest, EncodesLittleEndianAndRoundTrips)
{
    CatalogueBase base;
    // Each value shows its byte order: 0x01020304 is stored as 04 03 02 01, 999999 is 0x0F423F and
    // becomes 3F 42 0F 00, and -1 is four FF bytes. The last reserved byte, index 115, lands at 12
    // + 115 = 127.
    base.registeredCount = 0x01020304;
    base.highestAccessionNumber = 999999;
    base.highestFileNumber = -1;
    base.reserved[115] = 0x7F;
    const std::string bytes = EncodeCatalogueBase(base);
    ASSERT_EQ(bytes.size(), 128u);
    // The length 12 is given because the literal contains a zero byte, at which a plain C string
    // would end.
    EXPECT_EQ(bytes.substr(0, 12), std::string("\x04\x03\x02\x01\x3F\x42\x0F\x00\xFF\xFF\xFF\xFF", 12));
    EXPECT_EQ(bytes[127], '\x7F');

    CatalogueBase back;
    DecodeCatalogueBase(bytes, back);
    EXPECT_EQ(EncodeCatalogueBase(back), bytes);
}

} // namespace
