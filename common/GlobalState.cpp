/*
 * Keeps a list of functions that each capture one state and return the function that puts it back,
 * so that a GlobalStateSnapshot can restore them together.
 */
#include "common/GlobalState.h"

namespace sx {
namespace {

struct Entry {
    GlobalSnapshot snapshot;
    std::function<void()> first;
};

std::vector<Entry>& Registry()
{
    static std::vector<Entry> entries;
    return entries;
}

} // namespace

void RegisterGlobal(GlobalSnapshot snapshot)
{
    std::function<void()> first = snapshot();
    Registry().push_back({std::move(snapshot), std::move(first)});
}

GlobalStateSnapshot::GlobalStateSnapshot() : m_registered(Registry().size())
{
    m_restore.reserve(m_registered);
    for (const Entry& entry : Registry())
        m_restore.push_back(entry.snapshot());
}

void GlobalStateSnapshot::Restore() const
{
    const std::vector<Entry>& entries = Registry();
    for (const auto& restore : m_restore)
        restore();
    // Registered after this snapshot was taken, so it holds no capture of them: they go back to
    // their state at registration.
    for (std::size_t i = m_registered; i < entries.size(); ++i)
        entries[i].first();
}

} // namespace sx
