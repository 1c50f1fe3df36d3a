#include "lending/DeskLending.h"

#include "common/GlobalState.h"

namespace sx::lending {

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

} // namespace sx::lending
