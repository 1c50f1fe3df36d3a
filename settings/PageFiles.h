#pragma once
// What the settings programs' page readers and writers share about the file
// behind a page: a missing file created from its defaults, and a file that
// exists but could not be read kept from being saved over.
#include <vector>
#include "platform/StringList.h"
#include "platform/UnicodeString.h"

namespace sx {

// A page reader's result for a file that exists but cannot be read (missing is -1).
inline constexpr int kPageFileUnreadable = -2;

// Reads a page's file, first creating it from `defaults` when missing: 0;
// -1 still missing; kPageFileUnreadable with `readError` set (its file error
// shown). `lines` is left alone unless the file was read.
int LoadOrCreatePageFile(UnicodeStringView systemPath, const std::vector<UnicodeString>& defaults,
                         plat::TStringList& lines, int& readError);

// A page writer's step for a page whose file could not be read at start: the
// file error again, and the read errno as the writer's result. Nothing is
// written, so a file that could not be read is never replaced by a page that
// does not show it.
int RefuseUnreadFile(UnicodeStringView systemPath, int readError);

} // namespace sx
