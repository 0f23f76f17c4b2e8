#include "engine/actions/ColorOffsetAction.h"

#include "engine/ActorBase.h"

namespace engine::actions {

ZV_DEFINE_CLASS(ColorOffsetAction, InterpAction, "ColorOffsetAction")

ColorOffsetAction::ColorOffsetAction(float duration, int32_t type, const ColorOffset<float>& offset)
    : OffsetValueAction(duration, type, offset) {}

Color<float> ColorOffsetAction::read(ActorBase& actor) const {
    return actor.color;
}

void ColorOffsetAction::write(ActorBase& actor, Color<float> value) {
    actor.color = value;
}

Color<float> ColorOffsetAction::adjust(Color<float> value) const {
    using engine::math::clampUnit;
    return Color<float>(clampUnit(value.r), clampUnit(value.g), clampUnit(value.b),
                        clampUnit(value.a));
}

} // namespace engine::actions
