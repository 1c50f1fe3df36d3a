#pragma once
// A file made whole in one open, for folders a program fills alone.
#include <string_view>

#include "platform/UnicodeString.h"

namespace plat {

// Creates `path` holding `bytes` by one exclusive open, its name as given (no
// look for other spellings) and without a sync: for a folder that this
// process has just made and that no one reads before it is done, where a
// name may show short for a moment. EEXIST when the name is taken. Counts
// for InjectWriteFault.
int CreateNewFile(UnicodeStringView path, std::string_view bytes);

} // namespace plat
