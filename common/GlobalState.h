#pragma once
// The program-wide state that the units keep (settings as read, lock mode,
// log state, seams) registers itself here at its first use, so a test can
// put every one back after it ran, whatever library the state lives in.
#include <cstddef>
#include <functional>
#include <vector>

namespace sx {

// Takes a copy of one global and returns the step that puts that copy back.
using GlobalSnapshot = std::function<std::function<void()>()>;

// Records `snapshot`; the state as it stands now is kept as its first state.
void RegisterGlobal(GlobalSnapshot snapshot);

// The usual case: a copyable value kept by a function-local static.
template <class T>
T& RegisteredGlobal(T& value)
{
    RegisterGlobal([&value] {
        T copy = value;
        return std::function<void()>([&value, copy] { value = copy; });
    });
    return value;
}

// Copies of every registered global as they stand now; a later Restore puts
// them back, and the globals registered since then back to their first state.
class GlobalStateSnapshot {
public:
    GlobalStateSnapshot();
    void Restore() const;

private:
    std::size_t m_registered;
    std::vector<std::function<void()>> m_restore;
};

} // namespace sx
