#pragma once
// The system page of the easy settings window and the shared system settings
// file behind it (\SHELVXGYO\SXI\wsysenv41.txt): the program's reader, which
// creates a missing file with its defaults, and the writer, which rebuilds the
// whole file from the page under the lock "wsysenv".
#include <vector>
#include "platform/StringList.h"
#include "platform/UnicodeString.h"
#include "settings/SystemSettingsStore.h"
#include "settings/sx41kkset/BarcodeFormat.h"
#include "settings/sx41kkset/EasySettingsCommon.h"
#include "settings/sx41kkset/EnvGrid.h"

namespace sx {

inline constexpr const char16_t* kManualMenuCaption = u"このメニューのマニュアルを参照";
inline constexpr const char16_t* kWebMarkOff = u"◇";
inline constexpr const char16_t* kWebMarkOn = u"◆";

// Item captions of the system page's lists.
struct SystemPageItems {
    static const std::vector<UnicodeString>& Zyuuhuku();  // CBzyuuhuku
    static const std::vector<UnicodeString>& Haita();     // CBhaita
    static const std::vector<UnicodeString>& Matizikan(); // CBmatizikan: "1".."10", "20", "30"
    static const std::vector<UnicodeString>& Webcomm();   // CBwebcomm
    static const std::vector<UnicodeString>& Bar56();     // CBbar56: values 0, 5, 6
    static const std::vector<UnicodeString>& Automenu();  // CBautomenu
    static const std::vector<UnicodeString>& Refman();    // CBrefman
};

// What the system page's controls hold; list indexes are -1 for nothing chosen.
// The defaults are the window's design state.
struct SystemPage {
    bool menuninsyou = false;  // CBmenuninsyou "起動時に認証を要求する"
    int zyuuhuku = -1;         // CBzyuuhuku
    int haita = -1;            // CBhaita
    UnicodeString matizikan;   // CBmatizikan's text
    BarcodeFormatPage barcode; // CBzousyobar, CBuserbar and the hidden layout fields
    int syozou = 3;            // CBsyozou "３,可能な全てのデータ": shown disabled, not stored
    int webcomm = -1;          // CBwebcomm
    bool btestEnabled = true;  // Btest
    int bar56 = -1;            // CBbar56
    int automenu = -1;         // CBautomenu
    bool automenuEnabled = false;
    UnicodeString lidhttp = kWebMarkOff;            // Lidhttp
    int refman = -1;                                // CBrefman
    UnicodeString web1Caption = kManualMenuCaption; // WEB1
    int readError = 0;                              // the file could not be read at start: its errno; no save
};

// 0 read, -1 the file is missing even after the attempt to create it,
// kPageFileUnreadable when it exists but cannot be read (its file error shown,
// the page's readError set). Fills the page, the grid rows 1..99 and the
// state's lock mode, lock wait and flags. A created default file is logged
// (069) and announced.
int ReadSystemEnv(EnvGrid& grid, EasySettingsState& state, SystemPage& page);
// The same on lines already loaded (no file access, no message).
void ReadSystemEnv(const plat::TStringList& lines, EnvGrid& grid, EasySettingsState& state, SystemPage& page);

// Lines 1..10 in key order, every line ending with a comma; lines the page
// does not know are dropped. A list with nothing chosen writes the value the
// grid held (its line is left out when there was none).
plat::TStringList BuildSystemEnvLines(EnvGrid& grid, const SystemPage& page);

// 0 written; -1 the lock was not obtained (message shown, file untouched);
// otherwise the errno of the failed write (the old file stays), or of the
// read at start when the file could not be read then (its file error shown
// again, nothing written). The lock is taken when the lock mode read at start
// is above 0 and released after the attempt. Success clears the changed mark.
int WriteSystemEnv(EnvGrid& grid, EasySettingsState& state, const SystemPage& page);

} // namespace sx
