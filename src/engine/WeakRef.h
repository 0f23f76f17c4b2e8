#pragma once
// Weak references to engine objects that can be deleted while something
// else still points at them (a game's cameras, an action's target actor, an
// object a script holds). An object that may be referenced this way derives
// from Anchored; a WeakRef to it reads null once the object is deleted.
//
// Dereferencing is one pointer load; only objects that are actually
// referenced pay for the small shared block (made on first use).

#include <memory>

#include "engine/BlockPool.h"

namespace engine {

class Anchored {
public:
    Anchored() = default;
    // Copies get their own identity: references to the original stay with it.
    Anchored(const Anchored&) {}
    Anchored& operator=(const Anchored&) { return *this; }
    ~Anchored() { releaseAnchor(); }

    // Who decides when the object dies, as the scripting layer keeps track
    // of it (its rules are in script/ScriptPtr.h). Everything the engine
    // made stays Engine.
    enum class ScriptOwnership : unsigned char { Engine, Script, Adopted, Orphaned, Dying };

    // The block shared with every reference to this object.
    struct Anchor {
        // The object; null once it is deleted.
        Anchored* target = nullptr;
        ScriptOwnership ownership = ScriptOwnership::Engine;
    };
    // The object's block (made on first use); null once the object is being
    // destroyed.
    std::shared_ptr<Anchor> anchor() const {
        if (m_released) return nullptr;
        if (!m_anchor) {
            // Beside the objects made around the same time (BlockPool.h).
            m_anchor = std::allocate_shared<Anchor>(SharedPoolAllocator<Anchor>());
            m_anchor->target = const_cast<Anchored*>(this);
        }
        return m_anchor;
    }

    // The ownership in the block, Engine while there is none (no lookup
    // makes one).
    ScriptOwnership scriptOwnership() const {
        return m_anchor ? m_anchor->ownership : ScriptOwnership::Engine;
    }

protected:
    // Makes every reference read null from now on. Destructors call it first
    // thing, so nothing reaches the object while its parts are torn down.
    void releaseAnchor() {
        m_released = true;
        if (m_anchor) {
            m_anchor->target = nullptr;
            m_anchor.reset();
        }
    }

private:
    mutable std::shared_ptr<Anchor> m_anchor;
    bool m_released = false;
};

template <class T>
class WeakRef {
public:
    WeakRef() = default;
    WeakRef(T* object) { reset(object); }

    // The object, or null once it has been deleted (or when none was set).
    T* get() const {
        return m_anchor && m_anchor->target ? static_cast<T*>(m_anchor->target) : nullptr;
    }
    T* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }

    void reset(T* object = nullptr) {
        m_anchor = object ? static_cast<const Anchored*>(object)->anchor() : nullptr;
    }
    WeakRef& operator=(T* object) {
        reset(object);
        return *this;
    }

    // Same target (both null counts as the same).
    bool operator==(const WeakRef& other) const { return get() == other.get(); }
    bool operator!=(const WeakRef& other) const { return get() != other.get(); }

private:
    std::shared_ptr<Anchored::Anchor> m_anchor;
};

} // namespace engine
