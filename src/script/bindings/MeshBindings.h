#pragma once
// Script view of meshes, in registration order:
// - Mesh (base class_base, no constructor): bind() sets up the mesh's
//   buffers and client arrays, render() draws it; both run the mesh's own
//   class, static or dynamic.
// - StaticMesh (base Mesh, no constructor): getURI() -> a copy of the URI it
//   was loaded under.
// - DynamicMeshVertex (value, no base): DynamicMeshVertex() (location and
//   normal 0, color (1, 1, 1, 1), tex_coords 0) and DynamicMeshVertex(v3f
//   location, v3f normal, colorf color, v2f tex_coords); location, normal,
//   color and tex_coords read as the vertex's own values (writing their parts
//   changes the vertex, and such a value keeps its vertex alive) and are
//   written by copy. DynamicMeshVertex.VertexType(has_normal, has_color,
//   has_tex_coords): the packed layout, with no script-visible members.
// - DynamicMesh (base Mesh, no constructor): the constants LineStrip 0,
//   LineLoop 1, LineList 2, TriangleStrip 3, TriangleFan 4, TriangleList 5;
//   getVertexType() -> a copy of its layout; getPrimitiveType(),
//   getMaxVertices() -> numbers; line_width (number); reset(type, primitive,
//   max), clear(), flush(), add(vertex).
// - Meshes (no base, no constructor): Meshes.get() -> the mesh cache;
//   getDynamicMesh(type, primitive, max) -> a new DynamicMesh; destroyMesh(
//   mesh or nil); destroyAll().
// Each class deriving from class_base also has fast_cast / exact_cast.
//
// Ownership: meshes belong to the cache and to the actors showing them.
// getDynamicMesh hands the script a reference that does not keep the mesh
// alive and that the collector never deletes through; the script gives the
// mesh back with destroyMesh (or hands it to an actor with setMesh, which
// then shares it). Once a mesh is deleted (destroyMesh or destroyAll when
// nothing else shares it), any use of a script value of it raises "attempt
// to use a deleted <class>". A mesh read from an actor's `mesh` property is
// shared by that value (see ActorBindings.h).
//
// Numbers: a primitive type is truncated to an integer (NaN raises; a value
// outside 0..5 is kept and draws nothing); a maximum vertex count is
// truncated, NaN and negative counts raise, and counts above the mesh limit
// are lowered to it.
//
// Include only in binding translation units (luabind is heavy to compile).

#include <luabind/scope.hpp>

namespace lua {

luabind::scope bindMeshes();

} // namespace lua
