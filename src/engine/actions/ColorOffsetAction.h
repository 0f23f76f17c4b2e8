#pragma once
// Fades its actor's `color` by the given offset: the end value is the colour
// at start plus the offset, clamped to [0, 1] per channel, as are the curve
// values and the written colour.

#include "engine/actions/OffsetValueAction.h"
#include "engine/math/ColorOffset.h"

namespace engine::actions {

class ColorOffsetAction : public OffsetValueAction<Color<float>, ColorOffset<float>> {
    ZV_DECLARE_CLASS()
public:
    ColorOffsetAction(float duration, int32_t type, const ColorOffset<float>& offset);

protected:
    Color<float> read(ActorBase& actor) const override;
    void write(ActorBase& actor, Color<float> value) override;
    // Each channel clamped to [0, 1].
    Color<float> adjust(Color<float> value) const override;
};

} // namespace engine::actions
