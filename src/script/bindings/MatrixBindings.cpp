/*
 * Binds Matrix4<float> as the script class m4f. Static factories go in its scope, member
 * operations come straight from the engine class, and row and column access goes through
 * index-checked wrappers. Products with another matrix or with a v2f, v3f or v4f, and equality,
 * take the matrix on the left.
 */
#include "script/bindings/MatrixBindings.h"

#include <string>

#include <luabind/luabind.hpp>
#include <luabind/operator.hpp>

#include "engine/Format.h"
#include "engine/math/Matrix4.h"
#include "script/ScriptPtr.h"
#include "script/bindings/Checked.h"

using M4f = Matrix4<float>;
using V2f = Vector2<float>;
using V3f = Vector3<float>;
using V4f = Vector4<float>;

namespace lua {

namespace {

std::string m4fText(const M4f& matrix) {
    // Group k lists m[k], m[k+4], m[k+8] and m[k+12], so the first group is elements 0, 4, 8 and
    // 12 of the stored array; %g prints 1.0 as 1.
    const float* e = matrix.m;
    return formatString("m4f([%g, %g, %g, %g], [%g, %g, %g, %g], [%g, %g, %g, %g], "
                        "[%g, %g, %g, %g])",
                        double(e[0]), double(e[4]), double(e[8]), double(e[12]), double(e[1]),
                        double(e[5]), double(e[9]), double(e[13]), double(e[2]), double(e[6]),
                        double(e[10]), double(e[14]), double(e[3]), double(e[7]), double(e[11]),
                        double(e[15]));
}

int rowOrColumn(float index, const char* what) {
    // checkedIndex bounds the index by 4, so 2.7 selects 2, while 4 or -1 raise with `what` in the
    // message instead of reaching the engine.
    return static_cast<int>(checkedIndex(index, 4, what));
}

// Each accessor checks its index first, so the engine's getRow, getCol, setRow and setCol only
// ever see 0 to 3.
V4f getRow(const M4f& m, float index) {
    return m.getRow(rowOrColumn(index, "m4f.getRow"));
}
V4f getCol(const M4f& m, float index) {
    return m.getCol(rowOrColumn(index, "m4f.getCol"));
}
void setRow(M4f& m, float index, const V4f& v) {
    m.setRow(rowOrColumn(index, "m4f.setRow"), v);
}
void setCol(M4f& m, float index, const V4f& v) {
    m.setCol(rowOrColumn(index, "m4f.setCol"), v);
}

} // namespace

luabind::scope bindMatrixType() {
    using namespace luabind;
    // No constructor is registered: every m4f a script holds comes from a factory or from an
    // operation that returns a matrix.
    return class_<M4f>("m4f")
        .scope[def("createIdentity", &M4f::createIdentity), def("createOrtho", &M4f::createOrtho),
               def("createFrustum", &M4f::createFrustum),
               def("createPerspective", &M4f::createPerspective),
               def("createTranslate", &M4f::createTranslate), def("createScale", &M4f::createScale),
               def("createRotateX", &M4f::createRotateX), def("createRotateY", &M4f::createRotateY),
               def("createRotateZ", &M4f::createRotateZ), def("createSkewY", &M4f::createSkewY)]
        .def("zero", &M4f::zero)
        .def("identity", &M4f::identity)
        .def("getGLMatrix", &M4f::getGLMatrix)
        .def("getRow", &getRow)
        .def("getCol", &getCol)
        .def("setRow", &setRow)
        .def("setCol", &setCol)
        .def("translate", &M4f::translate)
        .def("scale", &M4f::scale)
        .def("getTranslation", &M4f::getTranslation)
        .def("getScale", &M4f::getScale)
        .def("rotateX", &M4f::rotateX)
        .def("rotateY", &M4f::rotateY)
        .def("rotateZ", &M4f::rotateZ)
        .def("transpose", &M4f::transpose)
        .def("inverseGeneral", &M4f::inverseGeneral)
        .def("inverse", &M4f::inverse)
        .def("inverseOrthogonal", &M4f::inverseOrthogonal)
        .def("invertedGeneral", &M4f::invertedGeneral)
        .def("inverted", &M4f::inverted)
        .def("invertedOrthogonal", &M4f::invertedOrthogonal)
        .def("__tostring", &m4fText)
        .def(const_self * const_self)
        .def(const_self * other<const V2f&>())
        .def(const_self * other<const V3f&>())
        .def(const_self * other<const V4f&>())
        .def(const_self == const_self);
}

} // namespace lua
