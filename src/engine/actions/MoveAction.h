#pragma once
// Moves its actor (`location`, in the owner's space) towards the given location.

#include "engine/actions/InterpValueAction.h"

namespace engine::actions {

class MoveAction : public InterpValueAction<LocationProperty> {
    ZV_DECLARE_CLASS()
public:
    MoveAction(float duration, int32_t type, const Vector3<float>& location);
};

} // namespace engine::actions
