#pragma once
// Turns its actor towards the given rotation, in degrees (read and written
// through the actor's degree accessors, so a full turn adds 2 pi radians).

#include "engine/actions/InterpValueAction.h"

namespace engine::actions {

class RotateAction : public InterpValueAction<RotationDegreesProperty> {
    ZV_DECLARE_CLASS()
public:
    RotateAction(float duration, int32_t type, const Vector3<float>& rotation);
};

} // namespace engine::actions
