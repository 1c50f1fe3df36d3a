/*
 * Scope guards over the lock-file calls. The constructor tries the take, the stored outcome
 * decides whether a release is sent, and the destructor just calls Release.
 */
#include "common/SharedFileLock.h"

#include "common/LockFiles.h"

namespace sx {

SharedFileLock::SharedFileLock(UnicodeStringView lockName, int owner, bool needed, bool showFileError)
    : m_name(lockName), m_owner(owner), m_needed(needed)
{
    if (!m_needed)
        return;
    if (showFileError) {
        m_result = LockSharedFile(m_name, m_owner, 1);
        m_err = m_result == kLockFileError ? LastLockError() : 0;
    } else {
        m_result = TakeSharedFileLock(m_name, m_owner, m_err);
    }
}

SharedFileLock::~SharedFileLock()
{
    Release();
}

void SharedFileLock::Release()
{
    // A time-out or file error leaves a result other than 1, so no release is sent for it. Zeroing
    // the result makes a second call, such as the destructor's, do nothing.
    if (m_needed && m_result == 1)
        LockSharedFile(m_name, m_owner, 9);
    m_result = 0;
}

BookNumberGuard::BookNumberGuard(int accessionNumber, int owner, bool needed)
    : m_number(accessionNumber), m_owner(owner), m_needed(needed)
{
    if (m_needed)
        m_taken = LockBookNumber(m_number, m_owner, 1) == 1;
}

BookNumberGuard::~BookNumberGuard()
{
    Release();
}

bool BookNumberGuard::TakeByForce()
{
    // A lock already held is not taken again.
    if (!m_needed || m_taken)
        return true;
    m_taken = LockBookNumber(m_number, m_owner, 2) == 1;
    return m_taken;
}

void BookNumberGuard::Release()
{
    if (m_needed && m_taken)
        LockBookNumber(m_number, m_owner, 9);
    m_taken = false;
}

} // namespace sx
