#include "script/bindings/MeshBindings.h"

#include <cmath>
#include <cstdint>
#include <stdexcept>

#include <luabind/luabind.hpp>

#include "engine/DynamicMeshVertex.h"
#include "engine/URI.h"
#include "resources/DynamicMesh.h"
#include "resources/Mesh.h"
#include "resources/Meshes.h"
#include "resources/StaticMesh.h"
#include "script/BindClass.h"
#include "script/bindings/CheckedInt.h"
#include "script/bindings/Views.h"

namespace lua {

namespace {

using engine::DynamicMesh;
using engine::DynamicMeshVertex;
using engine::Mesh;
using engine::Meshes;
using engine::StaticMesh;
using VertexType = DynamicMeshVertex::VertexType;

DynamicMesh::PrimitiveType primitiveType(CheckedInt value) {
    return static_cast<DynamicMesh::PrimitiveType>(value.value);
}

// A maximum vertex count from a script number: NaN and negative counts are
// refused, large ones are capped at the mesh limit.
uint32_t vertexCount(float value, const char* what) {
    if (std::isnan(value)) throw std::range_error(std::string(what) + ": number expected, got nan");
    if (value < 0.0f) throw std::out_of_range(std::string(what) + ": a count cannot be negative");
    if (value >= static_cast<float>(DynamicMesh::kVertexLimit)) return DynamicMesh::kVertexLimit;
    return static_cast<uint32_t>(value);
}

// Const views of the mesh's own values, keeping the mesh's script value
// (argument 1) alive; a mesh the cache deleted meanwhile raises.
const auto kTiedToMesh = luabind::dependency(luabind::result, boost::arg<1>());

luabind::object staticMeshURI(const StaticMesh& mesh, lua_State* L) {
    return viewOf(L, mesh.getURI(), true,
                  tieTo(mesh, "attempt to use the URI of a deleted StaticMesh"));
}

luabind::object vertexType(const DynamicMesh& mesh, lua_State* L) {
    return viewOf(L, mesh.getVertexType(), true,
                  tieTo(mesh, "attempt to use the vertex type of a deleted DynamicMesh"));
}
int meshPrimitiveType(const DynamicMesh& mesh) {
    return mesh.getPrimitiveType();
}
void resetMesh(DynamicMesh& mesh, const VertexType& type, CheckedInt primitive, float maxVertices) {
    mesh.reset(type, primitiveType(primitive), vertexCount(maxVertices, "DynamicMesh.reset"));
}

Meshes& meshes() {
    return Meshes::get();
}
// The cache keeps its share; the script gets a reference that does not.
DynamicMesh* getDynamicMesh(Meshes& cache, const VertexType& type, CheckedInt primitive,
                            float maxVertices) {
    return cache
        .getDynamicMesh(type, primitiveType(primitive),
                        vertexCount(maxVertices, "Meshes.getDynamicMesh"))
        .get();
}
void destroyMesh(Meshes& cache, Mesh* mesh) {
    cache.destroyMesh(mesh);
}

// A script draws in its own code, after whatever the last draw left bound
// (the renderer's batches leave client-side arrays and no index buffer), so
// its render binds the mesh first and never draws through another draw's
// arrays.
void renderMesh(Mesh& mesh) {
    mesh.bind();
    mesh.render();
}

luabind::scope bindVertex() {
    using V2 = Vector2<float>;
    using V3 = Vector3<float>;
    return luabind::class_<DynamicMeshVertex>("DynamicMeshVertex")
        .def(luabind::constructor<>())
        .def(luabind::constructor<const V3&, const V3&, const Color<float>&, const V2&>())
        .def_readwrite("location", &DynamicMeshVertex::location)
        .def_readwrite("normal", &DynamicMeshVertex::normal)
        .def_readwrite("color", &DynamicMeshVertex::color)
        .def_readwrite("tex_coords", &DynamicMeshVertex::tex_coords)
        .scope[luabind::class_<VertexType>("VertexType")
                   .def(luabind::constructor<bool, bool, bool>())
                   .def("__tostring", &defaultText<VertexType>)
                   .def("__eq", &identityEquals<VertexType>)];
}

luabind::scope bindDynamicMesh() {
    return bindClass<DynamicMesh, Mesh>("DynamicMesh")
        .enum_("PrimitiveType")[luabind::value("LineStrip", DynamicMesh::LineStrip),
                                luabind::value("LineLoop", DynamicMesh::LineLoop),
                                luabind::value("LineList", DynamicMesh::LineList),
                                luabind::value("TriangleStrip", DynamicMesh::TriangleStrip),
                                luabind::value("TriangleFan", DynamicMesh::TriangleFan),
                                luabind::value("TriangleList", DynamicMesh::TriangleList)]
        .def("getVertexType", &vertexType, kTiedToMesh)
        .def("getPrimitiveType", &meshPrimitiveType)
        .def("getMaxVertices", &DynamicMesh::getMaxVertices)
        .def_readwrite("line_width", &DynamicMesh::line_width)
        .def("reset", &resetMesh)
        .def("clear", &DynamicMesh::clear)
        .def("flush", &DynamicMesh::flush)
        .def("add", &DynamicMesh::add);
}

} // namespace

luabind::scope bindMeshes() {
    return bindClass<Mesh, engine::class_base>("Mesh")
               .def("bind", &Mesh::bind)
               .def("render", &renderMesh),
           bindClass<StaticMesh, Mesh>("StaticMesh").def("getURI", &staticMeshURI, kTiedToMesh),
           bindVertex(), bindDynamicMesh(),
           luabind::class_<Meshes>("Meshes")
               .scope[luabind::def("get", &meshes)]
               .def("getDynamicMesh", &getDynamicMesh)
               .def("destroyMesh", &destroyMesh)
               .def("destroyAll", &Meshes::destroyAll);
}

} // namespace lua
