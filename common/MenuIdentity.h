#pragma once
// Who this program is: its build, menu number, title and single-instance name.
#include <array>
#include "platform/UnicodeString.h"

namespace sx {

struct MenuIdentity {
    UnicodeString programFile;    // "sx41kkset" (no ".exe")
    UnicodeString buildTag;       // "BBLD1" + build + "," + yyyy/mm/dd + "$"
    int menuNumber = 0;           // 0 for a program without a menu number
    UnicodeString menuNumberText; // three digits, "053"
    int buildNumber = 0;          // the three digits of the build tag
    UnicodeString title;          // shown in the running-menu register
    std::array<UnicodeString, 8> weekdayNames{u"月", u"火", u"水", u"木", u"金", u"土", u"日", u"-"};
    UnicodeString logFieldFlags = u"000000000";
    UnicodeString mutexName;        // single-instance name
    bool silentSecondStart = false; // the search-terminal menu ends without a message
    bool checksMenuNumber = true;   // the launcher and a few others accept any first word
    UnicodeString downloadAddress;  // the maker's "UpdateMenu/<program>.exe" address
};

// Set once before any form exists; released at program end.
void InitMenuIdentity(const MenuIdentity& identity);
void FreeMenuIdentity();
const MenuIdentity& Identity();

// Builds the identity of a delivered program from the program table:
// menu number, mutex name and second-start behaviour, with the given build and title.
MenuIdentity MakeIdentity(UnicodeStringView programFile, int buildNumber, UnicodeStringView buildDate,
                          UnicodeStringView title);

struct ProgramTableEntry {
    const char16_t* programFile;
    int menuNumber; // -1: none
    const char16_t* mutexName;
    bool silentSecondStart;
    bool checksMenuNumber;
};
// The delivered programs; nullptr when the file is not one of them.
const ProgramTableEntry* FindDeliveredProgram(UnicodeStringView programFile);
// The outside suite programs started by number ("sx41school" for 14); empty when unknown.
UnicodeString OutsideProgramFile(int menuNumber);

} // namespace sx
