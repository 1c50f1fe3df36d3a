/*
 * Covers the way from a chosen import file to the preview grid, and the mapping of its columns to
 * fields. Loading decodes the bytes, joins lines into records and splits records into cells; the
 * first tests take the joining and splitting alone, the later ones the whole load with its error
 * results. The helpers for end rows, headers and labels follow. The last part saves and loads
 * mapping files and turns a mapping row into column numbers. Across the load tests the rule is
 * that a failed load leaves the caller's earlier content in place.
 */
#include "import/ImportPreview.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "common/LockFiles.h"
#include "common/testing/ProgramFixture.h"
#include "import/FieldMapping.h"
#include "import/InportStartUp.h"
#include "platform/Encoding.h"
#include "platform/FileIO.h"

namespace {

using namespace sx::inport;
using Lines = std::vector<UnicodeString>;
// Stands in for a blank inside a record. The split treats a plain blank as something it may drop,
// so blanks that belong to a cell have to be replaced first.
const UnicodeString M(1, kBlankMarker);

class ImportPreviewTest : public sx::testing::ProgramFixture {};

TEST(JoinRecordLines, MarkerLinesGatherTheLinesAfterThem)
{
    // A marker line starts with "v;". For v;1,A followed by B and C, B is glued straight on and
    // gets a comma, then C and its comma, which gives v;1,AB,C, as one record. A marker line with
    // nothing after it gets no comma.
    struct Case {
        Lines raw;
        Lines records;
    };
    const Case cases[] = {
        // The first line after a marker line is glued on, each one ends with a comma.
        {{u"v;1,A", u"B", u"C"}, {u"v;1,AB,C,"}},
        // Lines before the first marker form a record of their own.
        {{u"head", u"v;1,A"}, {u"head,", u"v;1,A"}},
        {{u"v;1,A", u"v;2,B", u"x"}, {u"v;1,A", u"v;2,Bx,"}},
        // No marker: the lines themselves, blanks untouched.
        {{u"1,a b", u"", u"2,c"}, {u"1,a b", u"", u"2,c"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(JoinRecordLines(c.raw), c.records) << plat::ToUtf8(c.raw[0]);
}

TEST(JoinRecordLines, MarkedRecordsCarryTheBlankMarker)
{
    // Only joined records are marked at this stage. In a file without marker lines the blanks stay
    // until the split into cells.
    EXPECT_EQ(JoinRecordLines({u"v;1,a b", u"c d"}), (Lines{u"v;1,a" + M + u"bc" + M + u"d,"}));
}

TEST(RecordCells, BlanksStayInsideTheirCell)
{
    EXPECT_EQ(RecordCells(u"1,ab cd"), (Lines{u"1", u"ab" + M + u"cd"}));
    // A blank at the end is dropped by the split.
    EXPECT_EQ(RecordCells(u"1,ab "), (Lines{u"1", u"ab"}));
    EXPECT_EQ(RecordCells(u"1,\"a,b\",c"), (Lines{u"1", u"a,b", u"c"}));
    // The last blank is not marked, which is why the split above could drop the one after "ab".
    EXPECT_EQ(MarkBlanks(u" a "), M + u"a ");
}

TEST_F(ImportPreviewTest, AQuotedCellOverALineBreakStaysOneCellInAMarkedFile)
{
    // The quoted cell spans two raw lines. Joining gives v;1,"firstsecond",x, so the line break
    // vanishes, the quotes close again, and the comma added at the end makes the fourth, empty
    // cell. The second record had nothing joined to it and keeps two cells.
    tree.Write(u"\\in.csv", "v;1,\"first\r\nsecond\",x\r\nv;2,y\r\n");
    ImportFile file;
    ASSERT_EQ(LoadImportFile(u"\\in.csv", file), kLoaded);
    ASSERT_EQ(file.cells.size(), 2u);
    EXPECT_EQ(file.cells[0], (Lines{u"v;1", u"firstsecond", u"x", u""}));
    EXPECT_EQ(file.cells[1], (Lines{u"v;2", u"y"}));
}

TEST_F(ImportPreviewTest, ShiftJisAndMarkedFilesReadAlike)
{
    const UnicodeString text = u"1,本の題,山田 太郎\r\n2,次の本,鈴木\r\n";
    // CP932 bytes carry no mark; the two files below start with the byte order mark of UTF-8 and
    // UTF-16LE. All three must give the same cells.
    tree.Write(u"\\sjis.csv", plat::Utf16ToCp932(text));
    tree.Write(u"\\utf8.csv", "\xEF\xBB\xBF" + plat::ToUtf8(text));
    tree.Write(u"\\utf16.csv", "\xFF\xFE" + plat::Utf16ToUtf16Le(text));
    for (const char16_t* path : {u"\\sjis.csv", u"\\utf8.csv", u"\\utf16.csv"}) {
        ImportFile file;
        ASSERT_EQ(LoadImportFile(path, file), kLoaded) << plat::ToUtf8(path);
        ASSERT_EQ(file.cells.size(), 2u);
        EXPECT_EQ(file.cells[0], (Lines{u"1", u"本の題", u"山田" + M + u"太郎"})) << plat::ToUtf8(path);
        EXPECT_EQ(file.cells[1][1], u"次の本");
    }
}

TEST_F(ImportPreviewTest, MissingAndEmptyFilesFailAndKeepNothing)
{
    ImportFile file;
    // Filled beforehand so that the last check can tell an untouched result from one that was
    // cleared.
    file.records = {u"kept"};
    EXPECT_EQ(LoadImportFile(u"\\none.csv", file), kNoSuchFile);
    // A file that could not be read, or a folder at the name, is no missing file.
    tree.Write(u"\\held.csv", "1,a\r\n");
    // The file exists in both rounds and only the read fails. The caller gets the error number
    // itself, so it can report a lost connection apart from a bad disk.
    for (int err : {ENOTCONN, EIO}) {
        plat::SimulateReadFailure(err);
        EXPECT_EQ(LoadImportFile(u"\\held.csv", file), kUnreadable);
        // The simulated failure has to be lifted before the next file is written and loaded.
        plat::ClearFaults();
        EXPECT_EQ(file.errorCode, err);
    }
    ASSERT_EQ(plat::ForceDirectories(u"\\folder.csv"), 0);
    EXPECT_EQ(LoadImportFile(u"\\folder.csv", file), kUnreadable);
    tree.Write(u"\\empty.csv", "");
    EXPECT_EQ(LoadImportFile(u"\\empty.csv", file), kNoData);
    EXPECT_EQ(file.records, Lines{u"kept"});
}

TEST_F(ImportPreviewTest, AFileWithANulIsDamagedAndGivesNoRows)
{
    // Four rows with a torn block after the second, in each encoding a file may have.
    const std::string rows[] = {std::string("1,a\r\n2,b\r\n\0\0\0\0", 14) + "3,c\r\n4,d\r\n",
                                "\xEF\xBB\xBF" + std::string("1,a\r\n2,b\r\n\0\0", 12) + "3,c\r\n"};
    for (const std::string& bytes : rows) {
        tree.Write(u"\\torn.csv", bytes);
        ImportFile file;
        file.records = {u"kept"};
        EXPECT_EQ(LoadImportFile(u"\\torn.csv", file), kDamaged);
        // Not even the two whole rows before the torn block are handed over, since a partial
        // import would pass for a complete one.
        EXPECT_EQ(file.records, Lines{u"kept"});
        EXPECT_EQ(file.errorCode, sx::kErrDamagedFile);
    }
}

TEST_F(ImportPreviewTest, FilesPastSixteenBitsLoadWhole)
{
    std::string bytes;
    const int count = 40000;
    for (int i = 1; i <= count; ++i)
        bytes += std::to_string(i) + ",t" + std::to_string(i) + "\r\n";
    tree.Write(u"\\big.csv", bytes);
    ImportFile file;
    ASSERT_EQ(LoadImportFile(u"\\big.csv", file), kLoaded);
    ASSERT_EQ(file.cells.size(), static_cast<std::size_t>(count));
    // Index 32767 is the first row whose number, 32768, no longer fits a signed 16-bit integer.
    // Each row carries its own number, so a wrapped index would show up as wrong text.
    EXPECT_EQ(file.cells[32767], (Lines{u"32768", u"t32768"}));
    EXPECT_EQ(file.cells.back(), (Lines{u"40000", u"t40000"}));
}

TEST(EndRows, FollowTheFirstCellsOfTheShownRows)
{
    // Builds a first-cell function in which rows `from` to `to` hold their own number and all
    // others are empty.
    auto numbered = [](int from, int to) {
        return [=](int row) { return row >= from && row <= to ? plat::IntToStr(row) : UnicodeString(); };
    };
    EXPECT_EQ(EndRowFromStart(5, numbered(5, 9)), 9);
    // A start row without a number gives the row before it.
    EXPECT_EQ(EndRowFromStart(5, numbered(6, 9)), 4);
    // A cell reading "0" counts as no number, the same as an empty one.
    EXPECT_EQ(EndRowFromStart(5, [](int) { return UnicodeString(u"0"); }), 4);
    // Numbers down to the last shown row: the end stays the start.
    EXPECT_EQ(EndRowFromStart(5, numbered(1, 100000)), 5);

    EXPECT_EQ(EndRowForAllData(numbered(1, 120)), 120);
    // This search begins at row 1, so an empty first row means no data at all, whatever comes
    // below it.
    EXPECT_EQ(EndRowForAllData(numbered(2, 120)), 0);
    // "x" is not empty: only an empty cell ends the data.
    EXPECT_EQ(EndRowForAllData([](int) { return UnicodeString(u"x"); }), kLastShownRow);
}

TEST(Preview, HeaderAndRowLabels)
{
    EXPECT_EQ(PreviewHeader(0), u"   0");
    EXPECT_EQ(PreviewHeader(99), u"   99");
    EXPECT_EQ(RowLabel(37), u"37行");
}

class FieldMappingTest : public sx::testing::ProgramFixture {
protected:
    FieldMappingTest() { UseIdentity(InportIdentity()); }
};

TEST_F(FieldMappingTest, TheFileKeepsFiftyLines)
{
    MappingRow row;
    row[0] = u"   3";
    row[49] = u"   7";
    row[55] = u"   9";
    ASSERT_EQ(SaveFieldMapping(u"\\map.csv", row), 0);
    std::string expected = "   3\r\n";
    for (int i = 1; i < 49; ++i)
        expected += "\r\n";
    expected += "   7\r\n";
    EXPECT_EQ(tree.Read(u"\\map.csv"), expected);

    MappingRow loaded;
    // Set before the load to show that a field beyond the fifty lines is left alone.
    loaded[55] = u"   1";
    ASSERT_EQ(LoadFieldMapping(u"\\map.csv", loaded), 0);
    EXPECT_EQ(loaded[0], u"   3");
    EXPECT_EQ(loaded[49], u"   7");
    // Field 55 is not in the file and keeps what it had.
    EXPECT_EQ(loaded[55], u"   1");
}

TEST_F(FieldMappingTest, LoadingFillsAtMostSixtyFiveColumns)
{
    std::string seventy, ten;
    // Line i holds i % 10, so index 64, the last one filled, reads 4. Index 10 reads 0 and still
    // does after the ten-line file, which reaches only as far as index 9.
    for (int i = 0; i < 70; ++i)
        seventy += "   " + std::to_string(i % 10) + "\r\n";
    for (int i = 0; i < 10; ++i)
        ten += "   8\r\n";
    tree.Write(u"\\70.csv", seventy);
    tree.Write(u"\\10.csv", ten);
    MappingRow row;
    row.fill(u"old");
    ASSERT_EQ(LoadFieldMapping(u"\\70.csv", row), 0);
    EXPECT_EQ(row[64], u"   4");
    ASSERT_EQ(LoadFieldMapping(u"\\10.csv", row), 0);
    EXPECT_EQ(row[9], u"   8");
    EXPECT_EQ(row[10], u"   0");
}

TEST_F(FieldMappingTest, AMissingOrTornFileChangesNothing)
{
    MappingRow row;
    row[0] = u"   2";
    EXPECT_EQ(LoadFieldMapping(u"\\none.csv", row), -1);
    EXPECT_EQ(row[0], u"   2");
    EXPECT_NE(Log().find(u",001,650,f_LoadTaiou,インポート書誌対応データ不在,"), UnicodeString::npos);
    // A torn mapping would put every later column into the wrong field.
    tree.Write(u"\\torn.csv", std::string("   5\r\n\0\0   7\r\n", 12));
    EXPECT_EQ(LoadFieldMapping(u"\\torn.csv", row), -2);
    EXPECT_EQ(row[0], u"   2");
}

TEST(FieldMapping, OnlyNonEmptyCellsOfTheFirstSixtyColumnsMap)
{
    MappingRow row;
    FieldMapping mapping;
    EXPECT_FALSE(PrepareFieldMapping(row, mapping));
    // Column 60 is beyond the sixty that are mapped, so the row still counts as empty and the call
    // returns false.
    row[60] = u"   5";
    EXPECT_FALSE(PrepareFieldMapping(row, mapping));
    row[1] = u"   12";
    row[59] = u"   0";
    ASSERT_TRUE(PrepareFieldMapping(row, mapping));
    // -1 stands for an unmapped field. It cannot be 0, because 0 is a real grid column, as field
    // 59 shows.
    EXPECT_EQ(mapping.column[0], -1);
    EXPECT_EQ(mapping.column[1], 12);
    EXPECT_EQ(mapping.column[59], 0);
}

TEST(FieldMapping, TargetColumnsWrapAfterFortyNine)
{
    EXPECT_EQ(NextTargetColumn(0), 1);
    EXPECT_EQ(NextTargetColumn(48), 49);
    EXPECT_EQ(NextTargetColumn(49), 0);
    // Values already past 49 also go back to 0 instead of counting on.
    EXPECT_EQ(NextTargetColumn(55), 0);
    EXPECT_EQ(TargetFieldCaptions(kKindCatalogue).size(), 58u);
    EXPECT_EQ(TargetFieldCaptions(kKindOrders).size(), 25u);
    EXPECT_EQ(TargetFieldCaptions(kKindUsers).size(), 15u);
    EXPECT_EQ(TargetFieldCaptions(kKindLending).size(), 15u);
    EXPECT_EQ(TargetFieldCaptions(kKindCatalogue)[45], u"分類番号（個別館）");
}

} // namespace
