// Arbitrary bytes as ".obj" text. A successful read must describe a mesh the
// GL upload can take as it is: whole triangles, at most 65,536 vertices, and
// every index naming a vertex.

#include "resources/ObjReader.h"
#include "resources/StaticMesh.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::optional<engine::StaticMeshData> mesh = engine::parseObj(data, size);
    if (!mesh) return 0;
    check(mesh->indices.size() % 3 == 0);
    check(mesh->vertices.size() <= engine::StaticMeshData::kMaxVertices);
    check(mesh->vertices.size() <= mesh->indices.size());
    for (uint16_t index : mesh->indices)
        check(index < mesh->vertices.size());
    return 0;
}
