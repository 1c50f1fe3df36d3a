#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

#include "kiosk/KeywordSearch.h"
#include "kiosk/tools/SearchTree.h"
#include "platform/FileIO.h"
#include "platform/StringList.h"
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

// The candidates as the index defines them, key text by key text: its file
// read line by line, each line read as text and split, the per-text lines
// sorted without repeats, then the merged list folded from its last line up.
Lines CandidatesLineByLine(const Lines& keys)
{
    const UnicodeString score = plat::IntToStr(1000 / static_cast<int>(keys.size()) + 10000).substr(1);
    Lines merged;
    for (const UnicodeString& key : keys) {
        KeywordIndexPlace place;
        std::string bytes;
        if (!KeywordIndexPlaceOf(key, place) || plat::ReadWholeFile(place.file, bytes, plat::kIndexFileBound) != 0)
            continue;
        Lines perKey;
        for (std::size_t at = 0; at < bytes.size();) {
            std::size_t end = bytes.find_first_of("\r\n", at);
            if (end == std::string::npos)
                end = bytes.size();
            const Lines fields = plat::SplitCommaText(plat::Cp932ToUtf16(std::string_view(bytes).substr(at, end - at)));
            if (fields.size() == 3 && fields[1].find(key) != UnicodeString::npos)
                perKey.push_back((u"000000" + fields[0]).substr(fields[0].size()) + u"," + score + u"," + key);
            at = end + 1;
        }
        std::sort(perKey.begin(), perKey.end());
        perKey.erase(std::unique(perKey.begin(), perKey.end()), perKey.end());
        merged.insert(merged.end(), perKey.begin(), perKey.end());
    }
    std::sort(merged.begin(), merged.end());
    for (std::size_t i = merged.size(); i-- > 1;) {
        if (merged[i].substr(0, 6) != merged[i - 1].substr(0, 6))
            continue;
        int sum = plat::LeadingInt(merged[i - 1].substr(7, 4)) + plat::LeadingInt(merged[i].substr(7, 4));
        if (sum > 990)
            sum = 1000;
        merged[i - 1].replace(7, 4, plat::IntToStr(sum + 10000).substr(1));
        merged.erase(merged.begin() + static_cast<std::ptrdiff_t>(i));
    }
    return merged;
}

TEST_F(KeywordSearchTest, TheGeneratedCatalogueGivesTheCandidatesOfTheLineByLineReading)
{
    const SearchTree generated = MakeSearchTree(2000, 0);
    std::map<std::string, std::size_t> candidatesOfKind;
    bool sharedFile = false;
    for (const SearchQuery& q : SearchTreeQueries(generated, 10)) {
        for (const UnicodeString& key : {q.key, q.narrowBy}) {
            if (key.empty())
                continue;
            const Lines keys = MakeKeyList(key);
            const Lines expected = CandidatesLineByLine(keys);
            EXPECT_EQ(MergedCandidates(keys), expected) << q.kind << " " << U8(key);
            candidatesOfKind[q.kind] += expected.size();
            for (std::size_t i = 1; i < keys.size(); ++i)
                sharedFile = sharedFile || keys[i].substr(0, 2) == keys[0].substr(0, 2);
        }
    }
    // Every kind finds books, and some key list has two texts in one file.
    EXPECT_EQ(candidatesOfKind.size(), 4u);
    for (const auto& [kind, count] : candidatesOfKind)
        EXPECT_GT(count, 0u) << kind;
    EXPECT_TRUE(sharedFile);

    // The whole search on top: hits, scores and titles as the candidates give them.
    HitList hits;
    const SearchQuery& mixed = SearchTreeQueries(generated, 1)[2];
    const Lines expected = CandidatesLineByLine(MakeKeyList(mixed.key));
    ASSERT_EQ(SearchByKeyword(mixed.key, hits), static_cast<int>(expected.size()));
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(hits.zn[i], expected[i].substr(0, 6));
        EXPECT_EQ(hits.per[i], expected[i].substr(7, 4));
        EXPECT_NE(hits.title[i], kMissingTitle);
    }
}

TEST(MakeListTitleTest, CommasAndBlanksBecomeSlashes)
{
    EXPECT_EQ(MakeListTitle(u"A B,C　D"), u"A/B/C　D");
}

} // namespace
} // namespace sx::kiosk
