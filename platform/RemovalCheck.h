#pragma once
// Removals that stay inside the data tree (implemented with the file layer,
// platform/FileNames.cpp).
#include "platform/UnicodeString.h"

namespace plat {

// The check before a removal: `path` must lie strictly inside `root` (both
// system paths) and be reached from there through real folders only, the
// path itself no link either, so that a planted link can never carry a
// removal out of the tree. 0 when it does; EXDEV when the path is the root,
// above it or beside it (a ".." in the path counts so); ELOOP when a
// component below the root is a link. A component that does not exist ends
// the look: nothing past it can be removed.
int CheckInsideRoot(UnicodeStringView path, UnicodeStringView root);
// CheckInsideRoot against the data drive root.
int CheckInsideDataRoot(UnicodeStringView path);
// RemoveTree and DeleteFile of a path that CheckInsideDataRoot accepts; its
// refusal otherwise, nothing touched. For tests, RemoveTreeInDataRoot counts
// as a write-like operation of InjectWriteFault (the failure of a removal that
// rights cannot bring about when the tests run as root).
int RemoveTreeInDataRoot(UnicodeStringView path);
int DeleteFileInDataRoot(UnicodeStringView path);

} // namespace plat
