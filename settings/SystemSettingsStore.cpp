/*
 * Supplies the ten starting lines of the system file and rewrites a single line of it through
 * KeyedLineFile, which is handed the path, the lock and a callback that makes the edit.
 */
#include "settings/SystemSettingsStore.h"

#include "settings/KeyedLineFile.h"

namespace sx {

const std::vector<UnicodeString>& SystemEnvDefaultLines()
{
    static const std::vector<UnicodeString> lines{u"1,1,",
                                                  u"2,0,",
                                                  u"3,0,5,",
                                                  u"4,0,10,1,1,2,3,5,6,0,0,0,0,0",
                                                  u"5,0,10,1,1,1,1,2,3,5,2,7,4,0,",
                                                  u"6,3,",
                                                  u"7,1,",
                                                  u"8,6,",
                                                  u"9,1,",
                                                  u"10,0,"};
    return lines;
}

int RewriteSystemLine(int key, UnicodeStringView line, int owner, int lockMode)
{
    // The callback holds `key` and `line` by reference, so the text behind `line` must stay alive
    // until Update returns; Update's result is passed on unchanged.
    return KeyedLineFile::Update(kSystemSettingsPath, SettingsLock::Shared(kSystemEnvLockName, owner, lockMode),
                                 [&](KeyedLineFile& file) { file.SetLine(key, line); });
}

} // namespace sx
