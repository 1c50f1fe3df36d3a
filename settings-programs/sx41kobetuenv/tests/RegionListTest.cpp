// The school regions against a loopback group server: the fetch and its
// refusals, the group copy of the shared folder, the upload text and address.
#include <gtest/gtest.h>

#include <string>

#include "common/testing/ProgramFixture.h"
#include "platform/Encoding.h"
#include "settings-programs/sx41kobetuenv/KobetuCommon.h"
#include "settings-programs/sx41kobetuenv/RegionList.h"
#include "web/tests/ReplayServer.h"

namespace {

using sx::MasterCells;

// Env writes a settings file that points at the loopback server and reads it back with ReadWebEnv,
// so the tests go through the real parsing. Key 3 is the address, key 4 the group, and key 6 with
// "1" sets preferWeb. The address is written with a closing slash, while the addresses expected
// further down have just one slash before their path.
class RegionListTest : public sx::testing::ProgramFixture {
protected:
    RegionListTest() : server(KOBETU_WEB_CASES) { UseIdentity(sx::KobetuIdentity()); }
    sx::WebEnv Env(const std::u16string& group = u"minami")
    {
        tree.WriteCp932(sx::kWebEnvPath, u"3," + plat::FromUtf8(server.Base()) + u"/,\r\n4," + group + u"\r\n6,1\r\n");
        sx::WebEnv env;
        EXPECT_EQ(sx::ReadWebEnv(env), 0);
        return env;
    }
    static const UnicodeString& Cell(const MasterCells& cells, int col, int row)
    {
        return cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)];
    }
    sx::testing::ReplayServer server;
};

TEST_F(RegionListTest, AFetchPlacesEachLineOfTwoOrThreeFieldsWithADigitCode)
{
    // The answer is served only under the name built from the group, so a wrongly built address
    // would already fail the fetch.
    server.Route("/user/minami_TIIKI.txt", "tiiki-ok.http");
    const sx::WebEnv env = Env();
    EXPECT_TRUE(env.preferWeb);
    MasterCells cells = sx::EmptyMasterCells();
    // Row 9 lies beyond the regions checked from the answer, so only a blanking of the grid can
    // remove this text.
    cells[9][1] = u"left over";
    ASSERT_EQ(sx::DownloadRegionFile(env, cells), 0);
    // A refused line leaves a gap and the regions after it are not moved up: 東区 stays in row 4
    // although row 3 is empty, and 中央区 in row 6 after the empty row 5.
    EXPECT_EQ(Cell(cells, 1, 1), u"北区");
    EXPECT_EQ(Cell(cells, 2, 2), u"ほくぶ") << "a third field goes to column 2";
    EXPECT_EQ(Cell(cells, 0, 3), u"") << "a one-field line leaves its row empty";
    EXPECT_EQ(Cell(cells, 1, 4), u"東区");
    EXPECT_EQ(Cell(cells, 1, 5), u"") << "a code that is no number is left out";
    EXPECT_EQ(Cell(cells, 1, 6), u"中央区");
    EXPECT_EQ(Cell(cells, 1, 9), u"") << "the fetch blanks the rows first";
    EXPECT_EQ(plat::Cp932ToUtf16(tree.Read(sx::kFetchedRegionPath)).substr(0, 6), u"1,北区,\r");

    // One fetch makes exactly one request, with no probe beforehand and no repeat.
    const std::vector<sx::testing::SeenRequest> seen = server.Requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].userAgent, "Mozilla/3.0 (compatible; Indy Library)");
}

// The same path is given a new answer before each of the first three fetches. An error status, an
// oversized body and an unknown address all end as a failed request; an answer that arrives but
// holds no lines has its own status, so a caller can tell the two apart.
TEST_F(RegionListTest, FailedFetchesAreRequestFailures)
{
    server.Route("/user/minami_TIIKI.txt", "tiiki-error.http");
    MasterCells cells = sx::EmptyMasterCells();
    EXPECT_EQ(sx::DownloadRegionFile(Env(), cells), sx::kRegionRequestFailed) << "an error status";
    EXPECT_EQ(Cell(cells, 1, 1), u"") << "the error page's body is not taken for regions";
    server.Route("/user/minami_TIIKI.txt", "tiiki-big.http");
    EXPECT_EQ(sx::DownloadRegionFile(Env(), cells), sx::kRegionRequestFailed) << "too large";
    server.Route("/user/minami_TIIKI.txt", "tiiki-empty.http");
    EXPECT_EQ(sx::DownloadRegionFile(Env(), cells), sx::kRegionNoLines);
    EXPECT_EQ(sx::DownloadRegionFile(Env(u"nowhere"), cells), sx::kRegionRequestFailed) << "404";
}

TEST_F(RegionListTest, GroupNamesAreCheckedAndEncoded)
{
    MasterCells cells = sx::EmptyMasterCells();
    // The group becomes part of both a web address and a file name in the shared folder, so path
    // separators, a colon and a bar are refused by the fetch and by the loading of the copy alike.
    for (const char16_t* bad : {u"../etc", u"a:b", u"x\\y", u"a|b"}) {
        EXPECT_EQ(sx::DownloadRegionFile(Env(bad), cells), sx::kRegionBadGroup);
        int highest = 0;
        EXPECT_EQ(sx::LoadGroupRegionCopy(Env(bad), cells, highest), sx::kRegionBadGroup);
    }
    EXPECT_TRUE(server.Requests().empty()) << "nothing asked for a refused name";
    // An empty group is reported as not set, not as a bad name.
    EXPECT_EQ(sx::DownloadRegionFile(Env(u""), cells), sx::kRegionNoGroup);

    // The name is encoded as UTF-8, and the & must become %26: left as it is, it would end the
    // gpname value after 南 in the upload address.
    const sx::WebEnv env = Env(u"南&部");
    EXPECT_EQ(sx::RegionFileAddress(env), server.Base() + "/user/%E5%8D%97%26%E9%83%A8_TIIKI.txt");
    EXPECT_EQ(sx::RegionUploadAddress(env), server.Base() + "/upldtiikifile.php?gpname=%E5%8D%97%26%E9%83%A8");
}

// The file itself reads without error, and the group is still taken from it; only Available turns
// false. Without a key 6 line preferWeb stays off. A missing file is the one case here that gives
// -1.
TEST_F(RegionListTest, TheSharedServerNameCountsAsNoAddress)
{
    tree.WriteCp932(sx::kWebEnvPath, u"3,共用サーバ\r\n4,minami\r\n");
    sx::WebEnv env;
    ASSERT_EQ(sx::ReadWebEnv(env), 0);
    EXPECT_FALSE(env.Available());
    EXPECT_EQ(env.group, u"minami");
    EXPECT_FALSE(env.preferWeb);
    tree.Write(sx::kWebEnvPath, "");
    std::filesystem::remove(tree.DataRoot() / "SHELVXGYO" / "SXI" / "webenv41.txt");
    EXPECT_EQ(sx::ReadWebEnv(env), -1);
}

// The row comes from the code, so 7 lands in row 7 and rows 3 to 6 stay blank. The save has to
// step over that gap, where the other lists end at their first row without a name. Row 8 holds
// only the proposed code and is not written.
TEST_F(RegionListTest, AGroupCopyFillsTheRowsOfItsCodesAndTheSaveKeepsTheGaps)
{
    tree.WriteCp932(u"\\SHELVXGYO\\SXI\\minami_TIIKI.txt", u"1,北区,\r\n2,南区,\r\n7,西区,\r\n");
    MasterCells cells = sx::EmptyMasterCells();
    int highest = 0;
    ASSERT_EQ(sx::LoadGroupRegionCopy(Env(), cells, highest), 0);
    EXPECT_EQ(highest, 7);
    EXPECT_EQ(Cell(cells, 1, 7), u"西区");
    EXPECT_EQ(Cell(cells, 1, 3), u"");
    EXPECT_EQ(Cell(cells, 0, 8), u"8") << "the next code";

    SetLocking(3, 1);
    sx::MasterListEditor editor;
    editor.OpenFetched(sx::kRegionKind, 0, 3);
    ASSERT_EQ(editor.Save(cells), 0);
    EXPECT_EQ(plat::Cp932ToUtf16(tree.Read(u"\\SHELVXGYO\\SXI\\TIIKI.txt")), u"1,北区,\r\n2,南区,\r\n7,西区,\r\n");

    // With the lock now held elsewhere, the changed name must not reach the file, which is
    // compared with the earlier save.
    HoldLock(u"tiiki", 5);
    editor.OpenFetched(sx::kRegionKind, 0, 3);
    cells[1][1] = u"変更";
    EXPECT_NE(editor.Save(cells), 0) << "the save takes the region lock also after a fetch";
    EXPECT_EQ(plat::Cp932ToUtf16(tree.Read(u"\\SHELVXGYO\\SXI\\TIIKI.txt")), u"1,北区,\r\n2,南区,\r\n7,西区,\r\n");
}

// Unlike the save, the upload ends at a gap: row 3 is blank, so 東区 in row 4 is not sent. Each
// filled field is followed by a comma and an empty third column adds none, hence "2,南区," beside
// "1,北区,ほく,".
TEST_F(RegionListTest, TheUploadTextStopsAtTheFirstRowWithoutAName)
{
    MasterCells cells = sx::EmptyMasterCells();
    EXPECT_TRUE(sx::BuildRegionUploadText(cells).empty());
    cells[1] = {u"1", u"北区", u"ほく"};
    cells[2] = {u"2", u"南区"};
    cells[4] = {u"4", u"東区"};
    const std::vector<UnicodeString> lines = sx::BuildRegionUploadText(cells);
    EXPECT_EQ(lines, (std::vector<UnicodeString>{u"1,北区,ほく,", u"2,南区,"}));
    ASSERT_EQ(sx::WriteRegionUploadFile(lines), 0);
    EXPECT_EQ(plat::Cp932ToUtf16(tree.Read(sx::kUploadRegionPath)), u"1,北区,ほく,\r\n2,南区,\r\n");
}

} // namespace
