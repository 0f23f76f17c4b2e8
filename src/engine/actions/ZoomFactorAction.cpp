#include "engine/actions/ZoomFactorAction.h"

#include "engine/ActorBase.h"
#include "engine/camera/OrthographicCamera.h"

namespace engine::actions {

ZV_DEFINE_CLASS(ZoomFactorAction, InterpAction, "ZoomFactorAction")

ZoomFactorAction::ZoomFactorAction(float duration, int32_t type, float zoom_factor)
    : InterpValueAction(duration, type, zoom_factor) {}

bool ZoomFactorAction::reaches(ActorBase& actor) const {
    return isKindOf<OrthographicCamera>(&actor);
}

float ZoomFactorAction::read(ActorBase& actor) const {
    const auto* camera = kindCast<OrthographicCamera>(&actor);
    return camera ? camera->zoom_factor : 0.0f;
}

void ZoomFactorAction::write(ActorBase& actor, float value) {
    if (auto* camera = kindCast<OrthographicCamera>(&actor)) camera->zoom_factor = value;
}

} // namespace engine::actions
