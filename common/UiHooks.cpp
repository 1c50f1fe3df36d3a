/*
 * Keeps the one shared set of window hooks and answers message boxes itself while no hook is set,
 * declining yes/no questions.
 */
#include "common/UiHooks.h"
#include "common/GlobalState.h"

namespace sx {

UiHooks& Ui()
{
    static UiHooks hooks;
    static UiHooks& registered = RegisteredGlobal(hooks);
    return registered;
}

int ShowMessageBox(UnicodeStringView text, UnicodeStringView caption, int flags)
{
    if (Ui().messageBox)
        return Ui().messageBox(text, caption, flags);
    // The low four bits select the buttons; icon and default-button flags are masked off.
    const int buttons = flags & 0xF;
    return (buttons == plat::MB_YESNO || buttons == plat::MB_YESNOCANCEL) ? plat::IDNO : plat::IDOK;
}

} // namespace sx
