/*
 * Zoom accessors that reach only actors kindCast accepts as OrthographicCamera; any other actor
 * reads 0 and ignores writes.
 */
#include "engine/actions/ActorProperties.h"

#include "engine/camera/OrthographicCamera.h"

namespace engine::actions {

bool ZoomFactorProperty::reaches(ActorBase& actor) {
    return isKindOf<OrthographicCamera>(&actor);
}

float ZoomFactorProperty::read(ActorBase& actor) {
    const auto* camera = kindCast<OrthographicCamera>(&actor);
    return camera ? camera->zoom_factor : 0.0f;
}

void ZoomFactorProperty::write(ActorBase& actor, float value) {
    if (auto* camera = kindCast<OrthographicCamera>(&actor)) camera->zoom_factor = value;
}

} // namespace engine::actions
