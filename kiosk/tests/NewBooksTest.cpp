#include <gtest/gtest.h>

#include "catalogue/HoldingsStatus.h"
#include "catalogue/NewArrivals.h"
#include "kiosk/NewBooks.h"
#include "kiosk/tests/KioskFixture.h"
#include "platform/ByteOrder.h"
#include "platform/FileIO.h"

namespace sx::kiosk {
namespace {

// One entry as the store writes it: number, bytes 4 to 7, class, shelf, kind.
std::string Entry(int n, int publication, int acceptance, int klass, int shelf, int kind)
{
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
    const struct {
        const char16_t* text;
        int index;
    } classes[] = {{u"", 10},     {u"913", 9}, {u"K913", 9},  {u"E", 7},   {u"C123", 7}, {u"1234", 10},
                   {u"  480", 4}, {u"-5", 0},  {u"-100", 10}, {u"abc", 0}, {u"099", 0},  {u"K", 0}};
    for (const auto& c : classes)
        EXPECT_EQ(NewBookClassIndex(c.text), c.index) << testing::U8(c.text);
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
    const std::string old = Entry(3, 0, 0, 0, 0, 0) + Entry(3, 0, 0, 0, 0, 0);
    tree.Write(kNewArrivalsPath, old);
    plat::InjectWriteFault(1);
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
    const std::string appended = Entry(1, 5, 6, 3, 0, 0);
    RebuildReport report;
    ASSERT_EQ(RebuildNewBooksFile(&report, [&] { ASSERT_EQ(plat::AppendToFile(kNewArrivalsPath, appended), 0); }),
              kRebuildDone);
    EXPECT_EQ(report.appended, 1);
    EXPECT_EQ(tree.Read(kNewArrivalsPath), Entry(2, 0, 0, 1, 0, 0) + appended) << "the new entry as it came, last";

    // A file replaced meanwhile (not grown by appends) is not taken for appends.
    ASSERT_EQ(RebuildNewBooksFile(&report,
                                  [&] { tree.Write(kNewArrivalsPath, Entry(8, 0, 0, 0, 0, 0) + appended + appended); }),
              kRebuildDone);
    EXPECT_EQ(report.appended, 0);
}

} // namespace
} // namespace sx::kiosk
