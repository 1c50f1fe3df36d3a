/*
 * Tests the keyword index, which files lines of number, keyword and mark under a path computed
 * from the keyword's first two characters, and the number index, which keeps eight-byte records at
 * a computed slot. A test writes through the index calls or plants a file's bytes itself, then
 * compares raw file content, return codes, lock files and the daily log. Lock, terminal and log
 * settings are shared globals, so the fixture resets them before each test, and a test that needs
 * others sets them before the call they affect.
 */
#include "catalogue/KeywordIndex.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "common/DailyLog.h"
#include "common/LockFiles.h"
#include "common/TerminalSettings.h"
#include "common/testing/ProgramFixture.h"
#include "platform/Encoding.h"
#include "platform/FileIO.h"
#include "platform/Paths.h"
#include "platform/StringList.h"

namespace {

namespace fs = std::filesystem;

std::string Cp932(UnicodeStringView text)
{
    return plat::Utf16ToCp932(text);
}

class KeywordIndexTest : public sx::testing::ProgramFixture {
protected:
    void SetUp() override
    {
        // These accessors hand out shared state, so a lock mode or wait set by one test would
        // otherwise still hold in the next.
        sx::Locking() = {};
        sx::Locking().showWaitMark = false;
        sx::TerminalEnv() = {};
        // Being terminal 1 makes a lock file that holds "2" or "3" somebody else's.
        sx::TerminalEnv().terminalNumber = 1;
        sx::CurrentLogState() = {};
        sx::CurrentLogState().fieldFlags = u"11111111";
        sx::CurrentLogState().recordLevel = 3;
        // The date is pinned because Log() opens the daily log of exactly this day.
        sx::CurrentLogState().logDate = u"20260410";
    }

    std::string Log() const { return tree.Read(sx::DailyLogPath(u"20260410")); }
    static std::string FileOf(UnicodeStringView keyword)
    {
        sx::KeywordIndexPlace place;
        sx::KeywordIndexPlaceOf(keyword, place);
        return plat::ToUtf8(place.file);
    }
    // Finds the file through the same placing function the index uses, so a wrong path would go
    // unnoticed here; the literal paths in the placing test and in the planted files pin it down.
    // The result is the raw CP932 bytes.
    std::string IndexFile(UnicodeStringView keyword) const
    {
        sx::KeywordIndexPlace place;
        sx::KeywordIndexPlaceOf(keyword, place);
        return tree.Read(place.file);
    }
    // Identifies the file itself rather than its content: an append keeps the inode, while
    // replacing the file by a newly written one would normally change it. The file must exist when
    // this is called.
    ino_t Inode(UnicodeStringView keyword) const
    {
        sx::KeywordIndexPlace place;
        sx::KeywordIndexPlaceOf(keyword, place);
        struct stat st {};
        ::stat(plat::ResolvePath(place.file).c_str(), &st);
        return st.st_ino;
    }
};

// The lock name is "index" followed by the three path numbers run together, so keywords that share
// a file also share a lock. For あい, 66 and 68 are the low bytes of U+3042 and U+3044, and 96 is
// their two high bytes added, 48 + 48. For ab the high bytes are 0, which leaves 97, 0 and 98. The
// abc row shows that a third character changes nothing.
TEST_F(KeywordIndexTest, FileAndLockFollowTheFirstTwoCharacters)
{
    struct Case {
        const char16_t* keyword;
        const char16_t* file;
        const char16_t* folder;
        const char16_t* lock;
    };
    const Case cases[] = {
        {u"あい", u"\\SHELVXIDX\\66\\96\\68", u"\\SHELVXIDX\\66\\96", u"index669668"},
        {u"図書", u"\\SHELVXIDX\\115\\77\\120", u"\\SHELVXIDX\\115\\77", u"index11577120"},
        {u"ab", u"\\SHELVXIDX\\97\\0\\98", u"\\SHELVXIDX\\97\\0", u"index97098"},
        {u"abc", u"\\SHELVXIDX\\97\\0\\98", u"\\SHELVXIDX\\97\\0", u"index97098"},
    };
    for (const Case& c : cases) {
        sx::KeywordIndexPlace place;
        ASSERT_TRUE(sx::KeywordIndexPlaceOf(c.keyword, place));
        EXPECT_EQ(place.file, c.file);
        EXPECT_EQ(place.folder, c.folder);
        EXPECT_EQ(place.lockName, c.lock);
    }
    sx::KeywordIndexPlace place;
    // One character cannot fill the path, so the placing fails instead of inventing a second part.
    EXPECT_FALSE(sx::KeywordIndexPlaceOf(u"本", place));
}

TEST_F(KeywordIndexTest, LinesCarryTheLastSixDigits)
{
    EXPECT_EQ(sx::AddKeywordToIndex(1234567, u"図書館"), 0);
    EXPECT_EQ(sx::AddKeywordToIndex(42, u"図書室"), 0);
    // Both keywords begin with 図書 and land in one file in the order they were added. 1234567 keeps
    // its last six digits, 234567, while 42 is written without leading zeros.
    EXPECT_EQ(IndexFile(u"図書"), Cp932(u"234567,図書館,1\r\n42,図書室,1\r\n"));
    // The remainder is written as a plain number: 1000000 leaves 0, not 000000.
    EXPECT_EQ(sx::KeywordIndexLine(1000000, u"ab"), u"0,ab,1");
}

// Covers repetition twice over: the same keyword given twice to one build, and the same build
// written twice for number 12.
TEST_F(KeywordIndexTest, SameKeywordTwiceLeavesOneLine)
{
    sx::RecordKeywords build;
    build.AddIndexKeyword(u"あいうえお");
    build.AddIndexKeyword(u"あいうえお");
    EXPECT_EQ(sx::WriteRecordKeywords(build, 12), 0);
    EXPECT_EQ(sx::WriteRecordKeywords(build, 12), 0);
    EXPECT_EQ(IndexFile(u"あい"), Cp932(u"12,あいうえお,1\r\n"));
}

TEST_F(KeywordIndexTest, ExistingLineIsMarkedAgainInItsPlace)
{
    // 123,あい ends in the same text as 12,あい, so a search for the line that ignored where it starts
    // would mark the wrong one.
    tree.Write(u"\\SHELVXIDX\\66\\96\\68", Cp932(u"123,あい,1\r\n12,あい,0\r\n7,あう,1\r\n"));
    EXPECT_EQ(sx::AddKeywordToIndex(12, u"あい"), 0);
    // The mark goes from 0 to 1 within the line, and the neighbours keep their order and bytes.
    EXPECT_EQ(IndexFile(u"あい"), Cp932(u"123,あい,1\r\n12,あい,1\r\n7,あう,1\r\n"));
}

TEST_F(KeywordIndexTest, NewLineIsAppendedWithoutRewritingTheFile)
{
    ASSERT_EQ(sx::AddKeywordToIndex(1, u"あい"), 0);
    const ino_t before = Inode(u"あい");
    ASSERT_EQ(sx::AddKeywordToIndex(2, u"あい"), 0);
    // This line is already there with mark 1, so the third call has nothing to add and the file
    // stays at two lines.
    ASSERT_EQ(sx::AddKeywordToIndex(1, u"あい"), 0);
    EXPECT_EQ(Inode(u"あい"), before);
    EXPECT_EQ(IndexFile(u"あい"), Cp932(u"1,あい,1\r\n2,あい,1\r\n"));

    // A last line without its line end gets one before the new line.
    tree.Write(u"\\SHELVXIDX\\66\\96\\70", Cp932(u"7,あう,1"));
    ASSERT_EQ(sx::AddKeywordToIndex(12, u"あう"), 0);
    EXPECT_EQ(IndexFile(u"あう"), Cp932(u"7,あう,1\r\n12,あう,1\r\n"));
}

TEST_F(KeywordIndexTest, FileOfMoreThan32767LinesIsHandled)
{
    std::string bytes;
    for (int n = 1; n <= 40000; ++n)
        bytes += std::to_string(n) + Cp932(u",あい,1\r\n");
    tree.Write(u"\\SHELVXIDX\\66\\96\\68", bytes);
    EXPECT_EQ(sx::AddKeywordToIndex(39999, u"あい"), 0);
    // Compared inside EXPECT_TRUE so that a failure does not print two texts of 40000 lines.
    EXPECT_TRUE(IndexFile(u"あい") == bytes);
    EXPECT_EQ(sx::AddKeywordToIndex(40001, u"あい"), 0);
    EXPECT_TRUE(IndexFile(u"あい") == bytes + Cp932(u"40001,あい,1\r\n"));
    std::vector<int> found;
    EXPECT_EQ(sx::SearchKeywordIndex(u"あい", found), 40001);
}

// Refusal comes before any file work. A keyword of one character has no place, a line break or tab
// inside a keyword would upset the line format, and number 0 is not accepted by either call.
TEST_F(KeywordIndexTest, RefusedKeywordsWriteNothing)
{
    EXPECT_EQ(sx::AddKeywordToIndex(5, u"本"), sx::kKeywordRefused);
    EXPECT_EQ(sx::AddKeywordToIndex(5, u"あ\r\n9,偽物"), sx::kKeywordRefused);
    EXPECT_EQ(sx::AddKeywordToIndex(5, u"あ\t偽物"), sx::kKeywordRefused);
    EXPECT_EQ(sx::AddKeywordToIndex(0, u"あい"), sx::kKeywordRefused);
    EXPECT_EQ(sx::WriteRecordKeywords(sx::RecordKeywords{}, 0), -1);
    // Not even the top folder may appear, so the checks have to run before folders are created.
    EXPECT_FALSE(tree.Exists(u"\\SHELVXIDX"));
}

// Line breaks inside the source texts would, if copied through, start lines such as "9,偽物だ" that
// credit the keyword to book 9. Each line found on disk must therefore have three fields and begin
// with 5, the number that was written.
TEST_F(KeywordIndexTest, FetchedTextCannotForgeALineForAnotherBook)
{
    sx::KeywordSources sources;
    sources.contentsNote = u"本文「\r\n9,偽物だ」と「\n8,にせ」";
    sources.subject = u"歴史\r\n7,偽の件名";
    sx::RecordKeywords build;
    build.BuildRecordKeywords(sources, sx::IndexSettings::Standard(), {});
    ASSERT_EQ(sx::WriteRecordKeywords(build, 5), 0);

    int lines = 0;
    // Walks the whole tree because the keywords cut from these texts are spread over files chosen
    // by their first two characters.
    for (const auto& entry : fs::recursive_directory_iterator(plat::ResolvePath(u"\\SHELVXIDX"))) {
        if (!entry.is_regular_file())
            continue;
        plat::TStringList file;
        file.LoadFromFile(plat::FromUtf8(entry.path().string()));
        for (const UnicodeString& line : file.Lines()) {
            ++lines;
            const auto fields = plat::SplitCommaText(line);
            EXPECT_EQ(fields.size(), 3u) << plat::ToUtf8(line);
            EXPECT_EQ(fields[0], u"5") << plat::ToUtf8(line);
        }
    }
    // Without this the test would also pass if no keyword had been written at all.
    EXPECT_GT(lines, 0);
}

TEST_F(KeywordIndexTest, UnreadableFileCostsItsKeywordOnlyAndReleasesTheLock)
{
    sx::Locking().mode = 2;
    // A folder of that name makes reading fail with an error other than "not there", which would
    // simply start a new file.
    fs::create_directories(plat::ResolvePath(u"\\SHELVXIDX\\66\\96\\68")); // a folder where the file should be
    sx::RecordKeywords build;
    build.AddIndexKeyword(u"あいう");
    build.AddIndexKeyword(u"図書館");
    // The build holds two keywords for two files; the one that fails does not stop the other, and
    // the overall result is still 0.
    EXPECT_EQ(sx::WriteRecordKeywords(build, 31), 0);

    // Called directly for one keyword, the same failure comes back as its own code.
    EXPECT_EQ(sx::AddKeywordToIndex(31, u"あいう"), sx::kKeywordFileUnreadable);
    EXPECT_EQ(IndexFile(u"図書"), Cp932(u"31,図書館,1\r\n"));
    // In mode 2 the lock is in use, so the failing path has to remove the lock file or the next
    // writer would wait for it.
    EXPECT_FALSE(tree.Exists(sx::LockFilePath(u"index669668")));
    EXPECT_NE(Log().find(Cp932(u"キーワード索引記録失敗,index669668/")), std::string::npos) << Log();
}

TEST_F(KeywordIndexTest, UnwritableFileIsLoggedAndTheLockReleased)
{
    sx::Locking().mode = 3;
    tree.Write(u"\\SHELVXIDX\\66\\96\\68", Cp932(u"1,あい,1\r\n"));
    plat::InjectWriteFault(2); // the first write takes the lock, the second appends
    EXPECT_EQ(sx::AddKeywordToIndex(2, u"あい"), sx::kKeywordFileUnwritable);
    plat::ClearFaults();
    // The failed append must leave no partial line behind.
    EXPECT_EQ(IndexFile(u"あい"), Cp932(u"1,あい,1\r\n"));
    EXPECT_FALSE(tree.Exists(sx::LockFilePath(u"index669668")));
    EXPECT_NE(Log().find(Cp932(u"キーワード索引記録失敗,index669668/5")), std::string::npos) << Log();
}

// The lock file names terminal 2 and never goes away, so the call gives up after its waits, three
// pauses for a wait setting of 2, and returns the refused code without touching the index file or
// the foreign lock.
TEST_F(KeywordIndexTest, LockHeldByAnotherTerminalLeavesTheFileAlone)
{
    sx::Locking().mode = 3;
    sx::Locking().wait = 2;
    tree.Write(u"\\SHELVXIDX\\66\\96\\68", Cp932(u"1,あい,1\r\n"));
    tree.Write(sx::LockFilePath(u"index669668"), "2\r\n");
    EXPECT_EQ(sx::AddKeywordToIndex(5, u"あい"), sx::kKeywordRefused);
    EXPECT_EQ(IndexFile(u"あい"), Cp932(u"1,あい,1\r\n"));
    EXPECT_EQ(tree.Read(sx::LockFilePath(u"index669668")), "2\r\n");
    EXPECT_EQ(tree.pauses, 3);
    EXPECT_EQ(Log().find(Cp932(u"排他制御タイムオーバー")), std::string::npos)
        << "the cataloguing variant only reports";
    // The call must not leave this shared switch turned off, although it wrote no timeout line of
    // its own.
    EXPECT_EQ(sx::Locking().logTimeOut, true);
}

// Number 5 is left out for its fourth field and 6 because 図書 does not hold the term. Number 4
// counts because the term may stand anywhere in the keyword, and 7 counts in spite of its mark 0.
TEST_F(KeywordIndexTest, SearchReadsLinesOfThreeFieldsWhoseKeywordHoldsTheTerm)
{
    tree.Write(u"\\SHELVXIDX\\115\\77\\120",
               Cp932(u"3,図書館の本,1\r\n4,学校図書館,1\r\n5,図書館,1,x\r\n6,図書,1\n7,図書館だより,0\r\n"));
    std::vector<int> found;
    EXPECT_EQ(sx::SearchKeywordIndex(u"図書館", found), 3);
    EXPECT_EQ(found, (std::vector<int>{3, 4, 7}));
    EXPECT_EQ(sx::SearchKeywordIndex(u"書館", found), 0) << "another file: the first two characters choose it";
    // A single character cannot choose a file, which is reported as -1 and so differs from 0, a
    // search that found nothing.
    EXPECT_EQ(sx::SearchKeywordIndex(u"図", found), -1);
}

// A byte search alone reports too much, so a hit has to be confirmed on the decoded line. "ャA" is
// 83 83 41 and holds 83 41 from its second byte on, yet number 2 must not match; number 5 has the
// same false hit followed by a real ア and must.
TEST_F(KeywordIndexTest, TheScanReadsEachCandidateLineAsText)
{
    // "ャ" is 83 83 and "ア" 83 41, so "ャA" holds the bytes of "ア" across two characters.
    const std::string bytes =
        Cp932(u"1,ャア,1\r\n2,ャA,1\r\n5,ャAア,1\r\n0012,アイ,1\r\n3,ア,1,x\r\n4,カア\n6,\"ア,イ\",1");
    std::vector<UnicodeString> fields;
    EXPECT_EQ(sx::MatchKeywordIndexLines(bytes, u"ア", fields), 4);
    EXPECT_EQ(fields, (std::vector<UnicodeString>{u"1", u"5", u"0012", u"6"}))
        << "no straddling match, exactly three fields, field 1 as written, a quoted keyword whole";
    EXPECT_EQ(sx::MatchKeywordIndexLines(bytes, u"ヲ", fields), 0);
    // The output list is replaced, not added to: the four results of the previous call are gone.
    EXPECT_TRUE(fields.empty());
}

TEST_F(KeywordIndexTest, OnePassForSeveralTermsFindsWhatEachTermFindsAlone)
{
    // Terms whose bytes overlap, straddle characters and differ in length; a
    // term the encoding cannot hold (read as text on every line) or one of a
    // single byte changes how the pass runs, never what a term finds.
    const std::string bytes = Cp932(u"1,ャア,1\r\n2,ャA,1\r\n5,ャAア,1\r\n0012,アイ,1\r\n3,ア,1,x\r\n4,カア\n6,\"ア,イ\",1\r\n") +
                              Cp932(u"7,ャ") + "\x80" + Cp932(u",1");
    using Fields = std::vector<UnicodeString>;
    const std::vector<UnicodeString> terms{u"ア", u"ャA", u"イ", u"アイ", u"ヲ", u""};
    const std::vector<Fields> expected{{u"1", u"5", u"0012", u"6"}, {u"2", u"5"}, {u"0012", u"6"}, {u"0012"}, {}, {}};
    // Each batch runs the same terms, once as they are and twice with one extra term that must not
    // disturb the others.
    const struct {
        const char16_t* extra;
        Fields extraFinds;
    } batches[] = {{nullptr, {}}, {u"ャ\uFFFD", {u"7"}}, {u"A", {u"2", u"5"}}};
    for (const auto& batch : batches) {
        std::vector<UnicodeString> batchTerms = terms;
        std::vector<Fields> batchExpected = expected;
        if (batch.extra) {
            // Inserted second rather than last, so the results after it shift by one and must
            // still line up with their terms.
            batchTerms.insert(batchTerms.begin() + 1, batch.extra);
            batchExpected.insert(batchExpected.begin() + 1, batch.extraFinds);
        }
        std::vector<Fields> found;
        sx::MatchKeywordIndexLines(bytes, batchTerms, found);
        EXPECT_EQ(found, batchExpected) << "with " << (batch.extra ? plat::ToUtf8(batch.extra) : "nothing more");
        // Running each term alone ties the two overloads together: the same fields, and a count
        // equal to their number.
        for (std::size_t i = 0; i < batchTerms.size(); ++i) {
            Fields alone;
            const int count = sx::MatchKeywordIndexLines(bytes, batchTerms[i], alone);
            EXPECT_EQ(alone, batchExpected[i]) << plat::ToUtf8(batchTerms[i]);
            EXPECT_EQ(count, static_cast<int>(alone.size()));
        }
    }
}

// ガッキ shares its first two characters with ガッコウ, so the scan keeps meeting starts that come to
// nothing. The pad grows from 0 to 16 double-byte characters and wraps, which moves the term
// through many offsets.
TEST_F(KeywordIndexTest, TheScanFindsATermAtEveryPlaceOfALongFile)
{
    // Lines that share the term's head, and lines that hold the whole term
    // (or, for two terms, one of them) at each offset of the file's blocks,
    // the last one ending the file without a line end.
    std::string bytes;
    using Fields = std::vector<UnicodeString>;
    Fields whole, half;
    for (int i = 1; i <= 60; ++i) {
        const UnicodeString pad(static_cast<std::size_t>(i % 17), u'ア');
        const UnicodeString n = plat::IntToStr(i);
        bytes += Cp932(n + u"," + pad + u"ガッキ,1\r\n");
        // For i = 3 the matching line gets number 30, for i = 1 the half-width line gets 11. The
        // single-byte X also shifts the latter by an odd amount.
        if (i % 3 == 0) {
            bytes += Cp932(n + u"0," + pad + u"ガッコウ,1\r\n");
            whole.push_back(n + u"0");
        } else if (i % 3 == 1) {
            bytes += Cp932(n + u"1,X" + pad + u"ｶﾞｯｺｳ,1\r\n");
            half.push_back(n + u"1");
        }
    }
    bytes += Cp932(u"99,ガッコウ,1");
    whole.push_back(u"99");
    Fields found;
    EXPECT_EQ(sx::MatchKeywordIndexLines(bytes, u"ガッコウ", found), static_cast<int>(whole.size()));
    EXPECT_EQ(found, whole);
    std::vector<Fields> both;
    sx::MatchKeywordIndexLines(bytes, {u"ガッコウ", u"ｶﾞｯｺｳ", u"ガッコ"}, both);
    // Half-width and full-width spellings do not find each other, and ガッコ, a prefix of ガッコウ, finds
    // the same lines as the longer term.
    EXPECT_EQ(both, (std::vector<Fields>{whole, half, whole}));
}

// An empty needle would match at every position and give the scan nothing to advance by. One in
// the list makes the whole call answer npos, even though アイ beside it does occur.
TEST_F(KeywordIndexTest, TheByteScanRefusesAnEmptyNeedle)
{
    const std::string bytes = Cp932(u"1,ガッコウ,1\r\n2,アイ,1\r\n");
    const std::string term = Cp932(u"アイ");
    EXPECT_EQ(sx::FindKeywordIndexBytes(bytes, {term}), bytes.find(term));
    for (const std::vector<std::string_view>& needles :
         {std::vector<std::string_view>{""}, std::vector<std::string_view>{term, ""}})
        EXPECT_EQ(sx::FindKeywordIndexBytes(bytes, needles), std::string_view::npos) << needles.size();
}

// 20123456 splits from the right: 56 and 34 are the folders, and of the remaining 2012 the last
// digit 2 is the file and 201 the slot. Eight digits are the limit, so 99999999 fits in slot 999
// and 100000000 is refused.
TEST_F(KeywordIndexTest, BibNumberIndexPlacesEveryNumber)
{
    sx::BibNumberIndexPlace place;
    ASSERT_TRUE(sx::BibNumberIndexPlaceOf(20123456, place));
    EXPECT_EQ(place.file, u"\\SHELVXZSX\\56\\34\\2");
    EXPECT_EQ(place.folder, u"\\SHELVXZSX\\56\\34");
    // The lock name leaves out the file digit, so the files of one folder share a lock.
    EXPECT_EQ(place.lockName, u"zsx5634");
    EXPECT_EQ(place.slot, 201);
    ASSERT_TRUE(sx::BibNumberIndexPlaceOf(0, place));
    EXPECT_EQ(place.file, u"\\SHELVXZSX\\00\\00\\0");
    EXPECT_EQ(place.slot, 0);
    ASSERT_TRUE(sx::BibNumberIndexPlaceOf(99999999, place));
    EXPECT_EQ(place.file, u"\\SHELVXZSX\\99\\99\\9");
    EXPECT_EQ(place.slot, 999);
    EXPECT_FALSE(sx::BibNumberIndexPlaceOf(100000000, place));
    EXPECT_FALSE(sx::BibNumberIndexPlaceOf(-1, place));
}

TEST_F(KeywordIndexTest, BibNumberRecordIsWrittenInANewFileOfBlankRecords)
{
    EXPECT_EQ(sx::WriteBibNumberIndex(20123456, 4321), 0);
    // A new file has 1000 slots of 8 bytes, all zero.
    std::string expected(8000, '\0');
    // Slot 201 starts at byte 1608. The record is two little-endian 32-bit numbers: 20123456 is
    // 01330F40 in hex and 4321 is 10E1. The explicit length 8 keeps the zero bytes.
    expected.replace(201 * 8, 8, std::string("\x40\x0F\x33\x01\xE1\x10\x00\x00", 8));
    EXPECT_TRUE(tree.Read(u"\\SHELVXZSX\\56\\34\\2") == expected);

    std::int32_t number = 0, accession = 0;
    EXPECT_EQ(sx::ReadBibNumberIndex(20123456, number, accession), 1);
    EXPECT_EQ(number, 20123456);
    EXPECT_EQ(accession, 4321);
    // The next number ends in 57, so it belongs to another folder whose file does not exist, and
    // that reads as 0, not as an error.
    EXPECT_EQ(sx::ReadBibNumberIndex(20123457, number, accession), 0);

    EXPECT_EQ(sx::WriteBibNumberIndex(0, 77), 0);
    expected.assign(8000, '\0');
    // Number 0 has zero bytes of its own, so the accession number at offset 4 is the one visible
    // change.
    expected[4] = 77;
    EXPECT_TRUE(tree.Read(u"\\SHELVXZSX\\00\\00\\0") == expected);
}

TEST_F(KeywordIndexTest, BibNumberOutsideTheLayoutIsRefused)
{
    EXPECT_EQ(sx::WriteBibNumberIndex(100000000, 1), -4);
    EXPECT_EQ(sx::WriteBibNumberIndex(-5, 1), -4);
    EXPECT_EQ(sx::WriteBibNumberIndex(2147483647, 1), -4);
    EXPECT_FALSE(tree.Exists(u"\\SHELVXZSX"));
}

TEST_F(KeywordIndexTest, BibNumberLockHeldElsewhereWritesNoRecord)
{
    sx::Locking().mode = 2;
    sx::Locking().wait = 1;
    tree.Write(sx::LockFilePath(u"zsx5634"), "3\r\n");
    EXPECT_EQ(sx::WriteBibNumberIndex(20123456, 4321), -3);
    // The blank file is created before the lock is asked for, so it exists although the record was
    // refused.
    EXPECT_TRUE(tree.Read(u"\\SHELVXZSX\\56\\34\\2") == std::string(8000, '\0'));
    EXPECT_EQ(tree.Read(sx::LockFilePath(u"zsx5634")), "3\r\n");

    sx::Locking().mode = 1; // no lock taken below mode 2
    EXPECT_EQ(sx::WriteBibNumberIndex(20123456, 4321), 0);
}

TEST_F(KeywordIndexTest, BibNumberWriteFailureIsReported)
{
    // The file has to exist first, so that the fault set next strikes the record and not the
    // creation of the file.
    ASSERT_EQ(sx::WriteBibNumberIndex(5, 1), 0);
    plat::InjectWriteFault(1);
    EXPECT_EQ(sx::WriteBibNumberIndex(5, 2), -2);
    plat::ClearFaults();
    std::int32_t number = 0, accession = 0;
    EXPECT_EQ(sx::ReadBibNumberIndex(5, number, accession), 1);
    // The earlier record survives the failed overwrite.
    EXPECT_EQ(accession, 1);
}

} // namespace
