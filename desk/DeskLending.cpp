/*
 * Holds the desk's one lending state, created on first use, and fills its files from
 * PrepareLendingFolders.
 */
#include "desk/DeskLending.h"

#include "common/GlobalState.h"

namespace sx::desk {

DeskLendingState& DeskLending()
{
    static DeskLendingState state;
    static DeskLendingState& registered = RegisteredGlobal(state);
    return registered;
}

void PrepareDeskLending()
{
    DeskLending().files = PrepareLendingFolders();
}

} // namespace sx::desk
