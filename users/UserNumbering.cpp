/*
 * Finds which serials a folder's file names already use and proposes the next one. FolderPrefix
 * gives the start of the names, UsedSerials collects the four digits behind it, and NextFreeSerial
 * chooses from them. Nothing is reserved: a proposed serial stays free until a file of that number
 * exists.
 */
#include "users/UserNumbering.h"

#include <algorithm>
#include <cerrno>

#include "platform/FileIO.h"
#include "users/UserFiles.h"

namespace sx::users {

UnicodeString FolderPrefix(int folderKind, UnicodeStringView schoolNumber3, UnicodeStringView folderName)
{
    if (folderKind == 2)
        return u"2" + UnicodeString(schoolNumber3) + u"00";
    if (folderKind != 1 || folderName.size() < 3)
        return {};
    // Folder "S19" and school "123" give "112319".
    return u"1" + UnicodeString(schoolNumber3) + UnicodeString(folderName.substr(1, 2));
}

std::vector<int> UsedSerials(UnicodeStringView folderPath, UnicodeStringView prefix, int* listErr)
{
    std::vector<int> used;
    std::vector<UnicodeString> names;
    if (listErr)
        *listErr = 0;
    if (prefix.empty())
        return used;
    // Only a folder not there (or a file in its place) uses no serial.
    const int look = plat::LookAtFile(folderPath);
    if (look == 0 || look == ENOENT || look == plat::kErrNotRegular)
        return used;
    // A failed look is reported like a failed listing; ENOENT here means the folder went away in
    // between, which counts as no serials.
    const int listed = look == EISDIR ? plat::ListDirectory(folderPath, names, plat::EntryKind::Files) : look;
    if (listed != 0) {
        if (listErr && listed != ENOENT)
            *listErr = listed;
        return used;
    }
    for (const UnicodeString& name : names) {
        // The exact length keeps out names with an extension or extra digits; prefix "112319" and
        // file "1123190042" give 42.
        if (name.size() != prefix.size() + 4 || !plat::StartsWith(name, prefix))
            continue;
        const UnicodeStringView serial = UnicodeStringView(name).substr(prefix.size());
        if (!plat::IsAsciiDigits(serial))
            continue;
        const int value = plat::LeadingInt(serial);
        if (value >= 1 && value <= kMaxSerial)
            used.push_back(value);
    }
    std::sort(used.begin(), used.end());
    used.erase(std::unique(used.begin(), used.end()), used.end());
    return used;
}

int NextFreeSerial(const std::vector<int>& used)
{
    int highest = 0;
    for (int serial : used)
        highest = std::max(highest, serial);
    // Gaps stay unused while there is room above: 1, 2, 5 give 6, but 1 and 9999 give 2.
    if (highest < kMaxSerial)
        return highest + 1;
    std::vector<bool> taken(kMaxSerial + 1, false);
    for (int serial : used)
        if (serial >= 1 && serial <= kMaxSerial)
            taken[static_cast<std::size_t>(serial)] = true;
    for (int serial = 1; serial <= kMaxSerial; ++serial)
        if (!taken[static_cast<std::size_t>(serial)])
            return serial;
    return kNoFreeSerial;
}

int NextFreeSerial(UnicodeStringView folderPath, UnicodeStringView prefix, int* listErr)
{
    int err = 0;
    const std::vector<int> used = UsedSerials(folderPath, prefix, &err);
    if (listErr)
        *listErr = err;
    // A serial chosen from a failed listing could already be in use. `listErr` tells this case
    // from a full folder.
    return err != 0 ? kNoFreeSerial : NextFreeSerial(used);
}

UnicodeString SerialText(int serial)
{
    // 42 becomes 10042, then "0042". This holds for 0 to 9999, so kNoFreeSerial must be sorted out
    // beforehand.
    return plat::IntToStr(serial + 10000).substr(1);
}

int UserFileExists(UnicodeStringView listedPath, UnicodeStringView userNumber)
{
    if (listedPath.empty() || !IsUserNumber(userNumber))
        return 0;
    // The parts are joined as they are, so `listedPath` must end with its separator.
    return plat::FileExists(UnicodeString(listedPath) + UnicodeString(userNumber)) ? -1 : 0;
}

} // namespace sx::users
