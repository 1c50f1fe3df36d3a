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
// The same; any other value gives both when `otherGivesBoth` (the cataloguing
// program checks both boxes first and unchecks only for 0, 1 and 10).
void SplitTwoDigitFlag(int value, bool& first, bool& second, bool otherGivesBoth);

// The default lines a missing file gets, in key order.
plat::TStringList CatalogTerminalDefaultLines();
// Whose defaults a missing cataloguing file gets: the settings store's, or
// the cataloguing program's own (it creates the file when it finds none).
enum class CatalogTerminalVariant { SettingsStore, CataloguingProgram };
plat::TStringList CatalogTerminalDefaultLines(CatalogTerminalVariant variant);
plat::TStringList SearchTerminalDefaultLines();

} // namespace sx
