#include "engine/actions/ZoomFactorOffsetAction.h"

#include "engine/ActorBase.h"
#include "engine/camera/OrthographicCamera.h"

namespace engine::actions {

ZV_DEFINE_CLASS(ZoomFactorOffsetAction, InterpAction, "ZoomFactorOffsetAction")

ZoomFactorOffsetAction::ZoomFactorOffsetAction(float duration, int32_t type, float offset)
    : InterpValueAction(duration, type, 0.0f), m_offset(offset) {}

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

float ZoomFactorOffsetAction::endValue(float from) const {
    return from + m_offset;
}

} // namespace engine::actions
