#pragma once
// Scales its actor (`scale`) by the given offset, added to the scale at start.

#include "engine/actions/OffsetValueAction.h"

namespace engine::actions {

class ScaleOffsetAction : public OffsetValueAction<ScaleProperty> {
    ZV_DECLARE_CLASS()
public:
    ScaleOffsetAction(float duration, int32_t type, const Vector3<float>& offset);
};

} // namespace engine::actions
