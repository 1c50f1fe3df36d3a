/*
 * Holds the lines a missing settings file is created with, as "key,value" text built once on first
 * use.
 */
#include "settings/LendingRulesStore.h"

namespace sx {

const std::vector<UnicodeString>& LendingRulesDefaultLines()
{
    static const std::vector<UnicodeString> lines{
        u"1,3",          u"2,10",        u"3,0",  u"4,3",  u"5,14", u"6,14", u"7,14", u"8,4",  u"9,7/12,8/31",
        u"10,12/12,1/7", u"11,3/12,4/7", u"12,3", u"13,0", u"14,0", u"15,4", u"16,0", u"17,0", u"18,0"};
    return lines;
}

// Keep a line for each key from 1 to 19: with missingKeysFromDefaults these lines also fill gaps
// in an existing rules file, not just a new one.
const std::vector<UnicodeString>& LendingEditorDefaultLines()
{
    static const std::vector<UnicodeString> lines{
        u"1,3",          u"2,10",        u"3,0",  u"4,3",  u"5,14", u"6,14", u"7,14", u"8,4",  u"9,7/12,8/31",
        u"10,12/12,1/7", u"11,3/12,4/7", u"12,0", u"13,0", u"14,0", u"15,0", u"16,0", u"17,0", u"18,0", u"19,0"};
    return lines;
}

const std::vector<UnicodeString>& DeskTerminalDefaultLines()
{
    static const std::vector<UnicodeString> lines{u"1,4", u"2,0,0,0,0", u"3,0", u"4,0,0,0,0,0,0"};
    return lines;
}

} // namespace sx
