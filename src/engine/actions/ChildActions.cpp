/*
 * Growth and exchange for the child list: the first child goes into the inline slot, and each
 * later overflow moves the pointers into a pool block twice as large.
 */
#include "engine/actions/ChildActions.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <utility>

#include "engine/BlockPool.h"

namespace engine::actions {

static_assert(sizeof(ChildActions) == 16, "a child list grew past 16 bytes");

ChildActions::~ChildActions() {
    if (!isInline()) SharedPoolAllocator<Action*>().deallocate(m_store.many, m_capacity);
}

void ChildActions::push_back(Action* action) {
    // Capacities run 1, 2, 4, 8 and so on; the guard stops the doubling from wrapping past 32
    // bits.
    if (m_size == m_capacity) {
        if (m_capacity > std::numeric_limits<uint32_t>::max() / 2)
            throw std::length_error("ChildActions: too many children");
        const uint32_t capacity = 2 * m_capacity;
        Action** block = SharedPoolAllocator<Action*>().allocate(capacity);
        std::copy(begin(), end(), block);
        // The old storage is freed only after allocation and copy have succeeded, and it is tested
        // before m_capacity changes, so a one-slot list is never handed to deallocate.
        if (!isInline()) SharedPoolAllocator<Action*>().deallocate(m_store.many, m_capacity);
        m_store.many = block;
        m_capacity = capacity;
    }
    Action** slots = isInline() ? &m_store.one : m_store.many;
    slots[m_size++] = action;
}

void ChildActions::swap(ChildActions& other) noexcept {
    std::swap(m_store, other.m_store);
    std::swap(m_size, other.m_size);
    std::swap(m_capacity, other.m_capacity);
}

} // namespace engine::actions
