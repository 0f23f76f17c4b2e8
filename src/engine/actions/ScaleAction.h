#pragma once
// Scales its actor (`scale`) towards the given scale.

#include "engine/actions/InterpValueAction.h"

namespace engine::actions {

class ScaleAction : public InterpValueAction<Vector3<float>> {
    ZV_DECLARE_CLASS()
public:
    ScaleAction(float duration, int32_t type, const Vector3<float>& scale);

protected:
    Vector3<float> read(ActorBase& actor) const override;
    void write(ActorBase& actor, Vector3<float> value) override;
};

} // namespace engine::actions
