/*
 * Checks the desk's catalogue access against real files in a temporary tree: whether a number is
 * registered, what its short record yields, and which bytes a registration stores. The reading
 * tests first lay down a whole file through the helpers, then call the reader. The registration
 * test goes the other way, inspecting the written bytes and finally reading the status back.
 */
#include "lending/DeskCatalogue.h"

#include <gtest/gtest.h>

#include "catalogue/HoldingsStatus.h"
#include "catalogue/RecordFiles.h"
#include "lending/tests/LendingFixture.h"
#include "platform/ByteOrder.h"

namespace {

using namespace sx::lending;

class DeskCatalogueTest : public fixture::LendingFixture {
protected:
    DeskCatalogueTest() { std::filesystem::create_directories(tree.DataRoot() / "SHELVXDAT"); }

    void WriteStatus(int n, int status) const
    {
        std::string file = sx::NewHoldingsFile(0);
        // Records are 40 bytes, numbered from 1, with the status in byte 28: number 5 has it at 4
        // * 40 + 28 = 188.
        file[static_cast<std::size_t>(n - 1) * 40 + 28] = static_cast<char>(status);
        tree.Write(sx::HoldingsFilePath(0), file);
    }

    void WriteShortRecord(int n, UnicodeStringView text) const
    {
        std::string file = sx::NewTextRecordFile(sx::ShortBookRecord, 0);
        std::string record;
        // A failed ASSERT leaves only this helper, so the calling test would run on without the
        // file written.
        ASSERT_TRUE(sx::EncodeTextRecord(sx::ShortBookRecord, n, text, record));
        file.replace(static_cast<std::size_t>(n - 1) * 1024, 1024, record);
        tree.Write(sx::TextRecordFilePath(sx::ShortBookRecord, 0), file);
    }
};

TEST_F(DeskCatalogueTest, HoldingsStatusSaysWhetherANumberIsRegistered)
{
    EXPECT_EQ(ReadHoldingsRecord(5), 0); // no file: not registered, no error
    EXPECT_TRUE(std::filesystem::is_directory(tree.DataRoot() / "SHELVXDAT" / "WZFLAG41"));
    // Statuses 1 to 3 count as registered; 0 and 4 test both edges of that range.
    const std::pair<int, int> cases[] = {{0, 0}, {1, 1}, {2, 1}, {3, 1}, {4, 0}};
    for (const auto& [status, result] : cases) {
        WriteStatus(5, status);
        EXPECT_EQ(ReadHoldingsRecord(5), result) << status;
    }
    std::string file = sx::NewHoldingsFile(0);
    plat::PutI32(file, 6 * 40, 0); // a record not made by the numbering rule
    tree.Write(sx::HoldingsFilePath(0), file);
    EXPECT_EQ(ReadHoldingsRecord(7), -3);
    // Record 7 occupies bytes 240 to 279, so a file cut to 100 bytes ends before it: a short read
    // has its own code, apart from a wrong record number.
    tree.Write(sx::HoldingsFilePath(0), file.substr(0, 100));
    EXPECT_EQ(ReadHoldingsRecord(7), -2);
}

TEST_F(DeskCatalogueTest, TheShortRecordGivesTitleClassAndCopyData)
{
    BookItemValues item;
    EXPECT_EQ(ReadShortBookRecord(3, item), -1);
    // The title holds a comma of its own and must come back whole, and $R and $r differ only in
    // case: 12 is the group, 3 the copy.
    WriteShortRecord(3, u",$v000003,$q3,$b913.6,$R00012,$r003,$T星の王子さま, 新訳,$$");
    ASSERT_EQ(ReadShortBookRecord(3, item), 0);
    EXPECT_EQ(item.title, u"星の王子さま, 新訳");
    EXPECT_EQ(item.classText, u"913.6");
    EXPECT_EQ(item.copyGroup, 12);
    EXPECT_EQ(item.copyNumber, 3);

    // The same item is passed again, so the values of the first read must be replaced by the
    // defaults, not linger.
    WriteShortRecord(3, u",$v000003,$q3,$$");
    ASSERT_EQ(ReadShortBookRecord(3, item), 0);
    EXPECT_EQ(item.title, u"書誌情報なし");
    EXPECT_EQ(item.classText, u"");
    EXPECT_EQ(item.copyGroup, 0);
    EXPECT_EQ(item.copyNumber, 0);
}

TEST_F(DeskCatalogueTest, ARegistrationWritesItsHoldingsRecord)
{
    DeskHoldingsValues v;
    v.acceptDate = 20260410;
    v.publishYear = 2019;
    v.materialCode = 3;
    v.classCode = 10;
    v.classText = u"E";
    v.bookSize = u"25";
    std::filesystem::create_directories(tree.DataRoot() / "SHELVXDAT" / "WZFLAG41");
    ASSERT_EQ(WriteHoldingsRecord(1002, v), 0);
    // File 1 holds numbers 1001 to 2000, so 1002 is its second record, at byte 40.
    const std::string file = tree.Read(sx::HoldingsFilePath(1));
    ASSERT_EQ(file.size(), 40000u);
    EXPECT_EQ(plat::GetI32(file, 40 * 999), 2000); // the new file's other records are numbered
    const std::string r = file.substr(40, 40);
    EXPECT_EQ(plat::GetI32(r, 0), 1002);
    EXPECT_EQ(plat::GetI32(r, 4), 20260410);
    EXPECT_EQ(plat::GetI16(r, 12), 2019);
    EXPECT_EQ(r[27], 3);
    EXPECT_EQ(r[28], 1);
    EXPECT_EQ(r[29], 111); // no school year, no expense code, no class
    EXPECT_EQ(r[30], 10);
    EXPECT_EQ(r[31], 1); // "E"
    EXPECT_EQ(r.substr(33), std::string(7, '\0'));
    EXPECT_EQ(ReadHoldingsRecord(1002), 1);
}

} // namespace
