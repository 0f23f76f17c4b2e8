#include "script/bindings/CameraBindings.h"

#include <memory>
#include <stdexcept>
#include <utility>

#include <luabind/luabind.hpp>

#include "engine/camera/Camera.h"
#include "engine/camera/OrthographicCamera.h"
#include "engine/camera/PerspectiveCamera.h"
#include "engine/geometry/AABB.h"
#include "script/BindClass.h"

namespace lua {

namespace {

using engine::Camera;
using engine::OrthographicCamera;
using engine::PerspectiveCamera;
using V2 = Vector2<float>;

// The luabind instance behind a vector read from a camera: a const view of
// one of the camera's own vectors, tied to the camera's life through its
// anchor. Every reader of an instance's pointer is a bound function (the
// view's class v2f defines its own __eq and __tostring, so luabind's
// unprotected fallbacks never ask), so refusing a dead camera by throwing
// reaches the script as a Lua error.
class CameraVectorHolder final : public luabind::detail::instance_holder {
public:
    CameraVectorHolder(std::shared_ptr<engine::Anchored::Anchor> anchor, const V2* vector)
        : instance_holder(true), m_anchor(std::move(anchor)), m_vector(vector) {}

    std::pair<void*, int> get(const luabind::detail::cast_graph& casts,
                              luabind::detail::class_id target) const override {
        if (!m_anchor->target)
            throw std::runtime_error("attempt to use a vector of a deleted Camera");
        void* vector = const_cast<V2*>(m_vector);
        const luabind::detail::class_id own = luabind::detail::registered_class<V2>::id;
        return casts.cast(vector, own, target, own, vector);
    }

    // The vector belongs to the camera: nothing can take it over.
    void release() override { throw std::runtime_error("a vector of a Camera cannot be adopted"); }

private:
    std::shared_ptr<engine::Anchored::Anchor> m_anchor;
    const V2* m_vector;
};

// Pushes a view of `vector`, a member of `camera`, as a const v2f.
void pushVectorView(lua_State* L, const Camera& camera, const V2& vector) {
    std::shared_ptr<engine::Anchored::Anchor> anchor = camera.anchor();
    if (!anchor) throw std::runtime_error("attempt to use a deleted Camera");
    luabind::detail::class_rep* cls = luabind::detail::get_pointee_class(
        L, static_cast<const V2*>(nullptr), luabind::detail::registered_class<V2>::id);
    if (!cls) throw std::runtime_error("Trying to use unregistered class");
    luabind::detail::object_rep* instance = luabind::detail::push_new_instance(L, cls);
    void* storage = instance->allocate(sizeof(CameraVectorHolder));
    instance->set_instance(new (storage) CameraVectorHolder(std::move(anchor), &vector));
}

// Getter and setter of the camera vector `Field` (see the header).
template <V2 Camera::*Field>
luabind::object vectorView(const Camera& camera, lua_State* L) {
    pushVectorView(L, camera, camera.*Field);
    luabind::object view(luabind::from_stack(L, -1));
    lua_pop(L, 1);
    return view;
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
