/*
 * Backs the mesh cache: getMesh checks the URI map and otherwise calls load, which builds the
 * sprite quad or tries each loader's extension through Files, and only successes are cached.
 * Dynamic meshes are made on request and registered by address. destroyMesh and destroyAll update
 * the maps before the dropped shared pointers are released.
 */
#include "resources/Meshes.h"

#include <optional>

#include "engine/DebugLog.h"
#include "resources/Files.h"
#include "resources/ObjReader.h"

namespace engine {

namespace {

// Compared with the whole URI string in load, so this URI never reaches the file layer.
const char* const kSpriteURI = "builtin://sprite";

// The unit quad under every sprite.
StaticMeshData spriteQuad() {
    const Vector3<float> normal(0.0f, 0.0f, 1.0f);
    StaticMeshData quad;
    // The corners are top-left, bottom-left, bottom-right, top-right; the indices 0,1,2 and 0,2,3
    // run counter-clockwise seen from +z.
    quad.vertices = {
        {Vector3<float>(-0.5f, 0.5f, 0.0f), normal, Vector2<float>(0.0f, 1.0f)},
        {Vector3<float>(-0.5f, -0.5f, 0.0f), normal, Vector2<float>(0.0f, 0.0f)},
        {Vector3<float>(0.5f, -0.5f, 0.0f), normal, Vector2<float>(1.0f, 0.0f)},
        {Vector3<float>(0.5f, 0.5f, 0.0f), normal, Vector2<float>(1.0f, 1.0f)},
    };
    quad.indices = {0, 1, 2, 0, 2, 3};
    return quad;
}

// File loaders by extension, tried in order.
struct Loader {
    const char* extension;
    // Returns nothing on a failed parse, and load then gives null.
    std::optional<StaticMeshData> (*read)(const std::vector<uint8_t>& bytes);
    size_t maxBytes; // a larger file is refused unread
};

std::optional<StaticMeshData> readObj(const std::vector<uint8_t>& bytes) {
    return parseObj(bytes);
}

const Loader kLoaders[] = {{".obj", &readObj, kMaxObjBytes}};

} // namespace

Meshes& Meshes::get() {
    // A function-local static: built on the first call and destroyed at exit, where its destructor
    // calls destroyAll.
    static Meshes meshes;
    return meshes;
}

Meshes::~Meshes() {
    destroyAll();
}

std::shared_ptr<StaticMesh> Meshes::getMesh(const URI& uri) {
    const auto cached = m_staticMeshes.find(uri);
    // A hit returns the cached shared pointer itself; the file is not read again.
    if (cached != m_staticMeshes.end()) return cached->second;
    std::shared_ptr<StaticMesh> mesh = load(uri);
    if (!mesh) {
        // A URI with empty scheme and path fails without a log line.
        if (!uri.m_scheme.empty() || !uri.m_path.empty())
            dbg::print("failed to load mesh: %s", uri.getURI().c_str());
        return nullptr;
    }
    // Stored only after a successful load, so a failure is retried on the next request.
    m_staticMeshes.emplace(uri, mesh);
    dbg::print("loaded mesh: %s", uri.getURI().c_str());
    return mesh;
}

std::shared_ptr<StaticMesh> Meshes::load(const URI& uri) {
    if (uri.getURI() == kSpriteURI) return StaticMesh::create(uri, spriteQuad());
    for (const Loader& loader : kLoaders) {
        // For example, URI("tex", "ship") asks Files for URI("tex", "ship.obj"); the first loader
        // whose file exists decides the result, even when its parse fails.
        FilePtr file = Files::get().findFile(URI(uri.m_scheme, uri.m_path + loader.extension));
        if (!file) continue;
        Bytes bytes;
        // The limit is the loader's maxBytes, 16 MiB for ".obj".
        file->getData(bytes, loader.maxBytes);
        const std::optional<StaticMeshData> data = loader.read(bytes);
        return data ? StaticMesh::create(uri, *data) : nullptr;
    }
    return nullptr;
}

std::shared_ptr<DynamicMesh> Meshes::getDynamicMesh(const DynamicMeshVertex::VertexType& vertexType,
                                                    DynamicMesh::PrimitiveType primitiveType,
                                                    uint32_t maxVertices) {
    auto mesh = std::make_shared<DynamicMesh>(vertexType, primitiveType, maxVertices);
    // The key is the pointer converted to const ActorMesh*, the same form an actor passes to
    // destroyMesh.
    m_dynamicMeshes.emplace(mesh.get(), mesh);
    return mesh;
}

void Meshes::destroyMesh(const ActorMesh* mesh) {
    if (!mesh) return;
    const auto dynamic = m_dynamicMeshes.find(mesh);
    if (dynamic != m_dynamicMeshes.end()) {
        std::shared_ptr<DynamicMesh> dropped = std::move(dynamic->second);
        m_dynamicMeshes.erase(dynamic);
        return; // `dropped` may free the mesh here, with the cache consistent
    }
    // Static meshes are keyed by URI, not address, so they are found by a linear scan comparing
    // each stored pointer with `mesh`.
    for (auto it = m_staticMeshes.begin(); it != m_staticMeshes.end(); ++it) {
        if (it->second.get() == mesh) {
            // Moved out before the erase for the same reason as the dynamic case: a last reference
            // is released only after the map is updated.
            std::shared_ptr<StaticMesh> dropped = std::move(it->second);
            m_staticMeshes.erase(it);
            return;
        }
    }
}

void Meshes::destroyAll() {
    std::map<URI, std::shared_ptr<StaticMesh>> staticMeshes;
    std::map<const ActorMesh*, std::shared_ptr<DynamicMesh>> dynamicMeshes;
    // The swaps leave the members empty before the locals release their meshes at the end of the
    // function.
    staticMeshes.swap(m_staticMeshes);
    dynamicMeshes.swap(m_dynamicMeshes);
}

} // namespace engine
