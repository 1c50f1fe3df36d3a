#include "common/SharedFileLock.h"

#include "common/LockFiles.h"

namespace sx {

SharedFileLock::SharedFileLock(UnicodeStringView lockName, int owner, bool needed)
    : m_name(lockName), m_owner(owner), m_needed(needed)
{
    if (m_needed)
        m_result = LockSharedFile(m_name, m_owner, 1);
}

SharedFileLock::~SharedFileLock()
{
    Release();
}

void SharedFileLock::Release()
{
    if (m_needed && m_result == 1)
        LockSharedFile(m_name, m_owner, 9);
    m_result = 0;
}

} // namespace sx
