/*
 * Links each class node under its base as it is constructed and numbers the whole tree lazily, in
 * pre-order from the class_base root. Any construction marks the numbering stale, and every test
 * renumbers first if needed. A kind-of test then compares id ranges, and an exactness test
 * compares first ids.
 */
#include "engine/ClassInfo.h"

namespace engine {

namespace {

struct Registry {
    bool numbered = false;
    int32_t count = 0;
};

Registry& registry() {
    static Registry r;
    return r;
}

} // namespace

ClassInfo::ClassInfo(const char* name, ClassInfo* base) : m_name(name) {
    if (base) {
        // Walks to the end of the sibling list, so children keep their construction order.
        ClassInfo** slot = &base->m_firstChild;
        while (*slot)
            slot = &(*slot)->m_nextSibling;
        *slot = this;
    }
    Registry& r = registry();
    ++r.count;
    // A new node makes the earlier numbers stale; the next test renumbers the whole tree.
    r.numbered = false;
}

int32_t ClassInfo::firstId() const {
    ensureNumbered();
    return m_firstId;
}

int32_t ClassInfo::lastId() const {
    ensureNumbered();
    return m_lastId;
}

bool ClassInfo::isKindOf(const ClassInfo* node, const ClassInfo* kind) {
    ensureNumbered();
    // Example: root 0..3 with child A 1..2, whose child B is 2..2. B is a kind of A, since 1 <= 2
    // and 2 <= 2.
    return kind->m_firstId <= node->m_firstId && node->m_lastId <= kind->m_lastId;
}

bool ClassInfo::isExactly(const ClassInfo* node, const ClassInfo* kind) {
    ensureNumbered();
    return node->m_firstId == kind->m_firstId;
}

int32_t ClassInfo::nodeCount() { return registry().count; }

void ClassInfo::ensureNumbered() {
    if (!registry().numbered)
        buildRegistry();
}

void ClassInfo::buildRegistry() {
    Registry& r = registry();
    if (r.numbered)
        return;
    // Starts at -1 so that the root, numbered first, gets 0.
    int32_t counter = -1;
    numberSubtree(&class_base::staticClassInfo(), counter);
    r.numbered = true;
}

// Pre-order: the node's own number, then its children's subtrees in order;
// last_id is the last number handed out inside the subtree. Recursion goes as
// deep as the class hierarchy, siblings are walked in a loop.
void ClassInfo::numberSubtree(ClassInfo* node, int32_t& counter) {
    node->m_firstId = ++counter;
    for (ClassInfo* child = node->m_firstChild; child; child = child->m_nextSibling)
        numberSubtree(child, counter);
    node->m_lastId = counter;
}

int32_t IdCounter::next() {
    int32_t id = m_value;
    // Increments through uint32_t, so INT32_MAX wraps to INT32_MIN without signed overflow.
    m_value = static_cast<int32_t>(static_cast<uint32_t>(m_value) + 1u);
    return id;
}

ClassInfo& class_base::staticClassInfo() {
    static ClassInfo node("class_base", nullptr);
    return node;
}

const ClassInfo* class_base::getClassInfo() const { return &staticClassInfo(); }

namespace {
// Makes the root node exist during static initialisation.
[[maybe_unused]] const ClassInfo& zvClassNodeOfRoot = class_base::staticClassInfo();
} // namespace

} // namespace engine
