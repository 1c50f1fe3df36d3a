#pragma once
// What the stand-ins of the outside programs share: the check of the menu
// number they are started with, a record of each start for the tests that
// drive their callers, and, for the school, system and terminal settings
// programs, a missing settings file given the defaults of the settings
// store's writer.
#include <initializer_list>
#include <vector>
#include "platform/UnicodeString.h"

namespace outside {

enum : int { StandInDone = 0, StandInNotItsMenu = 2, StandInFileError = 3 };

// The file each start is recorded in, when set: a Linux path.
inline constexpr const char* kRecordVariable = "SHELVIX_STANDIN_RECORD";

// `path` is created holding `lines` (CP932, CR LF) only when it does not
// exist; an existing file is never touched, even one another PC creates at
// the same moment. 0, or the errno of a name that exists but cannot be read
// (left as it is) or of the failed create.
int CreateIfMissing(UnicodeStringView path, const std::vector<UnicodeString>& lines);

// Appends one line to the file $SHELVIX_STANDIN_RECORD names (nothing when
// unset or empty): `program` and the arguments, each after a blank. Callers
// split their one argument string at blanks, so the line gives it back.
// 0, or the errno of the failed append.
int RecordStart(int argc, char** argv, const char* program);

// The entry of a stand-in: StandInDone when the first word is one of `menus`
// (a mode word after it is ignored), else StandInNotItsMenu with a line on
// stderr. Either way the start is recorded first.
int RunMenuStandIn(int argc, char** argv, std::initializer_list<int> menus, const char* program);
inline int RunMenuStandIn(int argc, char** argv, int menu, const char* program)
{
    return RunMenuStandIn(argc, argv, {menu}, program);
}

// The entry: the first word must be `menu`; a mode word after it is ignored.
int RunSettingsStandIn(int argc, char** argv, int menu, const char* program, UnicodeStringView path,
                       const std::vector<UnicodeString>& lines);

} // namespace outside
