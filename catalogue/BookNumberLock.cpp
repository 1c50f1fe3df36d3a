/*
 * Runs the suite's lock routines for this terminal with time-out logging switched off, by keeping
 * a guard object alive around each call.
 */
#include "catalogue/BookNumberLock.h"

#include "common/TerminalSettings.h"

namespace sx {

// The old setting is saved before the body clears it, so nested guards restore correctly in
// reverse order.
CataloguingLockVariant::CataloguingLockVariant() : m_logTimeOut(Locking().logTimeOut)
{
    Locking().logTimeOut = false;
}

CataloguingLockVariant::~CataloguingLockVariant()
{
    Locking().logTimeOut = m_logTimeOut;
}

bool BookLocksInForce()
{
    return Locking().mode == 3;
}

bool AutomaticLocksInForce()
{
    return Locking().mode == 2 || Locking().mode == 3;
}

int LockCatalogueBook(int accessionNumber, int mode)
{
    CataloguingLockVariant variant;
    return LockBookNumber(accessionNumber, TerminalEnv().terminalNumber, mode);
}

int LockCatalogueFile(UnicodeStringView lockName, int mode)
{
    CataloguingLockVariant variant;
    return LockSharedFile(lockName, TerminalEnv().terminalNumber, mode);
}

CatalogueFileLock::CatalogueFileLock(UnicodeStringView lockName, bool needed)
{
    // Ends with this constructor, while m_lock lives on with the object.
    CataloguingLockVariant variant;
    m_lock.emplace(lockName, TerminalEnv().terminalNumber, needed);
}

} // namespace sx
