/*
 * Keeps the one menu identity of the running program, beside two fixed program tables.
 * MakeIdentity fills an identity from the caller's build data and the first table but does not
 * store it; Identity shows it once InitMenuIdentity has been given it. The second table stands
 * apart and turns a menu number into a program file.
 */
#include "common/MenuIdentity.h"
#include "common/GlobalState.h"

#include <optional>

namespace sx {
namespace {

// Registration happens once, on the first call. Every access goes through the reference
// RegisteredGlobal returned, so new code should not use `identity` directly.
std::optional<MenuIdentity>& Current()
{
    static std::optional<MenuIdentity> identity;
    static std::optional<MenuIdentity>& registered = RegisteredGlobal(identity);
    return registered;
}

const ProgramTableEntry kDelivered[] = {
    {u"sx41kantan", 1, u"sx41kantan", false, false},
    {u"sx41kensakumenu", 3, u"sx41kensakumenu", true, false},
    {u"sx41kidoutanmatu", 10, u"sx41kidoutanmatu", false, true},
    {u"sx41kset", 17, u"sx41kankyou", false, true},
    {u"sx41kobetuenv", 18, u"sx41kobetu", false, true},
    {u"sx41ktoukei", 32, u"sx41ktoukei", false, true},
    {u"sx41init", 38, u"sx41init", false, true},
    {u"sx41logeturan", 42, u"sx41logeturan", false, true},
    {u"sx41info", 43, u"sx41info", false, true},
    {u"sx41inport", 45, u"sx41inport", false, true},
    {u"sx41kztou", 48, u"sx41kztou", false, true},
    {u"sx41kcounter", 49, u"sx41counter", false, true},
    {u"sx41kuser", 51, u"sx41kuser", false, true},
    {u"sx41ktien", 52, u"sx41ktien", false, true},
    {u"sx41kkset", 53, u"sx41kkset", false, true},
    {u"sx41kasienv", 58, u"sx41kasienv", false, true},
    {u"sx4koukai", -1, u"sx41koukai", false, false},
};

struct OutsideEntry {
    int menuNumber;
    const char16_t* programFile;
};
const OutsideEntry kOutside[] = {
    {4, u"sx41helpcenter"},  {5, u"sx41menuindex"},     {12, u"sx41dialy"},      {13, u"sx41message"},
    {14, u"sx41school"},     {15, u"sx41system"},       {16, u"sx41tanmatu"},    {19, u"sx41ztouroku"},
    {23, u"sx41skensaku"},   {26, u"sx41zhaiki"},       {28, u"sx41mkindex"},    {30, u"sx41counter"},
    {33, u"sx41user"},       {35, u"sx41sougo"},        {36, u"sx41yosan"},      {37, u"sx41hat"},
    {44, u"sx41webkensaku"}, {47, u"sx41barcode"},      {56, u"sx41ztksyuukei"}, {57, u"sx41datamente"},
    {59, u"sx41ninsyou"},    {64, u"sx41chkasikiroku"}, {65, u"sx41upuser"},     {66, u"sx41notice"},
    {100, u"sx41category"},
};

} // namespace

void InitMenuIdentity(const MenuIdentity& identity)
{
    Current() = identity;
}
void FreeMenuIdentity()
{
    Current().reset();
}

// The reference points into the stored identity and is dead after FreeMenuIdentity, so fetch it
// anew rather than keep it. With nothing stored, a default-made identity comes back.
const MenuIdentity& Identity()
{
    static const MenuIdentity empty;
    return Current() ? *Current() : empty;
}

// The entry belongs to the static table and is not the caller's to free; null means the program is
// not listed.
const ProgramTableEntry* FindDeliveredProgram(UnicodeStringView programFile)
{
    for (const auto& entry : kDelivered)
        if (programFile == entry.programFile)
            return &entry;
    return nullptr;
}

// Numbers of kDelivered are not looked up here: 3 gives an empty name, 4 gives sx41helpcenter.
UnicodeString OutsideProgramFile(int menuNumber)
{
    for (const auto& entry : kOutside)
        if (entry.menuNumber == menuNumber)
            return entry.programFile;
    return {};
}

MenuIdentity MakeIdentity(UnicodeStringView programFile, int buildNumber, UnicodeStringView buildDate,
                          UnicodeStringView title)
{
    MenuIdentity id;
    id.programFile = UnicodeString(programFile);
    id.buildNumber = buildNumber;
    id.buildTag = u"BBLD1" + plat::IntToStrZ(buildNumber, 3) + u"," + UnicodeString(buildDate) + u"$";
    id.title = UnicodeString(title);
    // Stands for a program the table does not list; its other table fields keep their defaults.
    id.mutexName = id.programFile;
    if (const auto* entry = FindDeliveredProgram(programFile)) {
        // The -1 of sx4koukai becomes 0 here.
        id.menuNumber = entry->menuNumber < 0 ? 0 : entry->menuNumber;
        id.mutexName = entry->mutexName;
        id.silentSecondStart = entry->silentSecondStart;
        id.checksMenuNumber = entry->checksMenuNumber;
    }
    // Has to follow the lookup, which may have just set menuNumber.
    id.menuNumberText = plat::IntToStrZ(id.menuNumber, 3);
    return id;
}

} // namespace sx
