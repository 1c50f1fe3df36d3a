#include <gtest/gtest.h>

#include "kiosk/KeywordSearch.h"
#include "kiosk/tests/KioskFixture.h"
#include "platform/Encoding.h"

namespace sx::kiosk {
namespace {

using testing::U8;

class KeywordSearchTest : public testing::KioskFixture {};

using Lines = std::vector<UnicodeString>;

TEST_F(KeywordSearchTest, OneKeyTextScoresThousandAndListsTitlesInNumberOrder)
{
    PutIndex(u"ねこ", {
                          u"300,ねこのほん,1", u"123,ねこのほん,1",
                          u"123,こねこ,1",        // a second keyword of the same book counts once
                          u"124,ねこ のほん,1",   // four fields: a blank splits the keyword
                          u"125,ねこ",            // two fields
                          u"126,\"ねこ,いぬ\",1", // quoted: one field holding a comma
                          u"127,いぬ,1",
                          u"0,ねこじた,1", // 1000000 mod 1000000
                      });
    PutBook(123, u"ねこの ほん 上");
    PutBook(126, u"1年生のねこ");
    PutStatus(300, kStatusFreeAgain);

    HitList hits;
    EXPECT_EQ(SearchByKeyword(u"ねこ", hits), 4);
    EXPECT_EQ(hits.keys, Lines{u"ねこ"});
    const Lines expected{
        UnicodeString(u"000000/1000/") + kMissingTitle,
        u"000123/1000/ねこの/ほん/上",
        u"000126/1000/1年生のねこ", // the short record's title is kept whole
        UnicodeString(u"000300/1000/") + kMissingTitle,
    };
    EXPECT_EQ(hits.data, expected);
    EXPECT_EQ(hits.mypage, expected);
    EXPECT_EQ(hits.zn, (Lines{u"000000", u"000123", u"000126", u"000300"}));
    EXPECT_EQ(hits.per, (Lines{u"1000", u"1000", u"1000", u"1000"}));
    EXPECT_EQ(hits.hitkey, (Lines{u"ねこ", u"ねこ", u"ねこ", u"ねこ"}));

    // "この" is filed elsewhere; upper case does not find lower case.
    EXPECT_EQ(SearchByKeyword(u"この", hits), 0);
    EXPECT_TRUE(hits.data.empty());
    EXPECT_TRUE(hits.zn.empty());
    PutIndex(u"ab", {u"7,abc,1"});
    EXPECT_EQ(SearchByKeyword(u"AB", hits), 0);
    EXPECT_EQ(SearchByKeyword(u"ab", hits), 1);
    EXPECT_EQ(SearchByKeyword(u"ab c", hits), 0);
}

TEST_F(KeywordSearchTest, ScoresAddUpOverTheKanaVariantsWithTheCap)
{
    // ガッコウ and its half-width form are filed in different files.
    PutIndex(u"ガッコウ", {u"5,ガッコウ,1", u"6,ガッコウノホン,1", u"8,ガッコウ,1"});
    PutIndex(u"ｶﾞｯｺｳ", {u"5,ｶﾞｯｺｳ,1", u"7,ｶﾞｯｺｳ,1", u"8,ｶﾞｯｺｳ,1"});
    PutIndex(u"ガｯｺｳ", {u"8,ガｯｺｳ,1", u"9,ガｯｺｳ,1"});
    PutBook(5, u"がっこう");

    HitList hits;
    // Two texts: 500 each, 1000 for a book found by both, listed once.
    EXPECT_EQ(SearchByKeyword(u"ガッコウ", hits), 4);
    EXPECT_EQ(hits.keys, (Lines{u"ガッコウ", u"ｶﾞｯｺｳ"}));
    EXPECT_EQ(hits.zn, (Lines{u"000005", u"000006", u"000007", u"000008"}));
    EXPECT_EQ(hits.per, (Lines{u"1000", u"0500", u"0500", u"1000"}));
    EXPECT_EQ(hits.data[0], u"000005/1000/がっこう");

    // Three texts: 333 for one, 666 for two, 999 capped to 1000 for all three.
    EXPECT_EQ(SearchByKeyword(u"ガｯｺｳ", hits), 5);
    EXPECT_EQ(hits.keys, (Lines{u"ガｯｺｳ", u"ｶﾞｯｺｳ", u"ガッコウ"}));
    EXPECT_EQ(hits.zn, (Lines{u"000005", u"000006", u"000007", u"000008", u"000009"}));
    EXPECT_EQ(hits.per, (Lines{u"0666", u"0333", u"0333", u"1000", u"0333"}));

    // One character: only its two-character half-width form is looked up.
    PutIndex(u"ｶﾞ", {u"11,ｶﾞｲｺｸ,1"});
    EXPECT_EQ(SearchByKeyword(u"ガ", hits), 1);
    EXPECT_EQ(hits.keys, (Lines{u"ガ", u"ｶﾞ"}));
    EXPECT_EQ(hits.data, Lines{UnicodeString(u"000011/0500/") + kMissingTitle});
    PutIndex(u"アイ", {u"12,アイ,1"});
    EXPECT_EQ(SearchByKeyword(u"ア", hits), 0);
}

TEST_F(KeywordSearchTest, WithdrawnBooksKeepTheirTitlesAndUnreadableRecordsDoNot)
{
    PutIndex(u"ほし", {u"1,ほし,1", u"2,ほし,1", u"3,ほし,1", u"4,ほし,1", u"1001,ほし,1"});
    PutBook(1, u"ほしのこ");
    PutBook(2, u"ほしぞら");
    PutStatus(2, kStatusWithdrawn);
    PutStatus(3, kStatusRegistered);                      // no short record file for it: slot blank
    PutRecord(ShortBookRecord, 4, u",$v1,$Sシリーズ,$$"); // no title field
    PutStatus(4, kStatusMissing);
    // Number 1001 lies in file 1, which is shorter than its slot.
    PutStatus(1001, kStatusRegistered);
    tree.Write(TextRecordFilePath(ShortBookRecord, 1), std::string(10, 'x'));

    HitList hits;
    ASSERT_EQ(SearchByKeyword(u"ほし", hits), 5);
    const UnicodeString missing = kMissingTitle;
    EXPECT_EQ(hits.title, (Lines{u"ほしのこ", u"ほしぞら", missing, missing, missing}));
}

TEST_F(KeywordSearchTest, IndexFilesAndHitsBeyondSixteenBitCountsAreHandledWhole)
{
    constexpr int kLines = 33000;
    Lines lines;
    for (int i = kLines; i >= 1; --i)
        lines.push_back(plat::IntToStr(i) + u",やま" + plat::IntToStr(i % 7) + u",1");
    PutIndex(u"やま", lines);
    PutBook(32999, u"やまのうた");

    HitList hits;
    ASSERT_EQ(SearchByKeyword(u"やま", hits), kLines);
    EXPECT_EQ(hits.zn.front(), u"000001");
    EXPECT_EQ(hits.zn.back(), u"033000");
    EXPECT_EQ(hits.data[32998], u"032999/1000/やまのうた");
    ASSERT_EQ(hits.data.size(), static_cast<std::size_t>(kLines));
}

TEST_F(KeywordSearchTest, NarrowingKeepsTheHitsTheKeywordAlsoFinds)
{
    PutIndex(u"うみ", {u"12,うみ,1", u"34,うみ,1", u"56,うみ,1"});
    PutIndex(u"さかな", {u"56,さかな,1", u"12,さかなやさん,1", u"78,さかな,1"});
    PutIndex(u"かい", {u"56,かい,1", u"99,かい,1"});
    PutIndex(u"そら", {u"99,そら,1"});
    PutBook(12, u"うみのさかな");

    HitList hits;
    ASSERT_EQ(SearchByKeyword(u"うみ", hits), 3);

    // Found nowhere: the hits stay, My Page's list is emptied.
    EXPECT_EQ(SearchByAdditionalKeywords(u"くも", hits), 0);
    EXPECT_EQ(hits.zn, (Lines{u"000012", u"000034", u"000056"}));
    EXPECT_EQ(hits.data.size(), 3u);
    EXPECT_TRUE(hits.mypage.empty());

    EXPECT_EQ(SearchByAdditionalKeywords(u"さかな", hits), 2);
    const UnicodeString missing = kMissingTitle;
    const Lines narrowed{u"000012/0000/うみのさかな", u"000056/0000/" + missing};
    EXPECT_EQ(hits.data, narrowed);
    EXPECT_EQ(hits.mypage, narrowed);
    EXPECT_TRUE(hits.per.empty());
    EXPECT_TRUE(hits.hitkey.empty());

    // The same keyword again keeps what it kept; a second one narrows further.
    EXPECT_EQ(SearchByAdditionalKeywords(u"さかな", hits), 2);
    EXPECT_EQ(SearchByAdditionalKeywords(u"かい", hits), 1);
    EXPECT_EQ(hits.data, Lines{u"000056/0000/" + missing});

    // Only other books: no hit.
    EXPECT_EQ(SearchByAdditionalKeywords(u"そら", hits), 0);
    EXPECT_TRUE(hits.data.empty());
    EXPECT_TRUE(hits.zn.empty());

    // After a search that found nothing there is nothing to narrow.
    ASSERT_EQ(SearchByKeyword(u"ほげ", hits), 0);
    EXPECT_EQ(SearchByAdditionalKeywords(u"さかな", hits), 0);
    EXPECT_TRUE(hits.data.empty());
}

TEST_F(KeywordSearchTest, AKeyTheIndexEncodingCannotHoldIsMatchedAsText)
{
    // An invalid byte in a line reads as U+FFFD; a key holding U+FFFD has no
    // bytes of its own in the file, so every line is compared as text.
    KeywordIndexPlace place;
    ASSERT_TRUE(KeywordIndexPlaceOf(u"ねこ", place));
    tree.Write(place.file, plat::Utf16ToCp932(u"5,ねこ") + "\x80" + plat::Utf16ToCp932(u",1\r\n6,ねこ?,1\r\n"));
    HitList hits;
    EXPECT_EQ(SearchByKeyword(u"ねこ\uFFFD", hits), 1);
    EXPECT_EQ(hits.zn, Lines{u"000005"});
    EXPECT_EQ(SearchByKeyword(u"ねこ?", hits), 1);
    EXPECT_EQ(hits.zn, Lines{u"000006"});
}

TEST(MakeListTitleTest, CommasAndBlanksBecomeSlashes)
{
    EXPECT_EQ(MakeListTitle(u"A B,C　D"), u"A/B/C　D");
}

} // namespace
} // namespace sx::kiosk
