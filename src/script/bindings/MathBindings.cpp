/*
 * Registers the math that scripts see: the vector, matrix, colour, timer and debug bindings from
 * their own files, then the global scalar and vector functions.
 */
#include "script/bindings/MathBindings.h"

#include <luabind/luabind.hpp>

#include "engine/math/Scalar.h"
#include "engine/math/VectorFunctions.h"
#include "script/bindings/CheckedInt.h"
#include "script/bindings/ColorBindings.h"
#include "script/bindings/DebugTimerBindings.h"
#include "script/bindings/MatrixBindings.h"
#include "script/bindings/VectorBindings.h"

namespace lua {

namespace {

// Concrete wrappers give luabind one function per vector type, so project and reflect each resolve
// by argument types to v2i, v2f or v3f.
template <class V>
V projectOnto(const V& a, const V& b) {
    return project(a, b);
}

template <class V>
V reflectAbout(const V& v, const V& n) {
    return reflect(v, n);
}

// The CheckedInt arguments turn script numbers into integers and refuse NaN before clampi runs.
int clampInt(CheckedInt v, CheckedInt min, CheckedInt max) {
    return clampi(v, min, max);
}

luabind::scope bindScalarFunctions() {
    using namespace luabind;
    return def("project", &projectOnto<Vector2<int>>), def("project", &projectOnto<Vector2<float>>),
           def("project", &projectOnto<Vector3<float>>),
           def("reflect", &reflectAbout<Vector2<int>>),
           def("reflect", &reflectAbout<Vector2<float>>),
           def("reflect", &reflectAbout<Vector3<float>>), def("reprojectf", &reprojectf),
           def("lerpf", &lerpf), def("smoothf", &smoothf), def("clampf", &clampf),
           def("clampi", &clampInt);
}

} // namespace

luabind::scope bindMath() {
    return bindVectorTypes(), bindMatrixType(), bindColorTypes(), bindTimer(), bindDebug(),
           bindScalarFunctions();
}

} // namespace lua
