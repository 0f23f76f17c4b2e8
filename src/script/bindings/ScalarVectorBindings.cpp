/*
 * Joins the int and float number containers, vectori then vectorf, into one luabind scope with the
 * comma operator.
 */
#include "script/bindings/ScalarVectorBindings.h"

#include "script/bindings/VectorContainerBindings.h"

namespace lua {

luabind::scope bindScalarVectors() {
    return bindVectorClass<int>("vectori"), bindVectorClass<float>("vectorf");
}

} // namespace lua
