#pragma once
// Class registry: one static node per engine class, linked into a tree that
// mirrors the class hierarchy and numbered in pre-order, so that "is this
// object of class K or derived" is two integer comparisons and "exactly K"
// is one, without language run-time type information.
//
// Nodes link themselves under their base during static initialisation
// (ZV_DEFINE_CLASS). The tree is numbered the first time a test needs it, so
// a kind-of or exact test never succeeds wrongly; buildRegistry() is kept for
// the engine's created step and does nothing once the tree is numbered.

#include <cstdint>

namespace engine {

class ClassInfo {
public:
    // Links the node as the last child of `base` (null only for the root).
    ClassInfo(const char* name, ClassInfo* base);
    ClassInfo(const ClassInfo&) = delete;
    ClassInfo& operator=(const ClassInfo&) = delete;

    const char* name() const { return m_name; }
    // Pre-order number of the node and the largest number in its subtree.
    // Reading them numbers the tree first when it is not numbered yet.
    int32_t firstId() const;
    int32_t lastId() const;
    const ClassInfo* firstChild() const { return m_firstChild; }
    const ClassInfo* nextSibling() const { return m_nextSibling; }

    // True when `node` is `kind` or lies in its subtree.
    static bool isKindOf(const ClassInfo* node, const ClassInfo* kind);
    // True when `node` and `kind` are the same class.
    static bool isExactly(const ClassInfo* node, const ClassInfo* kind);

    // Numbers the tree (root 0, pre-order). Does nothing when it is numbered
    // already; a node linked later makes the next test number it again.
    static void buildRegistry();
    // The number of linked nodes.
    static int32_t nodeCount();

private:
    static void ensureNumbered();
    static void numberSubtree(ClassInfo* node, int32_t& counter);

    int32_t m_firstId = 0;
    int32_t m_lastId = 0;
    ClassInfo* m_nextSibling = nullptr;
    ClassInfo* m_firstChild = nullptr;
    const char* m_name;
};

// Root of every engine class that has a class-info node.
class class_base {
public:
    virtual ~class_base() = default;
    virtual const ClassInfo* getClassInfo() const;
    static ClassInfo& staticClassInfo();
};

// Kind-of and exact tests and the checked downcasts built on them.
// A null object fails every test and casts to null.
template <class K>
bool isKindOf(const class_base* object) {
    return object && ClassInfo::isKindOf(object->getClassInfo(), &K::staticClassInfo());
}
template <class K>
bool isExactly(const class_base* object) {
    return object && ClassInfo::isExactly(object->getClassInfo(), &K::staticClassInfo());
}
template <class K>
K* kindCast(class_base* object) {
    return isKindOf<K>(object) ? static_cast<K*>(object) : nullptr;
}
template <class K>
const K* kindCast(const class_base* object) {
    return isKindOf<K>(object) ? static_cast<const K*>(object) : nullptr;
}
template <class K>
K* exactCast(class_base* object) {
    return isExactly<K>(object) ? static_cast<K*>(object) : nullptr;
}

// Per-class instance counter: next() returns 1, 2, 3, ... No value repeats
// within 2^32 consecutive ids; after INT32_MAX the counter wraps to
// INT32_MIN and counts on (without undefined behaviour), so only a process
// that makes more than 2^32 ids sees one again.
class IdCounter {
public:
    // Starts at `first` (1 for every counter of the engine).
    explicit IdCounter(int32_t first = 1) : m_value(first) {}
    int32_t next();
    int32_t peek() const { return m_value; }

private:
    int32_t m_value;
};

} // namespace engine

// In the class body: declares the node accessors.
#define ZV_DECLARE_CLASS()                                                                         \
public:                                                                                            \
    static ::engine::ClassInfo& staticClassInfo();                                                 \
    const ::engine::ClassInfo* getClassInfo() const override;

// In the class's source file (the same file as its other out-of-line members,
// so the linker keeps the registration whenever the class is used): defines
// the node, named `name`, under the node of `Base`, and links it at start-up.
#define ZV_DEFINE_CLASS(Class, Base, name)                                                         \
    ::engine::ClassInfo& Class::staticClassInfo() {                                                \
        static ::engine::ClassInfo node(name, &Base::staticClassInfo());                           \
        return node;                                                                               \
    }                                                                                              \
    const ::engine::ClassInfo* Class::getClassInfo() const { return &staticClassInfo(); }          \
    namespace {                                                                                    \
    [[maybe_unused]] const ::engine::ClassInfo& zvClassNodeOf##Class = Class::staticClassInfo();   \
    }
