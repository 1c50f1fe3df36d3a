// The catalogue check over short-record files LSYOSIn0 and LSYOSIn2 (no
// LSYOSIn1): counters, the names found per code, the doubtful numbers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalogue/RecordFiles.h"
#include "common/testing/ProgramFixture.h"
#include "platform/Encoding.h"
#include "settings-programs/sx41kobetuenv/CollectionCheck.h"
#include "settings-programs/sx41kobetuenv/KobetuCommon.h"

namespace {

class CollectionCheckTest : public sx::testing::ProgramFixture {
protected:
    CollectionCheckTest() { UseIdentity(sx::KobetuIdentity()); }
    // A file of `count` records: the given texts at their numbers, blank records elsewhere.
    void WriteFile(int file, const std::vector<std::pair<int, std::u16string>>& records, int count = 1000)
    {
        std::string bytes = sx::NewTextRecordFile(sx::ShortBookRecord, file);
        for (const auto& [n, text] : records) {
            std::string record;
            ASSERT_TRUE(sx::EncodeTextRecord(sx::ShortBookRecord, n, text, record));
            bytes.replace(static_cast<std::size_t>(sx::RecordSlot(n)) * record.size(), record.size(), record);
        }
        bytes.resize(static_cast<std::size_t>(count) * 1024);
        tree.Write(sx::TextRecordFilePath(sx::ShortBookRecord, file), bytes);
    }
};

TEST_F(CollectionCheckTest, CountsNamesPerCodeAndListsTheDoubtfulRecords)
{
    WriteFile(0, {
                     {1, u",$v1,$M3:あおば書店,$$"},
                     {2, u",$v2,$M3:みどり書房,$$"},
                     {3, u",$v3,$M3:あおば書店,$$"},
                     {4, u",$v4,$M:そら 堂,$$"},       // no code: row 1, blank as "_"
                     {5, u",$v5,$M,$$"},               // tag with an empty value
                     {6, u",$v6,$F2:棚,$$"},           // no shop tag
                     {7, u",$v7,$M5:,$$"},             // a code without a name
                     {8, u",$v8,$M250:遠い書店,$$"},   // counted, no row
                 });
    // The next file is missing; a later one is still read, and a short one up to its end.
    WriteFile(2, {{2001, u",$v2001,$M3:あおば書店,$$"}, {2002, u",$v2002,$M9:くも書店,$$"}}, 2);
    sx::CollectionCheckResult r;
    std::vector<int> files;
    ASSERT_EQ(sx::CheckCollectionData(1, r, [&](int f) { files.push_back(f); }), 0);
    EXPECT_EQ(files.size(), 100u);
    EXPECT_EQ(r.inUse, 10);
    EXPECT_EQ(r.tagged, 9);
    EXPECT_EQ(r.untagged, 1);
    EXPECT_EQ(r.withCode, 6);
    EXPECT_EQ(r.noCode, 1);
    EXPECT_EQ(r.faults, 2);
    EXPECT_EQ(r.untaggedNumbers, std::vector<int>{6});
    EXPECT_EQ(r.noCodeNumbers, std::vector<int>{4});
    EXPECT_EQ(r.faultNumbers, (std::vector<int>{5, 7}));
    EXPECT_EQ(r.codes[1], u"0（不明）");
    EXPECT_EQ(r.names[1], u"そら_堂,");
    EXPECT_EQ(r.codes[4], u"3");
    EXPECT_EQ(r.names[4], u"あおば書店,みどり書房,");
    EXPECT_EQ(r.codes[6], u"5");
    EXPECT_EQ(r.names[6], u"");
    EXPECT_EQ(r.names[10], u"くも書店,");
}

// The mark counts only as whole units of the record's text, which ends at
// its first U+0000: not in the zero fill behind it, not across a unit, not
// across two records; a "$" before it in the record does not hide it.
TEST_F(CollectionCheckTest, OnlyAMarkInTheRecordsTextMakesItInUse)
{
    WriteFile(0, {{1, u",$v1,$M3:x,$$"},
                  {2, u"$T題名,$M3:y,$$"},
                  {3, u"x,$v3,$M4:z,$$"},
                  {6, u"$T,$x,$v6,$M6:u,$$"}});
    std::string bytes = tree.Read(sx::TextRecordFilePath(sx::ShortBookRecord, 0));
    const auto put = [&](std::size_t at, const std::u16string& units) {
        for (std::size_t u = 0; u < units.size(); ++u) {
            bytes[at + 2 * u] = static_cast<char>(units[u] & 0xFF);
            bytes[at + 2 * u + 1] = static_cast<char>(units[u] >> 8);
        }
    };
    put(1 * 1024 + 600, u",$v2");      // record 2: behind its text's end
    put(3 * 1024 + 100, u",$v4,$M5:w"); // record 4, blank: no U+0000 before it
    bytes.replace(4 * 1024 + 101, 6, std::string(",\0$\0v\0", 6)); // record 5: across units
    put(6 * 1024 + 1022, u",");           // record 7 ends in a comma,
    put(7 * 1024, u"$v8,$M7:t");          // record 8 begins "$v"
    tree.Write(sx::TextRecordFilePath(sx::ShortBookRecord, 0), bytes);
    sx::CollectionCheckResult r;
    ASSERT_EQ(sx::CheckCollectionData(1, r), 0);
    EXPECT_EQ(r.inUse, 4) << "records 1, 3, 4 and 6";
    EXPECT_EQ(r.codes[4] + u"/" + r.codes[5] + u"/" + r.codes[6] + u"/" + r.codes[7], u"3/4/5/6");
    EXPECT_EQ(r.codes[8], u"");
}

TEST_F(CollectionCheckTest, KindsWithoutAFieldAreNotChecked)
{
    WriteFile(0, {{1, u",$v1,$M3:x,$$"}});
    sx::CollectionCheckResult r;
    EXPECT_EQ(sx::CheckCollectionData(7, r), -1);
    EXPECT_EQ(sx::CheckCollectionData(9, r), -1);
    EXPECT_EQ(r.inUse, 0);
    ASSERT_EQ(sx::CheckCollectionData(5, r), 0);
    EXPECT_EQ(r.untagged, 1);
}

TEST_F(CollectionCheckTest, MergeNameListSortsAndDropsRepeats)
{
    EXPECT_EQ(sx::MergeNameList(u""), u"");
    EXPECT_EQ(sx::MergeNameList(u"b,a,,b"), u"a,b,");
    EXPECT_EQ(sx::MergeNameList(u"Beta,alpha,ALPHA,alpha"), u"ALPHA,alpha,Beta,");
}

TEST_F(CollectionCheckTest, ANumberListIsSavedOnePerLine)
{
    ASSERT_EQ(sx::SaveNumberList(u"\\SHELVXGYO\\nums.txt", {5, 1203}), 0);
    EXPECT_EQ(tree.Read(u"\\SHELVXGYO\\nums.txt"), "5\r\n1203\r\n");
}

} // namespace
