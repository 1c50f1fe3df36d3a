/*
 * Builds the ownership tree and tells components when others go away. A child enters its owner's
 * list in the constructor and leaves it in the destructor, and an owner deletes its children from
 * the back of that list. Deleting a component first marks its whole subtree as destroying, then
 * runs the destructors, which notify the linked components and the owner.
 */
#include "vcl/Classes.h"

#include <algorithm>

namespace vcl {

TComponent::TComponent(TComponent* owner, UnicodeStringView name) : m_name(name), m_owner(owner)
{
    if (m_owner)
        m_owner->InsertComponent(this);
}

void* TComponent::operator new(std::size_t size)
{
    return ::operator new(size);
}

void TComponent::operator delete(void* storage)
{
    ::operator delete(storage);
}

void TComponent::operator delete(TComponent* component, std::destroying_delete_t)
{
    if (!component)
        return;
    // Must come before the destructor call, so that even the most derived destructor sees
    // Destroying() as true.
    component->MarkDestroying();
    // The storage begins at the most derived object, not at this base.
    void* storage = dynamic_cast<void*>(component);
    component->~TComponent();
    ::operator delete(storage);
}

TComponent::~TComponent()
{
    DestroyComponents();
    // Copy: a notified component may remove itself from the list.
    auto notifies = m_freeNotifies;
    m_freeNotifies.clear();
    for (TComponent* c : notifies) {
        // The link back is cut before the call, so the other component does not keep a pointer to
        // this one.
        auto& theirs = c->m_freeNotifies;
        theirs.erase(std::remove(theirs.begin(), theirs.end(), this), theirs.end());
        c->Notification(this, opRemove);
    }
    if (m_owner) {
        m_owner->RemoveComponent(this);
        // By now the derived parts are gone, so a receiver can compare the pointer but not cast it
        // to a derived class.
        m_owner->Notification(this, opRemove);
    }
}

void TComponent::MarkDestroying()
{
    m_destroying = true;
    // What was marked before holds everything it owns marked already.
    for (TComponent* c : m_components)
        if (!c->m_destroying)
            c->MarkDestroying();
}

void TComponent::DestroyComponents()
{
    MarkDestroying();
    // The end of the list is read afresh each time, because deleting one component may take others
    // out of the list.
    while (!m_components.empty()) {
        TComponent* last = m_components.back();
        delete last; // removes itself from m_components
    }
}

void TComponent::SetName(UnicodeStringView name)
{
    m_name = UnicodeString(name);
}

TComponent* TComponent::Components(int index) const
{
    if (index < 0 || index >= ComponentCount())
        return nullptr;
    return m_components[static_cast<size_t>(index)];
}

TComponent* TComponent::FindComponent(UnicodeStringView name) const
{
    // Unnamed components have an empty name, so an empty search would match one of them.
    if (name.empty())
        return nullptr;
    // Direct children are tried first, so a name found here wins over the same name deeper down.
    for (TComponent* c : m_components)
        if (c->m_name == name)
            return c;
    for (TComponent* c : m_components)
        if (TComponent* found = c->FindComponent(name))
            return found;
    return nullptr;
}

void TComponent::FreeNotification(TComponent* other)
{
    if (!other || other == this)
        return;
    if (std::find(m_freeNotifies.begin(), m_freeNotifies.end(), other) == m_freeNotifies.end())
        m_freeNotifies.push_back(other);
    // Both ways, as VCL does: whichever goes first tells the other.
    if (std::find(other->m_freeNotifies.begin(), other->m_freeNotifies.end(), this) == other->m_freeNotifies.end())
        other->m_freeNotifies.push_back(this);
}

void TComponent::RemoveFreeNotification(TComponent* other)
{
    if (!other)
        return;
    m_freeNotifies.erase(std::remove(m_freeNotifies.begin(), m_freeNotifies.end(), other), m_freeNotifies.end());
    other->m_freeNotifies.erase(std::remove(other->m_freeNotifies.begin(), other->m_freeNotifies.end(), this),
                                other->m_freeNotifies.end());
}

void TComponent::Notification(TComponent*, TOperation) {}

void TComponent::InsertComponent(TComponent* child)
{
    m_components.push_back(child);
}

void TComponent::RemoveComponent(TComponent* child)
{
    m_components.erase(std::remove(m_components.begin(), m_components.end(), child), m_components.end());
}

} // namespace vcl
