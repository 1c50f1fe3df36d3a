#pragma once
// TObject and TComponent: names, ownership and free notification.
#include <memory>
#include <new>
#include <vector>
#include "platform/UnicodeString.h"

namespace vcl {

// The layer's internals reach private state through this one friend.
namespace impl {
struct Access;
}

class TObject {
public:
    virtual ~TObject() = default;
};

enum TOperation { opInsert, opRemove };

// A component owns the components created with it as owner and destroys
// them (last created first) when it is destroyed. Controls are owned by
// their parent, so a form's destruction takes all of its controls along.
class TComponent : public TObject {
public:
    explicit TComponent(TComponent* owner, UnicodeStringView name = u"");
    ~TComponent() override;
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    const UnicodeString& Name() const { return m_name; }
    virtual void SetName(UnicodeStringView name);
    TComponent* Owner() const { return m_owner; }
    int ComponentCount() const { return static_cast<int>(m_components.size()); }
    TComponent* Components(int index) const; // nullptr out of range
    // Searches the components owned here and, below them, what they own.
    TComponent* FindComponent(UnicodeStringView name) const;

    int Tag() const { return m_tag; }
    void SetTag(int tag) { m_tag = tag; }

    // `other` is told (Notification with opRemove) when this component goes.
    void FreeNotification(TComponent* other);
    void RemoveFreeNotification(TComponent* other);

    // True from the moment this component's destruction, or an owner's,
    // has begun (VCL's csDestroying): events of the window system no longer
    // reach its handlers, whose form may be half freed.
    bool Destroying() const { return m_destroying; }
    // Expires when the component is destroyed; handlers that may free their
    // own control check it before touching the control again.
    std::weak_ptr<void> AliveToken() const { return m_alive; }

    // A component freed by `delete` is marked destroying, with all it owns,
    // before its most derived destructor runs (VCL's BeforeDestruction): a
    // form's own destructor may free its controls before the layer's runs.
    static void operator delete(TComponent* component, std::destroying_delete_t);
    // The allocation that pairs with it, and the release of a component
    // whose constructor threw.
    static void* operator new(std::size_t size);
    static void operator delete(void* storage);

protected:
    virtual void Notification(TComponent* component, TOperation operation);
    // Destroys the owned components now, marked destroying first. Derived
    // destructors call it first, so children go while their parent is still whole.
    void DestroyComponents();
    // Marks this component and everything it owns as destroying.
    void MarkDestroying();

private:
    void InsertComponent(TComponent* child);
    void RemoveComponent(TComponent* child);

    UnicodeString m_name;
    TComponent* m_owner = nullptr;
    std::vector<TComponent*> m_components;
    std::vector<TComponent*> m_freeNotifies;
    int m_tag = 0;
    bool m_destroying = false;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

} // namespace vcl
