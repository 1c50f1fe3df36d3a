#include "maintenance/InitRecords.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "catalogue/HoldingsStatus.h"
#include "catalogue/RecordFiles.h"
#include "common/testing/ProgramFixture.h"
#include "maintenance/InitStartUp.h"
#include "platform/Encoding.h"
#include "platform/MessageFlags.h"
#include "platform/Paths.h"

namespace {

using namespace sx;
namespace fs = std::filesystem;

std::string HoldingsBytes(int n, int status, int provisional)
{
    HoldingsRecord r;
    r.accessionNumber = n;
    r.status = static_cast<std::int8_t>(status);
    r.provisionalFlags = static_cast<std::int8_t>(provisional);
    r.acceptanceDate = 20190401;
    return EncodeHoldingsRecord(r);
}

class InitRecordsTest : public sx::testing::ProgramFixture {
protected:
    InitRecordsTest() { UseIdentity(InitIdentity()); }

    // Holdings file k with `count` records, every number registered unless listed in `unused`.
    void WriteHoldings(int k, int count, std::initializer_list<int> unused = {}) const
    {
        std::string bytes;
        for (int m = 0; m < count; ++m) {
            const int n = 1000 * k + m + 1;
            const bool free = std::find(unused.begin(), unused.end(), n) != unused.end();
            bytes += HoldingsBytes(n, free ? 0 : 1, 0);
        }
        tree.Write(UnicodeString(kHoldingsFilePrefix) + plat::IntToStr(k), bytes);
    }
    // A whole record file of blank records with the given texts at their numbers.
    void WriteRecords(const TextRecordFormat& format, int k,
                      std::initializer_list<std::pair<int, UnicodeStringView>> texts) const
    {
        std::string bytes = NewTextRecordFile(format, k);
        for (const auto& [n, text] : texts) {
            std::string record;
            ASSERT_TRUE(EncodeTextRecord(format, n, text, record));
            bytes.replace(static_cast<std::size_t>(RecordSlot(n)) * format.Bytes(), record.size(), record);
        }
        tree.Write(TextRecordFilePath(format, k), bytes);
    }
    // The fixture of three files for numbers 1..10 of file 0; 3 and 7 never used.
    void WriteThreeFiles() const
    {
        WriteHoldings(0, 10, {3, 7});
        WriteRecords(BookMasterRecord, 0,
                     {{2, u",$T1二番の本,上巻,$A著者,$$"}, {5, u",$T1五番の本,$$"}, {6, u",$T1,$T1六番の本,$$"}});
        WriteRecords(ShortBookRecord, 0,
                     {{2, u",$M北書店,$Y図書費,$u2019/04/01,$$"}, {5, u",$M南書店,$M西書店,$$"}});
    }
    static SyosiRow* RowOf(SyosiRows& rows, int n)
    {
        for (SyosiRow& row : rows)
            if (row[1] == plat::IntToStr(n))
                return &row;
        return nullptr;
    }
};

TEST_F(InitRecordsTest, ExtractionListsOnlyNumbersWithHoldingsUpTo2000Rows)
{
    for (int k = 0; k < 3; ++k)
        WriteHoldings(k, 1000);
    struct Case {
        int start, end;
        std::size_t rows;
        const char16_t* first;
        const char16_t* last;
    };
    const Case cases[] = {
        {1, 3000, 2000, u"1", u"2000"},
        {500, 3500, 2000, u"500", u"2499"},
        {3000, 1, 2000, u"1", u"2000"},   // given the other way round
        {2990, 3500, 11, u"2990", u"3000"}, // WZFLAGn3 is missing
        {3001, 3500, 0, nullptr, nullptr},
        {999, 1001, 3, u"999", u"1001"},
    };
    for (const Case& c : cases) {
        const SyosiRows rows = ExtractRecords(c.start, c.end);
        ASSERT_EQ(rows.size(), c.rows) << c.start << ".." << c.end;
        if (c.rows == 0)
            continue;
        EXPECT_EQ(rows.front()[1], c.first);
        EXPECT_EQ(rows.back()[1], c.last);
    }
    const SyosiRows rows = ExtractRecords(1500, 1500);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][8], u"1");
    EXPECT_EQ(rows[0][9], u"499");
    EXPECT_EQ(rows[0][7], u"");
}

TEST_F(InitRecordsTest, StatusTextsFromTheProvisionalAndStatusBytes)
{
    struct Case {
        int provisional, status;
        const char16_t* text;
    };
    const Case cases[] = {
        {0, 0, u"本登録/未登録"}, {0, 1, u"本登録/登録"},          {111, 1, u"仮登録/登録"},
        {9, 2, u"仮登録/除籍"},   {0, 3, u"本登録/不明"},          {0, 4, u"本登録/登録ﾌﾗｸﾞ不正"},
        {1, 5, u"仮登録/登録ﾌﾗｸﾞ不正"}, {0, -1, u"本登録/登録ﾌﾗｸﾞ不正"},
    };
    std::string bytes;
    for (std::size_t i = 0; i < std::size(cases); ++i)
        bytes += HoldingsBytes(static_cast<int>(i) + 1, cases[i].status, cases[i].provisional);
    tree.Write(u"\\SHELVXDAT\\WZFLAG41\\WZFLAGn0", bytes);
    const SyosiRows rows = ExtractRecords(1, 100);
    ASSERT_EQ(rows.size(), std::size(cases));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i][2], cases[i].text) << i;
        EXPECT_EQ(HoldingsStatusText(cases[i].provisional, cases[i].status), cases[i].text);
    }
    EXPECT_TRUE(IsUnregisteredStatus(rows[0][2]));
    EXPECT_FALSE(IsUnregisteredStatus(rows[1][2]));
}

TEST_F(InitRecordsTest, FieldsOfTheRecordsAsListed)
{
    WriteThreeFiles();
    SyosiRows rows = ExtractRecords(1, 10);
    ASSERT_EQ(rows.size(), 10u);
    const SyosiRow& two = *RowOf(rows, 2);
    EXPECT_EQ(two[3], u"二番の本,上巻"); // a comma in the title stays
    EXPECT_EQ(two[4], u"北書店");
    EXPECT_EQ(two[5], u"図書費");
    EXPECT_EQ(two[6], u"2019/04/01");
    EXPECT_EQ(RowOf(rows, 5)->at(4), u"西書店"); // the later field wins
    EXPECT_EQ(RowOf(rows, 6)->at(3), u"六番の本"); // an empty title field is passed over
    EXPECT_EQ(RowOf(rows, 1)->at(3), u"");
    EXPECT_EQ(RowOf(rows, 3)->at(2), u"本登録/未登録");
    // A record file that cannot be read leaves the fields empty.
    fs::remove(plat::ResolvePath(TextRecordFilePath(ShortBookRecord, 0)));
    rows = ExtractRecords(2, 2);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][3], u"二番の本,上巻");
    EXPECT_EQ(rows[0][4], u"");
    UnicodeString memo = u"as before";
    EXPECT_EQ(LoadShortBookMemo(2, memo), -3);
    EXPECT_EQ(memo, u"as before");
}

TEST_F(InitRecordsTest, OnlyNumberedRegisteredRowsCanBeTicked)
{
    WriteThreeFiles();
    SyosiRows rows = ExtractRecords(1, 10);
    rows.resize(kSyosiGridRows - 1); // the empty rows of the grid below
    int count = 0;
    ToggleRow(*RowOf(rows, 3), count); // never used
    EXPECT_EQ(count, 0);
    EXPECT_EQ(RowOf(rows, 3)->at(0), u"");
    ToggleRow(rows[500], count); // an empty row
    EXPECT_EQ(count, 0);
    EXPECT_EQ(rows[500][0], u"");
    ToggleRow(*RowOf(rows, 2), count);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(RowOf(rows, 2)->at(0), kTickMark);
    ToggleRow(*RowOf(rows, 2), count);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(RowOf(rows, 2)->at(0), u"");

    EXPECT_EQ(SelectAllRows(rows), 8);
    EXPECT_EQ(RowOf(rows, 7)->at(0), u"");
    EXPECT_EQ(rows[500][0], u"");
    EXPECT_EQ(SelectAllRows(rows), 8); // marks already there are counted once
    EXPECT_EQ(UnselectAllRows(rows), 0);
    for (const SyosiRow& row : rows)
        EXPECT_EQ(row[0], u"");
}

TEST_F(InitRecordsTest, ResetBlanksTheTickedRecordsAndNothingElse)
{
    WriteThreeFiles();
    const std::string full = tree.Read(TextRecordFilePath(BookMasterRecord, 0));
    const std::string perCollection = tree.Read(TextRecordFilePath(ShortBookRecord, 0));
    const std::string holdings = tree.Read(u"\\SHELVXDAT\\WZFLAG41\\WZFLAGn0");

    SyosiRows rows = ExtractRecords(1, 10);
    int count = 0;
    ToggleRow(*RowOf(rows, 2), count);
    ToggleRow(*RowOf(rows, 5), count);
    RowOf(rows, 3)->at(0) = kTickMark; // a mark on an unused row is passed over
    const ResetOutcome outcome = ResetMarkedRows(rows);
    EXPECT_EQ(outcome.processed, 2);
    EXPECT_EQ(outcome.failed, 0);
    ASSERT_EQ(outcome.logLines.size(), 2u);
    EXPECT_EQ(outcome.logLines[0], u"2：初期化成功/0/0/0");
    EXPECT_EQ(RowOf(rows, 2)->at(0), u"◎");
    EXPECT_EQ(RowOf(rows, 2)->at(2), u"初期化成功");
    EXPECT_NE(Log().find(u",038,201,041,データ初期化実行,書誌データ,"), UnicodeString::npos) << plat::ToUtf8(Log());

    std::string expectFull = full, expectShort = perCollection, expectHoldings = holdings;
    for (int n : {2, 5}) {
        const std::string blankFull = BlankTextRecord(BookMasterRecord, n);
        expectFull.replace(static_cast<std::size_t>(n - 1) * 4096, 4096, blankFull);
        expectShort.replace(static_cast<std::size_t>(n - 1) * 1024, 1024, BlankTextRecord(ShortBookRecord, n));
        std::string blank(40, '\0');
        blank[0] = static_cast<char>(n);
        expectHoldings.replace(static_cast<std::size_t>(n - 1) * 40, 40, blank);
    }
    EXPECT_EQ(tree.Read(TextRecordFilePath(BookMasterRecord, 0)), expectFull);
    EXPECT_EQ(tree.Read(TextRecordFilePath(ShortBookRecord, 0)), expectShort);
    EXPECT_EQ(tree.Read(u"\\SHELVXDAT\\WZFLAG41\\WZFLAGn0"), expectHoldings);
    // The blank full record as a new record file holds it: the head, blanks, CR LF.
    const UnicodeString five = plat::Utf16LeToUtf16(tree.Read(TextRecordFilePath(BookMasterRecord, 0)).substr(4 * 4096, 4096));
    EXPECT_EQ(five.substr(0, 9), u"00,000005");
    EXPECT_EQ(five.substr(9, 2037), UnicodeString(2037, u' '));
    EXPECT_EQ(five.substr(2046), u"\r\n");

    // A new extraction shows them unused; a second reset does them again.
    EXPECT_EQ(ExtractRecords(5, 5).at(0)[2], u"本登録/未登録");
    const ResetOutcome again = ResetMarkedRows(rows);
    EXPECT_EQ(again.processed, 2);
}

TEST_F(InitRecordsTest, FailedStepsAreMarkedAndOthersStillRun)
{
    WriteThreeFiles();
    WriteRecords(BookMasterRecord, 1, {});
    WriteRecords(ShortBookRecord, 1, {});
    SyosiRows rows = ExtractRecords(1, 10);
    int count = 0;
    ToggleRow(*RowOf(rows, 2), count);
    ToggleRow(*RowOf(rows, 5), count);
    // Number 1500: its record files exist, its holdings file not (nothing to clear).
    SyosiRow extra{kTickMark, u"1500", u"本登録/登録", u"", u"", u"", u"", u"", u"1", u"499"};
    // A number that does not agree with its file and slot is never written.
    SyosiRow bad{kTickMark, u"8", u"本登録/登録", u"", u"", u"", u"", u"", u"0", u"8"};
    SyosiRow noSlot{kTickMark, u"9", u"本登録/登録", u"", u"", u"", u"", u"", u"0", u""};
    rows.push_back(extra);
    rows.push_back(bad);
    rows.push_back(noSlot);

    // The full record file is missing; the per-collection file ends after record 3.
    fs::remove(plat::ResolvePath(TextRecordFilePath(BookMasterRecord, 0)));
    const std::string shortFile = tree.Read(TextRecordFilePath(ShortBookRecord, 0)).substr(0, 3 * 1024);
    tree.Write(TextRecordFilePath(ShortBookRecord, 0), shortFile);
    const std::string holdings = tree.Read(u"\\SHELVXDAT\\WZFLAG41\\WZFLAGn0");

    const ResetOutcome outcome = ResetMarkedRows(rows);
    EXPECT_EQ(outcome.processed, 4);
    EXPECT_EQ(outcome.failed, 3);
    ASSERT_EQ(outcome.logLines.size(), 4u);
    EXPECT_EQ(outcome.logLines[0], u"2：書誌失敗/-1/0/0");
    EXPECT_EQ(RowOf(rows, 2)->at(2), u"基x個o蔵o");
    EXPECT_EQ(RowOf(rows, 2)->at(0), u"×s");
    EXPECT_EQ(outcome.logLines[1], u"5：書誌失敗/-1/-3/0"); // never written past the file's end
    EXPECT_EQ(tree.Read(TextRecordFilePath(ShortBookRecord, 0)).size(), 3u * 1024);
    EXPECT_EQ(outcome.logLines[2], u"1500：初期化成功/0/0/0");
    EXPECT_FALSE(tree.Exists(u"\\SHELVXDAT\\WZFLAG41\\WZFLAGn1"));
    EXPECT_EQ(outcome.logLines[3], u"8：全て失敗/-4/-4/-4");
    EXPECT_EQ(rows[rows.size() - 2][0], u"×");
    EXPECT_EQ(rows.back()[0], kTickMark); // no slot: passed over
    // Number 8's holdings record was left alone; 2 and 5 were cleared.
    const std::string after = tree.Read(u"\\SHELVXDAT\\WZFLAG41\\WZFLAGn0");
    EXPECT_EQ(after.substr(7 * 40, 40), holdings.substr(7 * 40, 40));
    EXPECT_NE(after.substr(1 * 40, 40), holdings.substr(1 * 40, 40));
    EXPECT_FALSE(tree.Exists(TextRecordFilePath(BookMasterRecord, 0))); // never created
}

TEST_F(InitRecordsTest, AFolderReachedThroughALinkHoldsBackEveryStep)
{
    // One or more of the three catalogue folders lie outside the data tree,
    // reached through links: no step of a row writes, none of the files
    // (inside or out) changes, and the row says so; a row whose holdings lie
    // out there is not even offered, as nothing is read through such a link.
    struct Case {
        std::vector<UnicodeString> linked; // a file in each folder to link
        const char16_t* line;              // nullptr: the row is not offered
    };
    const UnicodeString full = TextRecordFilePath(BookMasterRecord, 0);
    const UnicodeString perCollection = TextRecordFilePath(ShortBookRecord, 0);
    const UnicodeString holdings = UnicodeString(kHoldingsFilePrefix) + u"0";
    const Case cases[] = {
        {{full, perCollection}, u"2：全て失敗/-2/-2/-5"},
        {{full}, u"2：全て失敗/-2/-5/-5"},
        {{holdings}, nullptr},
    };
    const fs::path outside = tree.DataRoot().parent_path() / "outside-catalogue";
    for (const Case& c : cases) {
        WriteThreeFiles();
        std::vector<std::pair<fs::path, fs::path>> moved; // folder in the tree, its place outside
        for (const UnicodeString& file : c.linked) {
            const fs::path folder = plat::ResolvePath(file).parent_path();
            const fs::path away = outside / folder.filename();
            fs::create_directories(outside);
            fs::rename(folder, away);
            fs::create_directory_symlink(away, folder);
            moved.emplace_back(folder, away);
        }
        const std::string before[] = {tree.Read(full), tree.Read(perCollection), tree.Read(holdings)};
        SyosiRows rows = ExtractRecords(1, 10);
        if (!c.line) {
            EXPECT_EQ(RowOf(rows, 2), nullptr);
        } else {
            ASSERT_NE(RowOf(rows, 2), nullptr);
            int count = 0;
            ToggleRow(*RowOf(rows, 2), count);
            const ResetOutcome outcome = ResetMarkedRows(rows);
            EXPECT_EQ(outcome.failed, 1);
            ASSERT_EQ(outcome.logLines.size(), 1u);
            EXPECT_EQ(outcome.logLines[0], c.line);
            EXPECT_EQ(RowOf(rows, 2)->at(0), u"×");
        }
        EXPECT_EQ(tree.Read(full), before[0]) << plat::ToUtf8(c.line);
        EXPECT_EQ(tree.Read(perCollection), before[1]) << plat::ToUtf8(c.line);
        EXPECT_EQ(tree.Read(holdings), before[2]) << plat::ToUtf8(c.line);
        for (const auto& [folder, away] : moved) {
            fs::remove(folder);
            fs::rename(away, folder);
        }
    }
    fs::remove_all(outside);
}

TEST_F(InitRecordsTest, ResetAsksTwiceAndNoStops)
{
    Answer({plat::IDOK, plat::IDNO});
    EXPECT_FALSE(ConfirmRecordReset());
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].caption, u"書誌ﾃﾞｰﾀ初期化の確認");
    Answer({plat::IDOK, plat::IDYES});
    EXPECT_TRUE(ConfirmRecordReset());
}

} // namespace
