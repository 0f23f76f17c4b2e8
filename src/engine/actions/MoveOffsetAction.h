#pragma once
// Moves its actor (`location`, in the owner's space) by the given offset from where it is at start.

#include "engine/actions/InterpValueAction.h"

namespace engine::actions {

class MoveOffsetAction : public InterpValueAction<Vector3<float>> {
    ZV_DECLARE_CLASS()
public:
    MoveOffsetAction(float duration, int32_t type, const Vector3<float>& offset);

    const Vector3<float>& getOffset() const { return m_offset; }

protected:
    Vector3<float> read(ActorBase& actor) const override;
    void write(ActorBase& actor, Vector3<float> value) override;
    Vector3<float> endValue(Vector3<float> from) const override;

private:
    Vector3<float> m_offset;
};

} // namespace engine::actions
