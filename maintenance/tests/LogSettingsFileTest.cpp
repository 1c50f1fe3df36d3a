/*
 * Checks the log settings file, which holds a head line for the whole system and one line per menu
 * with number, name, field flags and level. The dialog fills a form from this file or builds it
 * from the menu list, changes the menu lines in place and writes them back. Programs read the same
 * file through ReadLogEnv, which puts the head and their own menu's line into the shared log
 * state. Several cases therefore save through the form and then look at that state. The last ones
 * make sure that a file which could not be read is not overwritten.
 */
#include "maintenance/LogSettingsFile.h"

#include "maintenance/LogView.h"
#include "maintenance/tests/LogFixture.h"

namespace sx::maintenance {
namespace {

class LogSettingsFileTest : public fixture::LogFixture {
protected:
    void WriteSettings(const UnicodeString& text) const { tree.WriteCp932(kLogSettingsPath, text); }
    std::vector<UnicodeString> Texts(const LogSettingsForm& form) const
    {
        std::vector<UnicodeString> texts;
        for (const LogMenuItem& item : form.menus)
            texts.push_back(item.text);
        return texts;
    }
};

TEST_F(LogSettingsFileTest, HeadsAsTheViewerReadsThem)
{
    struct Case {
        const char16_t* head;
        bool loggingOn;
        int limitKb;
        bool deleteOldest;
    };
    // The third field picks the limit: 0 is 512 KB, 3 is 5120, 4 is 10240. An unknown 7 falls back
    // to 1024 while its delete mark still counts. A head of three fields, or one beginning with
    // "00", is not taken: logging stays on, with 1024 KB and no deletion.
    const Case cases[] = {
        {u"0,9", false, 1024, false},   {u"0,0,3,1", true, 5120, true}, {u"0,0,7,1", true, 1024, true},
        {u"0,9,1", true, 1024, false},  {u"00,9,4,1", true, 1024, false}, {u"0,0,0,0", true, 512, false},
        {u"0,0,4,1", true, 10240, true},
    };
    for (const Case& c : cases) {
        WriteSettings(UnicodeString(c.head) + u"\r\n42,ログ閲覧,11111100,2\r\n");
        ReadLogEnv(kLogViewMenu);
        const LogState& st = CurrentLogState();
        EXPECT_EQ(st.loggingOn, c.loggingOn) << plat::ToUtf8(c.head);
        EXPECT_EQ(LogSizeLimitKb(st.sizeChoice), c.limitKb) << plat::ToUtf8(c.head);
        EXPECT_EQ(st.deleteOldest, c.deleteOldest) << plat::ToUtf8(c.head);
        // The menu line is read whatever the head was, even when logging is off.
        EXPECT_EQ(st.recordLevel, 2);
        EXPECT_EQ(st.fieldFlags, u"11111100");
    }
}

TEST_F(LogSettingsFileTest, DialogLoadsHeadAndMenus)
{
    // The four-field head sets stop, size and deletion; the later "0,x" changes stop alone.
    // "7,bad" has too few fields for a menu and is dropped, which leaves three menus.
    WriteSettings(u"0,9,3,1\r\n42,ログ閲覧,11111100,1\r\n49,貸出状況,10000000,0\r\n00,零,1,1\r\n0,x\r\n7,bad\r\n");
    LogSettingsForm form;
    ASSERT_EQ(LoadLogSettings(form), 0);
    EXPECT_FALSE(form.stop); // the later two-field head decides
    EXPECT_EQ(form.sizeIndex, 3);
    EXPECT_TRUE(form.autoDelete);
    ASSERT_EQ(form.menus.size(), 3u);
    // The tick follows the level: 1 is ticked, 0 is not.
    EXPECT_TRUE(form.menus[0].checked);
    EXPECT_FALSE(form.menus[1].checked);
    EXPECT_EQ(form.menus[2].text, u"00,零,1,1");
    // Loading the form also updates the shared state, not just the dialog.
    EXPECT_EQ(CurrentLogState().sizeChoice, 3);

    // The "00" line is listed but never saved.
    EXPECT_EQ(LogSettingsLines(form),
              (std::vector<UnicodeString>{u"0,0,3,1", u"42,ログ閲覧,11111100,1", u"49,貸出状況,10000000,0"}));
}

TEST_F(LogSettingsFileTest, SaveAndStopHeadBytes)
{
    LogSettingsForm form;
    // The second menu is not ticked but is written all the same; the tick decides what gets
    // changed, not what gets saved.
    form.menus = {{u"42,ログ閲覧,11111100,1", true}, {u"49,\"貸出 状況\",10000000,0", false}};
    form.sizeIndex = 4;
    form.autoDelete = true;
    ASSERT_EQ(SaveLogSettings(form), 0);
    EXPECT_EQ(tree.Read(kLogSettingsPath),
              plat::Utf16ToCp932(u"0,0,4,1\r\n42,ログ閲覧,11111100,1\r\n49,\"貸出 状況\",10000000,0\r\n"));
    // Saving takes effect in the running program at once, without another read.
    EXPECT_TRUE(CurrentLogState().deleteOldest);

    form.stop = true;
    ASSERT_EQ(SaveLogSettings(form), 0);
    // Stopping turns the second field to 9 and keeps size and deletion. The nine bytes are the
    // head with its line end.
    EXPECT_EQ(tree.Read(kLogSettingsPath).substr(0, 9), "0,9,4,1\r\n");

    // This head has two fields only, so size and deletion are gone from the file, while the menu
    // lines stay.
    ASSERT_EQ(WriteLogStopHead(form, true), 0);
    EXPECT_EQ(tree.Read(kLogSettingsPath),
              plat::Utf16ToCp932(u"0,9\r\n42,ログ閲覧,11111100,1\r\n49,\"貸出 状況\",10000000,0\r\n"));
    // With no size chosen the head gets 1, not -1.
    form.sizeIndex = -1;
    form.stop = false;
    form.autoDelete = false;
    EXPECT_EQ(LogSettingsLines(form)[0], u"0,0,1,0");
}

TEST_F(LogSettingsFileTest, QuotedNameIsKeptAndReadByOtherPrograms)
{
    // A line marked "+" makes no menu in the form, yet its name is still collected. The others
    // start with the flags 10000000 and level 0.
    WriteMenuList({u",42,ログ閲覧,sx41logeturan.exe,16,,,1", u",49,\"貸出 状況, 一覧\",sx41ktien.exe,1,,,1",
                   u"+,50,隠す,x.exe,1,,,1"});
    LogSettingsForm form;
    MenuNames names;
    ASSERT_EQ(BuildLogMenusFromMenuList(form, &names), 0);
    EXPECT_EQ(Texts(form), (std::vector<UnicodeString>{u"42,ログ閲覧,10000000,0", u"49,\"貸出 状況, 一覧\",10000000,0"}));
    EXPECT_EQ(names.Name(50), u"隠す");

    for (LogMenuItem& item : form.menus)
        item.checked = true;
    // Level and flags are exchanged inside the text of the line, so the quotes around the name
    // must survive both steps, or its blank and comma would split the line at the next read.
    ApplyLevelToChecked(form.menus, 3);
    ApplyFieldsToChecked(form.menus, u"11110011");
    EXPECT_EQ(form.menus[1].text, u"49,\"貸出 状況, 一覧\",11110011,3");
    ASSERT_EQ(SaveLogSettings(form), 0);

    // Another program reads its own line.
    ReadLogEnv(49);
    EXPECT_EQ(CurrentLogState().recordLevel, 3);
    EXPECT_EQ(CurrentLogState().fieldFlags, u"11110011");
    LogSettingsForm again;
    ASSERT_EQ(LoadLogSettings(again), 0);
    EXPECT_EQ(Texts(again), Texts(form));
}

TEST_F(LogSettingsFileTest, ApplyOnlyToTickedMenus)
{
    // The last line has an unquoted blank and falls into five fields, so it stays as it is
    // although ticked. The third is whole but not ticked.
    std::vector<LogMenuItem> menus{{u"42,ログ閲覧,11111100,2", true}, {u"49,貸出,10000000,1", true},
                                   {u"50,他,10000000,1", false}, {u"51,a b,1,1", true}};
    ApplyLevelToChecked(menus, 3);
    EXPECT_EQ(menus[0].text, u"42,ログ閲覧,11111100,3");
    EXPECT_EQ(menus[1].text, u"49,貸出,10000000,3");
    EXPECT_EQ(menus[2].text, u"50,他,10000000,1");
    EXPECT_EQ(menus[3].text, u"51,a b,1,1"); // does not split into four

    // One character per box, in order: four on, two off, two on give 11110011.
    const UnicodeString flags = FlagsText({true, true, true, true, false, false, true, true});
    EXPECT_EQ(flags, u"11110011");
    // The flags change and the level 3 set before stays.
    ApplyFieldsToChecked(menus, flags);
    EXPECT_EQ(menus[0].text, u"42,ログ閲覧,11110011,3");
    EXPECT_EQ(menus[2].text, u"50,他,10000000,1");
}

TEST_F(LogSettingsFileTest, PresetsCycle)
{
    std::vector<LogMenuItem> menus{{u"42,ログ閲覧,10000000,0", false}, {u"49,貸出,11000000,3", true}};
    int tag = 0;
    const struct {
        const char16_t* line;
        bool checked;
    } expected[] = {{u"42,ログ閲覧,11111100,1", true}, {u"42,ログ閲覧,11111111,2", true}, {u"42,ログ閲覧,10000000,0", false}};
    // The tag returned by one call goes into the next, and the third preset leads back to 0. A
    // preset applies to ticked and unticked menus alike and sets the ticks itself.
    for (const auto& e : expected) {
        tag = ApplyLogPreset(menus, tag);
        EXPECT_EQ(menus[0].text, e.line);
        EXPECT_EQ(menus[0].checked, e.checked);
        EXPECT_EQ(menus[1].checked, e.checked);
    }
    EXPECT_EQ(tag, 0);
}

TEST_F(LogSettingsFileTest, MissingFilesLeaveNothingToSave)
{
    LogSettingsForm form;
    EXPECT_EQ(LoadLogSettings(form), -1);
    EXPECT_EQ(BuildLogMenusFromMenuList(form, nullptr), -1);
    // A form without menus is not saved, so the failed load cannot leave a settings file with
    // nothing but a head.
    EXPECT_EQ(SaveLogSettings(form), -1);
    EXPECT_FALSE(tree.Exists(kLogSettingsPath));
    const UnicodeString log = Log();
    EXPECT_NE(log.find(u"003,631,ログ設定ファイル異常,リード保存失敗/\\SHELVXGYO\\SXI\\logenv41.txt"), UnicodeString::npos);
    EXPECT_NE(log.find(u"001,717,メニューリストリードエラー,不在"), UnicodeString::npos);
    // Missing files are noted in the log and not shown to the user.
    EXPECT_TRUE(boxes.empty());
}

TEST_F(LogSettingsFileTest, FailedSaveIsReportedAndTheOldFileStays)
{
    WriteSettings(u"0,0,1,0\r\n42,ログ閲覧,11111100,1\r\n");
    LogSettingsForm form;
    ASSERT_EQ(LoadLogSettings(form), 0);
    ApplyLogPreset(form.menus, 1);
    plat::InjectWriteFault(1);
    EXPECT_NE(SaveLogSettings(form), 0);
    plat::ClearFaults();
    EXPECT_EQ(tree.ReadCp932(kLogSettingsPath), u"0,0,1,0\r\n42,ログ閲覧,11111100,1\r\n");
    EXPECT_EQ(boxes.size(), 1u);
    // A failed write is both shown and logged, unlike the missing files above.
    EXPECT_NE(Log().find(u"002,631,ログ設定ファイル異常,保存失敗/"), UnicodeString::npos);
}

TEST_F(LogSettingsFileTest, AFileCutByANulIsDamagedAndNeverSavedOver)
{
    // Head and first menu are whole and the damage comes after them, so a reader that stopped at
    // the zero bytes would lose menu 49 unnoticed.
    const std::string torn = plat::Utf16ToCp932(u"0,0,1,0\r\n42,ログ閲覧,11111100,1\r\n") + std::string(16, '\0') +
                             plat::Utf16ToCp932(u"49,貸出状況,10000000,0\r\n");
    tree.Write(kLogSettingsPath, torn);
    LogSettingsForm form;
    EXPECT_EQ(LoadLogSettings(form), -2);
    // Not even the good lines before the damage are kept; the empty form is then refused by the
    // save.
    EXPECT_TRUE(form.menus.empty());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find(u"壊れている"), UnicodeString::npos);
    EXPECT_EQ(SaveLogSettings(form), -1);
    EXPECT_EQ(tree.Read(kLogSettingsPath), torn);
}

TEST_F(LogSettingsFileTest, UnreadableFileIsNeverSavedOver)
{
    plat::ForceDirectories(kLogSettingsPath); // a folder where the file should be
    LogSettingsForm form;
    EXPECT_EQ(LoadLogSettings(form), -2);
    EXPECT_TRUE(form.menus.empty());
    // Menus are put in by hand so that the empty form is not what holds the save back here.
    form.menus = {{u"42,ログ閲覧,11111100,1", true}};
    EXPECT_NE(WriteLogStopHead(form, true), 0);
    EXPECT_NE(SaveLogSettings(form), 0);
    EXPECT_TRUE(plat::DirectoryExists(kLogSettingsPath));
}

} // namespace
} // namespace sx::maintenance
