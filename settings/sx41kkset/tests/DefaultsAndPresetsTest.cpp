/*
 * Checks the links that set a group of controls to fixed values: search presets for one column,
 * and the standard settings of five pages. These functions change only the page in memory and set
 * changedMark; a file changes when the matching Write function runs. Several tests first move the
 * page away from the standard, so that a value which is reset can be told from one which is
 * deliberately kept, such as refman, classnameOK and calc. Where a standard differs from the
 * defaults a first read writes to disk, the expected lines show the difference.
 */
#include "settings/sx41kkset/DefaultsAndPresets.h"

#include <gtest/gtest.h>

#include "settings/sx41kkset/tests/KksetFixture.h"

namespace {

// The arguments follow the order ruigo, autoSplit, tango, mono, kana, kanaTango, hukugou,
// tankanji. Being eight plain bools, they can be swapped without the compiler noticing.
sx::SearchSwitches Switches(bool ruigo, bool autoSplit, bool tango, bool mono, bool kana, bool kanaTango, bool hukugou,
                            bool tankanji)
{
    sx::SearchSwitches s;
    s.ruigo = ruigo;
    s.autoSplit = autoSplit;
    s.tango = tango;
    s.mono = mono;
    s.kana = kana;
    s.kanaTango = kanaTango;
    s.hukugou = hukugou;
    s.tankanji = tankanji;
    return s;
}

class DefaultsAndPresetsTest : public kkset_test::KksetFixture {
protected:
};

TEST_F(DefaultsAndPresetsTest, SearchPresetsSetOneColumn)
{
    struct Case {
        const char16_t* link;
        sx::SearchSwitches switches;
        bool zenKobetu;
    };
    const Case cases[] = {
        {u"LsetZenNormal", Switches(false, true, false, false, false, true, true, false), false},
        {u"LsetZenTan", Switches(false, true, true, false, false, false, false, false), false},
        {u"LsetZenMax", Switches(true, true, true, true, false, true, true, true), true},
        {u"LsetZenKugiri", Switches(false, false, false, true, false, false, false, true), false},
    };
    for (const Case& c : cases) {
        sx::SearchTerminalPage page;
        // The other column starts with everything on, so a preset that touched it would switch
        // something off and show.
        page.index = Switches(true, true, true, true, true, true, true, true);
        // Starts at the opposite of the expected value, so the preset has to set it either way.
        page.zenKobetu = !c.zenKobetu;
        state.changedMark = 0;
        sx::SearchColumn column;
        sx::SearchPreset preset;
        // Turns the link's name into a column and a preset. It returns false for names that are no
        // preset, and its two results are used only after true.
        ASSERT_TRUE(sx::SearchPresetOfLink(c.link, column, preset));
        sx::ApplySearchPreset(page, state, column, preset);
        EXPECT_EQ(page.fullText, c.switches) << plat::ToUtf8(c.link);
        EXPECT_EQ(page.zenKobetu, c.zenKobetu) << plat::ToUtf8(c.link);
        EXPECT_EQ(page.index, Switches(true, true, true, true, true, true, true, true));
        EXPECT_EQ(state.changedMark, 1);

        // The index-search twin sets the same switches and leaves CBzenKobetu alone.
        UnicodeString twin = plat::ReplaceAll(c.link, u"Zen", u"In");
        sx::SearchTerminalPage other;
        // Three of the four presets would turn this off in the full-text column, so a value that
        // stays true shows that the index column does not reach it.
        other.zenKobetu = true;
        ASSERT_TRUE(sx::SearchPresetOfLink(twin, column, preset));
        sx::ApplySearchPreset(other, state, column, preset);
        EXPECT_EQ(other.index, c.switches) << plat::ToUtf8(twin);
        EXPECT_EQ(other.fullText, sx::SearchSwitches{});
        EXPECT_TRUE(other.zenKobetu);
    }
    sx::SearchColumn column;
    sx::SearchPreset preset;
    EXPECT_FALSE(sx::SearchPresetOfLink(u"LsetdefalutKensaku", column, preset));
}

TEST_F(DefaultsAndPresetsTest, SearchStandardIsTheWidestSearchInBothColumnsAndIsSaved)
{
    sx::SearchTerminalPage page;
    ASSERT_EQ(sx::ReadSearchTerminalEnv(page), 0);
    sx::SetSearchTerminalStandard(page, state);
    EXPECT_EQ(state.changedMark, 1);
    // PresetSwitches also reports the value for zenKobetu through this argument; it is not
    // compared here.
    bool zen = false;
    EXPECT_EQ(page.index, sx::PresetSwitches(sx::SearchPreset::Max, zen));
    EXPECT_EQ(page.fullText, page.index);
    EXPECT_EQ(page.maxHitText, u"５００冊");
    EXPECT_EQ(page.matchText, u"５０％以上");
    EXPECT_EQ(UnicodeString(sx::StartModeItems()[page.startMode]), u"インデックス検索");

    // Only the save writes it.
    EXPECT_EQ(tree.Read(sx::kSearchTerminalPath).substr(0, 7), "1,1000\r");
    ASSERT_EQ(sx::WriteSearchTerminalEnv(page), 0);
    // The full-width texts are saved as plain numbers: ５００冊 becomes 500 and ５０％以上 becomes 50.
    EXPECT_EQ(tree.Read(sx::kSearchTerminalPath),
              "1,500\r\n2,50\r\n3,0\r\n4,11\r\n5,1\r\n6,11\r\n7,11\r\n8,11\r\n9,11\r\n10,11\r\n11,11\r\n12,0\r\n");
}

TEST_F(DefaultsAndPresetsTest, CatalogStandardDiffersFromTheFileDefaults)
{
    sx::CatalogTerminalPage page;
    sx::ReadCatalogTerminalEnv(page);
    // Set after the read, so the standard is applied to a page that has been edited since it was
    // loaded.
    page.school = true;
    page.bookMark = 4;
    sx::SetCatalogTerminalStandard(page, state);
    EXPECT_EQ(state.changedMark, 1);
    sx::WriteCatalogTerminalEnv(page);
    EXPECT_EQ(tree.Read(sx::kCatalogTerminalPath),
              "1,1\r\n2,1\r\n3,0\r\n4,1\r\n5,1\r\n6,1\r\n7,0\r\n8,11\r\n9,3\r\n10,1\r\n11,0\r\n");
}

TEST_F(DefaultsAndPresetsTest, SystemStandardResetsACustomFormatAndKeepsTheManualSource)
{
    sx::SystemPage page;
    page.refman = 1;
    // The custom mode is put in directly, because CBzousyobarChange refuses to select it. The
    // standard must replace mode, tag and layout together, or the list would show one format and
    // the file hold another.
    page.barcode.zousyobar = 4;
    page.barcode.zousyobarTag = 4;
    page.barcode.bookLayout = {u"8", u"0", u"0", u"1", u"2", u"3", u"6", u"1"};
    page.barcode.userbar = 3;
    page.barcode.userLayout[12] = u"1";
    sx::SetSystemStandard(page, state);

    EXPECT_TRUE(page.menuninsyou);
    EXPECT_EQ(page.zyuuhuku, 0);
    EXPECT_EQ(page.haita, 0);
    EXPECT_EQ(page.matizikan, u"5");
    EXPECT_EQ(page.barcode.zousyobar, 0);
    EXPECT_EQ(page.barcode.zousyobarTag, 0);
    EXPECT_EQ(page.barcode.bookLayout, (std::array<UnicodeString, 8>{u"10", u"1", u"1", u"2", u"3", u"5", u"6", u"0"}));
    EXPECT_EQ(page.barcode.userbar, 0);
    EXPECT_EQ(page.barcode.userbarTag, 0);
    const std::array<UnicodeString, 12> user{u"10", u"1", u"1", u"1", u"1", u"2", u"3", u"5", u"2", u"7", u"4", u"0"};
    // Only the first twelve user fields belong to the standard format. Field 12 was set to 1 above
    // and must keep it.
    for (std::size_t i = 0; i < user.size(); ++i)
        EXPECT_EQ(page.barcode.userLayout[i], user[i]) << i;
    EXPECT_EQ(page.barcode.userLayout[12], u"1");
    EXPECT_EQ(page.syozou, 3);
    // Comparing the item text and not the index also catches a change in the order of the list.
    EXPECT_EQ(sx::SystemPageItems::Webcomm()[page.webcomm], u"通信しない");
    EXPECT_EQ(sx::SystemPageItems::Bar56()[page.bar56], u"6,末尾6桁を資料番号とする");
    EXPECT_EQ(sx::SystemPageItems::Automenu()[page.automenu], u"確認しない");
    EXPECT_EQ(page.refman, 1);
    EXPECT_EQ(state.changedMark, 1);
}

TEST_F(DefaultsAndPresetsTest, CounterStandardGivesTheLendingRulesTheirStandardLines)
{
    sx::CounterPage page;
    page.classnameOK = true;
    page.satday = true;
    page.checks.fill(true);
    page.privacy[2] = true;
    page.timer = 5;
    sx::SetCounterStandard(page, state);
    EXPECT_EQ(state.changedMark, 1);
    EXPECT_TRUE(page.classnameOK);

    const plat::TStringList rules = sx::BuildLendingRulesLines(page);
    const std::vector<UnicodeString> expected{
        u"1,3",         u"2,10", u"3,0",  u"4,3",  u"5,14", u"6,14", u"7,7",  u"8,4",  u"9,7/12,8/31", u"10,12/12,1/7",
        u"11,3/12,4/7", u"12,3", u"13,0", u"14,0", u"15,1", u"16,0", u"17,0", u"18,0", u"19,1"};
    EXPECT_EQ(rules.Lines(), expected);
    const plat::TStringList desk = sx::BuildDeskTerminalLines(page);
    ASSERT_GE(desk.Count(), 4);
    // Timer 5 goes back to entry 0, not to the 4 that a first start writes.
    EXPECT_EQ(desk[0], u"1,0");
    EXPECT_EQ(desk[1], u"2,0,0,0,0");
    EXPECT_EQ(desk[2], u"3,0");
    EXPECT_EQ(desk[3], u"4,0,0,0,0,0,0");
}

TEST_F(DefaultsAndPresetsTest, OtherTerminalStandardSwitchesBackupOffAndKeepsTheSpreadsheet)
{
    sx::TerminalPage page;
    page.tanmatunum = 3;
    page.startmenu = 2;
    page.category = 4;
    page.toutch = page.tanninsyou = page.tokei = true;
    // Backup is fully switched on, with a set chosen and a day filled, so that switching it off
    // has to clear the flags, the set and the row together.
    page.tanbkup = true;
    page.pbksetEnabled = page.backupListsEnabled = true;
    page.bkset = 2;
    page.calc = 1;
    sx::BackupPanel panel;
    panel.schedule[3] = u"E";
    panel.schedule[7] = u"x";
    sx::SetOtherTerminalStandard(page, panel, state);

    EXPECT_EQ(page.tanmatunum, 0);
    EXPECT_EQ(page.startmenu, 0);
    EXPECT_EQ(page.category, 0);
    EXPECT_FALSE(page.toutch || page.tanninsyou || page.tokei || page.tanbkup);
    EXPECT_FALSE(page.pbksetEnabled);
    EXPECT_FALSE(page.backupListsEnabled);
    EXPECT_EQ(page.bkset, 0);
    EXPECT_EQ(panel.schedule[3], u"");
    // The spreadsheet choice is kept as the user left it.
    EXPECT_EQ(page.calc, 1);
    EXPECT_EQ(state.changedMark, 1);
}

} // namespace
