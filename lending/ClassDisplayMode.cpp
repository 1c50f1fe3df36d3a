/*
 * Keeps the choice of how a class is shown: whole, name alone or number alone.
 * ReadClassDisplayMode takes it from a one-line file into the value behind ClassDisplayModeEnv,
 * and SaveClassDisplayMode writes that value back. FormatClassText does not look at the shared
 * value but takes the mode as an argument.
 */
#include "lending/ClassDisplayMode.h"

#include "common/GlobalState.h"
#include "common/LockFiles.h"
#include "common/UiHooks.h"
#include "users/UserFiles.h"
#include "platform/Encoding.h"
#include "platform/FileIO.h"
#include "platform/StringList.h"

using namespace sx::users;

namespace sx::lending {

int& ClassDisplayModeEnv()
{
    static int mode = kClassWhole;
    static int& registered = RegisteredGlobal(mode);
    return registered;
}

void ReadClassDisplayMode()
{
    plat::TStringList lines;
    // A file that cannot be loaded or has no lines leaves the current mode as it is.
    if (LoadUserFileLines(kClassDisplayModePath, lines) != 0 || lines.Count() == 0)
        return;
    // The line must match exactly: 01 or a 1 with a blank after it gives the whole text.
    int mode = kClassWhole;
    if (lines[0] == u"1")
        mode = kClassNameOnly;
    else if (lines[0] == u"2")
        mode = kClassNumberOnly;
    ClassDisplayModeEnv() = mode;
}

int SaveClassDisplayMode()
{
    const int mode = ClassDisplayModeEnv();
    // A value other than the two special modes is saved as 0.
    const UnicodeString digit = mode == kClassNameOnly ? u"1" : mode == kClassNumberOnly ? u"2" : u"0";
    const int err = plat::WriteWholeFile(kClassDisplayModePath, plat::Utf16ToCp932(digit) + "\r\n");
    if (err != 0) {
        ShowFileError(kClassDisplayModePath, err, true);
        return err;
    }
    ShowMessage(kClassDisplaySavedMessage);
    return 0;
}

UnicodeString FormatClassText(UnicodeStringView classText, int mode)
{
    // The first colon divides: 3:A:B gives 3 as the number and A:B as the name. A text without a
    // colon is returned whole in each mode.
    const std::size_t colon = classText.find(u':');
    if (colon == UnicodeStringView::npos)
        return UnicodeString(classText);
    if (mode == kClassNameOnly)
        return UnicodeString(classText.substr(colon + 1));
    if (mode == kClassNumberOnly)
        return UnicodeString(classText.substr(0, colon));
    return UnicodeString(classText);
}

} // namespace sx::lending
