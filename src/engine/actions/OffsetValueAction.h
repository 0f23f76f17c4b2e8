#pragma once
// An interpolated action whose end value is its start value plus a fixed
// offset (of type O, added to the property's type V): the "by" form of the
// move, rotate, scale, colour, alpha and zoom actions. A concrete class only
// reads and writes its property.

#include "engine/actions/InterpValueAction.h"

namespace engine::actions {

template <class V, class O = V>
class OffsetValueAction : public InterpValueAction<V> {
public:
    const O& getOffset() const { return m_offset; }

protected:
    OffsetValueAction(float duration, int32_t type, const O& offset)
        : InterpValueAction<V>(duration, type, V()), m_offset(offset) {}

    V endValue(V from) const override { return from + m_offset; }

private:
    O m_offset;
};

} // namespace engine::actions
