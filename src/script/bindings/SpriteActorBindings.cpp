/*
 * Binds SpriteActor's size as a property through the free functions size and setSize.
 * quickenSpriteActor can later install a fast path for the same property, and it reuses these two
 * functions.
 */
#include "script/bindings/SpriteActorBindings.h"

#include "engine/widgets/SpriteActor.h"
#include "script/BindClass.h"
#include "script/bindings/FastMembers.h"

namespace lua {

namespace {

using engine::SpriteActor;

Vector2<float> size(const SpriteActor& sprite) {
    return sprite.size;
}
void setSize(SpriteActor& sprite, const Vector2<float>& size) {
    sprite.size = size;
}

} // namespace

luabind::scope bindSpriteActor() {
    return bindClass<SpriteActor, engine::ActorBase>("SpriteActor")
        .def(luabind::constructor<>())
        .property("size", &size, &setSize);
}

// Passes the very getter and setter that the luabind property uses, so the fast path and the
// luabind path read and write size alike.
void quickenSpriteActor(lua_State* L) {
    fast::replaceProperty<&size, &setSize>(L, "size");
}

} // namespace lua
