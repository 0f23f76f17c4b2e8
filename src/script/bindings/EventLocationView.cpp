#include "script/bindings/EventLocationView.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

namespace lua {

namespace {

using V2 = Vector2<float>;

// The luabind instance behind a view. Every reader of an instance's pointer
// is a bound function (v2f defines its own __eq and __tostring, so luabind's
// unprotected fallbacks never ask), so refusing a deleted event by throwing
// reaches the script as a Lua error.
class EventVectorHolder final : public luabind::detail::instance_holder {
public:
    EventVectorHolder(std::shared_ptr<engine::Anchored::Anchor> anchor, V2* vector,
                      const char* className)
        : instance_holder(false), m_anchor(std::move(anchor)), m_vector(vector),
          m_className(className) {}

    std::pair<void*, int> get(const luabind::detail::cast_graph& casts,
                              luabind::detail::class_id target) const override {
        if (!m_anchor->target)
            throw std::runtime_error(std::string("attempt to use a location of a deleted ") +
                                     m_className);
        void* vector = m_vector;
        const luabind::detail::class_id own = luabind::detail::registered_class<V2>::id;
        return casts.cast(vector, own, target, own, vector);
    }

    // The vector belongs to the event: nothing can take it over.
    void release() override {
        throw std::runtime_error("a location of an event cannot be adopted");
    }

private:
    std::shared_ptr<engine::Anchored::Anchor> m_anchor;
    V2* m_vector;
    // Static storage (the class-info node's name).
    const char* m_className;
};

} // namespace

void pushEventVectorView(lua_State* L, const engine::input::InputEvent& event, V2& vector) {
    const char* className = event.getClassInfo()->name();
    std::shared_ptr<engine::Anchored::Anchor> anchor = event.anchor();
    if (!anchor) throw std::runtime_error(std::string("attempt to use a deleted ") + className);
    luabind::detail::class_rep* cls = luabind::detail::get_pointee_class(
        L, static_cast<const V2*>(nullptr), luabind::detail::registered_class<V2>::id);
    if (!cls) throw std::runtime_error("Trying to use unregistered class");
    luabind::detail::object_rep* instance = luabind::detail::push_new_instance(L, cls);
    void* storage = instance->allocate(sizeof(EventVectorHolder));
    instance->set_instance(new (storage) EventVectorHolder(std::move(anchor), &vector, className));
}

} // namespace lua
