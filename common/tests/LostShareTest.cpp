// The words of the file error boxes: a share that did not answer is named
// as the lost share, with its reason and number, as every box of the suite
// names it; a disk's own error keeps its own words; and where the program
// cannot reach its data again by itself, the box says to restart once the
// shared folder is connected again.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "common/LockFiles.h"
#include "common/LostShare.h"
#include "common/SchoolSettings.h"
#include "common/testing/ProgramFixture.h"
#include "platform/Paths.h"

namespace {

namespace fs = std::filesystem;

class LostShareTest : public sx::testing::ProgramFixture {};

TEST_F(LostShareTest, FileErrorBoxesTellTheLostShareAsTheLostShare)
{
    struct Case {
        int err;
        bool writing;
        const char16_t* text;
    };
    const Case cases[] = {
        {ENOTCONN, false,
         u"共有フォルダーに接続できません！\nファイル \"\\SHELVXGYO\\SXI\\school41.txt\" を開けません。\n"
         u"ネットワークの接続が切れています。（エラー 107）"},
        {ESTALE, true,
         u"共有フォルダーに接続できません！\nファイル \"\\SHELVXGYO\\SXI\\school41.txt\" を作成できません。\n"
         u"共有フォルダーのファイルが無効になりました。接続し直して下さい。（エラー 116）"},
        {ETIMEDOUT, false,
         u"共有フォルダーに接続できません！\nファイル \"\\SHELVXGYO\\SXI\\school41.txt\" を開けません。\n"
         u"サーバーが応答しません。（エラー 110）"},
        // A disk's error and a refusal are not the share gone.
        {EIO, false, u"ファイル \"\\SHELVXGYO\\SXI\\school41.txt\" を開けません。\nデバイスの I/O エラーです。"},
        {EACCES, true, u"ファイル \"\\SHELVXGYO\\SXI\\school41.txt\" を作成できません。\nアクセスが拒否されました。"},
    };
    for (const Case& c : cases) {
        boxes.clear();
        sx::ShowFileError(sx::kSchoolSettingsPath, c.err, c.writing);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, c.text);
        EXPECT_EQ(boxes[0].caption, u"エラー");
    }
}

TEST_F(LostShareTest, TheBoxAdvisesARestartOnlyWhereTheDataCannotBeReachedAgain)
{
    tree.WriteCp932(sx::kSchoolSettingsPath, u"1,7\r\n");
    ASSERT_EQ(sx::ReadSchoolEnv(), 0);
    const UnicodeString lost =
        u"共有フォルダーに接続できません！\nファイル \"\\SHELVXGYO\\SXI\\school41.txt\" を開けません。\n"
        u"ネットワークの接続が切れています。（エラー 107）";

    // The share gone: the same folder may answer again, so no restart is asked.
    tree.LoseShare();
    boxes.clear();
    EXPECT_EQ(sx::ReadSchoolEnv(), sx::kSettingsUnreadable);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, lost);

    // Something else stands at the data root's path now: this program cannot take it.
    const fs::path aside = tree.DataRoot().parent_path() / "data.lost";
    fs::rename(tree.DataRoot(), aside);
    fs::create_directories(tree.DataRoot());
    boxes.clear();
    EXPECT_EQ(sx::ReadSchoolEnv(), sx::kSettingsUnreadable);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, lost + u"\n" + sx::kRestartAfterReconnect);

    // The share mounted there again: read at once, nothing to tell.
    fs::remove(tree.DataRoot());
    fs::copy(aside, tree.DataRoot(), fs::copy_options::recursive);
    boxes.clear();
    EXPECT_EQ(sx::ReadSchoolEnv(), 0);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(sx::SchoolEnv().schoolNumber3, u"007");
}

} // namespace
