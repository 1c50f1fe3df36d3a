/*
 * Supplies the starting lines of the school file as one shared list.
 */
#include "settings/SchoolSettingsStore.h"

namespace sx {

const std::vector<UnicodeString>& SchoolEnvDefaultLines()
{
    static const std::vector<UnicodeString> lines{u"1,1", u"2,学校名未入力", u"3,3", u"4,10", u"5,50"};
    return lines;
}

} // namespace sx
