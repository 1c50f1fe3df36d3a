/*
 * Saves the variable's value, changes or removes the variable, and puts the saved state back on
 * destruction.
 */
#pragma once
// Sets (or unsets, with nullopt) an environment variable for one scope.
#include <cstdlib>
#include <optional>
#include <string>

namespace plat::testing {

class EnvGuard {
public:
    EnvGuard(const char* name, std::optional<std::string> value) : m_name(name)
    {
        // Copied before the change, since setenv may invalidate the pointer getenv returned.
        if (const char* old = std::getenv(name))
            m_old = old;
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }
    ~EnvGuard()
    {
        if (m_old)
            ::setenv(m_name, m_old->c_str(), 1);
        else
            ::unsetenv(m_name);
    }
    EnvGuard(const EnvGuard&) = delete;
    EnvGuard& operator=(const EnvGuard&) = delete;

private:
    // Only the pointer is kept, so the name must outlive the guard.
    const char* m_name;
    std::optional<std::string> m_old;
};

} // namespace plat::testing
