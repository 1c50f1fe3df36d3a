#pragma once
// Limits the size every file of this process may grow to, for one scope: a
// write past the limit is cut short by the kernel and the rest refused with
// EFBIG, as on a disk that fills during the write. Needs no privileges.
#include <sys/resource.h>

#include <csignal>
#include <cstddef>

namespace plat::testing {

class FileSizeLimit {
public:
    explicit FileSizeLimit(std::size_t bytes)
    {
        m_set = ::getrlimit(RLIMIT_FSIZE, &m_old) == 0;
        m_handler = std::signal(SIGXFSZ, SIG_IGN); // EFBIG in place of the signal
        struct rlimit low = m_old;
        low.rlim_cur = bytes;
        m_set = m_set && ::setrlimit(RLIMIT_FSIZE, &low) == 0;
    }
    ~FileSizeLimit()
    {
        if (m_set)
            ::setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_handler);
    }
    // False when the limit could not be set; the scope then limits nothing.
    bool Set() const { return m_set; }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    struct rlimit m_old {};
    void (*m_handler)(int) = SIG_DFL;
    bool m_set = false;
};

} // namespace plat::testing
