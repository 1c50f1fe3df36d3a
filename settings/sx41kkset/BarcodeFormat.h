#pragma once
// The book and user barcode formats of the system page (system settings lines
// 4 and 5): the standard layouts, the mode lists, the test scans. A custom
// layout read from the file is carried as text and written back unchanged;
// switching to the custom entry is another program's job.
#include <array>
#include <vector>
#include "platform/UnicodeString.h"
#include "settings/sx41kkset/EasySettingsCommon.h"
#include "settings/sx41kkset/EnvGrid.h"

namespace sx {

inline constexpr int kBookCustomMode = 4;
inline constexpr int kUserCustomMode = 3;

inline constexpr const char16_t* kCustomFormatMessage = u"カスタム設定は｛システム管理｝メニューで行って下さい。";
inline constexpr const char16_t* kUnrecognisedCodeMessage =
    u"Shelvix既定の形式とは認識できませんでした。カスタム設定が必要かも知れません。";
inline constexpr const char16_t* kBookTestCaption =
    u"使用する資料の登録番号のバーコードをスキャンすると、資料バーコード形式を検査できます。";
inline constexpr const char16_t* kUserTestCaption =
    u"使用する利用者IDのバーコードをスキャンすると、利用者バーコード形式を検査できます。";

// Items of CBzousyobar and CBuserbar.
const std::vector<UnicodeString>& BookBarcodeItems();
const std::vector<UnicodeString>& UserBarcodeItems();

// What the barcode part of the system page holds.
struct BarcodeFormatPage {
    int zousyobar = 0;    // CBzousyobar item index (design: entry 0)
    int zousyobarTag = 0; // the mode last applied
    // Fields 2..9: Lbkzenketa, Lbksyust, Lbksyulen, Lbkkanst, Lbkkanlen, Lbkbanst, Lbkbanlen, Lbkcustumnum.
    std::array<UnicodeString, 8> bookLayout;
    std::vector<UnicodeString> bookFurther; // fields 10 on, as read

    int userbar = -1; // CBuserbar item index (design: none chosen)
    int userbarTag = -1;
    // Fields 2..17: Luszenketa, Lussyust, Lussyulen, Lussikist, Lussikilen,
    // Luskanst, Luskanlen, Lusnenst, Lusnenlen, Lusbanst, Lusbanlen,
    // Luscustumnum, Lussyubetu, Lusseito, Lussyoku, Lusippan.
    std::array<UnicodeString, 16> userLayout;
};

// A standard layout into the layout fields (book 2..8, user 2..12; the later
// fields stay), remembered as the mode, changed mark set: 0. Any other mode
// (the custom entry, or no standard one): nothing changes, -1.
int SetBookBarcodeLayout(BarcodeFormatPage& page, EasySettingsState& state, int mode);
int SetUserBarcodeLayout(BarcodeFormatPage& page, EasySettingsState& state, int mode);

// CBzousyobarChange / CBuserbarChange: the list now shows `index`. A custom
// (or unknown) entry is refused with its message and the list goes back to
// the remembered mode. True when a standard layout was applied.
bool CBzousyobarChange(BarcodeFormatPage& page, EasySettingsState& state, int index);
bool CBuserbarChange(BarcodeFormatPage& page, EasySettingsState& state, int index);

// The standard mode a scanned code fits, -1 when none.
int DetectBookBarcodeMode(UnicodeStringView code, int schoolNumber);
int DetectUserBarcodeMode(UnicodeStringView code, int schoolNumber);

// EtestBKbarKeyPress / EtestIDbarKeyPress on Enter: a recognised code selects
// and applies its mode; otherwise the message, nothing changes. The mode, or -1.
int TestBookBarcode(BarcodeFormatPage& page, EasySettingsState& state, UnicodeStringView code);
int TestUserBarcode(BarcodeFormatPage& page, EasySettingsState& state, UnicodeStringView code);

// Lines 4 and 5 from the grid rows the system reader filled (an empty field
// inside a line already "0"). An absent row leaves that part of the page alone.
void ReadBarcodeLines(const EnvGrid& grid, BarcodeFormatPage& page);
// Lines 4 and 5 into their emptied grid rows. A list with nothing chosen puts
// back the mode the row held before (`previousBookMode`, `previousUserMode`;
// empty: the line is left out).
void WriteBarcodeLines(EnvGrid& grid, const BarcodeFormatPage& page, UnicodeStringView previousBookMode,
                       UnicodeStringView previousUserMode);

} // namespace sx
