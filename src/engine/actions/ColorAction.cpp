#include "engine/actions/ColorAction.h"

#include "engine/ActorBase.h"

namespace engine::actions {

ZV_DEFINE_CLASS(ColorAction, InterpAction, "ColorAction")

ColorAction::ColorAction(float duration, int32_t type, const Color<float>& color)
    : InterpValueAction(duration, type, color) {}

Color<float> ColorAction::read(ActorBase& actor) const {
    return actor.color;
}

void ColorAction::write(ActorBase& actor, Color<float> value) {
    actor.color = value;
}

Color<float> ColorAction::adjust(Color<float> value) const {
    using engine::math::clampUnit;
    return Color<float>(clampUnit(value.r), clampUnit(value.g), clampUnit(value.b),
                        clampUnit(value.a));
}

} // namespace engine::actions
