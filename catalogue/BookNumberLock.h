#pragma once
// The cataloguing program's use of the lock files: the per-book lock of the
// number being edited and the shared-file locks around each store update.
// Both go through the suite's one lock routine; the cataloguing program's
// variant (a time-out is only reported to the caller, never logged) is the
// routine's option, set for the call.
#include <optional>
#include "common/LockFiles.h"
#include "common/SharedFileLock.h"
#include "platform/UnicodeString.h"

namespace sx {

// Sets the cataloguing variant on Locking() for its lifetime and puts the
// previous options back afterwards.
class CataloguingLockVariant {
public:
    CataloguingLockVariant();
    ~CataloguingLockVariant();
    CataloguingLockVariant(const CataloguingLockVariant&) = delete;
    CataloguingLockVariant& operator=(const CataloguingLockVariant&) = delete;

private:
    bool m_logTimeOut;
};

// The lock modes that call for each kind of lock.
bool BookLocksInForce();      // 3: per-book locks, record and status files
bool AutomaticLocksInForce(); // 2 or 3: base record, keyword and number indexes

// LockBookNumber for this terminal (TerminalEnv().terminalNumber) in the
// cataloguing variant: mode 1 take (six checks), 2 take by force, 9 release.
// 1 taken, -1 not taken in time, 0 released.
int LockCatalogueBook(int accessionNumber, int mode);

// LockSharedFile for this terminal in the cataloguing variant: 9 releases,
// any other mode takes. 1 taken, -1 not taken in time, 0 released.
int LockCatalogueFile(UnicodeStringView lockName, int mode);

// Holds a shared-file lock for one update when the lock mode calls for it and
// releases it on every path out of the scope (a SharedFileLock taken in the
// cataloguing variant).
class CatalogueFileLock {
public:
    // `needed`: whether the lock mode calls for this lock (BookLocksInForce()
    // or AutomaticLocksInForce()). When not needed, Held() is true at once.
    CatalogueFileLock(UnicodeStringView lockName, bool needed);
    CatalogueFileLock(const CatalogueFileLock&) = delete;
    CatalogueFileLock& operator=(const CatalogueFileLock&) = delete;

    bool Held() const { return m_lock->Taken(); }

private:
    std::optional<SharedFileLock> m_lock;
};

} // namespace sx
