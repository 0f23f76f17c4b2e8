/*
 * Registers every engine class into one Lua state through fifteen luabind module calls in a fixed
 * order, starting with class_base, the root class. The quick member paths of the actor classes are
 * installed right after those classes are registered. The constructor and metamethod guards run
 * last, once all the classes are registered.
 */
#include "script/bindings/EngineModule.h"

#include <luabind/luabind.hpp>

#include "engine/ClassInfo.h"
#include "script/InstanceOperators.h"
#include "script/bindings/ActionBindings.h"
#include "script/bindings/ActorBindings.h"
#include "script/bindings/AudioBindings.h"
#include "script/bindings/CameraBindings.h"
#include "script/bindings/CustomRendererBindings.h"
#include "script/bindings/EngineBindings.h"
#include "script/bindings/GameBindings.h"
#include "script/bindings/GeometryBindings.h"
#include "script/bindings/InputBindings.h"
#include "script/bindings/MeshBindings.h"
#include "script/bindings/MetamethodGuards.h"
#include "script/bindings/ParticleSystemBindings.h"
#include "script/bindings/SpawnInfoBindings.h"
#include "script/bindings/SpriteActorBindings.h"
#include "script/bindings/TextFormatBindings.h"
#include "script/bindings/TextureBindings.h"
#include "script/bindings/UIBindings.h"
#include "script/bindings/URIBindings.h"

namespace lua {

namespace {

// Entry 13: the actor classes, bases first.
luabind::scope bindActors() {
    // The comma operator chains the four scopes, so SpawnInfo and ActorBase are registered before
    // SpriteActor and ParticleSystem.
    return bindSpawnInfo(), bindActorBase(), bindSpriteActor(), bindParticleSystem();
}

} // namespace

void bindEngineModule(lua_State* L) {
    // 1: the root of every engine class; no constructor, no members.
    luabind::module(L)[luabind::class_<engine::class_base>("class_base")];
    luabind::module(L)[bindURI()];            // 2
    luabind::module(L)[bindMeshes()];         // 3
    luabind::module(L)[bindTextures()];       // 4
    luabind::module(L)[bindInput()];          // 5
    luabind::module(L)[bindGeometry()];       // 6
    luabind::module(L)[bindTextFormat()];     // 7
    luabind::module(L)[bindAudio()];          // 8
    luabind::module(L)[bindCustomRenderer()]; // 9
    luabind::module(L)[bindEngine()];         // 10
    luabind::module(L)[bindGame()];           // 11
    luabind::module(L)[bindActions()];        // 12
    luabind::module(L)[bindActors()];         // 13
    // These follow entry 13 so that the actor classes they work on already exist in the state.
    quickenActorBase(L);
    quickenSpriteActor(L);
    luabind::module(L)[bindCameras()]; // 14
    luabind::module(L)[bindUI()];      // 15
    // These run after entry 15 so that they see every class registered above.
    guardConstructors(L);
    guardMetamethods(L);
}

} // namespace lua
