#pragma once
// Fades the alpha channel of its actor's `color` by the given offset. The
// other channels are written back unchanged; nothing is clamped.

#include "engine/actions/OffsetValueAction.h"

namespace engine::actions {

class AlphaOffsetAction : public OffsetValueAction<AlphaProperty> {
    ZV_DECLARE_CLASS()
public:
    AlphaOffsetAction(float duration, int32_t type, float offset);
};

} // namespace engine::actions
