#pragma once
// Scales its actor (`scale`) by the given offset, added to the scale at start.

#include "engine/actions/InterpValueAction.h"

namespace engine::actions {

class ScaleOffsetAction : public InterpValueAction<Vector3<float>> {
    ZV_DECLARE_CLASS()
public:
    ScaleOffsetAction(float duration, int32_t type, const Vector3<float>& offset);

    const Vector3<float>& getOffset() const { return m_offset; }

protected:
    Vector3<float> read(ActorBase& actor) const override;
    void write(ActorBase& actor, Vector3<float> value) override;
    Vector3<float> endValue(Vector3<float> from) const override;

private:
    Vector3<float> m_offset;
};

} // namespace engine::actions
