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

bool IsUserNumber(UnicodeStringView text)
{
    return text.size() == 10 && plat::IsAsciiDigits(text);
}

char16_t UserFolderLetter(int kind)
{
    switch (kind) {
    case 1: return u'S';
    case 2: return u'T';
    case 3: return u'E';
    default: return 0;
    }
}

} // namespace sx::desk
