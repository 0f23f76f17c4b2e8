#pragma once
// Fades its actor's `color` by the given offset: the end value is the colour
// at start plus the offset, clamped to [0, 1] per channel, as are the curve
// values and the written colour.

#include "engine/actions/OffsetValueAction.h"
#include "engine/math/ColorOffset.h"

namespace engine::actions {

class ColorOffsetAction : public OffsetValueAction<ColorProperty, ColorOffset<float>> {
    ZV_DECLARE_CLASS()
public:
    ColorOffsetAction(float duration, int32_t type, const ColorOffset<float>& offset);
};

} // namespace engine::actions
