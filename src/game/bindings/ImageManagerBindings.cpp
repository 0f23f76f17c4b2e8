/*
 * Exposes the process-wide ImageManager to scripts through a static get() and its loadImage and
 * destroyImage members; no constructor is bound.
 */
#include "game/bindings/ImageManagerBindings.h"

#include "game/ImageManager.h"

namespace zv {

namespace {

ImageManager* instance() {
    return &ImageManager::get();
}

} // namespace

luabind::scope bindImageManager() {
    using namespace luabind;
    return class_<ImageManager>("ImageManager")
        .scope[def("get", &instance)]
        .def("loadImage", &ImageManager::loadImage)
        .def("destroyImage", &ImageManager::destroyImage);
}

} // namespace zv
