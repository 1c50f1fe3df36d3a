#pragma once
// The shared system settings file (\SHELVXGYO\SXI\wsysenv41.txt) as its
// writers see it: the lines a missing file receives, the lock every writer
// takes, and the one-line rewrite of the programs that change a single line.
#include <vector>
#include "common/SystemSettings.h"
#include "platform/UnicodeString.h"
#include "settings/KeyedLineFile.h"

namespace sx {

inline constexpr const char16_t* kSystemEnvLockName = u"wsysenv";

// The ten lines a missing file receives.
const std::vector<UnicodeString>& SystemEnvDefaultLines();

// Replaces line `key` of the file (appended when it has none) by `line`,
// under the lock "wsysenv" for `owner` when `lockMode` is above 0; every other
// line stays as it is in the file then. The file must exist: a missing one
// is not created. 0; kSettingsLockRefused; kSettingsFileMissing; or an errno
// (an unreadable file shows its file error).
int RewriteSystemLine(int key, UnicodeStringView line, int owner, int lockMode);

} // namespace sx
