/*
 * Reads and saves the two counter files in a fixed order, lending rules before the desk file, and
 * stops at the first failure with its code.
 */
#include "settings/sx41kkset/CounterPageStore.h"

namespace sx {

int ReadCounterSettings(CounterPage& page)
{
    if (const int result = ReadLendingRulesPage(page, CounterPageOptions::Kkset()); result != 0)
        return result;
    return ReadDeskTerminalPage(page);
}

int WriteLendingRules(EasySettingsState& state, const CounterPage& page)
{
    // Both read errors are checked before the first write, so one unread file holds back both.
    if (page.rulesReadError != 0)
        return RefuseUnreadFile(kLendingRulesPath, page.rulesReadError);
    if (page.deskReadError != 0)
        return RefuseUnreadFile(kDeskTerminalSettingsPath, page.deskReadError);
    const CounterPageOptions options = CounterPageOptions::Kkset();
    if (const int err = WriteLendingRules(page, options, state.terminalNumber, state.lockMode); err != 0)
        return err;
    if (const int err = WriteDeskTerminal(page, options); err != 0)
        return err;
    // Any failure above returns earlier and leaves the changed mark as it was.
    state.changedMark = 0;
    return 0;
}

} // namespace sx
