#pragma once
// For the file layer, and for an update that resolves its file once for its
// read and its write: the fast resolution of a path that an operation is
// about to use. Remembered folders are taken without their stat and the last
// component as given; when the operation then finds nothing, the file layer
// resolves the path in full (ResolvePath) and tries once more. So an existing
// file costs no look beyond the operation itself, and a renamed or recreated
// folder is still found.
#include <sys/stat.h>

#include <filesystem>
#include "platform/UnicodeString.h"

namespace plat {

// `settled`: a full resolution would give the same path (a Linux path, or
// folders looked at just now and a last component with one spelling only),
// so the first try is the last.
std::filesystem::path ResolvePathForOpen(UnicodeStringView systemPath, bool& settled);

// The target of an exclusive create: its name may be taken in any spelling,
// so the folder (remembered ones trusted) is looked through once for it; the
// name as given when none is there. `seen`: the look found the name taken. A
// folder that cannot be looked through is resolved in full (ResolvePath).
std::filesystem::path ResolvePathForCreate(UnicodeStringView systemPath, bool& seen);

// The full resolution of a path whose last component is used as given (a
// name every program spells one way): the folders are looked at as
// ResolvePath does, the name itself is never matched in another case.
std::filesystem::path ResolvePathNameAsGiven(UnicodeStringView systemPath);

// A look through a folder that found a name in no spelling stands while the
// folder is as it was then. Our own temporary file, made in `folder` between
// the statuses `before` and `after` (its stat right before and right after),
// leaves such a look standing; a folder changed otherwise drops it.
bool RemembersMissingNamesIn(const std::filesystem::path& folder);
void NoteOwnTempFile(const std::filesystem::path& folder, const struct stat& before, const struct stat& after);

} // namespace plat
