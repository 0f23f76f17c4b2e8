#pragma once
// Fades the alpha channel of its actor's `color` towards the given alpha.
// The other channels are written back unchanged; nothing is clamped.

#include "engine/actions/InterpValueAction.h"

namespace engine::actions {

class AlphaAction : public InterpValueAction<AlphaProperty> {
    ZV_DECLARE_CLASS()
public:
    AlphaAction(float duration, int32_t type, float alpha);
};

} // namespace engine::actions
