/*
 * Exposes engine::SpawnInfo to scripts as a value class. Each field is bound to its struct member
 * with def_readwrite, so a script read or write goes straight to the SpawnInfo the script holds,
 * with no conversion code of its own.
 */
#include "script/bindings/SpawnInfoBindings.h"

#include <luabind/luabind.hpp>

#include "engine/SpawnInfo.h"

namespace lua {

luabind::scope bindSpawnInfo() {
    using engine::SpawnInfo;
    // Three constructors are registered: none, a location, and a copy. reset is the struct's own
    // method, bound as it stands.
    return luabind::class_<SpawnInfo>("SpawnInfo")
        .def(luabind::constructor<>())
        .def(luabind::constructor<const Vector3<float>&>())
        .def(luabind::constructor<const SpawnInfo&>())
        .def_readwrite("label", &SpawnInfo::label)
        .def_readwrite("texture", &SpawnInfo::texture)
        .def_readwrite("mesh", &SpawnInfo::mesh)
        .def_readwrite("location", &SpawnInfo::location)
        .def_readwrite("scale", &SpawnInfo::scale)
        .def_readwrite("rotation", &SpawnInfo::rotation)
        .def_readwrite("color", &SpawnInfo::color)
        .def_readwrite("solid", &SpawnInfo::solid)
        .def_readwrite("hidden", &SpawnInfo::hidden)
        .def_readwrite("delta_time_factor", &SpawnInfo::delta_time_factor)
        .def("reset", &SpawnInfo::reset);
}

} // namespace lua
