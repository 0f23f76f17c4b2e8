#include "script/bindings/GeometryBindings.h"

#include <utility>

#include <luabind/luabind.hpp>

#include "engine/Format.h"
#include "engine/geometry/AABB.h"
#include "engine/geometry/Box.h"
#include "engine/geometry/OBB2D.h"
#include "script/ScriptPtr.h"

namespace lua {

namespace {

using V2 = Vector2<float>;
using V3 = Vector3<float>;

// "Box{ l=..., b=..., r=..., t=..., w=..., h=... }" from the edges the Box
// computes out of `size` and `center` (an AABB's stored corners are not used).
std::string boxText(const engine::Box& box) {
    return formatString("Box{ l=%f, b=%f, r=%f, t=%f, w=%f, h=%f }", box.left(), box.bottom(),
                        box.right(), box.top(), box.width(), box.height());
}

std::string aabbText(const engine::AABB& box) {
    return boxText(static_cast<const engine::Box&>(box));
}

// A new table {x, y, x2, y2, center_x, center_y, w, h}. Only making the
// table can run the collector (a finaliser that raises there leaves nothing
// behind); the fields are set on the stack, and the script value is taken
// last.
luabind::object boxTable(lua_State* L, float x, float y, float x2, float y2, const V2& center,
                         float w, float h) {
    const std::pair<const char*, float> fields[] = {
        {"x", x}, {"y", y}, {"x2", x2}, {"y2", y2}, {"center_x", center.x}, {"center_y", center.y},
        {"w", w}, {"h", h}};
    lua_createtable(L, 0, 8);
    for (const auto& [name, value] : fields) {
        lua_pushnumber(L, value);
        lua_setfield(L, -2, name);
    }
    luabind::object table(luabind::from_stack(L, -1));
    lua_pop(L, 1);
    return table;
}

luabind::object boxToLua(const engine::Box& box, lua_State* L) {
    return boxTable(L, box.left(), box.bottom(), box.right(), box.top(), box.center, box.width(),
                    box.height());
}

luabind::object aabbToLua(const engine::AABB& box, lua_State* L) {
    return boxTable(L, box.left(), box.bottom(), box.right(), box.top(), box.center(), box.width(),
                    box.height());
}

// The Box test on the AABB's current size and centre (luabind does not see
// AABB as a Box, so the inherited member is reached through this function).
bool aabbHitTest(const engine::AABB& box, const V2& point) {
    return box.hitTest(point);
}

luabind::scope bindBox() {
    using engine::Box;
    return luabind::class_<Box>("Box")
        .def(luabind::constructor<>())
        .def(luabind::constructor<const V2&, const V2&>())
        .def(luabind::constructor<const V2&, const V3&>())
        .def("__tostring", &boxText)
        .property("left", &Box::left)
        .property("right", &Box::right)
        .property("top", &Box::top)
        .property("bottom", &Box::bottom)
        .property("width", &Box::width)
        .property("height", &Box::height)
        .def("collides", &Box::collides)
        .def("hitTest", &Box::hitTest)
        .def("toLua", &boxToLua)
        // Reads return a reference into the box that keeps the box alive.
        .def_readwrite("size", &Box::size)
        .def_readwrite("center", &Box::center);
}

luabind::scope bindAABB() {
    using engine::AABB;
    using engine::Box;
    return luabind::class_<AABB>("AABB")
        .def(luabind::constructor<>())
        .def(luabind::constructor<const V2&, const V2&>())
        .def("__tostring", &aabbText)
        .property("left", &AABB::left)
        .property("right", &AABB::right)
        .property("top", &AABB::top)
        .property("bottom", &AABB::bottom)
        .property("width", &AABB::width)
        .property("height", &AABB::height)
        .property("size", &AABB::size)
        .property("center", &AABB::center)
        .property("bl", &AABB::bl)
        .property("tr", &AABB::tr)
        .def("collides", static_cast<bool (AABB::*)(const Box&) const>(&AABB::collides))
        .def("collides", static_cast<bool (AABB::*)(const AABB&) const>(&AABB::collides))
        .def("hitTest", &aabbHitTest)
        .def("toLua", &aabbToLua);
}

luabind::scope bindOBB2D() {
    using engine::OBB2D;
    return luabind::class_<OBB2D>("OBB2D")
        .def(luabind::constructor<const V2&, const V2&, float>())
        .def(luabind::constructor<const V2&, const V3&, float>())
        .def("collides", &OBB2D::collides)
        .def("hitTest", &OBB2D::hitTest)
        .def("getAABB", &OBB2D::getAABB);
}

} // namespace

luabind::scope bindGeometry() {
    return bindBox(), bindAABB(), bindOBB2D();
}

} // namespace lua
