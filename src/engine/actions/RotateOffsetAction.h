#pragma once
// Turns its actor by the given offset, in degrees (read and written through
// the actor's degree accessors, so a turn by 360 adds 2 pi radians).

#include "engine/actions/OffsetValueAction.h"

namespace engine::actions {

class RotateOffsetAction : public OffsetValueAction<RotationDegreesProperty> {
    ZV_DECLARE_CLASS()
public:
    RotateOffsetAction(float duration, int32_t type, const Vector3<float>& offset);
};

} // namespace engine::actions
