#include "statistics/StatisticsSwap.h"

#include "StatisticsFixture.h"
#include "statistics/StatisticsRebuild.h"

namespace {

using namespace sx::statistics;

class SwapTest : public fixture::StatisticsFixture {
protected:
    void Lay(UnicodeStringView folder, UnicodeStringView marker) const
    {
        plat::ForceDirectories(folder);
        tree.Write(UnicodeString(folder) + u"\\which.txt", plat::ToUtf8(marker));
    }
    std::string Which(UnicodeStringView folder) const { return tree.Read(UnicodeString(folder) + u"\\which.txt"); }
};

TEST_F(SwapTest, FolderRenameRefusesAnExistingTarget)
{
    plat::ForceDirectories(u"\\SHELVXGYO\\a\\inner");
    plat::ForceDirectories(u"\\SHELVXGYO\\b");
    EXPECT_EQ(plat::RenameFolderNoReplace(u"\\SHELVXGYO\\a", u"\\SHELVXGYO\\b"), EEXIST);
    EXPECT_TRUE(plat::DirectoryExists(u"\\SHELVXGYO\\a\\inner"));
    EXPECT_EQ(plat::RenameFolderNoReplace(u"\\SHELVXGYO\\a", u"\\SHELVXGYO\\c"), 0);
    EXPECT_TRUE(plat::DirectoryExists(u"\\SHELVXGYO\\c\\inner"));
    EXPECT_FALSE(plat::DirectoryExists(u"\\SHELVXGYO\\a"));
}

TEST_F(SwapTest, BothPairsSwapAndSwapBack)
{
    Lay(u"\\SHELVXGYO\\KASITOUKEI41", u"live stats");
    Lay(u"\\SHELVXGYO\\KASIKOZIN41", u"live persons");
    Lay(u"\\SHELVXGYO\\k_KASITOUKEI41", u"rebuilt stats");
    Lay(u"\\SHELVXGYO\\k_KASIKOZIN41", u"rebuilt persons");
    EXPECT_EQ(SwapStatisticsFolders(), kSwapDone);
    EXPECT_EQ(Which(u"\\SHELVXGYO\\KASITOUKEI41"), "rebuilt stats");
    EXPECT_EQ(Which(u"\\SHELVXGYO\\KASIKOZIN41"), "rebuilt persons");
    EXPECT_EQ(Which(u"\\SHELVXGYO\\k_KASITOUKEI41"), "live stats");
    EXPECT_FALSE(plat::DirectoryExists(u"\\SHELVXGYO\\t_KASITOUKEI41"));
    EXPECT_EQ(boxes.back().text, u"フォルダーを置き換えました。\n再度置き換えると、元に戻ります。");
    EXPECT_NE(Log().find(u"貸出統計フォルダー置換成功"), UnicodeString::npos);

    EXPECT_EQ(SwapStatisticsFolders(), kSwapDone);
    EXPECT_EQ(Which(u"\\SHELVXGYO\\KASITOUKEI41"), "live stats");
    EXPECT_EQ(Which(u"\\SHELVXGYO\\k_KASIKOZIN41"), "rebuilt persons");
}

TEST_F(SwapTest, AMissingPairFailsAloneAndALeftoverTemporaryFolderStopsTheSwap)
{
    Lay(u"\\SHELVXGYO\\KASITOUKEI41", u"live stats");
    Lay(u"\\SHELVXGYO\\KASIKOZIN41", u"live persons");
    Lay(u"\\SHELVXGYO\\k_KASITOUKEI41", u"rebuilt stats");
    EXPECT_EQ(SwapStatisticsFolders(), kSwapPersonsFailed);
    EXPECT_EQ(boxes.back().text, u"KASIKOZIN41 フォルダーの置換に失敗しました！");
    EXPECT_NE(Log().find(u"114"), UnicodeString::npos);
    EXPECT_EQ(Which(u"\\SHELVXGYO\\KASITOUKEI41"), "rebuilt stats");
    EXPECT_EQ(Which(u"\\SHELVXGYO\\KASIKOZIN41"), "live persons");

    // A temporary folder left by a stopped swap: the check names it, and the renames move nothing over it.
    Lay(u"\\SHELVXGYO\\k_KASIKOZIN41", u"rebuilt persons");
    Lay(u"\\SHELVXGYO\\t_KASITOUKEI41", u"left by a stopped swap");
    EXPECT_EQ(CheckBeforeSwap().leftover, u"\\SHELVXGYO\\t_KASITOUKEI41");
    EXPECT_EQ(SwapStatisticsFolders(), kSwapStatisticsFailed);
    EXPECT_EQ(Which(u"\\SHELVXGYO\\t_KASITOUKEI41"), "left by a stopped swap");
    EXPECT_EQ(Which(u"\\SHELVXGYO\\KASITOUKEI41"), "rebuilt stats");
}

TEST_F(SwapTest, WarnsOfHistoriesGrownSinceTheRebuildAndRefreshesTheLiveCounts)
{
    EXPECT_TRUE(CheckBeforeSwap().historyNewer); // no marker
    plat::ForceDirectories(u"\\SHELVXGYO\\KASIKIROKU_A\\2026");
    tree.Write(u"\\SHELVXGYO\\KASIKIROKU_A\\2026\\kasikirokuA.4",
               plat::Utf16ToUtf16Le(u"1,000012,20260415,14,2123000002,0,0,9\r\n"));
    RebuildOutcome outcome;
    ASSERT_EQ(RunRebuild(HistorySource::TextA, {}, outcome), 0);
    const auto stamp = plat::ModificationTime(u"\\SHELVXGYO\\k_KASITOUKEI41\\再集計A_20260410.txt");
    ASSERT_TRUE(stamp.has_value());
    EXPECT_FALSE(CheckBeforeSwap().historyNewer);

    // A loan after the rebuild: the history grows, the counters and the loan record change.
    const std::filesystem::path history = plat::ResolvePath(u"\\SHELVXGYO\\KASIKIROKU_A\\2026\\kasikirokuA.4");
    std::filesystem::last_write_time(history, std::filesystem::last_write_time(history) + std::chrono::hours(1));
    EXPECT_TRUE(CheckBeforeSwap().historyNewer);
    tree.Write(u"\\SHELVXGYO\\KASITOUKEI41\\kasi_info.2026", std::string(808, '\x05'));
    tree.Write(u"\\SHELVXGYO\\k_KASIKOZIN41\\T\\000009_zan", std::string(8, '\x01'));
    std::string loans(32, '\0');
    plat::PutU64(loans, 0, 2123000002ULL);
    loans[23] = 1;
    plat::ForceDirectories(u"\\SHELVXGYO\\KASIKIROKU41");
    tree.Write(u"\\SHELVXGYO\\KASIKIROKU41\\Kbook_0", loans);
    RefreshBeforeSwap();
    EXPECT_EQ(tree.Read(u"\\SHELVXGYO\\k_KASITOUKEI41\\kasi_info.2026"), std::string(808, '\x05'));
    EXPECT_FALSE(tree.Exists(u"\\SHELVXGYO\\k_KASIKOZIN41\\T\\000009_zan"));
    std::string one(8, '\0');
    plat::PutI16(one, 0, 1);
    EXPECT_EQ(tree.Read(u"\\SHELVXGYO\\k_KASIKOZIN41\\T\\000002_zan"), one);
    EXPECT_TRUE(tree.Exists(u"\\SHELVXGYO\\k_KASIKOZIN41\\2026\\T\\000002_nendo"));
}

} // namespace
