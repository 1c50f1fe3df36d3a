#pragma once
// The school page of the easy settings window and the shared school settings
// file behind it (\SHELVXGYO\SXI\school41.txt): number, name, grades, classes
// per grade, pupils per class. Written whole under the lock "school".
#include <vector>
#include "platform/StringList.h"
#include "platform/UnicodeString.h"
#include "settings/SchoolSettingsStore.h"
#include "settings/sx41kkset/EasySettingsCommon.h"
#include "settings/sx41kkset/EnvGrid.h"

namespace sx {

// What the school page's edits hold, as typed.
struct SchoolPage {
    UnicodeString schoolnum;  // Eschoolnum "1.学校番号："
    UnicodeString schoolname; // Eschoolname "2.学校名（図書館名）："
    UnicodeString gakunen;    // Egakunen "3.学年数："
    UnicodeString kumi;       // Ekumi "4.１学年の組数："
    UnicodeString ninzuu;     // Eninzuu "5.１クラスの人数："
    int readError = 0;        // the file could not be read at start: its errno; no save
};

inline constexpr const char16_t* kInvalidValueMessage = u"不正な値です！";

// 0 read, -1 missing even after the silent attempt to create it,
// kPageFileUnreadable when it cannot be read (its file error shown, the
// page's readError set). Fills the page, grid rows 100+key and the state's
// school number.
int ReadSchoolEnv(EnvGrid& grid, EasySettingsState& state, SchoolPage& page);
void ReadSchoolEnv(const plat::TStringList& lines, EnvGrid& grid, EasySettingsState& state, SchoolPage& page);

// Lines 1..5 as "key,value", no final comma; an empty edit drops its line.
plat::TStringList BuildSchoolEnvLines(EnvGrid& grid, const SchoolPage& page);

// 0 written (or nothing to write: every edit empty, the old file stays);
// -3 the lock was not obtained (message shown, file untouched); otherwise
// the errno of the failed write, or of the read at start when the file could
// not be read then (nothing written). The lock is released after the attempt.
int WriteSchoolEnv(EnvGrid& grid, EasySettingsState& state, const SchoolPage& page);

// The Enter check of Ekumi: the leading number must lie in 1..20, else the
// window shows kInvalidValueMessage and keeps the focus.
bool ClassesPerGradeAccepted(UnicodeStringView text);

} // namespace sx
