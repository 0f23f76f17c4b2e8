#pragma once
// Fades its actor's `color` towards the given colour. Curve values and the
// written colour are clamped to [0, 1] per channel.

#include "engine/actions/InterpValueAction.h"

namespace engine::actions {

class ColorAction : public InterpValueAction<Color<float>> {
    ZV_DECLARE_CLASS()
public:
    ColorAction(float duration, int32_t type, const Color<float>& color);

protected:
    Color<float> read(ActorBase& actor) const override;
    void write(ActorBase& actor, Color<float> value) override;
    // Each channel clamped to [0, 1].
    Color<float> adjust(Color<float> value) const override;
};

} // namespace engine::actions
