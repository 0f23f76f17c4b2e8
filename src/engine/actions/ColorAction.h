#pragma once
// Fades its actor's `color` towards the given colour. Curve values and the
// written colour are clamped to [0, 1] per channel.

#include "engine/actions/InterpValueAction.h"

namespace engine::actions {

class ColorAction : public InterpValueAction<ColorProperty> {
    ZV_DECLARE_CLASS()
public:
    ColorAction(float duration, int32_t type, const Color<float>& color);
};

} // namespace engine::actions
