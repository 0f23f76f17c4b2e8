/*
 * Binds the math vectors v2i, v2f, v3f and v4f, each followed by a script container of its own
 * type. The float vectors take their operators straight from the engine through luabind's
 * const_self expressions. v2i routes its members through free functions, so int arguments pass
 * through CheckedInt and a division by zero throws std::domain_error before any integer division
 * runs. The VectorElement::text specialisations give the printed form used by __tostring.
 * quickenVectorTypes then swaps the v2f and v3f number constructors for the faster ones built from
 * the helpers at the end.
 */
#include "script/bindings/VectorBindings.h"

#include <stdexcept>
#include <string>

#include <luabind/operator.hpp>

#include "engine/Format.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/math/Vector4.h"
#include "script/bindings/CheckedInt.h"
#include "script/bindings/FastMembers.h"
#include "script/bindings/VectorContainerBindings.h"

using V2i = Vector2<int>;
using V2f = Vector2<float>;
using V3f = Vector3<float>;
using V4f = Vector4<float>;

namespace lua {

template <>
std::string VectorElement<V2i>::text(const V2i& v) {
    // %i prints the ints exactly, for example v2i(3, -4).
    return formatString("v2i(%i, %i)", v.x, v.y);
}
template <>
std::string VectorElement<V2f>::text(const V2f& v) {
    // Floats are widened to double for the varargs call and printed with %g, so (0.5, 2) prints as
    // v2f(0.5, 2) and 1e10 as 1e+10.
    return formatString("v2f(%g, %g)", double(v.x), double(v.y));
}
template <>
std::string VectorElement<V3f>::text(const V3f& v) {
    return formatString("v3f(%g, %g, %g)", double(v.x), double(v.y), double(v.z));
}
template <>
std::string VectorElement<V4f>::text(const V4f& v) {
    return formatString("v4f(%g, %g, %g, %g)", double(v.x), double(v.y), double(v.z), double(v.w));
}

namespace {

template <class V>
std::string text(const V& v) {
    return VectorElement<V>::text(v);
}

// v2i members whose int parameters or divisions need checking.
int v2iX(const V2i& v) {
    return v.x;
}
int v2iY(const V2i& v) {
    return v.y;
}
// Takes a CheckedInt rather than using def_readwrite, so the script number goes through its checks
// before it reaches the int field.
void setV2iX(V2i& v, CheckedInt x) {
    v.x = x;
}
void setV2iY(V2i& v, CheckedInt y) {
    v.y = y;
}
void v2iToLength(V2i& v, CheckedInt n) {
    v.toLength(n);
}
// radians is taken as CheckedInt, so only a whole number of radians reaches V2i::rotated.
V2i v2iRotated(const V2i& v, CheckedInt radians) {
    return v.rotated(radians);
}

V2i v2iNegated(const V2i& v) {
    return -v;
}
V2i v2iAdd(const V2i& a, const V2i& b) {
    return a + b;
}
V2i v2iSub(const V2i& a, const V2i& b) {
    return a - b;
}
V2i v2iMul(const V2i& a, const V2i& b) {
    return a * b;
}
V2i v2iScale(const V2i& a, CheckedInt s) {
    return a * s;
}
V2i v2iDiv(const V2i& a, const V2i& b) {
    // Checks both components first, because integer division by zero is undefined behaviour in
    // C++. The thrown domain_error reaches the script as a Lua error instead.
    if (b.x == 0 || b.y == 0) throw std::domain_error("division by zero");
    return a / b;
}
V2i v2iDivScalar(const V2i& a, CheckedInt s) {
    // Same guard as v2iDiv for a scalar divisor; v2i(6, 4) / 0 raises instead of dividing.
    if (s == 0) throw std::domain_error("division by zero");
    return a / s;
}
bool v2iEqual(const V2i& a, const V2i& b) {
    return a == b;
}

luabind::scope bindV2i() {
    using namespace luabind;
    // __mul and __div are each bound twice, once for a v2i and once for a CheckedInt scalar, and
    // luabind picks by the second operand. So v2i(2, 3) * v2i(4, 5) gives (8, 15), while v2i(2, 3)
    // * 2 gives (4, 6). dot and angle are static, called as v2i.dot(a, b).
    return class_<V2i>("v2i")
        .scope[def("dot", &V2i::dot), def("angle", &V2i::angle)]
        .def(constructor<>())
        .def(constructor<CheckedInt>())
        .def(constructor<CheckedInt, CheckedInt>())
        .def(constructor<const V2i&>())
        .property("x", &v2iX, &setV2iX)
        .property("y", &v2iY, &setV2iY)
        .def("length", &V2i::length)
        .def("lengthSqrd", &V2i::lengthSqrd)
        .def("normalized", &V2i::normalized)
        .def("normalize", &V2i::normalize)
        .def("toLength", &v2iToLength)
        .def("rotated", &v2iRotated)
        .def("getEuler", &V2i::getEuler)
        .def("__tostring", &text<V2i>)
        .def("__unm", &v2iNegated)
        .def("__add", &v2iAdd)
        .def("__sub", &v2iSub)
        .def("__mul", &v2iMul)
        .def("__div", &v2iDiv)
        .def("__mul", &v2iScale)
        .def("__div", &v2iDivScalar)
        .def("__eq", &v2iEqual);
}

// x and y are plain float members bound directly, with no integer checks. The v2i constructor lets
// scripts turn an integer vector into a float one.
luabind::scope bindV2f() {
    using namespace luabind;
    return class_<V2f>("v2f")
        .scope[def("dot", &V2f::dot), def("angle", &V2f::angle)]
        .def(constructor<>())
        .def(constructor<float>())
        .def(constructor<float, float>())
        .def(constructor<const V2i&>())
        .def(constructor<const V2f&>())
        .def(constructor<const V3f&>())
        .def_readwrite("x", &V2f::x)
        .def_readwrite("y", &V2f::y)
        .def("length", &V2f::length)
        .def("lengthSqrd", &V2f::lengthSqrd)
        .def("normalized", &V2f::normalized)
        .def("normalize", &V2f::normalize)
        .def("toLength", &V2f::toLength)
        .def("rotated", &V2f::rotated)
        .def("getEuler", &V2f::getEuler)
        .def("__tostring", &text<V2f>)
        .def(-const_self)
        .def(const_self + other<const V2f&>())
        .def(const_self - other<const V2f&>())
        .def(const_self * other<const V2f&>())
        .def(const_self / other<const V2f&>())
        .def(const_self + other<const V3f&>())
        .def(const_self - other<const V3f&>())
        .def(const_self * other<const V3f&>())
        .def(const_self / other<const V3f&>())
        .def(const_self * float())
        .def(const_self / float())
        .def(const_self == const_self);
}

luabind::scope bindV3f() {
    using namespace luabind;
    // dot, cross and rotate are static functions on the class table, called as v3f.cross(a, b).
    // The v2f operands of the mixed operators come from the v2f class registered just before.
    return class_<V3f>("v3f")
        .scope[def("dot", &V3f::dot), def("cross", &V3f::cross), def("rotate", &V3f::rotate)]
        .def(constructor<>())
        .def(constructor<float>())
        .def(constructor<float, float>())
        .def(constructor<float, float, float>())
        .def(constructor<const V2f&>())
        .def(constructor<const V3f&>())
        .def_readwrite("x", &V3f::x)
        .def_readwrite("y", &V3f::y)
        .def_readwrite("z", &V3f::z)
        .def("length", &V3f::length)
        .def("lengthSqrd", &V3f::lengthSqrd)
        .def("normalized", &V3f::normalized)
        .def("normalize", &V3f::normalize)
        .def("toLength", &V3f::toLength)
        .def("__tostring", &text<V3f>)
        .def(-const_self)
        .def(const_self + other<const V3f&>())
        .def(const_self - other<const V3f&>())
        .def(const_self * other<const V3f&>())
        .def(const_self / other<const V3f&>())
        .def(const_self + other<const V2f&>())
        .def(const_self - other<const V2f&>())
        .def(const_self * other<const V2f&>())
        .def(const_self / other<const V2f&>())
        .def(const_self * float())
        .def(const_self / float())
        .def(const_self == const_self);
}

luabind::scope bindV4f() {
    using namespace luabind;
    // No constructor takes zero or two numbers or a v4f, so v4f() finds no matching overload. v4f
    // also has no division operators.
    return class_<V4f>("v4f")
        .scope[def("dot", &V4f::dot)]
        .def(constructor<float>())
        .def(constructor<float, float, float>())
        .def(constructor<float, float, float, float>())
        .def_readwrite("x", &V4f::x)
        .def_readwrite("y", &V4f::y)
        .def_readwrite("z", &V4f::z)
        .def_readwrite("w", &V4f::w)
        .def("length", &V4f::length)
        .def("lengthSqrd", &V4f::lengthSqrd)
        .def("normalized", &V4f::normalized)
        .def("normalize", &V4f::normalize)
        .def("__tostring", &text<V4f>)
        .def(-const_self)
        .def(const_self + other<const V4f&>())
        .def(const_self - other<const V4f&>())
        .def(const_self * other<const V4f&>())
        .def(const_self * float())
        .def(const_self == const_self);
}

// The constructors from numbers, as bindV2f and bindV3f declare them.
V2f v2fFromNumbers(const float* n, int count) {
    // count 0, 1, or any other value maps to V2f(), V2f(n[0]) or V2f(n[0], n[1]), matching the
    // three number constructors of bindV2f.
    return count == 0 ? V2f() : count == 1 ? V2f(n[0]) : V2f(n[0], n[1]);
}
V3f v3fFromNumbers(const float* n, int count) {
    // count 2 gives V3f(n[0], n[1]), and any count above 2 uses the first three numbers, matching
    // bindV3f's number constructors.
    return count == 0   ? V3f()
           : count == 1 ? V3f(n[0])
           : count == 2 ? V3f(n[0], n[1])
                        : V3f(n[0], n[1], n[2]);
}

} // namespace

// Replaces constructors of classes that must already be registered in L, so it runs after
// bindVectorTypes.
void quickenVectorTypes(lua_State* L) {
    fast::replaceConstructor<V2f, 2, &v2fFromNumbers>(L);
    fast::replaceConstructor<V3f, 3, &v3fFromNumbers>(L);
}

luabind::scope bindVectorTypes() {
    // Each vector class comes right before its container, for example v2f before vectorv2f.
    return bindV2i(), bindVectorClass<V2i>("vectorv2i"), bindV2f(),
           bindVectorClass<V2f>("vectorv2f"), bindV3f(), bindVectorClass<V3f>("vectorv3f"),
           bindV4f(), bindVectorClass<V4f>("vectorv4f");
}

} // namespace lua
