#include "script/ScriptPtr.h"

#include <stdexcept>
#include <string>
#include <unordered_map>

extern "C" {
#include <lauxlib.h>
}

#include "engine/ActorBase.h"
#include "engine/ActorMesh.h"
#include "engine/DebugLog.h"
#include "engine/DeferredDeletion.h"
#include "engine/Game.h"
#include "engine/actions/Action.h"
#include "resources/TextureInstance.h"
#include "script/LuaState.h"
#include "script/LuaValue.h"

namespace lua {

namespace {

// Registry key of the table of script values of script-made objects: keys
// are the objects (light userdata of their ScriptObjectBase), values the
// userdata, held weakly.
char g_selvesTag;

// Every live script-made object, by its Anchored part. Never destroyed:
// objects the engine still holds at exit are deleted after static
// destruction has begun.
std::unordered_map<const engine::Anchored*, ScriptObjectBase*>& scriptObjects() {
    static auto* objects = new std::unordered_map<const engine::Anchored*, ScriptObjectBase*>();
    return *objects;
}

// Pushes the table of script values of `L`'s state, made on first use.
void pushSelves(lua_State* L) {
    lua_pushlightuserdata(L, &g_selvesTag);
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_istable(L, -1)) return;
    lua_pop(L, 1);
    lua_newtable(L);
    lua_createtable(L, 0, 1);
    lua_pushliteral(L, "v");
    lua_setfield(L, -2, "__mode");
    lua_setmetatable(L, -2);
    lua_pushlightuserdata(L, &g_selvesTag);
    lua_pushvalue(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
}

// Whether the engine holds `object` now (see the header). A texture
// instance never is: no binding hands one to the engine (an actor's own
// instance is only ever borrowed).
bool isHeldByEngine(const engine::class_base* object) {
    if (dynamic_cast<const engine::TextureInstance*>(object)) return false;
    if (dynamic_cast<const engine::ActorMesh*>(object)) return true;
    if (const auto* actor = dynamic_cast<const engine::ActorBase*>(object))
        return actor->getOwner() != nullptr;
    if (const auto* action = dynamic_cast<const engine::actions::Action*>(object))
        return action->getOwner() != nullptr;
    if (const auto* game = dynamic_cast<const engine::Game*>(object))
        return game->getEngine() != nullptr || (game->isDestroyed() && game->getRoot() != nullptr);
    dbg::print("lua::ScriptPtr - a script-owned %s is left to the engine",
               object->getClassInfo()->name());
    return true;
}

// The deferred deletion's release: Dying -> deleted, or Orphaned when the
// engine holds the object by now.
void releaseDying(engine::class_base* object) {
    const engine::Anchored* anchored = detail::anchoredOf(object);
    const auto anchor = anchored ? anchored->anchor() : nullptr;
    if (!anchor || anchor->ownership != Ownership::Dying) return;
    if (isHeldByEngine(object)) {
        anchor->ownership = Ownership::Orphaned;
        return;
    }
    if (auto* actor = dynamic_cast<engine::ActorBase*>(object)) {
        engine::ActorBase::deleteOwnedTree(actor);
        delete actor;
        return;
    }
    delete object;
}

// -> Dying: handed to the deferred deletion.
void dying(engine::class_base* object, std::shared_ptr<engine::Anchored::Anchor> anchor) {
    anchor->ownership = Ownership::Dying;
    engine::DeferredDeletion::deleteLater(object, std::move(anchor), &releaseDying);
}

} // namespace

void giveToEngine(engine::class_base* object) {
    const engine::Anchored* anchored = object ? detail::anchoredOf(object) : nullptr;
    const auto anchor = anchored ? anchored->anchor() : nullptr;
    if (!anchor) return;
    if (anchor->ownership == Ownership::Script) {
        anchor->ownership = Ownership::Adopted;
        if (ScriptObjectBase* self = ScriptObjectBase::find(anchored)) self->keepSelf();
    } else if (anchor->ownership == Ownership::Dying) {
        anchor->ownership = Ownership::Orphaned;
    }
}

void returnToScript(engine::class_base* object) {
    const engine::Anchored* anchored = object ? detail::anchoredOf(object) : nullptr;
    auto anchor = anchored ? anchored->anchor() : nullptr;
    if (!anchor) return;
    if (anchor->ownership == Ownership::Adopted) {
        anchor->ownership = Ownership::Script;
        if (ScriptObjectBase* self = ScriptObjectBase::find(anchored)) self->releaseSelf();
    } else if (anchor->ownership == Ownership::Orphaned) {
        dying(object, std::move(anchor));
    }
}

Ownership ownershipOf(const engine::Anchored* object) {
    const auto anchor = object ? object->anchor() : nullptr;
    return anchor ? anchor->ownership : Ownership::Engine;
}

namespace detail {

void scriptValueCollected(engine::class_base* object,
                          const std::shared_ptr<engine::Anchored::Anchor>& anchor) {
    if (!object || !anchor) return;
    if (anchor->ownership == Ownership::Adopted) {
        anchor->ownership = Ownership::Orphaned;
    } else if (anchor->ownership == Ownership::Script) {
        if (isHeldByEngine(object))
            anchor->ownership = Ownership::Orphaned;
        else
            dying(object, anchor);
    }
}

void throwDeleted(lua_State* L, int index) {
    const char* name = nullptr;
    if (luabind::detail::object_rep* instance = luabind::detail::get_instance(L, index))
        if (instance->crep()) name = instance->crep()->name();
    throw std::runtime_error(std::string("attempt to use a deleted ") +
                             (name && *name ? name : "object"));
}

} // namespace detail

ScriptObjectBase::ScriptObjectBase(const engine::Anchored* anchored) : m_anchored(anchored) {
    scriptObjects()[anchored] = this;
}

ScriptObjectBase::~ScriptObjectBase() {
    scriptObjects().erase(m_anchored);
    m_strong.reset();
    if (m_generation != 0 && m_generation == stateGeneration()) {
        lua_State* L = state;
        pushSelves(L);
        lua_pushlightuserdata(L, this);
        lua_pushnil(L);
        lua_rawset(L, -3);
        lua_pop(L, 1);
    }
}

void ScriptObjectBase::attachSelf(lua_State* L, int index) {
    if (!L || !state || luabind::get_main_thread(L) != state ||
        !luabind::detail::get_instance(L, index))
        return;
    index = index < 0 ? lua_gettop(L) + index + 1 : index;
    pushSelves(L);
    lua_pushlightuserdata(L, this);
    lua_pushvalue(L, index);
    lua_rawset(L, -3);
    lua_pop(L, 1);
    m_generation = stateGeneration();
}

bool ScriptObjectBase::pushSelf(lua_State* L) const {
    if (!m_strong.isEmpty()) {
        pushValue(L, m_strong);
        if (!lua_isnil(L, -1)) return true;
        lua_pop(L, 1);
    }
    if (m_generation == 0 || m_generation != stateGeneration()) return false;
    pushSelves(L);
    lua_pushlightuserdata(L, const_cast<ScriptObjectBase*>(this));
    lua_rawget(L, -2);
    lua_remove(L, -2);
    if (lua_isuserdata(L, -1)) return true;
    lua_pop(L, 1);
    return false;
}

void ScriptObjectBase::keepSelf() {
    lua_State* L = state;
    if (!m_strong.isEmpty() || !L || !lua_checkstack(L, 3)) return;
    if (!pushSelf(L)) return;
    m_strong = makeValue(L, -1);
    lua_pop(L, 1);
}

ScriptObjectBase* ScriptObjectBase::find(const engine::Anchored* anchored) {
    auto& objects = scriptObjects();
    const auto found = objects.find(anchored);
    return found == objects.end() ? nullptr : found->second;
}

} // namespace lua
