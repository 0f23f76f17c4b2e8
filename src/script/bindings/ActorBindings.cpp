#include "script/bindings/ActorBindings.h"

#include <memory>
#include <stdexcept>
#include <string>

#include <luabind/std_shared_ptr_converter.hpp>

#include "engine/ActorBase.h"
#include "engine/CustomRenderer.h"
#include "engine/Game.h"
#include "engine/SpawnInfo.h"
#include "engine/URI.h"
#include "engine/actions/Action.h"
#include "resources/DynamicMesh.h"
#include "resources/Mesh.h"
#include "resources/StaticMesh.h"
#include "resources/Texture.h"
#include "resources/TextureInstance.h"
#include "script/BindClass.h"
#include "script/ScriptPtr.h"
#include "script/bindings/Checked.h"
#include "script/bindings/FastMembers.h"
#include "script/bindings/ScriptValueProperty.h"

namespace lua {

namespace {

// The argument of setMesh: nil, or a mesh value, which either shares
// ownership of its mesh (as the `mesh` property reads it) or refers to a
// mesh that is shared elsewhere (Meshes.getDynamicMesh). Other values do not
// match; a deleted mesh raises.
struct MeshArg {
    std::shared_ptr<engine::ActorMesh> mesh;
};

} // namespace
} // namespace lua

namespace luabind {

template <>
struct default_converter<lua::MeshArg> : native_converter_base<lua::MeshArg> {
    template <class P>
    static bool take(detail::object_rep* instance, std::shared_ptr<engine::ActorMesh>& mesh) {
        const std::pair<void*, int> found = instance->get_instance(detail::registered_class<P>::id);
        if (found.second < 0 || !found.first) return false;
        mesh = *static_cast<P*>(found.first);
        return mesh != nullptr;
    }
    static bool read(lua_State* L, int index, std::shared_ptr<engine::ActorMesh>& mesh) {
        if (lua_isnil(L, index)) return true;
        detail::object_rep* instance = detail::get_instance(L, index);
        return instance &&
               (take<std::shared_ptr<engine::Mesh>>(instance, mesh) ||
                take<std::shared_ptr<engine::StaticMesh>>(instance, mesh) ||
                take<std::shared_ptr<engine::DynamicMesh>>(instance, mesh) ||
                take<std::shared_ptr<engine::ActorMesh>>(instance, mesh) || share(L, index, mesh));
    }
    // A mesh value that only refers to its mesh (Meshes.getDynamicMesh, a
    // cast): a new share of the mesh; a deleted mesh raises.
    static bool share(lua_State* L, int index, std::shared_ptr<engine::ActorMesh>& mesh) {
        void* found = nullptr;
        if (lua::detail::matchObject<engine::Mesh>(L, index, found) < 0 || !found) return false;
        mesh = static_cast<engine::Mesh*>(found)->weak_from_this().lock();
        return mesh != nullptr;
    }
    static int compute_score(lua_State* L, int index) {
        std::shared_ptr<engine::ActorMesh> mesh;
        return read(L, index, mesh) ? 0 : -1;
    }
    lua::MeshArg from(lua_State* L, int index) {
        lua::MeshArg arg;
        read(L, index, arg.mesh);
        return arg;
    }
    void to(lua_State* L, const lua::MeshArg&) { lua_pushnil(L); }
};

template <>
struct default_converter<lua::MeshArg const&> : default_converter<lua::MeshArg> {};

namespace detail {
template <>
struct type_to_string<lua::MeshArg> {
    static void get(lua_State* L) { lua_pushliteral(L, "Mesh"); }
};
} // namespace detail

} // namespace luabind

namespace lua {

namespace {

using engine::ActorBase;
using engine::SpawnInfo;
using V3 = Vector3<float>;

engine::TextureInstance* texture(const ActorBase& actor) {
    return dynamic_cast<engine::TextureInstance*>(actor.getTexture());
}
void setTextureName(ActorBase& actor, const std::string& name) {
    actor.setTexture(engine::URI(name), engine::TextureOptions());
}
void setTexture(ActorBase& actor, const std::string& name,
                const engine::Texture::Options& options) {
    engine::TextureOptions converted;
    converted.format = static_cast<int>(options.format);
    converted.mipmaps = options.mipmaps;
    actor.setTexture(engine::URI(name), converted);
}

std::shared_ptr<engine::Mesh> mesh(const ActorBase& actor) {
    return std::dynamic_pointer_cast<engine::Mesh>(actor.getMesh());
}
void setMeshName(ActorBase& actor, const std::string& name) {
    actor.setMesh(engine::URI(name));
}
void setMesh(ActorBase& actor, const MeshArg& mesh) {
    actor.setMesh(mesh.mesh);
}

V3 location(const ActorBase& actor) {
    return actor.location;
}
void setLocation(ActorBase& actor, const V3& value) {
    actor.location = value;
}
V3 scale(const ActorBase& actor) {
    return actor.scale;
}
void setScale(ActorBase& actor, const V3& value) {
    actor.scale = value;
}
V3 rotation(const ActorBase& actor) {
    return actor.getRotationDegrees();
}
void setRotation(ActorBase& actor, const V3& value) {
    actor.setRotationDegrees(value);
}
Color<float> color(const ActorBase& actor) {
    return actor.color;
}
void setColor(ActorBase& actor, const Color<float>& value) {
    actor.color = value;
}

engine::CustomRenderer* customRenderer(const ActorBase& actor) {
    return actor.custom_renderer;
}
void setCustomRenderer(ActorBase& actor, engine::CustomRenderer* renderer) {
    actor.custom_renderer = renderer;
}

// Re-owning keeps ownership where it is. Detaching (nil) lets go of the
// actor on the engine's side (returnToScript); an actor the engine made
// cannot be detached: nobody would ever delete it.
void setOwner(ActorBase& actor, ActorBase* owner) {
    if (!owner && actor.getOwner() && ownershipOf(&actor) == Ownership::Engine)
        throw std::runtime_error("ActorBase.setOwner: an actor the engine made cannot be detached");
    const bool detaching = !owner && actor.getOwner();
    if (!actor.setOwner(owner)) return;
    if (detaching) returnToScript(&actor);
}

int ownedIndex(float index) {
    return checkedInt(index, "ActorBase.getOwned index");
}
ActorBase* getOwned(ActorBase& actor, float index) {
    return actor.getOwned(ownedIndex(index));
}
const ActorBase* getOwnedConst(const ActorBase& actor, float index) {
    return actor.getOwned(ownedIndex(index));
}

luabind::object getAllOwned(const ActorBase& actor, lua_State* L) {
    // Each push may run the collector, which deletes nothing while a
    // binding runs (DeferredDeletion), so the walk stays valid. Each actor
    // is pushed as getOwned pushes it (a script-made actor as its own
    // value, any other as a checked reference); assigning the pointer to a
    // table entry would take luabind's own pointer conversion instead.
    // The table's script value is taken last: a finaliser raising in a push
    // then leaves no C++ object behind.
    const int count = actor.getNumOwned();
    lua_createtable(L, count, 0);
    for (int i = 0; i < count; ++i)
        if (ActorBase* owned = actor.getOwned(i)) {
            detail::pushObject(L, owned);
            lua_rawseti(L, -2, i + 1);
        }
    luabind::object table(luabind::from_stack(L, -1));
    lua_pop(L, 1);
    return table;
}

ActorBase* spawn(ActorBase& owner, ActorBase* actor, const SpawnInfo& info) {
    return spawnAndAdopt(owner, actor, info, "ActorBase.spawn");
}
ActorBase* spawnDefault(ActorBase& owner, ActorBase* actor) {
    return spawnAndAdopt(owner, actor, SpawnInfo(), "ActorBase.spawn");
}

void addAction(ActorBase& actor, engine::actions::Action* action) {
    if (!action) return;
    if (action->getOwner())
        throw std::runtime_error("ActorBase.addAction: the action already has an owner");
    actor.addAction(action);
    if (!action->getOwner())
        throw std::runtime_error("ActorBase.addAction: the action cannot be adopted");
    giveToEngine(action);
}

} // namespace

ActorBase* spawnAndAdopt(ActorBase& owner, ActorBase* actor, const SpawnInfo& info,
                         const char* what) {
    if (!actor) return nullptr;
    // An owned actor may be spawned again: under the same owner it keeps
    // its place, under another it moves (the engine empties its old slot).
    if (!owner.spawn(actor, info))
        throw std::runtime_error(std::string(what) +
                                 ": an actor cannot be spawned under itself or its descendants");
    giveToEngine(actor);
    return actor;
}

luabind::scope bindActorBase() {
    return bindClass<ActorBase, engine::class_base>("ActorBase")
        .def(luabind::constructor<>())
        .def("destroy", &ActorBase::destroy)
        .def("isDestroyed", &ActorBase::isDestroyed)
        .property("id", &ActorBase::getId)
        .def_readwrite("label", &ActorBase::label)
        .property("texture", &texture, &setTextureName)
        .def("setTexture", &setTexture)
        .property("mesh", &mesh, &setMeshName)
        .def("setMesh", &setMesh)
        .property("location", &location, &setLocation)
        .property("scale", &scale, &setScale)
        .property("rotation", &rotation, &setRotation)
        .property("color", &color, &setColor)
        .def_readwrite("solid", &ActorBase::solid)
        .property("hidden", &ActorBase::isHidden, &ActorBase::setHidden)
        .property("hidden_recursive", &ActorBase::isHiddenRecursive, &ActorBase::setHiddenRecursive)
        .def_readwrite("delta_time_factor", &ActorBase::delta_time_factor)
        .property("lua", &getScriptValue<ActorBase>, &setScriptValue<ActorBase>)
        .property("custom_renderer", &customRenderer, &setCustomRenderer)
        .def("getWorldLocation", &ActorBase::getWorldLocation)
        .def("getLocationFromWorldToLocal", &ActorBase::getLocationFromWorldToLocal)
        .def("getLocationFromWorldToOwner", &ActorBase::getLocationFromWorldToOwner)
        .def("getLocalToOwnerMx", &ActorBase::getLocalToOwnerMx)
        .def("getOwnerToLocalMx", &ActorBase::getOwnerToLocalMx)
        .def("getLocalToWorldMx", &ActorBase::getLocalToWorldMx)
        .def("getWorldToLocalMx", &ActorBase::getWorldToLocalMx)
        .def("getOwnerToWorldMx", &ActorBase::getOwnerToWorldMx)
        .def("getWorldToOwnerMx", &ActorBase::getWorldToOwnerMx)
        .def("setOwner", &setOwner)
        .def("getOwner", &ActorBase::getOwner)
        .def("getRoot", &ActorBase::getRoot)
        .def("getNumOwned", &ActorBase::getNumOwned)
        .def("getOwned", &getOwned)
        .def("getOwned", &getOwnedConst)
        .def("getAllOwned", &getAllOwned)
        .def("destroyOwned", &ActorBase::destroyOwned)
        .def("spawn", &spawn)
        .def("spawn", &spawnDefault)
        .def("getGame", &ActorBase::getGame)
        .def("addAction", &addAction)
        .def("clearActions", &ActorBase::clearActions)
        .def("hasActions", &ActorBase::hasActions);
}

void quickenActorBase(lua_State* L) {
    fast::replaceProperty<&location, &setLocation>(L, "location");
    fast::replaceProperty<&scale, &setScale>(L, "scale");
    fast::replaceProperty<&rotation, &setRotation>(L, "rotation");
    fast::replaceProperty<&color, &setColor>(L, "color");
}

} // namespace lua
