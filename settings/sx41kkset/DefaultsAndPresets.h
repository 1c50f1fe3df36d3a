#pragma once
// "標準設定に戻す" of five pages and the eight search presets. They change the
// page models only and set the changed mark; nothing is written until the
// page is saved. These standard values are not the defaults a missing file
// receives: those are the writers' own.
#include "settings/sx41kkset/BackupPanel.h"
#include "settings/sx41kkset/CounterPageStore.h"
#include "settings/sx41kkset/EasySettingsCommon.h"
#include "settings/sx41kkset/SystemPageStore.h"
#include "settings/sx41kkset/TerminalFilesPages.h"
#include "settings/sx41kkset/TerminalPageStore.h"

namespace sx {

// LsetdefaultSystemClick: both barcode formats back to "0,標準10桁" with the
// standard ten-digit layouts, without the custom-format check; CBrefman stays.
void SetSystemStandard(SystemPage& page, EasySettingsState& state);
// LsetdefaultZousyoClick
void SetCatalogTerminalStandard(CatalogTerminalPage& page, EasySettingsState& state);
// LsetdefalutKensakuClick
void SetSearchTerminalStandard(SearchTerminalPage& page, EasySettingsState& state);
// LsetdefaultCounterClick: the class-name option stays.
void SetCounterStandard(CounterPage& page, EasySettingsState& state);
// LsetdefaultOtherClick: the backup switch off (its click disables the
// backup controls), no set, the drive row emptied; CBcalc stays.
void SetOtherTerminalStandard(TerminalPage& page, BackupPanel& panel, EasySettingsState& state);

enum class SearchPreset {
    Normal,    // "自動区切りで検索（標準）"  LsetInNormal / LsetZenNormal
    Simple,    // "最も単純に検索する"        LsetInTan / LsetZenTan
    Max,       // "検索幅を広げ最大限の検索を行う" LsetInMax / LsetZenMax
    Separator, // "区切り記号のみで分割"      LsetInKugiri / LsetZenKugiri
};
enum class SearchColumn { Index, FullText };

// The switches a preset gives one column; `zenKobetu` what it gives CBzenKobetu
// (the full-text presets only set it).
SearchSwitches PresetSwitches(SearchPreset preset, bool& zenKobetu);
void ApplySearchPreset(SearchTerminalPage& page, EasySettingsState& state, SearchColumn column, SearchPreset preset);
// The preset of a link name ("LsetInMax", "LsetZenKugiri"); false for another name.
bool SearchPresetOfLink(UnicodeStringView linkName, SearchColumn& column, SearchPreset& preset);

} // namespace sx
