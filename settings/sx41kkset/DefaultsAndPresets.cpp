/*
 * Fills the settings pages with their standard values and applies the search presets. The
 * functions change only the page models and set the changed mark; nothing reaches a file until the
 * page is saved. A preset goes from a link's name to a column and preset, then to a set of
 * switches, and ApplySearchPreset puts that set into one of the two columns. Texts must read as
 * the list items do, since several fields hold the item's text and not its position.
 */
#include "settings/sx41kkset/DefaultsAndPresets.h"

#include <iterator>

namespace sx {

void SetSystemStandard(SystemPage& page, EasySettingsState& state)
{
    page.menuninsyou = true;
    page.zyuuhuku = 0; // "すべて許可"
    page.haita = 0;    // "単端末運用"
    page.matizikan = u"5";
    // Written directly and not through SetBookBarcodeLayout: the values are those of standard mode
    // 0, but the last field is also set to 0, which the setter would leave alone. List index and
    // remembered mode must be set together, or a refused choice would return to the wrong entry.
    BarcodeFormatPage& barcode = page.barcode;
    barcode.zousyobar = 0;
    barcode.zousyobarTag = 0;
    // Lbkzenketa .. Lbkcustumnum of the standard ten digits.
    const char16_t* book[] = {u"10", u"1", u"1", u"2", u"3", u"5", u"6", u"0"};
    for (std::size_t i = 0; i < std::size(book); ++i)
        barcode.bookLayout[i] = book[i];
    barcode.userbar = 0;
    barcode.userbarTag = 0;
    // Luszenketa .. Luscustumnum; the kind digits after them stay.
    const char16_t* user[] = {u"10", u"1", u"1", u"1", u"1", u"2", u"3", u"5", u"2", u"7", u"4", u"0"};
    for (std::size_t i = 0; i < std::size(user); ++i)
        barcode.userLayout[i] = user[i];
    page.syozou = 3;   // "３,可能な全てのデータ"
    page.webcomm = 1;  // "通信しない"
    page.bar56 = 2;    // "6,末尾6桁を資料番号とする"
    page.automenu = 1; // "確認しない"
    state.changedMark = 1;
}

void SetCatalogTerminalStandard(CatalogTerminalPage& page, EasySettingsState& state)
{
    page.autoKobetuLoad = true;
    page.ndlKensaku = true;
    page.school = false;
    page.sintyaku = true;
    page.kobetuKanch = true;
    page.kobetuHokan = true;
    page.hurigana = false;
    page.bunE = true;
    page.bunC = true;
    page.webDataRange = 3;
    page.bookMark = 1;
    page.chuwagaki = false;
    state.changedMark = 1;
}

void SetSearchTerminalStandard(SearchTerminalPage& page, EasySettingsState& state)
{
    // Taken by position, so reordering or shortening either item list changes this default or
    // breaks the access.
    page.maxHitText = MaxHitItems()[2];
    page.matchText = MatchItems()[3];
    page.startMode = 0;
    // Turns on the same seven switches as the Max preset, for both columns alike.
    SearchSwitches all;
    all.ruigo = all.autoSplit = all.tango = all.mono = true;
    all.kanaTango = all.hukugou = all.tankanji = true;
    all.kana = false;
    page.index = all;
    page.fullText = all;
    page.zenKobetu = true;
    state.changedMark = 1;
}

void SetCounterStandard(CounterPage& page, EasySettingsState& state)
{
    // Limits and periods are held as text with their unit, not as numbers.
    page.seitokasimax1 = u"3 冊";
    page.seitokasimax2 = u"10 冊";
    page.syokukasimax = u"0 制限しない";
    page.gaibukasimax = u"3 冊";
    page.seitokikan = u"14 日";
    page.syokukikan = u"14 日";
    page.gaibukikan = u"7 日";
    page.yoyakukikan = u"4 日";
    page.natuSt = u"7/12";
    page.natuEd = u"8/31";
    // The winter period runs over the new year, so its end, 1/7, is earlier in the calendar than
    // its start.
    page.huyuSt = u"12/12";
    page.huyuEd = u"1/7";
    page.haruSt = u"3/12";
    page.haruEd = u"4/7";
    page.zassikikan = u"3 日";
    page.zassinewOK = false;  // "貸し出さない"
    page.mitourokuOK = false; // "貸し出さない"
    page.opacmode = 1;        // "登録する（NDLを検索）"
    page.satday = false;
    page.sougoOK = false;  // "起動しない"
    page.izitaiOK = false; // "利用しない"
    page.timer = 0;        // "使用しない"
    page.privacy.fill(false);
    page.kozinkasi = false;
    page.checks.fill(false);
    state.changedMark = 1;
}

void SetOtherTerminalStandard(TerminalPage& page, BackupPanel& panel, EasySettingsState& state)
{
    page.tanmatunum = 0; // "0,メイン端末"
    page.startmenu = 0;  // "カテゴリーメニュー"
    page.category = 0;   // "蔵書管理"
    page.toutch = false;
    page.tanninsyou = false;
    page.tokei = false;
    page.tanbkup = false;
    // Copies tanbkup to the enabled state of the panel and its lists, so it must come after
    // tanbkup is switched off.
    BackupSwitchClick(page, state);
    page.bkset = 0;
    // Empties only the row in the panel; the set files keep their schedules.
    ClearBackupSchedule(panel);
    page.pbksetEnabled = false;
    state.changedMark = 1;
}

SearchSwitches PresetSwitches(SearchPreset preset, bool& zenKobetu)
{
    // A preset only turns switches on; those it does not name keep the value a new SearchSwitches
    // has.
    SearchSwitches s;
    zenKobetu = false;
    switch (preset) {
    case SearchPreset::Normal: s.autoSplit = s.kanaTango = s.hukugou = true; break;
    case SearchPreset::Simple: s.autoSplit = s.tango = true; break;
    case SearchPreset::Max:
        s.ruigo = s.autoSplit = s.tango = s.mono = true;
        s.kanaTango = s.hukugou = s.tankanji = true;
        // Max is the only preset that sets this; the others hand back the false from above.
        zenKobetu = true;
        break;
    case SearchPreset::Separator: s.mono = s.tankanji = true; break;
    }
    return s;
}

void ApplySearchPreset(SearchTerminalPage& page, EasySettingsState& state, SearchColumn column, SearchPreset preset)
{
    bool zenKobetu = false;
    const SearchSwitches switches = PresetSwitches(preset, zenKobetu);
    // zenKobetu belongs to the full-text column, so a preset for the index column drops it and
    // leaves the page's value as it is.
    if (column == SearchColumn::Index) {
        page.index = switches;
    } else {
        // The whole set is replaced, so switches ticked by hand in this column are lost.
        page.fullText = switches;
        page.zenKobetu = zenKobetu;
    }
    state.changedMark = 1;
}

bool SearchPresetOfLink(UnicodeStringView linkName, SearchColumn& column, SearchPreset& preset)
{
    struct Link {
        const char16_t* name;
        SearchColumn column;
        SearchPreset preset;
    };
    static constexpr Link kLinks[] = {
        {u"LsetInNormal", SearchColumn::Index, SearchPreset::Normal},
        {u"LsetInTan", SearchColumn::Index, SearchPreset::Simple},
        {u"LsetInMax", SearchColumn::Index, SearchPreset::Max},
        {u"LsetInKugiri", SearchColumn::Index, SearchPreset::Separator},
        {u"LsetZenNormal", SearchColumn::FullText, SearchPreset::Normal},
        {u"LsetZenTan", SearchColumn::FullText, SearchPreset::Simple},
        {u"LsetZenMax", SearchColumn::FullText, SearchPreset::Max},
        {u"LsetZenKugiri", SearchColumn::FullText, SearchPreset::Separator},
    };
    // The whole name has to match. When none does, column and preset are left untouched, so a
    // caller must look at the result before using them.
    for (const Link& link : kLinks) {
        if (linkName == link.name) {
            column = link.column;
            preset = link.preset;
            return true;
        }
    }
    return false;
}

} // namespace sx
