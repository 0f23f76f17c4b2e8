#pragma once
// Changes the `zoom_factor` of its actor, an OrthographicCamera (or derived),
// by the given offset. On any other actor it counts its time down and changes
// nothing.

#include "engine/actions/OffsetValueAction.h"

namespace engine::actions {

class ZoomFactorOffsetAction : public OffsetValueAction<ZoomFactorProperty> {
    ZV_DECLARE_CLASS()
public:
    ZoomFactorOffsetAction(float duration, int32_t type, float offset);
};

} // namespace engine::actions
