#pragma once
// Changes the `zoom_factor` of its actor, an OrthographicCamera (or derived),
// towards the given factor. On any other actor it counts its time down and
// changes nothing.

#include "engine/actions/InterpValueAction.h"

namespace engine::actions {

class ZoomFactorAction : public InterpValueAction<ZoomFactorProperty> {
    ZV_DECLARE_CLASS()
public:
    ZoomFactorAction(float duration, int32_t type, float zoom_factor);
};

} // namespace engine::actions
