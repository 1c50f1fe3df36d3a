#pragma once
// A lock file held for one scope: taken in the constructor, released in the
// destructor only when this guard took it, so no early return or exception
// leaves a lock behind that blocks the other PCs.
#include "platform/UnicodeString.h"

namespace sx {

class SharedFileLock {
public:
    // Takes `lockName` for terminal `owner` (LockSharedFile mode 1). With
    // `needed` false (the lock mode asks for no lock) nothing is taken and
    // Taken() is true.
    SharedFileLock(UnicodeStringView lockName, int owner, bool needed = true);
    ~SharedFileLock();
    SharedFileLock(const SharedFileLock&) = delete;
    SharedFileLock& operator=(const SharedFileLock&) = delete;

    // True while this guard holds the lock, or when none was needed.
    bool Taken() const { return m_needed ? m_result == 1 : true; }
    // LockSharedFile's result: 1 taken, -1 time-out or refused; 0 when not needed.
    int Result() const { return m_result; }
    // Releases now what this guard took; the destructor then does nothing.
    void Release();

private:
    UnicodeString m_name;
    int m_owner;
    bool m_needed;
    int m_result = 0;
};

} // namespace sx
