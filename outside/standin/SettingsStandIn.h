#pragma once
// What the stand-ins of the school, system and terminal settings programs
// share: started as their menu, they give a missing settings file the
// defaults of the settings store's writer and end.
#include <vector>
#include "platform/UnicodeString.h"

namespace outside {

enum : int { StandInDone = 0, StandInNotItsMenu = 2, StandInFileError = 3 };

// `path` is created holding `lines` (CP932, CR LF) only when it does not
// exist; an existing file is never touched, even one another PC creates at
// the same moment. 0, or the errno of a name that exists but cannot be read
// (left as it is) or of the failed create.
int CreateIfMissing(UnicodeStringView path, const std::vector<UnicodeString>& lines);

// The entry of a stand-in that does nothing else: StandInDone when the first
// word is `menu` (a mode word after it is ignored), else StandInNotItsMenu
// with a line on stderr.
int RunMenuStandIn(int argc, char** argv, int menu, const char* program);

// The entry: the first word must be `menu`; a mode word after it is ignored.
int RunSettingsStandIn(int argc, char** argv, int menu, const char* program, UnicodeStringView path,
                       const std::vector<UnicodeString>& lines);

} // namespace outside
