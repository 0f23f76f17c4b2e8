#pragma once
// Scales its actor (`scale`) towards the given scale.

#include "engine/actions/InterpValueAction.h"

namespace engine::actions {

class ScaleAction : public InterpValueAction<ScaleProperty> {
    ZV_DECLARE_CLASS()
public:
    ScaleAction(float duration, int32_t type, const Vector3<float>& scale);
};

} // namespace engine::actions
