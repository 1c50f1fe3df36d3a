/*
 * Pins the 32-byte loan record of a book: the bytes a loan and a return write, the state a read
 * gives, and what a refused or failed write leaves behind. Records lie 1000 to a file, so number n
 * is slot (n - 1) % 1000 of the Kbook_ file numbered (n - 1) / 1000. The tests lay files in the
 * fixture's tree, call the writer or the reader, and compare results and raw bytes. The due date
 * and the text for the error log come from the shared DeskLending() state, which has to be set
 * before the write.
 */
#include "lending/BookLoanRecords.h"

#include <gtest/gtest.h>

#include "lending/tests/LendingFixture.h"
#include "platform/FileIO.h"

namespace {

using namespace sx::lending;
using sx::lending::fixture::Hex;

constexpr const char16_t* kFile0 = u"\\SHELVXGYO\\KASIKIROKU41\\Kbook_0";
constexpr const char16_t* kFile1 = u"\\SHELVXGYO\\KASIKIROKU41\\Kbook_1";
constexpr std::uint64_t kPupil = 1123190042;

class BookLoanRecordsTest : public fixture::LendingFixture {
protected:
    // The writer takes the due date from the desk's state, not from an argument; 20260424 is the
    // 48263501 of the expected bytes, low byte first.
    BookLoanRecordsTest() { DeskLending().currentDueDate = 20260424; }

    std::string Record(const char16_t* file, int slot) const
    {
        // The slot is 0-based: number 1001 is slot 0 of Kbook_1. substr throws when the file ends
        // before the slot starts.
        return tree.Read(file).substr(static_cast<std::size_t>(slot) * 32, 32);
    }
};

TEST_F(BookLoanRecordsTest, LoanAndReturnWriteTheseBytes)
{
    ASSERT_EQ(WriteBookLendingRecord(1, 1001, 1, kPupil, 12, 3), kLoanRecordWritten);
    // The first loan in a new thousand makes its file whole: 1000 records.
    ASSERT_EQ(tree.Read(kFile1).size(), 32000u);
    // In order: borrower (8 bytes, low byte first), loan date, due date and last loan date (4
    // each), copy group (2), copy number, lent flag, reservation mark, a byte a loan leaves alone,
    // user kind, five spare bytes. 3a263501 is 0x0135263a, or 20260410.
    EXPECT_EQ(Record(kFile1, 0), Hex("1a85f24200000000 3a263501 48263501 3a263501 0c00 03 01 00 00 01 0000000000"));
    EXPECT_EQ(tree.Read(kFile1).substr(32), std::string(31968, '\0'));

    LoanValues scanned;
    // The zeros passed as copy group and number do not reach the record on a return; scanned
    // brings back the 12 and 3 it held.
    ASSERT_EQ(WriteBookLendingRecord(0, 1001, 1, 0, 0, 0, &scanned), kLoanRecordWritten);
    // The last loan date and the copy data stay until the next loan.
    EXPECT_EQ(Record(kFile1, 0), Hex("0000000000000000 00000000 00000000 3a263501 0c00 03 00 00 00 00 0000000000"));
    EXPECT_EQ(scanned.copyGroup, 12);
    EXPECT_EQ(scanned.copyNumber, 3);
}

TEST_F(BookLoanRecordsTest, ReadsTheLoanValuesAndTheState)
{
    // Slot 999 of Kbook_0 is number 1000: lent, reserved (mark 2), copy data, spare bytes.
    std::string file(32000, '\0');
    file.replace(999 * 32, 32, Hex("2a0abc4b00000000 3a263501 48263501 39263501 0500 02 01 02 7f 02 0102030405"));
    tree.Write(kFile0, file);
    LoanValues v;
    ASSERT_EQ(ReadBookLendingRecord(1000, v), kLentAndReserved);
    EXPECT_EQ(v.borrowerText, u"1270614570");
    EXPECT_EQ(v.borrower, 1270614570u);
    EXPECT_EQ(v.userKind, 2);
    EXPECT_EQ(v.loanDate, 20260410);
    EXPECT_EQ(v.dueDate, 20260424);
    EXPECT_EQ(v.copyGroup, 5);
    EXPECT_EQ(v.copyNumber, 2);
    EXPECT_EQ(v.reservationMark, 2);

    // A loan over it: result 8, the mark and the spare bytes as they were.
    EXPECT_EQ(WriteBookLendingRecord(1, 1000, 1, kPupil, 5, 0), kLoanRecordReserved);
    // A reserved result is still a written one, so success is asked of this function, not by
    // comparing with kLoanRecordWritten alone.
    EXPECT_TRUE(BookLendingRecordWritten(kLoanRecordReserved));
    // With copy number 0 the copy group 5 is written as 0 too. The last loan date moves from
    // 20260409 to 20260410.
    EXPECT_EQ(Record(kFile0, 999), Hex("1a85f24200000000 3a263501 48263501 3a263501 0000 00 01 02 7f 01 0102030405"));
}

TEST_F(BookLoanRecordsTest, StatesOfTheFlags)
{
    struct Case {
        int lent, mark, state;
    };
    // A negative flag counts as not set, and a negative lent flag gives kAvailable even with mark
    // 4: reserved but not lent needs a lent flag of 0.
    const Case cases[] = {{1, 0, kLent},       {1, 3, kLentAndReserved}, {0, 1, kReservedNotLent}, {0, 0, kAvailable},
                          {-1, 0, kAvailable}, {0, -1, kAvailable},      {-2, 4, kAvailable}};
    for (const Case& c : cases) {
        BookLoanRecord r;
        r.lentFlag = static_cast<std::int8_t>(c.lent);
        r.reservationMark = static_cast<std::int8_t>(c.mark);
        EXPECT_EQ(LoanStateOf(r), c.state) << c.lent << "/" << c.mark;
    }
}

TEST_F(BookLoanRecordsTest, MissingAndShortFilesRead)
{
    LoanValues v;
    // A stale text proves that the values are emptied even when the read then fails.
    v.borrowerText = u"old";
    EXPECT_EQ(ReadBookLendingRecord(5, v), -1);
    EXPECT_EQ(v.borrowerText, u"");
    EXPECT_FALSE(tree.Exists(kFile0));
    EXPECT_EQ(ReadBookLendingRecord(0, v), -1);

    tree.Write(kFile0, std::string(100, '\0'));
    EXPECT_EQ(ReadBookLendingRecord(3, v), kAvailable); // bytes 64..95 are there
    EXPECT_EQ(ReadBookLendingRecord(4, v), -3);         // cut short at byte 100
    // A directory under the file's name exists but cannot be read as a file: -2, where a missing
    // file gives -1.
    std::filesystem::create_directory(tree.DataRoot() / "SHELVXGYO" / "KASIKIROKU41" / "Kbook_2");
    EXPECT_EQ(ReadBookLendingRecord(2001, v), -2);
}

TEST_F(BookLoanRecordsTest, RefusedCallsTouchNothing)
{
    // Kinds 0 and 4 lie just outside the accepted 1 to 3. The arguments are checked before the
    // file is made, or a refused call would leave an empty one.
    EXPECT_EQ(WriteBookLendingRecord(1, 5, 0, kPupil, 0, 0), kLoanRecordBadKind);
    EXPECT_EQ(WriteBookLendingRecord(1, 5, 4, kPupil, 0, 0), kLoanRecordBadKind);
    EXPECT_EQ(WriteBookLendingRecord(2, 5, 1, kPupil, 0, 0), kLoanRecordBadMode);
    EXPECT_EQ(WriteBookLendingRecord(1, 0, 1, kPupil, 0, 0), kLoanRecordBadNumber);
    EXPECT_FALSE(tree.Exists(kFile0));
}

TEST_F(BookLoanRecordsTest, AReturnOfARecordNotLentIsWrittenAndTold)
{
    // The missing file is made whole for a return too; the result only tells the caller that the
    // book was not out.
    EXPECT_EQ(WriteBookLendingRecord(0, 7, 2, 0, 0, 0), kLoanRecordWasNotLent);
    EXPECT_EQ(tree.Read(kFile0).size(), 32000u);
}

TEST_F(BookLoanRecordsTest, AFileAnotherPcMadeIsWrittenIntoNotReplaced)
{
    std::string file(32000, '\0');
    file[4 * 32 + 23] = 1; // number 5 lent by the other PC
    tree.Write(kFile0, file);
    // Number 1 shares Kbook_0 with number 5, so making the file afresh here would wipe the other
    // PC's loan.
    ASSERT_EQ(WriteBookLendingRecord(1, 1, 1, kPupil, 0, 0), kLoanRecordWritten);
    EXPECT_EQ(tree.Read(kFile0)[4 * 32 + 23], 1);
}

TEST_F(BookLoanRecordsTest, AShortFileIsMendedBeforeTheWrite)
{
    // 33 bytes: one whole record and the first byte of the second. Slot 999 starts at byte 31968,
    // so the file has to be lengthened first without losing these.
    tree.Write(kFile0, Hex("1a85f24200000000 3a263501 48263501 3a263501 0000 00 01 00 00 01 0000000000") + "\x01");
    ASSERT_EQ(WriteBookLendingRecord(1, 1000, 3, 3123000001, 0, 0), kLoanRecordWritten);
    const std::string file = tree.Read(kFile0);
    ASSERT_EQ(file.size(), 32000u);
    EXPECT_EQ(file[23], 1); // what was there stays
    EXPECT_EQ(file[32], 1);
    EXPECT_EQ(file[999 * 32 + 26], 3);
    EXPECT_NE(Log().find(u"レコードファイル補修"), UnicodeString::npos);
}

TEST_F(BookLoanRecordsTest, AFailedWriteIsLoggedWithTheScanDetail)
{
    tree.Write(kFile0, std::string(32000, '\0'));
    DeskLending().userFieldText = u"1123190042";
    DeskLending().lendingUserInfo = u"3年2組15席：山田　花子";
    // The file is already whole, so the fault hits the record's own write and not the making of
    // the file.
    plat::InjectWriteFault(1);
    EXPECT_EQ(WriteBookLendingRecord(1, 42, 1, kPupil, 0, 0), kLoanRecordNotWritten);
    EXPECT_FALSE(BookLendingRecordWritten(kLoanRecordNotWritten));
    EXPECT_EQ(tree.Read(kFile0), std::string(32000, '\0'));
    EXPECT_NE(Log().find(u"003,905,貸出記録:エラー,42/1123190042/3年2組15席：山田　花子"), UnicodeString::npos);
}

// The writer shows nothing: its caller may still hold a lock then, and says
// so itself once it holds none.
TEST_F(BookLoanRecordsTest, ARefusedLockWritesNothingAndShowsNothing)
{
    SetLocking(3, 2);
    tree.Write(kFile0, std::string(32000, '\0'));
    // The lock's name ends in the number of the file it guards: BKkasi0 for Kbook_0.
    HoldLock(u"BKkasi0", 7);
    EXPECT_EQ(WriteBookLendingRecord(1, 1, 1, kPupil, 0, 0), kLoanRecordLockRefused);
    EXPECT_EQ(tree.Read(kFile0), std::string(32000, '\0'));
    EXPECT_TRUE(boxes.empty());
    // Another file's lock is another name: Kbook_1 is written.
    EXPECT_EQ(WriteBookLendingRecord(1, 1001, 1, kPupil, 0, 0), kLoanRecordWritten);
    // The lock file is gone once the write is done.
    EXPECT_FALSE(tree.Exists(sx::LockFilePath(u"BKkasi1")));

    // A full disk at the lock is no other terminal's lock: its own result, after the disk's reason.
    boxes.clear();
    // The lock file is written before the record, so the first write to fail is the lock's.
    plat::InjectWriteFault(1, ENOSPC);
    EXPECT_EQ(WriteBookLendingRecord(1, 1002, 1, kPupil, 0, 0), kLoanRecordLockFileError);
    plat::ClearFaults();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find(u"ディスクに十分な空き領域がありません。"), UnicodeString::npos);
}

} // namespace
