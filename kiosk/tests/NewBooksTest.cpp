/*
 * Tests how the new-arrivals file, a plain run of 32-byte entries, is read and rebuilt against
 * catalogue files written into the fixture's tree. Reading turns entries into text lines and
 * button counts. Rebuilding looks up an entry's book in the status file and its full and short
 * records, drops duplicates and books no longer usable, and writes the rest back in number order
 * with class, shelf and kind worked out anew. The last test forks an appender and a second
 * rebuilder, then balances entries appended against entries dropped.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>

#include "catalogue/HoldingsStatus.h"
#include "catalogue/NewArrivals.h"
#include "kiosk/NewBooks.h"
#include "kiosk/tests/KioskFixture.h"
#include "platform/ByteOrder.h"
#include "common/TerminalSettings.h"
#include "platform/FileIO.h"
#include "platform/Paths.h"

namespace sx::kiosk {
namespace {

// One entry as the store writes it: number, bytes 4 to 7, class, shelf, kind.
std::string Entry(int n, int publication, int acceptance, int klass, int shelf, int kind)
{
    // Five 2-byte fields follow the 4-byte number, up to byte 13. The other 18 bytes stay zero,
    // and the whole-file comparisons below expect that of rebuilt entries too.
    std::string b(32, '\0');
    plat::PutI32(b, 0, n);
    plat::PutI16(b, 4, static_cast<std::int16_t>(publication));
    plat::PutI16(b, 6, static_cast<std::int16_t>(acceptance));
    plat::PutI16(b, 8, static_cast<std::int16_t>(klass));
    plat::PutI16(b, 10, static_cast<std::int16_t>(shelf));
    plat::PutI16(b, 12, static_cast<std::int16_t>(kind));
    return b;
}

class NewBooksTest : public testing::KioskFixture {
protected:
    // A usable book: status in use, a full record with its class, a short record with its codes.
    void PutUsable(int n, UnicodeStringView fullClass, UnicodeStringView shortFields)
    {
        PutStatus(n, kStatusRegistered);
        PutRecord(BookMasterRecord, n, u",$v1,$T1本" + plat::IntToStr(n) + u",$b" + UnicodeString(fullClass) + u",$$");
        PutRecord(ShortBookRecord, n, u",$v1,$T本," + UnicodeString(shortFields) + u",$$");
    }
};

TEST_F(NewBooksTest, ReadsLinesAndCountsEachCodeOnce)
{
    tree.Write(kNewArrivalsPath, Entry(123, 0, 0, 9, 0, 0) + Entry(7, 0, 0, 10, 5, 2) + Entry(8, 0, 0, 0, 1, 0) +
                                     Entry(9, 0, 0, 9, 4, 1) + std::string(20, '\x7f'));
    NewBooks books;
    bool read = false;
    ASSERT_EQ(ReadNewBooksFile(books, &read), 4) << "a torn last entry is not read";
    EXPECT_TRUE(read);
    EXPECT_EQ(books.lines,
              (std::vector<UnicodeString>{u"000001,000123,C09/,B00/,S00/,", u"000002,000007,C10/,B05/,S02/,",
                                          u"000003,000008,C00/,B01/,S00/,", u"000004,000009,C09/,B04/,S01/,"}));
    // Counters 0 to 9 are classes, 10 to 13 are shelves 1 to 4, and 14 is kind 2. One entry can
    // raise several: book 9 adds to counts[9] and counts[13], while book 123, with shelf 0 and
    // kind 0, adds to counts[9] alone.
    std::array<int, kNewBookCounters> counts{};
    counts[9] = 2;  // two of class 9
    counts[0] = 1;  // class 10 counts nowhere
    counts[10] = 1; // shelf 1; shelf 5 counts nowhere
    counts[13] = 1; // shelf 4
    counts[14] = 1; // audio-visual material
    EXPECT_EQ(books.counts, counts);
    EXPECT_EQ(NewBookLinesOf(books, NewBookButtonCode(9)).size(), 2u);
    EXPECT_EQ(NewBookLinesOf(books, NewBookButtonCode(14)),
              std::vector<UnicodeString>{u"000002,000007,C10/,B05/,S02/,"});
    EXPECT_EQ(NewBookButtonCode(10), u",B01/");

    // A missing file keeps what was read; an empty one clears it.
    plat::DeleteFile(kNewArrivalsPath);
    // The count is 0 for a missing file and for an empty one; only the read flag tells them apart.
    EXPECT_EQ(ReadNewBooksFile(books, &read), 0);
    EXPECT_FALSE(read);
    EXPECT_EQ(books.lines.size(), 4u);
    tree.Write(kNewArrivalsPath, "");
    EXPECT_EQ(ReadNewBooksFile(books, &read), 0);
    EXPECT_TRUE(read);
    EXPECT_TRUE(books.lines.empty());
    EXPECT_EQ(books.counts, (std::array<int, kNewBookCounters>{}));
}

TEST(NewBookCodesTest, ClassIndexCodeValueAndDigits)
{
    // The results fit a number divided by 100 and truncated: 480 gives 4, 099 and -5 give 0, while
    // 1234 gives 12 and -100 gives -1, both outside 0 to 9 and so class 10. Leading blanks and the
    // K of K913 are passed over; E alone and C123 both give 7.
    const struct {
        const char16_t* text;
        int index;
    } classes[] = {{u"", 10},     {u"913", 9}, {u"K913", 9},  {u"E", 7},   {u"C123", 7}, {u"1234", 10},
                   {u"  480", 4}, {u"-5", 0},  {u"-100", 10}, {u"abc", 0}, {u"099", 0},  {u"K", 0}};
    for (const auto& c : classes)
        EXPECT_EQ(NewBookClassIndex(c.text), c.index) << testing::U8(c.text);
    // Values from 0 to 999 pass; those outside become 0 rather than being clipped. Text after the
    // leading digits is ignored, so 2:AV gives 2.
    const struct {
        const char16_t* text;
        int value;
    } codes[] = {{u"", 0}, {u"3", 3}, {u"150", 150}, {u"999", 999}, {u"1000", 0}, {u"-1", 0}, {u"2:AV", 2}};
    for (const auto& c : codes)
        EXPECT_EQ(NewBookCodeValue(c.text), c.value) << testing::U8(c.text);
    EXPECT_EQ(SixDigits(123), u"000123");
    EXPECT_EQ(TwoDigits(9), u"09");
    EXPECT_EQ(TwoDigits(150), u"50");
    EXPECT_EQ(TwoDigits(0), u"00");
}

TEST_F(NewBooksTest, RebuildOrdersDropsAndRecomputesKeepingEachEntrysBytesFourToSeven)
{
    PutUsable(30, u"913", u"$B1,$b480,$q2"); // the short record's class wins
    PutUsable(5, u"E123", u"$B150,$q1000");  // full class E: 7; shelf 150 keeps 50; kind 1000 is 0
    PutUsable(12, u"", u"$B,$q");            // no class anywhere: 10
    PutUsable(40, u"913", u"$b913");         // withdrawn below
    PutStatus(40, 4);
    PutStatus(41, kStatusRegistered); // no full record
    tree.Write(kNewArrivalsPath, Entry(30, 2001, 2020, 0, 0, 0) + Entry(5, 1999, 2019, 3, 3, 3) +
                                     Entry(30, 7777, 7777, 1, 1, 1) + Entry(40, 0, 0, 9, 0, 0) +
                                     Entry(41, 0, 0, 9, 0, 0) + Entry(12, 1, 2, 0, 0, 0) + Entry(30, 8, 8, 8, 8, 8));
    RebuildReport report;
    ASSERT_EQ(RebuildNewBooksFile(&report), kRebuildDone);
    // Entries come back by rising number. Book 30 keeps 2001 and 2020 from the first of its three
    // entries, and gets class 4 from 480 in its short record although the full record says 913.
    // The 3, 3, 3 stored for book 5 are replaced.
    EXPECT_EQ(tree.Read(kNewArrivalsPath),
              Entry(5, 1999, 2019, 7, 50, 0) + Entry(12, 1, 2, 10, 0, 0) + Entry(30, 2001, 2020, 4, 1, 2));
    EXPECT_EQ(report.kept, 3);
    EXPECT_EQ(report.dropped, 4) << "two duplicates, a withdrawn book and a book without a record";

    NewBooks books;
    EXPECT_EQ(ReadNewBooksFile(books), 3);
    EXPECT_EQ(books.lines[0], u"000001,000005,C07/,B50/,S00/,");
}

TEST_F(NewBooksTest, RebuildOfAMissingFileWritesNothingAndAFailedWriteKeepsTheOldFile)
{
    EXPECT_EQ(RebuildNewBooksFile(), kRebuildUnread);
    EXPECT_FALSE(tree.Exists(kNewArrivalsPath));

    PutUsable(3, u"913", u"$b913");
    // The duplicate matters: a finished rebuild would cut this to one entry of class 9, so
    // equality at the end cannot come from a rewrite that happened to change nothing.
    const std::string old = Entry(3, 0, 0, 0, 0, 0) + Entry(3, 0, 0, 0, 0, 0);
    tree.Write(kNewArrivalsPath, old);
    plat::InjectWriteFault(2); // the first write is the rebuild's lock file
    RebuildReport report;
    EXPECT_EQ(RebuildNewBooksFile(&report), kRebuildNotWritten);
    plat::ClearFaults();
    EXPECT_NE(report.error, 0);
    EXPECT_EQ(tree.Read(kNewArrivalsPath), old);
}

TEST_F(NewBooksTest, RebuildKeepsAnEntryAppendedWhileItRan)
{
    PutUsable(2, u"100", u"$b100");
    tree.Write(kNewArrivalsPath, Entry(4, 0, 0, 0, 0, 0) + Entry(2, 0, 0, 0, 0, 0));
    // Book 1 has no catalogue record and would be dropped if this rebuild judged it. Its survival
    // behind book 2, out of number order, shows that entries arriving after the read are carried
    // over as they are.
    const std::string appended = Entry(1, 5, 6, 3, 0, 0);
    RebuildReport report;
    // An ASSERT inside the lambda leaves only the lambda, so after a failed append the rebuild
    // still runs to its end.
    ASSERT_EQ(RebuildNewBooksFile(&report, [&] { ASSERT_EQ(plat::AppendToFile(kNewArrivalsPath, appended), 0); }),
              kRebuildDone);
    EXPECT_EQ(report.appended, 1);
    EXPECT_EQ(tree.Read(kNewArrivalsPath), Entry(2, 0, 0, 1, 0, 0) + appended) << "the new entry as it came, last";
}

TEST_F(NewBooksTest, RebuildGivesWayToAnotherPcsRebuild)
{
    PutUsable(2, u"100", u"$b100");
    const std::string old = Entry(2, 0, 0, 0, 0, 0) + Entry(2, 0, 0, 0, 0, 0);
    tree.Write(kNewArrivalsPath, old);
    HoldLock(kNewArrivalsRebuildLock, 7);
    EXPECT_EQ(RebuildNewBooksFile(), kRebuildBusy);
    EXPECT_EQ(tree.Read(kNewArrivalsPath), old);
}

TEST_F(NewBooksTest, RecordThatCannotBeReadStopsTheRebuildWithNothingWritten)
{
    PutUsable(2, u"100", u"$b100");
    PutUsable(3, u"200", u"$b200");
    PutStatus(9, 4); // free again: its entry goes
    const std::string old = Entry(3, 0, 0, 0, 0, 0) + Entry(2, 0, 0, 0, 0, 0) + Entry(9, 0, 0, 0, 0, 0);
    tree.Write(kNewArrivalsPath, old);
    const auto folder = plat::ResolvePath(TextRecordFilePath(ShortBookRecord, 0));
    const std::string records = tree.Read(TextRecordFilePath(ShortBookRecord, 0));
    struct Case {
        const char* what;
        std::function<void()> breakIt;
    };
    // An unreadable record must not pass for a missing one. If it did, the rebuild would drop
    // books still held, and a share that was away for a moment would empty the list.
    const Case cases[] = {
        {"a folder in place of the short records",
         [&] {
             std::filesystem::remove(folder);
             std::filesystem::create_directory(folder);
         }},
        {"a share away: the link to the short records leads nowhere",
         [&] {
             std::filesystem::remove_all(folder);
             std::filesystem::create_symlink("/nonexistent/LSYOSIn0", folder);
         }},
        {"the status file cut short", [&] { tree.Write(HoldingsFilePath(0), std::string(60, '\0')); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Saved before the breakage, because the third case overwrites the status file.
        const std::string status = tree.Read(HoldingsFilePath(0));
        c.breakIt();
        RebuildReport report;
        EXPECT_EQ(RebuildNewBooksFile(&report), kRebuildRecordUnread);
        EXPECT_EQ(tree.Read(kNewArrivalsPath), old);
        // remove_all deletes a directory, a plain file or a link without following it, so one
        // restore fits all three cases.
        std::filesystem::remove_all(folder);
        tree.Write(TextRecordFilePath(ShortBookRecord, 0), records);
        tree.Write(HoldingsFilePath(0), status);
    }
    // Mended, the rebuild drops only the book no longer held.
    ASSERT_EQ(RebuildNewBooksFile(), kRebuildDone);
    EXPECT_EQ(tree.Read(kNewArrivalsPath), Entry(2, 0, 0, 1, 0, 0) + Entry(3, 0, 0, 2, 0, 0));
}

// Another PC registers books while this kiosk, and a second kiosk, rebuild
// round after round: forked processes on the same tree. Books 1..kUsable
// are in the catalogue, so their entries stay; the others are not, so each
// rebuild drops the ones it read: every entry appended is either dropped by
// one rebuild or still in the file at the end.
TEST_F(NewBooksTest, RebuildsWhileOtherPcsAppendAndRebuildLoseNoEntry)
{
    constexpr int kAppends = 3000;
    // 3000 / 40 = 75 books. The appender turns k = 40 into book 1 and k = 3000 into book 75, so
    // each is appended exactly once and none can be dropped as a duplicate.
    constexpr int kUsable = kAppends / 40; // every 40th entry
    constexpr int kMinRounds = 250;
    testing::PutBooks(tree, 1, kUsable, u"$b913", u"$b913");
    tree.Write(kNewArrivalsPath, "");

    int appenderDone[2];
    ASSERT_EQ(::pipe(appenderDone), 0);
    const pid_t appender = ::fork();
    ASSERT_GE(appender, 0);
    if (appender == 0) {
        ::close(appenderDone[0]);
        // Every 40th entry is a book in the catalogue, the rest are not.
        for (int k = 1; k <= kAppends; ++k) {
            // Numbers above 100000 have no record, so a rebuild that reads one drops it. Having k
            // in the number keeps them distinct.
            const int n = k % 40 == 0 ? k / 40 : 100000 + k;
            // The exit code carries a failure to the parent, since a gtest check failing in a
            // forked child would not reach its results. _exit also skips destructors and exit
            // handlers.
            if (AppendNewArrival(n, 9, 0, 0, 0, 0) != 0)
                ::_exit(2);
            if (k % 8 == 0)
                ::usleep(200);
        }
        ::_exit(0);
    }
    ::close(appenderDone[1]);

    // The second kiosk: terminal 2, rebuilding until told to stop; it reports what it dropped.
    int stop[2], dropped[2];
    ASSERT_EQ(::pipe(stop), 0);
    ASSERT_EQ(::pipe(dropped), 0);
    const pid_t other = ::fork();
    ASSERT_GE(other, 0);
    if (other == 0) {
        ::close(stop[1]);
        ::close(dropped[0]);
        TerminalEnv().terminalNumber = 2;
        ::fcntl(stop[0], F_SETFL, O_NONBLOCK);
        long long total = 0;
        int rounds = 0;
        char c;
        // With O_NONBLOCK an empty pipe gives -1, which keeps the loop going. The stop byte gives
        // 1 and a closed pipe 0; either ends the loop between rebuilds, not in the middle of one.
        while (::read(stop[0], &c, 1) < 0) {
            RebuildReport report;
            const int result = RebuildNewBooksFile(&report);
            if (result == kRebuildDone) {
                total += report.dropped;
                ++rounds;
            } else if (result != kRebuildBusy) {
                ::_exit(3);
            } else {
                ::usleep(300); // the pause of a real wait does not sleep here
            }
        }
        (void)!::write(dropped[1], &total, sizeof total);
        (void)!::write(dropped[1], &rounds, sizeof rounds);
        ::_exit(0);
    }
    ::close(stop[0]);
    ::close(dropped[1]);

    TerminalEnv().terminalNumber = 1;
    long long droppedHere = 0;
    int rounds = 0, busy = 0;
    int appenderStatus = 0;
    for (;;) {
        // waitpid gives 0 while the appender runs, its pid once when it has ended, and -1
        // afterwards, so appending then stays false. It is asked before the rebuild, so the last
        // pass begins after the final append.
        const bool appending = ::waitpid(appender, &appenderStatus, WNOHANG) == 0;
        RebuildReport report;
        const int result = RebuildNewBooksFile(&report);
        if (result == kRebuildDone) {
            droppedHere += report.dropped;
            ++rounds;
        } else {
            ASSERT_EQ(result, kRebuildBusy);
            ++busy;
            ::usleep(300);
        }
        if (!appending && rounds >= kMinRounds)
            break;
    }
    (void)!::write(stop[1], "x", 1);
    long long droppedThere = 0;
    int roundsThere = 0;
    // Blocks until the other process has written its totals, read here in the same order and
    // sizes. The parent closed its own write end, so a child that died early gives a short read,
    // not a hang.
    EXPECT_EQ(::read(dropped[0], &droppedThere, sizeof droppedThere), static_cast<ssize_t>(sizeof droppedThere));
    EXPECT_EQ(::read(dropped[0], &roundsThere, sizeof roundsThere), static_cast<ssize_t>(sizeof roundsThere));
    int otherStatus = 0;
    ::waitpid(other, &otherStatus, 0);
    EXPECT_TRUE(WIFEXITED(appenderStatus) && WEXITSTATUS(appenderStatus) == 0);
    EXPECT_TRUE(WIFEXITED(otherStatus) && WEXITSTATUS(otherStatus) == 0);
    ::close(stop[1]);
    ::close(dropped[0]);
    ::close(appenderDone[0]);

    // Whatever the last rebuilds left, one more takes it all in.
    RebuildReport last;
    ASSERT_EQ(RebuildNewBooksFile(&last), kRebuildDone);
    const std::string file = tree.Read(kNewArrivalsPath);
    std::string expected;
    for (int n = 1; n <= kUsable; ++n)
        expected += Entry(n, 0, 0, 9, 0, 0);
    EXPECT_TRUE(file == expected) << "every book in the catalogue keeps its one entry: " << file.size() / 32
                                  << " entries";
    // 3000 - 75 = 2925 drops are due over all rebuilds. A positive remainder means entries
    // vanished in a race, a negative one that some were dropped twice.
    const long long lost = kAppends - kUsable - (droppedHere + droppedThere + last.dropped);
    EXPECT_EQ(lost, 0);
    std::printf("[ figures  ] %d appends, %d + %d rebuilds done (%d gave way), %lld lost\n", kAppends, rounds,
                roundsThere, busy, lost);
}

} // namespace
} // namespace sx::kiosk
