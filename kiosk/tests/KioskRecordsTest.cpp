/*
 * Checks how book records are read from their files and taken apart into fields. The first test
 * goes through the files: a number selects file and slot, and a failed read leaves the text held
 * before. The parser tests work on plain strings in which ",$" starts each field, followed by a
 * tag letter and the value. Full and short records have separate parsers and length limits, and
 * FillHitRow serves both, choosing by its first argument.
 */
#include <gtest/gtest.h>

#include "kiosk/KioskRecords.h"
#include "kiosk/tests/KioskFixture.h"

namespace sx::kiosk {
namespace {

using testing::U8;

class KioskRecordsTest : public testing::KioskFixture {};

TEST_F(KioskRecordsTest, ReadsTheSlotOfTheNumberAndKeepsTheTextOnFailure)
{
    // Number 1000 is the last slot of one file and 1001 the first of the next, so a slot count off
    // by one would show here.
    PutRecord(ShortBookRecord, 1000, u",$v1,$T千,$$");
    PutRecord(ShortBookRecord, 1001, u",$v1,$T千一,$$");
    CurrentRecords records;
    ASSERT_EQ(ReadShortBookRecord(1000, records), 1);
    EXPECT_EQ(records.shortText, u"00,001000,$v1,$T千,$$\r\n");
    ASSERT_EQ(ReadShortBookRecord(1001, records), 1);
    EXPECT_EQ(records.shortText, u"00,001001,$v1,$T千一,$$\r\n");

    // No file, a short file, a number outside the range: the text stays.
    EXPECT_EQ(ReadShortBookRecord(2001, records), 0);
    // Record 3 starts at byte 8192, and only 100 of its 4096 bytes are there.
    tree.Write(TextRecordFilePath(BookMasterRecord, 0), std::string(4096 * 2 + 100, ' '));
    EXPECT_EQ(ReadBookMasterRecord(3, records), -2);
    EXPECT_EQ(ReadShortBookRecord(0, records), 0);
    EXPECT_EQ(records.shortText, u"00,001001,$v1,$T千一,$$\r\n");
    EXPECT_TRUE(records.fullText.empty());
}

TEST(KioskRecordParseTest, FullRecordFieldsByTagAndMark)
{
    // In a full record a digit after the tag is a mark and not part of the value: $T1 and $T2 go
    // to different fields. A comma alone does not end a field, so the $N text keeps its own.
    const UnicodeString text =
        u"00,000012,$v1,$T1ぐりとぐら,$T2なかがわ,$t1グリトグラ,$Sこどものとも,$A1なかがわりえこ,"
        u"$A2おおむらゆりこ,$A3さんにんめ,$a1ナカガワ,$P福音館,$p1967,$b913,$Nふたりの,のねずみ,$Iほか,$Xなし,$$\r\n";
    BookDetailFields f;
    ASSERT_EQ(ParseBookRecordFields(text, f), 0);
    EXPECT_EQ(f.EbookN, u"ぐりとぐら");
    EXPECT_EQ(f.Ebook2N, u"なかがわ");
    EXPECT_EQ(f.currentTitle, u"ぐりとぐら");
    EXPECT_EQ(f.EbookY, u"グリトグラ");
    EXPECT_EQ(f.EsrN, u"こどものとも");
    EXPECT_EQ(f.EwriterN, u"なかがわりえこ");
    EXPECT_EQ(f.firstAuthor, u"なかがわりえこ");
    EXPECT_EQ(f.Ewriter2N, u"おおむらゆりこ");
    EXPECT_EQ(f.EwriterY, u"ナカガワ");
    EXPECT_EQ(f.EpubN, u"福音館");
    EXPECT_EQ(f.EpubY, u"1967");
    EXPECT_EQ(f.Ebunrui, u"913");
    EXPECT_EQ(f.Mnaiyou, u"ふたりの,のねずみ");
    EXPECT_EQ(f.Msyuuroku, u"ほか");

    // A title without a mark fills EbookN but is no current title.
    BookDetailFields g;
    ASSERT_EQ(ParseBookRecordFields(u"00,000001,$v1,$Tはだかの,$$", g), 0);
    EXPECT_EQ(g.EbookN, u"はだかの");
    EXPECT_TRUE(g.currentTitle.empty());
}

TEST(KioskRecordParseTest, ShortRecordFieldsAndTitleMode)
{
    const UnicodeString text = u"00,000012,$v1,$B2,別置,$F3,$T2年生のほん,$o1,$u20190401,$x1,$$\r\n";
    ShortRecordFields f;
    // The result is 1 only when title mode stops at a title; a run through the whole text gives 0.
    // Short records have no marks, so the title keeps its leading 2.
    EXPECT_EQ(ParseShortRecordFields(text, kShortTitleOnly, f), 1);
    EXPECT_EQ(f.LtitleN, u"2年生のほん");
    EXPECT_EQ(f.CBbetu, u"2:別置");
    EXPECT_TRUE(f.CBkinka.empty()) << "title mode stops at the title";

    EXPECT_EQ(ParseShortRecordFields(text, kShortAllFields, f), 0);
    EXPECT_EQ(f.CBkinka, u"1");
    EXPECT_EQ(f.Eukey, u"20190401");
    EXPECT_EQ(f.CBweb, u"1");

    // After a book with a separate shelf, one without shows none.
    EXPECT_EQ(ParseShortRecordFields(u"00,000013,$v1,$Tほか,$$", kShortAllFromSearch, f), 0);
    EXPECT_TRUE(f.CBbetu.empty());
    EXPECT_EQ(ParseShortRecordFields(u"00,000013,$v1,$Sなし,$$", kShortTitleOnly, f), 0);
    // An unclosed last field is dropped by the short-record parsers.
    EXPECT_EQ(ParseShortRecordFields(u"00,000013,$Tひらいた", kShortTitleOnly, f), 0);
}

// One text length at the edge of a limit: full selects the parsers for full records, otherwise
// those for short ones run, and expected is their common result.
struct LimitCase {
    std::size_t length; // units of the whole text
    bool full;
    int expected;
};

TEST(KioskRecordParseTest, TextsBeyondTheLimitsHoldNoField)
{
    const LimitCase cases[] = {
        {2046, true, 0},
        {2047, true, -1},
        {511, false, 0},
        {512, false, -1},
    };
    for (const LimitCase& c : cases) {
        UnicodeString text = u"00,000001,$Tたいとる,$";
        // Pads the text to the exact length. The start has 18 units and the closing ",$" 2, so
        // 2046 takes 2026 times x; a length below 20 would wrap the unsigned count.
        text += UnicodeString(c.length - text.size() - 2, u'x') + u",$";
        ASSERT_EQ(text.size(), c.length);
        if (c.full) {
            BookDetailFields f;
            EXPECT_EQ(ParseBookRecordFields(text, f), c.expected) << c.length;
            HitRow row;
            EXPECT_EQ(FillHitRow(0, text, row), c.expected) << c.length;
            UnicodeString klass;
            EXPECT_EQ(ReadRecordClass(text, klass), c.expected) << c.length;
        } else {
            ShortRecordFields f;
            EXPECT_EQ(ParseShortRecordFields(text, kShortAllFields, f), c.expected) << c.length;
            ShortRecordCodes codes;
            EXPECT_EQ(ReadShortRecordCodes(text, codes), c.expected) << c.length;
            HitRow row;
            EXPECT_EQ(FillHitRow(1, text, row), c.expected) << c.length;
        }
    }
    BookDetailFields f;
    // Without any ",$" there is no field to find.
    EXPECT_EQ(ParseBookRecordFields(u"00,000001          \r\n", f), -1) << "a blank record";
}

TEST(KioskRecordParseTest, HitRowsClassAndCodes)
{
    HitRow row;
    // The first title in the text wins, even with mark 2 before mark 1, and the commas within the
    // series become slashes.
    EXPECT_EQ(FillHitRow(0, u"00,000001,$v1,$T2にばんめ,$T1いちばん,$S,a,b,$A1さく,$b913,$p2001,$$", row), 0);
    EXPECT_EQ(row.title, u"にばんめ");
    EXPECT_EQ(row.series, u"/a/b");
    EXPECT_EQ(row.author, u"さく");
    EXPECT_EQ(row.classNumber, u"913");
    EXPECT_EQ(row.publicationYear, u"2001");

    // An empty series before the title is passed over: the book keeps its row.
    HitRow kept;
    EXPECT_EQ(FillHitRow(0, u"00,000001,$v1,$S,$T1たいとる,$$", kept), 0);
    EXPECT_EQ(kept.title, u"たいとる");
    EXPECT_EQ(kept.series, u"");
    HitRow untitled;
    EXPECT_EQ(FillHitRow(0, u"00,000001,$v1,$S,$A1さく,$$", untitled), -2) << "no title: no row";
    // A row from a short record needs no title, and the first $u is the one kept.
    EXPECT_EQ(FillHitRow(1, u"00,000001,$v1,$u20200401,$u1999,$$", row), 0);
    EXPECT_EQ(row.acceptanceDate, u"20200401");

    UnicodeString klass = u"keep";
    EXPECT_EQ(ReadRecordClass(u"00,000001,$v1,$T1たいとる,$$", klass), 0);
    EXPECT_EQ(klass, u"keep");
    // The first $b wins over the later one, and its comma becomes a slash.
    EXPECT_EQ(ReadRecordClass(u"00,000001,$v1,$b4,8,$T1たいとる,$b999,$$", klass), 0);
    EXPECT_EQ(klass, u"4/8");

    ShortRecordCodes codes;
    codes.materialKind = u"keep";
    // Tags differ by case: $B is the shelf, its comma turned into a colon, and $b the class. A
    // code whose tag is absent keeps its old value.
    EXPECT_EQ(ReadShortRecordCodes(u"00,000001,$B1,絵本,$b913,$$", codes), 0);
    EXPECT_EQ(codes.specialShelf, u"1:絵本");
    EXPECT_EQ(codes.classCode, u"913");
    EXPECT_EQ(codes.materialKind, u"keep");
}

} // namespace
} // namespace sx::kiosk
