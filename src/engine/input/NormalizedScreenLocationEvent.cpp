#include "engine/input/NormalizedScreenLocationEvent.h"

namespace engine::input {

ZV_DEFINE_CLASS(NormalizedScreenLocationEvent, InputEvent, "NormalizedScreenLocationEvent")

void NormalizedScreenLocationEvent::clearCache() {
    m_cachedWindowLocation.reset();
    m_cachedSceneLocation.reset();
}

} // namespace engine::input
