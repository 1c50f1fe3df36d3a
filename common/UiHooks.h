#pragma once
// The few things the common routines ask of a window, without knowing Qt.
// A program's forms layer fills these at start; tests script them.
#include <functional>
#include "platform/MessageFlags.h"
#include "platform/UnicodeString.h"

namespace sx {

struct UiHooks {
    // A message box; returns IDOK, IDYES, IDNO, ... Unset: answers IDOK (IDNO for MB_YESNO).
    std::function<int(UnicodeStringView text, UnicodeStringView caption, int flags)> messageBox;
    // The red waiting mark of the lock routines: shown and repainted at once, or hidden.
    std::function<void(bool visible)> lockWaitMark;
};

UiHooks& Ui();
int ShowMessageBox(UnicodeStringView text, UnicodeStringView caption, int flags);
inline void ShowMessage(UnicodeStringView text)
{
    ShowMessageBox(text, u"", plat::MB_OK);
}

} // namespace sx
