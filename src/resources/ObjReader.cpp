#include "resources/ObjReader.h"

#include <array>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>

namespace engine {

namespace {

// One face corner as written: 1-based position, texture and normal indices.
struct Corner {
    int position;
    int texCoord;
    int normal;
};

// Everything the lines of a text declare, before any index is checked.
struct ObjLines {
    std::vector<Vector3<float>> positions;
    std::vector<Vector2<float>> texCoords;
    std::vector<Vector3<float>> normals;
    std::vector<Corner> corners; // three per face
    bool tooMany = false;        // a list went over its cap; the text fails
};

bool full(size_t count, size_t cap, ObjLines& out) {
    if (count < cap) return false;
    out.tooMany = true;
    return true;
}

void scanVertexLine(const char* line, ObjLines& out) {
    float a = 0, b = 0, c = 0;
    if (std::sscanf(line, " v %f %f %f ", &a, &b, &c) == 3) {
        if (!full(out.positions.size(), kMaxObjListed, out)) out.positions.emplace_back(a, b, c);
    } else if (std::sscanf(line, " vt %f %f %f ", &a, &b, &c) == 3) {
        if (!full(out.texCoords.size(), kMaxObjListed, out)) out.texCoords.emplace_back(a, b);
    } else if (std::sscanf(line, " vn %f %f %f ", &a, &b, &c) == 3) {
        if (!full(out.normals.size(), kMaxObjListed, out)) out.normals.emplace_back(a, b, c);
    }
}

void scanFaceLine(const char* line, ObjLines& out) {
    int i[9];
    if (std::sscanf(line, " f %i/%i/%i %i/%i/%i %i/%i/%i ", &i[0], &i[1], &i[2], &i[3], &i[4],
                    &i[5], &i[6], &i[7], &i[8]) != 9)
        return;
    if (full(out.corners.size(), 3 * kMaxObjTriangles, out)) return;
    for (int k = 0; k < 9; k += 3)
        out.corners.push_back(Corner{i[k], i[k + 1], i[k + 2]});
}

// Every pattern starts with blanks and then 'v' or 'f', so the first other
// character decides which patterns can match at all.
void scanLine(const char* line, ObjLines& out) {
    const char* p = line;
    while (std::isspace(static_cast<unsigned char>(*p)))
        ++p;
    if (*p == 'v')
        scanVertexLine(line, out);
    else if (*p == 'f')
        scanFaceLine(line, out);
}

ObjLines scanLines(const uint8_t* data, size_t size) {
    ObjLines out;
    std::string line;
    const char* text = reinterpret_cast<const char*>(data);
    size_t start = 0;
    while (start < size && !out.tooMany) {
        const void* found = std::memchr(text + start, '\n', size - start);
        const size_t end =
            found ? static_cast<size_t>(static_cast<const char*>(found) - text) : size;
        line.assign(text + start, end - start); // sscanf stops at an embedded NUL
        scanLine(line.c_str(), out);
        start = end + 1;
    }
    return out;
}

// A vertex's eight floats as bit patterns with -0 made +0: two vertices
// without NaN compare equal float by float exactly when their keys match.
using VertexKey = std::array<uint32_t, 8>;

struct VertexKeyHash {
    size_t operator()(const VertexKey& key) const {
        uint64_t h = 1469598103934665603ull; // FNV-1a over the eight words
        for (uint32_t word : key) {
            h ^= word;
            h *= 1099511628211ull;
        }
        return static_cast<size_t>(h);
    }
};

// False when a float is NaN (such a vertex equals no other).
bool makeKey(const StaticMeshVertex& v, VertexKey& key) {
    const float floats[8] = {v.position.x, v.position.y, v.position.z,  v.normal.x,
                             v.normal.y,   v.normal.z,   v.texCoords.x, v.texCoords.y};
    for (size_t k = 0; k < 8; ++k) {
        if (floats[k] != floats[k]) return false;
        const float f = floats[k] == 0.0f ? 0.0f : floats[k];
        std::memcpy(&key[k], &f, sizeof(uint32_t));
    }
    return true;
}

// The element at 1-based `index`, or null when the index is outside.
template <typename T>
const T* at(const std::vector<T>& items, int index) {
    if (index < 1 || static_cast<size_t>(index) > items.size()) return nullptr;
    return &items[static_cast<size_t>(index) - 1];
}

std::optional<StaticMeshData> resolve(const ObjLines& lines) {
    StaticMeshData mesh;
    mesh.indices.reserve(lines.corners.size());
    std::unordered_map<VertexKey, uint16_t, VertexKeyHash> known;
    for (const Corner& corner : lines.corners) {
        const Vector3<float>* position = at(lines.positions, corner.position);
        const Vector2<float>* texCoords = at(lines.texCoords, corner.texCoord);
        const Vector3<float>* normal = at(lines.normals, corner.normal);
        if (!position || !texCoords || !normal) return std::nullopt;
        const StaticMeshVertex vertex{*position, *normal, *texCoords};
        VertexKey key;
        const bool comparable = makeKey(vertex, key);
        if (comparable) {
            const auto found = known.find(key);
            if (found != known.end()) {
                mesh.indices.push_back(found->second);
                continue;
            }
        }
        if (mesh.vertices.size() >= StaticMeshData::kMaxVertices) return std::nullopt;
        const auto index = static_cast<uint16_t>(mesh.vertices.size());
        mesh.vertices.push_back(vertex);
        if (comparable) known.emplace(key, index);
        mesh.indices.push_back(index);
    }
    return mesh;
}

} // namespace

std::optional<StaticMeshData> parseObj(const uint8_t* data, size_t size) {
    if (!data) size = 0;
    if (size > kMaxObjBytes) return std::nullopt;
    const ObjLines lines = scanLines(data, size);
    if (lines.tooMany) return std::nullopt;
    return resolve(lines);
}

std::optional<StaticMeshData> parseObj(const std::vector<uint8_t>& bytes) {
    return parseObj(bytes.data(), bytes.size());
}

} // namespace engine
