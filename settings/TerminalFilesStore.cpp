/*
 * Builds the starting lines of the two terminal files as fresh lists, and packs two switches into
 * one decimal value or unpacks them again.
 */
#include "settings/TerminalFilesStore.h"

namespace sx {
namespace {

plat::TStringList Lines(std::initializer_list<const char16_t*> lines)
{
    plat::TStringList list;
    for (const char16_t* line : lines)
        list.Add(line);
    return list;
}

int Bit(bool on)
{
    return on ? 1 : 0;
}

} // namespace

int TwoDigitFlag(bool first, bool second)
{
    // Only the first switch on gives 10 * 1 + 0 = 10; only the second gives 0 + 1 = 1.
    return 10 * Bit(first) + Bit(second);
}

void SplitTwoDigitFlag(int value, bool& first, bool& second)
{
    first = value == 11 || value == 10;
    second = value == 11 || value == 1;
}

void SplitTwoDigitFlag(int value, bool& first, bool& second, bool otherGivesBoth)
{
    // The plain split gives neither for a value such as 5; only such unlisted values are then
    // turned into both, so 0 still means neither.
    SplitTwoDigitFlag(value, first, second);
    if (otherGivesBoth && value != 0 && value != 1 && value != 10 && value != 11)
        first = second = true;
}

plat::TStringList CatalogTerminalDefaultLines(CatalogTerminalVariant variant)
{
    if (variant == CatalogTerminalVariant::SettingsStore)
        return CatalogTerminalDefaultLines();
    // Differs from the settings store's set at keys 5, 8, 10 and 11.
    return Lines({u"1,1", u"2,1", u"3,0", u"4,1", u"5,1", u"6,1", u"7,0", u"8,11", u"9,3", u"10,2", u"11,1"});
}

plat::TStringList CatalogTerminalDefaultLines()
{
    return Lines({u"1,1", u"2,1", u"3,0", u"4,1", u"5,0", u"6,1", u"7,0", u"8,1", u"9,3", u"10,1", u"11,0"});
}

plat::TStringList SearchTerminalDefaultLines()
{
    return Lines(
        {u"1,1000", u"2,30", u"3,0", u"4,0", u"5,0", u"6,11", u"7,0", u"8,0", u"9,11", u"10,11", u"11,0", u"12,0"});
}

} // namespace sx
