#include "script/ScriptPtr.h"

#include <stdexcept>
#include <string>
#include <limits>
#include <vector>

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
#include "script/InstanceOperators.h"
#include "script/LuaState.h"
#include "script/LuaValue.h"

namespace lua {

// scripts/deps.sh builds luabind with an instance buffer aligned to 8 bytes
// and Lua with its own 8-byte userdata alignment: a script value of an
// engine object (Lua's 40-byte header and this part) takes 96 bytes.
static_assert(sizeof(luabind::detail::object_rep) == 56 &&
                  alignof(luabind::detail::object_rep) == 8,
              "luabind is not built by scripts/deps.sh's recipe");

namespace {

// Registry keys of the two tables of script values of script-made objects:
// `selves` holds the values of the objects the engine does not hold, weakly
// (weak values); `kept` holds those of the objects it holds. Each object
// has a slot in one of them (its own numbering).
char g_selvesTag;
char g_keptTag;

// The kept table is a table of pages: kept slot s is entry
// (s - 1) % kKeptPage + 1 of the page at (s - 1) / kKeptPage + 1. A page is
// made with room for exactly kKeptPage entries and only ever gets keys in
// that range, so its array never grows, where one flat table's array
// doubles to the next power of two above the slots in use (a scene that
// hands 80,000 script-made objects to the engine left 51,072 entries,
// about 0.8 MB, unused). The weak table stays flat: it holds only the
// values of objects not handed over yet.
constexpr uint32_t kKeptPage = 1024;

// Pushes the table under `tag` in the registry, or nil when it is not made
// yet.
void pushTable(lua_State* L, char* tag) {
    lua_pushlightuserdata(L, tag);
    lua_rawget(L, LUA_REGISTRYINDEX);
}

// Makes both tables of `L`'s state (once).
void makeTables(lua_State* L) {
    pushTable(L, &g_keptTag);
    const bool made = lua_istable(L, -1);
    lua_pop(L, 1);
    if (made) return;
    lua_pushlightuserdata(L, &g_selvesTag);
    lua_newtable(L);
    lua_createtable(L, 0, 1);
    lua_pushliteral(L, "v");
    lua_setfield(L, -2, "__mode");
    lua_setmetatable(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
    lua_pushlightuserdata(L, &g_keptTag);
    lua_newtable(L);
    lua_rawset(L, LUA_REGISTRYINDEX);
}

char* tagOf(bool kept) {
    return kept ? &g_keptTag : &g_selvesTag;
}

// Pushes the table that holds `slot` of the kept (`kept`) or the weak table
// and returns the slot's key in it: the weak table itself, or the kept
// slot's page, made when `make` is set and it is missing. Pushes nil
// instead when there is no such table.
int pushHolder(lua_State* L, bool kept, uint32_t slot, bool make) {
    pushTable(L, tagOf(kept));
    if (!kept || !lua_istable(L, -1)) return static_cast<int>(slot);
    const int page = static_cast<int>((slot - 1) / kKeptPage + 1);
    const int entry = static_cast<int>((slot - 1) % kKeptPage + 1);
    lua_rawgeti(L, -1, page);
    if (!lua_istable(L, -1) && make) {
        lua_pop(L, 1);
        lua_createtable(L, static_cast<int>(kKeptPage), 0);
        // Making it may have run the collector, and a finaliser that made
        // this page meanwhile: then that one is the page.
        lua_rawgeti(L, -2, page);
        if (lua_istable(L, -1)) {
            lua_remove(L, -2);
        } else {
            lua_pop(L, 1);
            lua_pushvalue(L, -1);
            lua_rawseti(L, -3, page);
        }
    }
    lua_remove(L, -2);
    return entry;
}

// Sets `slot` of the kept (`kept`) or the weak table to the value on top of
// `L`'s stack (popped); nothing when the table is not there.
void setSlot(lua_State* L, bool kept, uint32_t slot) {
    const int entry = pushHolder(L, kept, slot, !lua_isnil(L, -1));
    if (lua_istable(L, -1)) {
        lua_insert(L, -2);
        lua_rawseti(L, -2, entry);
    } else {
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
}

// The slots of one table of the current state: handed out from 1 up, freed
// slots first, so that the table stays an array.
struct Slots {
    uint32_t generation = 0;
    uint32_t next = 1;
    std::vector<uint32_t> free;
};

// Never destroyed: objects are deleted after static destruction has begun.
Slots& slotsOf(bool kept) {
    static auto* selves = new Slots();
    static auto* keptOnes = new Slots();
    return kept ? *keptOnes : *selves;
}

// A free slot of the state of `generation`, or 0 when none is left.
uint32_t takeSlot(Slots& s, uint32_t generation) {
    if (s.generation != generation) {
        s.generation = generation;
        s.next = 1;
        s.free.clear();
    }
    if (!s.free.empty()) {
        const uint32_t slot = s.free.back();
        s.free.pop_back();
        return slot;
    }
    if (s.next > static_cast<uint32_t>(std::numeric_limits<int>::max())) return 0;
    return s.next++;
}

void freeSlot(Slots& s, uint32_t generation, uint32_t slot) {
    if (s.generation == generation) s.free.push_back(slot);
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
void dying(engine::class_base* object, engine::Anchored::AnchorRef anchor) {
    anchor->ownership = Ownership::Dying;
    engine::DeferredDeletion::deleteLater(object, std::move(anchor), &releaseDying);
}

} // namespace

// Moving a script value between the held and the weak table allocates in
// Lua, where a finaliser may raise: the error then skips C++ destructors,
// so the two functions below let go of their anchor reference first (an
// Adopted object whose value was not kept is Orphaned when the value is
// collected, as for any adopted object).
void giveToEngine(engine::class_base* object) {
    const engine::Anchored* anchored = object ? detail::anchoredOf(object) : nullptr;
    bool keep = false;
    {
        const auto anchor = anchored ? anchored->anchor() : nullptr;
        if (!anchor) return;
        if (anchor->ownership == Ownership::Script) {
            anchor->ownership = Ownership::Adopted;
            keep = true;
        } else if (anchor->ownership == Ownership::Dying) {
            anchor->ownership = Ownership::Orphaned;
        }
    }
    if (keep)
        if (ScriptObjectBase* self = ScriptObjectBase::find(object)) self->keepSelf();
}

void returnToScript(engine::class_base* object) {
    const engine::Anchored* anchored = object ? detail::anchoredOf(object) : nullptr;
    bool release = false;
    {
        auto anchor = anchored ? anchored->anchor() : nullptr;
        if (!anchor) return;
        if (anchor->ownership == Ownership::Adopted) {
            anchor->ownership = Ownership::Script;
            release = true;
        } else if (anchor->ownership == Ownership::Orphaned) {
            dying(object, std::move(anchor));
        }
    }
    if (release)
        if (ScriptObjectBase* self = ScriptObjectBase::find(object)) self->releaseSelf();
}

Ownership ownershipOf(const engine::Anchored* object) {
    const auto anchor = object ? object->anchor() : nullptr;
    return anchor ? anchor->ownership : Ownership::Engine;
}

bool isOwnScriptValue(lua_State* L, int index) {
    using luabind::detail::registered_class;
    luabind::detail::object_rep* instance = luabind::detail::get_instance(L, index);
    if (!instance) return false;
    if (!holdsObject(*instance)) return true;
    index = index < 0 ? lua_gettop(L) + index + 1 : index;
    const std::pair<void*, int> object =
        instance->get_instance(registered_class<detail::AnyEngineObject>::id);
    if (object.second == detail::kDeletedScore) return false;
    if (object.second >= 0) {
        const ScriptObjectBase* self =
            ScriptObjectBase::find(static_cast<engine::class_base*>(object.first));
        if (!self || !lua_checkstack(L, 1) || !self->pushSelf(L)) return false;
        const bool own = lua_rawequal(L, -1, index) != 0;
        lua_pop(L, 1);
        return own;
    }
    return instance->get_instance(registered_class<engine::class_base>::id).second < 0;
}

namespace detail {

void scriptValueCollected(engine::class_base* object, const engine::Anchored::AnchorRef& anchor) {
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

ScriptObjectBase::~ScriptObjectBase() {
    lua_State* L = state;
    if (!isAttached() || !lua_checkstack(L, 3)) return;
    lua_pushnil(L);
    setSlot(L, m_kept, m_slot);
    freeSlot(slotsOf(m_kept), m_generation, m_slot);
}

bool ScriptObjectBase::isAttached() const {
    return m_generation != 0 && m_generation == stateGeneration();
}

void ScriptObjectBase::attachSelf(lua_State* L, int index) {
    if (!L || !state || luabind::get_main_thread(L) != state ||
        !luabind::detail::get_instance(L, index))
        return;
    index = index < 0 ? lua_gettop(L) + index + 1 : index;
    if (!isAttached()) {
        const uint32_t generation = stateGeneration();
        const uint32_t slot = takeSlot(slotsOf(false), generation);
        if (slot == 0) return;
        m_slot = slot;
        m_kept = false;
        m_generation = generation;
    }
    // Protected: this runs inside a constructor call, between the object's
    // making and its holder taking it. A finaliser raising here fails the
    // call by a C++ exception, which deletes the object as it unwinds (this
    // object's destructor frees the slot).
    struct Place {
        bool kept;
        uint32_t slot;
    } place{m_kept != 0, m_slot};
    const auto remember = [](lua_State* L, void* data) {
        const auto& place = *static_cast<const Place*>(data);
        makeTables(L);
        lua_pushvalue(L, 1);
        setSlot(L, place.kept, place.slot);
        return 0;
    };
    lua_pushvalue(L, index);
    if (pushProtected(L, remember, &place, 1) != 0) throw luabind::error(L);
    lua_pop(L, 1);
}

bool ScriptObjectBase::pushSelf(lua_State* L) const {
    if (!isAttached()) return false;
    const int entry = pushHolder(L, m_kept, m_slot, false);
    if (lua_istable(L, -1)) {
        lua_rawgeti(L, -1, entry);
        lua_remove(L, -2);
        if (lua_isuserdata(L, -1)) return true;
    }
    lua_pop(L, 1);
    return false;
}

void ScriptObjectBase::moveSelf(bool kept) {
    lua_State* L = state;
    if (!L || !isAttached() || m_kept == kept || !lua_checkstack(L, 5)) return;
    if (!pushSelf(L)) return; // collected: nothing to hold
    const uint32_t slot = takeSlot(slotsOf(kept), m_generation);
    if (slot == 0) {
        lua_pop(L, 1);
        return;
    }
    setSlot(L, kept, slot);
    lua_pushnil(L);
    setSlot(L, m_kept, m_slot);
    freeSlot(slotsOf(m_kept), m_generation, m_slot);
    m_slot = slot;
    m_kept = kept;
}

ScriptObjectBase* ScriptObjectBase::find(engine::class_base* object) {
    return dynamic_cast<ScriptObjectBase*>(object);
}

} // namespace lua
