#pragma once
// Weak references to engine objects that can be deleted while something
// else still points at them (a game's cameras, an action's target actor, an
// object a script holds). An object that may be referenced this way derives
// from Anchored; a WeakRef to it reads null once the object is deleted.
//
// Dereferencing is one pointer load; only objects that are actually
// referenced pay for the small shared block (made on first use).

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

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

    // The block shared with every reference to this object. It lives while
    // the object or any AnchorRef refers to it.
    struct Anchor {
        // The object; null once it is deleted.
        Anchored* target = nullptr;
        // The object's own reference (while it lives) and every AnchorRef.
        uint32_t references = 0;
        ScriptOwnership ownership = ScriptOwnership::Engine;
    };

    // A counted reference to an Anchor. One thread: the count is a plain
    // integer.
    class AnchorRef {
    public:
        AnchorRef() = default;
        AnchorRef(std::nullptr_t) {}
        // A new reference to `block` (null: none).
        explicit AnchorRef(Anchor* block) : m_block(block) {
            if (m_block) ++m_block->references;
        }
        AnchorRef(const AnchorRef& other) : AnchorRef(other.m_block) {}
        AnchorRef(AnchorRef&& other) noexcept : m_block(other.m_block) { other.m_block = nullptr; }
        AnchorRef& operator=(AnchorRef other) noexcept {
            swap(other);
            return *this;
        }
        ~AnchorRef() { drop(m_block); }

        Anchor* get() const { return m_block; }
        Anchor* operator->() const { return m_block; }
        explicit operator bool() const { return m_block != nullptr; }
        void reset() { AnchorRef().swap(*this); }
        void swap(AnchorRef& other) noexcept { std::swap(m_block, other.m_block); }

        // Gives up this reference without dropping it: the caller owns it
        // and gives it back through adopt.
        Anchor* release() noexcept {
            Anchor* block = m_block;
            m_block = nullptr;
            return block;
        }
        // Takes over a reference that release gave up.
        static AnchorRef adopt(Anchor* block) noexcept {
            AnchorRef ref;
            ref.m_block = block;
            return ref;
        }

    private:
        friend class Anchored;
        static void drop(Anchor* block) {
            if (block && --block->references == 0) {
                block->~Anchor();
                SharedPoolAllocator<Anchor>().deallocate(block, 1);
            }
        }
        Anchor* m_block = nullptr;
    };

    // The object's block (made on first use); null once the object is being
    // destroyed.
    AnchorRef anchor() const {
        if (m_anchor == &s_released) return nullptr;
        if (!m_anchor) {
            // Beside the objects made around the same time (BlockPool.h).
            m_anchor = new (SharedPoolAllocator<Anchor>().allocate(1)) Anchor();
            m_anchor->target = const_cast<Anchored*>(this);
            m_anchor->references = 1;
        }
        return AnchorRef(m_anchor);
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
        if (m_anchor && m_anchor != &s_released) {
            m_anchor->target = nullptr;
            AnchorRef::drop(m_anchor);
        }
        m_anchor = &s_released;
    }

private:
    // What an object being destroyed points to instead of a block (nothing
    // refers to it and it is never changed).
    static Anchor s_released;

    // The block, holding the object's own reference; s_released once the
    // object is being destroyed.
    mutable Anchor* m_anchor = nullptr;
};

inline Anchored::Anchor Anchored::s_released;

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
    Anchored::AnchorRef m_anchor;
};

} // namespace engine
