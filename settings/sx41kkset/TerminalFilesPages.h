#pragma once
// The page models of "書誌登録の端末設定" and "書誌検索の端末設定" and this
// PC's cataloguing and search terminal settings files behind them.
#include <array>
#include <optional>
#include "platform/StringList.h"
#include "platform/UnicodeString.h"
#include "settings/TerminalFilesStore.h"

namespace sx {

// ---- cataloguing terminal ---------------------------------------------------

// Item captions of the page's lists, in item order.
const std::array<const char16_t*, 4>& WebDataRangeItems(); // CBwebdatahani
const std::array<const char16_t*, 5>& BookMarkItems();     // CBtosyoauto

struct CatalogTerminalPage {
    bool autoKobetuLoad = false; // 1 CBautokobetuload
    bool ndlKensaku = false;     // 2 CBndlkensaku
    bool school = false;         // 3 CBschool
    bool sintyaku = false;       // 4 CBsintyaku
    bool kobetuKanch = false;    // 5 CBkobetukanch
    bool kobetuHokan = false;    // 6 CBkobetuhokan
    bool hurigana = false;       // 7 CBhurigana
    bool bunE = false;           // 8 CBbunE "Ｅ→726.6" (first of the flag)
    bool bunC = false;           // 8 CBbunC "Ｃ→726.1" (second)
    int webDataRange = 3;        // 9 CBwebdatahani item (the list is disabled; always 3)
    int bookMark = -1;           // 10 CBtosyoauto item, -1 nothing chosen
    bool chuwagaki = false;      // 11 CBchuwagaki
    bool webDataRangeEnabled = false;

    // Key 10 as read, written back when no item is chosen (nullopt: no line was read).
    std::optional<int> bookMarkRead;
    int readError = 0; // the file could not be read at start: its errno; no save
};

plat::TStringList BuildCatalogTerminalLines(const CatalogTerminalPage& page);
void FillCatalogTerminalPage(const plat::TStringList& lines, CatalogTerminalPage& page);

// 0 read (a missing file is created with the defaults first), -1 still
// missing, kPageFileUnreadable when it cannot be read (its file error shown,
// the page's readError set).
int ReadCatalogTerminalEnv(CatalogTerminalPage& page);
// 0, or the errno of the failed write, or of the read at start when the file
// could not be read then (its file error shown again, nothing written).
int WriteCatalogTerminalEnv(const CatalogTerminalPage& page);

// ---- search terminal --------------------------------------------------------

const std::array<const char16_t*, 5>& MaxHitItems();    // CBmaxhitnum
const std::array<const char16_t*, 7>& MatchItems();     // CBittido
const std::array<const char16_t*, 2>& StartModeItems(); // CBkidoumode

// One column of switches: index search (the controls without an ending) or
// full-text search (the same names with the ending 2).
struct SearchSwitches {
    bool ruigo = false;     // 4  CBruigo       類語検索
    bool autoSplit = false; // 6  CBauto        自動区切り
    bool tango = false;     // 7  CBtango       単語区切り
    bool mono = false;      // 8  CBmono        １語の検索キー
    bool kanaTango = false; // 9  CBkanatango_zisyo
    bool hukugou = false;   // 10 CBhukugou_zisyo
    bool tankanji = false;  // 11 CBtankanji_zisyo
    bool kana = false;      // 12 CBkana        カナ拡張検索
    bool operator==(const SearchSwitches&) const = default;
};

struct SearchTerminalPage {
    UnicodeString maxHitText; // 1 CBmaxhitnum's text ("1000冊", "制限なし", "５００冊")
    UnicodeString matchText;  // 2 CBittido's text ("30％以上", "すべて")
    int startMode = -1;       // 3 CBkidoumode item, -1 nothing chosen
    SearchSwitches index;     // first of each pair
    SearchSwitches fullText;  // second of each pair
    bool zenKobetu = false;   // 5 CBzenKobetu (full-text only)

    std::optional<int> startModeRead; // key 3 as read
    int readError = 0;                // the file could not be read at start: its errno; no save
};

plat::TStringList BuildSearchTerminalLines(const SearchTerminalPage& page);
void FillSearchTerminalPage(const plat::TStringList& lines, SearchTerminalPage& page);

// The number a list text begins with, in ASCII or full-width digits; 0 when none.
int LeadingCount(UnicodeStringView text);
// What the page shows for a stored count or percent.
UnicodeString MaxHitText(int count);
UnicodeString MatchText(int percent);

// As the cataloguing file's pair above.
int ReadSearchTerminalEnv(SearchTerminalPage& page);
int WriteSearchTerminalEnv(const SearchTerminalPage& page);

} // namespace sx
