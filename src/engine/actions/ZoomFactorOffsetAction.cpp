#include "engine/actions/ZoomFactorOffsetAction.h"

#include "engine/ActorBase.h"
#include "engine/camera/OrthographicCamera.h"

namespace engine::actions {

ZV_DEFINE_CLASS(ZoomFactorOffsetAction, InterpAction, "ZoomFactorOffsetAction")

ZoomFactorOffsetAction::ZoomFactorOffsetAction(float duration, int32_t type, float offset)
    : OffsetValueAction(duration, type, offset) {}

bool ZoomFactorOffsetAction::reaches(ActorBase& actor) const {
    return isKindOf<OrthographicCamera>(&actor);
}

float ZoomFactorOffsetAction::read(ActorBase& actor) const {
    const auto* camera = kindCast<OrthographicCamera>(&actor);
    return camera ? camera->zoom_factor : 0.0f;
}

void ZoomFactorOffsetAction::write(ActorBase& actor, float value) {
    if (auto* camera = kindCast<OrthographicCamera>(&actor)) camera->zoom_factor = value;
}

} // namespace engine::actions
