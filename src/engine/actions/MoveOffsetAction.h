#pragma once
// Moves its actor (`location`, in the owner's space) by the given offset from where it is at start.

#include "engine/actions/OffsetValueAction.h"

namespace engine::actions {

class MoveOffsetAction : public OffsetValueAction<LocationProperty> {
    ZV_DECLARE_CLASS()
public:
    MoveOffsetAction(float duration, int32_t type, const Vector3<float>& offset);
};

} // namespace engine::actions
