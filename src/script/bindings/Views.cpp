#include "script/bindings/Views.h"

#include <cstdio>
#include <new>
#include <stdexcept>

extern "C" {
#include <lauxlib.h>
}

#include "script/LuaState.h"

namespace lua {

namespace {

using luabind::detail::cast_graph;
using luabind::detail::class_id;
using luabind::detail::registered_class;

// The luabind instance behind a view. Asked for the class id of ViewTie it
// answers its tie (how tieOf finds it); asked for anything else while the
// object it lives in is gone, it throws, which every bound function turns
// into a Lua error.
class ViewHolder final : public luabind::detail::instance_holder {
public:
    ViewHolder(ViewTie tie, void* object, class_id cls, bool isConst)
        : instance_holder(isConst), m_tie(std::move(tie)), m_object(object), m_class(cls) {}

    std::pair<void*, int> get(const cast_graph& casts, class_id target) const override {
        if (target == registered_class<ViewTie>::id) return {const_cast<ViewTie*>(&m_tie), 0};
        m_tie.check();
        return casts.cast(m_object, m_class, target, m_class, m_object);
    }

    // The viewed value belongs to its container: nothing can take it over.
    void release() override { throw std::runtime_error("a view cannot be adopted"); }

private:
    ViewTie m_tie;
    void* m_object;
    class_id m_class;
};

} // namespace

void ViewTie::check() const {
    if (!alive()) throw std::runtime_error(std::string(deleted) + subject);
}

ViewTie tieTo(const engine::Anchored& object, const char* deleted, const char* subject) {
    ViewTie tie;
    tie.anchor = object.anchor();
    tie.deleted = deleted;
    tie.subject = subject;
    if (!tie.anchor) throw std::runtime_error(std::string(deleted) + subject);
    return tie;
}

std::string instanceText(lua_State* L, const void* object) {
    luabind::detail::object_rep* self = luabind::detail::get_instance(L, 1);
    const char* name = self && self->crep() ? self->crep()->name() : "?";
    char text[128];
    std::snprintf(text, sizeof text, "%s%s object: %p", self && self->is_const() ? "const " : "",
                  name, object);
    return text;
}

ViewTie tieOf(lua_State* L, int index) {
    luabind::detail::object_rep* instance = luabind::detail::get_instance(L, index);
    if (!instance) return ViewTie();
    const std::pair<void*, int> found = instance->get_instance(registered_class<ViewTie>::id);
    if (found.second < 0 || !found.first) return ViewTie();
    return *static_cast<const ViewTie*>(found.first);
}

void refuseStaleView(lua_State* L, int index) {
    const char* deleted = nullptr;
    const char* subject = nullptr;
    if (luabind::detail::object_rep* instance = luabind::detail::get_instance(L, index)) {
        const std::pair<void*, int> found = instance->get_instance(registered_class<ViewTie>::id);
        const auto* tie = found.second >= 0 ? static_cast<const ViewTie*>(found.first) : nullptr;
        if (tie && !tie->alive()) {
            deleted = tie->deleted;
            subject = tie->subject;
        }
    }
    if (deleted) luaL_error(L, "%s%s", deleted, subject ? subject : "");
}

luabind::object makeView(lua_State* L, luabind::detail::class_rep* rep, void* object, class_id cls,
                         bool isConst, ViewTie tie) {
    tie.check();
    if (!rep) throw std::runtime_error("Trying to use unregistered class");
    // Made under protection: a finaliser raising there is thrown, so the tie
    // is released as this frame unwinds.
    const auto push = [](lua_State* L, void* data) {
        luabind::detail::push_new_instance(L, static_cast<luabind::detail::class_rep*>(data));
        return 0;
    };
    if (pushProtected(L, push, rep) != 0) throw luabind::error(L);
    luabind::detail::object_rep* instance = luabind::detail::get_instance(L, -1);
    if (!instance) throw std::runtime_error("Trying to use unregistered class");
    void* storage = instance->allocate(sizeof(ViewHolder));
    instance->set_instance(new (storage) ViewHolder(std::move(tie), object, cls, isConst));
    luabind::object view(luabind::from_stack(L, -1));
    lua_pop(L, 1);
    return view;
}

} // namespace lua
