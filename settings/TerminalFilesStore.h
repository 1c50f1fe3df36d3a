#pragma once
// This PC's cataloguing and search terminal settings files as their writers
// see them: paths, the lines a missing file receives from the settings store,
// and the two-digit flags that pair two switches in one value. Per PC, so
// written without a lock.
#include "platform/StringList.h"
#include "platform/UnicodeString.h"

namespace sx {

inline constexpr const char16_t* kCatalogTerminalPath = u"C:\\SX41LENV\\wtanmatu_zousyo.txt";
inline constexpr const char16_t* kSearchTerminalPath = u"C:\\SX41LENV\\wtanmatu_skensaku.txt";

// 10 x first + second: "11", "10", "1", "0".
int TwoDigitFlag(bool first, bool second);
// Any value other than 0, 1, 10 or 11 gives neither.
void SplitTwoDigitFlag(int value, bool& first, bool& second);

// The default lines a missing file gets, in key order.
plat::TStringList CatalogTerminalDefaultLines();
plat::TStringList SearchTerminalDefaultLines();

} // namespace sx
