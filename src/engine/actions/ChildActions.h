#pragma once
// The children of a container action in order: held in the list itself
// while there is at most one, else in a block of the shared pool that grows
// by doubling. 16 bytes, where a std::vector takes 24 and a block of its own
// even for one child: scenes hold several containers per actor, most with
// one or two children. Holds pointers only; the container owns the actions.

#include <cstddef>
#include <cstdint>

namespace engine::actions {

class Action;

class ChildActions {
public:
    ChildActions() = default;
    ~ChildActions();
    ChildActions(const ChildActions&) = delete;
    ChildActions& operator=(const ChildActions&) = delete;

    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    Action* operator[](size_t i) const { return data()[i]; }
    Action* const* begin() const { return data(); }
    Action* const* end() const { return data() + m_size; }

    // Appends `action`. Throws std::bad_alloc (or std::length_error) and
    // leaves the list as it was when the block cannot grow.
    void push_back(Action* action);
    // Exchanges the contents of the two lists.
    void swap(ChildActions& other) noexcept;

private:
    bool isInline() const { return m_capacity == 1; }
    Action* const* data() const { return isInline() ? &m_store.one : m_store.many; }

    union Store {
        Action* one;   // while m_capacity is 1
        Action** many; // a pool block of m_capacity pointers
    };
    Store m_store{nullptr};
    uint32_t m_size = 0;
    uint32_t m_capacity = 1;
};

} // namespace engine::actions
