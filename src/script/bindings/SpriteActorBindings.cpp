#include "script/bindings/SpriteActorBindings.h"

#include "engine/widgets/SpriteActor.h"
#include "script/BindClass.h"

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

} // namespace lua
