#include "script/bindings/CameraBindings.h"

#include <stdexcept>

#include <luabind/luabind.hpp>

#include "engine/camera/Camera.h"
#include "engine/camera/OrthographicCamera.h"
#include "engine/camera/PerspectiveCamera.h"
#include "engine/geometry/AABB.h"
#include "script/BindClass.h"
#include "script/bindings/Views.h"

namespace lua {

namespace {

using engine::Camera;
using engine::OrthographicCamera;
using engine::PerspectiveCamera;
using V2 = Vector2<float>;

// Getter of the camera vector `Field`: a const view of the camera's own
// vector (v2f defines its own __eq and __tostring, as views need).
template <V2 Camera::*Field>
luabind::object vectorView(const Camera& camera, lua_State* L) {
    return viewOf(L, camera.*Field, true, tieTo(camera, "attempt to use a vector of a deleted Camera"));
}

template <V2 Camera::*Field>
void setVector(Camera& camera, const V2& value) {
    camera.*Field = value;
}

// Binds the property `name` of `Field` with its view keeping the camera's
// script value (argument 1 of the getter) alive.
template <V2 Camera::*Field, class Class>
Class& vectorProperty(Class& cls, const char* name) {
    return cls.property(name, &vectorView<Field>, &setVector<Field>,
                        luabind::dependency(luabind::result, boost::arg<1>()));
}

// Camera is abstract. A class table without "__init" would inherit
// ActorBase's constructor (luabind copies every member the derived class
// lacks), and Camera() would make a plain actor that claims to be a Camera.
void refuseConstruction(const luabind::argument&) {
    throw std::runtime_error(
        "Camera has no constructor: make an OrthographicCamera or a PerspectiveCamera");
}

luabind::scope bindCamera() {
    auto cls = bindClass<Camera, engine::ActorBase>("Camera").def("__init", &refuseConstruction);
    vectorProperty<&Camera::viewport_offset>(cls, "viewport_offset");
    vectorProperty<&Camera::viewport_size>(cls, "viewport_size");
    vectorProperty<&Camera::screen_size>(cls, "screen_size");
    vectorProperty<&Camera::world_size>(cls, "world_size");
    vectorProperty<&Camera::clipping_planes>(cls, "clipping_planes");
    return cls.def("getProjectionMx", &Camera::getProjectionMx)
        .def("screenToWorld", &Camera::screenToWorld);
}

luabind::scope bindOrthographicCamera() {
    return bindClass<OrthographicCamera, Camera>("OrthographicCamera")
        .def(luabind::constructor<>())
        .def_readwrite("zoom_factor", &OrthographicCamera::zoom_factor)
        .def("visibleWorldBounds", &OrthographicCamera::visibleWorldBounds);
}

luabind::scope bindPerspectiveCamera() {
    return bindClass<PerspectiveCamera, Camera>("PerspectiveCamera")
        .def(luabind::constructor<>())
        .def_readwrite("fov", &PerspectiveCamera::fov);
}

} // namespace

luabind::scope bindCameras() {
    return bindCamera(), bindOrthographicCamera(), bindPerspectiveCamera();
}

} // namespace lua
