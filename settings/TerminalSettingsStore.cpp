#include "settings/TerminalSettingsStore.h"

namespace sx {

const std::vector<UnicodeString>& TerminalEnvDefaultLines()
{
    // The main terminal, starting the easy launch menu (start menu 1), everything else off.
    static const std::vector<UnicodeString> lines{u"1,0", u"2,1", u"3,0", u"4,0", u"5,0",
                                                  u"6,0", u"7,0", u"8,0", u"9,0"};
    return lines;
}

} // namespace sx
