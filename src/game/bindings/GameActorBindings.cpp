/*
 * Registers CollidableActor, Walls and Ticker with luabind. Free accessor functions serve the
 * properties whose values are vectors or need a range check.
 */
#include "game/bindings/GameActorBindings.h"

#include "game/CollidableActor.h"
#include "game/Ticker.h"
#include "game/Walls.h"
#include "script/BindClass.h"
#include "script/bindings/Checked.h"

namespace zv {

namespace {

// Getters and setters copy the whole vector, so changing a component of a fetched value does not
// reach the actor.
Vector2<float> worldSize(const Walls& walls) {
    return walls.world_size;
}
void setWorldSize(Walls& walls, const Vector2<float>& size) {
    walls.world_size = size;
}
Vector2<float> tileSize(const Walls& walls) {
    return walls.tile_size;
}
void setTileSize(Walls& walls, const Vector2<float>& size) {
    walls.tile_size = size;
}

uint32_t maxDigits(const Ticker& ticker) {
    return ticker.getMaxDigits();
}
void setMaxDigits(Ticker& ticker, float count) {
    // Script numbers arrive as float and are converted by lua::checkedUnsigned, which is given the
    // property name as its label.
    ticker.setMaxDigits(lua::checkedUnsigned(count, "Ticker.max_digits"));
}
Vector2<float> digitSize(const Ticker& ticker) {
    return ticker.getDigitSize();
}
void setDigitSize(Ticker& ticker, const Vector2<float>& size) {
    ticker.setDigitSize(size);
}
uint32_t value(const Ticker& ticker) {
    return ticker.getValue();
}
void setValue(Ticker& ticker, float value) {
    ticker.setValue(lua::checkedUnsigned(value, "Ticker.value"));
}

} // namespace

luabind::scope bindCollidableActor() {
    return lua::bindClass<CollidableActor, engine::SpriteActor>("CollidableActor")
        .def(luabind::constructor<>())
        .def("collides", &CollidableActor::collides);
}

luabind::scope bindWalls() {
    return lua::bindClass<Walls, engine::ActorBase>("Walls")
        .def(luabind::constructor<>())
        .property("world_size", &worldSize, &setWorldSize)
        .property("tile_size", &tileSize, &setTileSize)
        .def_readwrite("speed", &Walls::speed);
}

luabind::scope bindTicker() {
    return lua::bindClass<Ticker, engine::ActorBase>("Ticker")
        .def(luabind::constructor<>())
        .property("max_digits", &maxDigits, &setMaxDigits)
        .property("digit_size", &digitSize, &setDigitSize)
        .property("value", &value, &setValue);
}

} // namespace zv
