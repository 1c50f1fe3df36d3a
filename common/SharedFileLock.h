#pragma once
// Lock files held for one scope: taken in the constructor, released in the
// destructor only when this guard took them, so no early return or exception
// leaves a lock behind that blocks the other PCs. A lock another terminal
// holds is never released by a guard (a release deletes only a lock file
// holding this terminal's own number, and a guard that did not take releases
// nothing at all).
#include "common/LockFiles.h"
#include "platform/UnicodeString.h"

namespace sx {

class SharedFileLock {
public:
    // Takes `lockName` for terminal `owner` (LockSharedFile mode 1). With
    // `needed` false (the lock mode asks for no lock) nothing is taken and
    // Taken() is true. Without `showFileError` a lock file's error is not
    // shown (TakeSharedFileLock): Error() says it, for the caller to tell.
    SharedFileLock(UnicodeStringView lockName, int owner, bool needed = true, bool showFileError = true);
    ~SharedFileLock();
    SharedFileLock(const SharedFileLock&) = delete;
    SharedFileLock& operator=(const SharedFileLock&) = delete;

    // True while this guard holds the lock, or when none was needed.
    bool Taken() const { return m_needed ? m_result == 1 : true; }
    // LockSharedFile's result: 1 taken, -1 time-out or refused, kLockFileError
    // (its file error shown); 0 when not needed or released.
    int Result() const { return m_result; }
    bool FileError() const { return m_needed && m_result == kLockFileError; }
    // The errno of FileError(), 0 without one.
    int Error() const { return FileError() ? m_err : 0; }
    // Releases now what this guard took; the destructor then does nothing.
    void Release();

private:
    UnicodeString m_name;
    int m_owner;
    bool m_needed;
    int m_result = 0;
    int m_err = 0;
};

// The per-book lock "ZN" + accession number, held while one catalogue record
// is registered or corrected (lock mode 3). The caller asks the operator when
// the take fails and may then take it by force.
class BookNumberGuard {
public:
    // Takes the lock (LockBookNumber mode 1). With `needed` false nothing is
    // taken and Taken() is true.
    BookNumberGuard(int accessionNumber, int owner, bool needed = true);
    ~BookNumberGuard();
    BookNumberGuard(const BookNumberGuard&) = delete;
    BookNumberGuard& operator=(const BookNumberGuard&) = delete;

    bool Taken() const { return m_needed ? m_taken : true; }
    // The take over another terminal's lock (mode 2), once the operator chose
    // to go on. True when held afterwards.
    bool TakeByForce();
    void Release();

private:
    int m_number;
    int m_owner;
    bool m_needed;
    bool m_taken = false;
};

} // namespace sx
