/*
 * Writes small files in the old formats into the fixture's tree, runs the import readers on them
 * and compares the result code and preview lines with literal values. The text lists are written
 * as CP932 text, the shop file as fixed 22-byte records. The last test goes on to the save,
 * checking the stored bytes, the message boxes and the lock file.
 */
#include "settings-programs/sx41kset/OldListImport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/LockFiles.h"
#include "common/testing/ProgramFixture.h"
#include "platform/ByteOrder.h"
#include "platform/Encoding.h"
#include "platform/FileIO.h"
#include "settings/KeyedLineFile.h"
#include "settings/MasterLists.h"
#include "settings-programs/sx41kset/KsetCommon.h"

namespace {

using Lines = std::vector<UnicodeString>;

std::string Cp932(UnicodeStringView text)
{
    return plat::Utf16ToCp932(text);
}

// One record of the old bookshop file.
std::string ShopRecord(int number, int taxCode, UnicodeStringView name)
{
    // The number stands at offset 0, the tax code at byte 3 and the name in bytes 4 to 19. Bytes
    // left unset stay zero.
    std::string record(22, '\0');
    plat::PutI16(record, 0, static_cast<std::int16_t>(number));
    record[3] = static_cast<char>(taxCode);
    const std::string bytes = Cp932(name);
    // As many bytes go in as come out, so the record stays 22 long. Of the 20 letters A to T used
    // below, only A to P fit.
    record.replace(4, std::min<std::size_t>(bytes.size(), 16), bytes.substr(0, 16));
    return record;
}

class OldListImportTest : public sx::testing::ProgramFixture {
protected:
    OldListImportTest() { UseIdentity(sx::KsetIdentity()); }
    UnicodeString Old(const char* name, const std::string& bytes) const
    {
        const UnicodeString path = u"C:\\SX41TMP\\" + plat::FromUtf8(name);
        tree.Write(path, bytes);
        return path;
    }
};

TEST_F(OldListImportTest, AClassListOfPaddedLines)
{
    // The first line is a heading and the blank third line is dropped without using up a number,
    // so 2組 is expected as entry 2.
    const UnicodeString path =
        Old("Kumi.sxi", Cp932(u"クラス名一覧\r\n1組          \r\n            \r\n2組       \r\n3組\r\n"));
    Lines preview;
    ASSERT_EQ(sx::ReadOldListText(path, preview), 0);
    EXPECT_EQ(preview, (Lines{u"1,1組,", u"2,2組,", u"3,3組,"})) << "a line without the blanks loses its line end";
}

TEST_F(OldListImportTest, ALongLineIsReadInPiecesWithoutCuttingACharacter)
{
    // 24 double-byte characters and one more: 50 bytes before the line end.
    UnicodeString name(24, u'書');
    name += u'棚';
    const UnicodeString path = Old("Tana.sxi", Cp932(u"見出し\r\n" + name + u"\r\nA  B,\"C\"\r\n"));
    Lines preview;
    ASSERT_EQ(sx::ReadOldListText(path, preview), 0);
    // 24 characters take 48 bytes, so byte 49 would be the first half of 棚. That character starts
    // the second entry instead.
    ASSERT_EQ(preview.size(), 3u) << "the 49-byte piece ends before the character it would cut";
    EXPECT_EQ(preview[0], u"1," + UnicodeString(24, u'書') + u",");
    EXPECT_EQ(preview[1], u"2,棚,");
    EXPECT_EQ(preview[2], u"3,A　　B，＂C＂,") << "stored as a list name is stored";
}

TEST_F(OldListImportTest, ShortOrMissingFilesGiveNoPreview)
{
    // Starts with content to show that a failed read empties the preview.
    Lines preview{u"old"};
    EXPECT_EQ(sx::ReadOldListText(Old("Betti.sxi", Cp932(u"一行だけ\r\n")), preview), -3);
    EXPECT_TRUE(preview.empty());
    EXPECT_EQ(sx::ReadOldListText(u"C:\\SX41TMP\\none.sxi", preview), -1);
    EXPECT_EQ(sx::ReadOldShopFile(Old("SYOTEN.SXI", ShopRecord(0, 1, u"見出し")), preview), -3);
    // A file written below dir.sxi makes that name a folder: it exists but cannot be read, which
    // gives -2 and not -1.
    tree.Write(u"C:\\SX41TMP\\dir.sxi\\x", "");
    EXPECT_EQ(sx::ReadOldShopFile(u"C:\\SX41TMP\\dir.sxi", preview), -2);
}

TEST_F(OldListImportTest, TheShopFileSkipsItsFirstRecordAndEmptySlots)
{
    // The triple blank ends the third record's name at 山田書店, and the unknown tax code 9 gives the
    // two 0 settings.
    const std::string bytes = ShopRecord(0, 0, u"見出し") + ShopRecord(0, 2, u"") + ShopRecord(10, 2, u"山田書店   本店") +
                              ShopRecord(5, 9, u"ABCDEFGHIJKLMNOPQRST");
    Lines preview;
    ASSERT_EQ(sx::ReadOldShopFile(Old("SYOTEN.SXI", bytes), preview), 0);
    EXPECT_EQ(preview, (Lines{u"1,山田書店,10,1:税と切り捨て,1:四捨五入,", u"2,ABCDEFGHIJKLMNOP,5,0:税と一括計算,0:切り捨て,"}));
    EXPECT_EQ(sx::OldShopTaxSuffix(1), u",2:四捨五入,1:四捨五入");
    EXPECT_EQ(sx::OldShopTaxSuffix(3), u",2:四捨五入,0:切り捨て");
}

TEST_F(OldListImportTest, TheSaveReplacesTheListUnderItsLock)
{
    const UnicodeString target = sx::MasterListTable()[sx::ListKumi].path;
    tree.Write(target, Cp932(u"1,旧1組\r\n2,旧2組\r\n"));
    SetLocking(3, 1);
    // While the lock is held the save must leave the old lines in place; once the lock file is
    // gone the same call succeeds.
    HoldLock(u"kumi", 7);
    const Lines preview{u"1,1組,", u"2,2組,"};
    EXPECT_EQ(sx::SaveImportedList(sx::OldClasses, preview, 1, 3), sx::kSettingsLockRefused);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, u"排他制御により処理が抑制されました！");
    EXPECT_EQ(tree.Read(target), Cp932(u"1,旧1組\r\n2,旧2組\r\n"));

    plat::DeleteFile(sx::LockFilePath(u"kumi"));
    ASSERT_EQ(sx::SaveImportedList(sx::OldClasses, preview, 1, 3), 0);
    EXPECT_EQ(tree.Read(target), Cp932(u"1,1組,\r\n2,2組,\r\n"));
    EXPECT_EQ(boxes.back().text, UnicodeString(target) + u" に保存しました。");
    EXPECT_FALSE(tree.Exists(sx::LockFilePath(u"kumi")));
    EXPECT_EQ(sx::SaveImportedList(6, preview, 1, 3), -1);
    EXPECT_EQ(sx::TextBeforeTripleBlank(u"a  b   c"), u"a  b");
    EXPECT_EQ(sx::OldFileHint(sx::OldShops), u"ShelvixV3.2＜SHELVGYOSXI＞フォルダー内の SYOTEN.SXI ファイルが必要です。");
}

} // namespace
