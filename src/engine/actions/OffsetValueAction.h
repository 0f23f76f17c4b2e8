#pragma once
// An interpolated action whose end value is its start value plus a fixed
// offset (of type O, added to the value type of the property P): the "by"
// form of the move, rotate, scale, colour, alpha and zoom actions. A
// concrete class only names its property.

#include "engine/actions/InterpValueAction.h"

namespace engine::actions {

template <class P, class O = typename P::Value>
class OffsetValueAction : public InterpValueAction<P> {
public:
    using V = typename P::Value;

    const O& getOffset() const { return m_offset; }

protected:
    OffsetValueAction(float duration, int32_t type, const O& offset)
        : InterpValueAction<P>(duration, type, V()), m_offset(offset) {}

    V endValue(V from) const override { return from + m_offset; }

private:
    O m_offset;
};

} // namespace engine::actions
