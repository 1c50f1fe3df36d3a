/*
 * Opens the file behind a settings page and, when an earlier read failed, stands in for its writer
 * by reporting the error again.
 */
#include "settings/PageFiles.h"

#include "common/LockFiles.h"
#include "settings/KeyedLineFile.h"

namespace sx {

int LoadOrCreatePageFile(UnicodeStringView systemPath, const std::vector<UnicodeString>& defaults,
                         plat::TStringList& lines, int& readError)
{
    KeyedLineFile file(systemPath);
    // Only an unreadable file sets readError; a missing one returns -1 and does not block a later
    // save.
    switch (file.ReadOrCreate(defaults)) {
    case SettingsFileState::Unreadable: readError = file.Error(); return kPageFileUnreadable;
    case SettingsFileState::Missing: return -1;
    case SettingsFileState::Read: break;
    }
    lines = file.Lines();
    return 0;
}

int RefuseUnreadFile(UnicodeStringView systemPath, int readError)
{
    ShowFileError(systemPath, readError, false);
    return readError;
}

} // namespace sx
