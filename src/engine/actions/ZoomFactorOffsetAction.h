#pragma once
// Changes the `zoom_factor` of its actor, an OrthographicCamera (or derived),
// by the given offset. On any other actor it counts its time down and changes
// nothing.

#include "engine/actions/OffsetValueAction.h"

namespace engine::actions {

class ZoomFactorOffsetAction : public OffsetValueAction<float> {
    ZV_DECLARE_CLASS()
public:
    ZoomFactorOffsetAction(float duration, int32_t type, float offset);

protected:
    // True for an OrthographicCamera (or derived).
    bool reaches(ActorBase& actor) const override;
    float read(ActorBase& actor) const override;
    void write(ActorBase& actor, float value) override;
};

} // namespace engine::actions
