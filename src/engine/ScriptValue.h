#pragma once
// A script value held by native code: an opaque, shared reference that the
// scripting layer fills in (the engine core knows nothing about Lua).
// Copies share the reference; the last copy to go releases it.

#include <memory>

namespace engine {

class ScriptValue {
public:
    // What the scripting layer keeps behind a value; its destructor releases
    // the reference.
    class Handle {
    public:
        virtual ~Handle() = default;
    };

    ScriptValue() = default;
    explicit ScriptValue(std::shared_ptr<Handle> handle) : m_handle(std::move(handle)) {}

    // True when no value is held (scripts read nil).
    bool isEmpty() const { return !m_handle; }
    Handle* handle() const { return m_handle.get(); }
    void reset() { m_handle.reset(); }

    bool operator==(const ScriptValue& other) const { return m_handle == other.m_handle; }
    bool operator!=(const ScriptValue& other) const { return m_handle != other.m_handle; }

private:
    std::shared_ptr<Handle> m_handle;
};

} // namespace engine
