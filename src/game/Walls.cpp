/*
 * Builds the two wall strips as a 12-vertex triangle list in a dynamic mesh that created() gets
 * from the actor asset source. initialize() zeroes the layout. Each tick() advances the scroll
 * offset, derives the texture V range from it and rewrites every vertex.
 */
#include "game/Walls.h"

#include <cmath>

#include "engine/ActorAssets.h"
#include "engine/DynamicActorMesh.h"
#include "resources/TextureInstance.h"

namespace zv {

ZV_DEFINE_CLASS(Walls, engine::ActorBase, "Walls")

namespace {

using engine::DynamicMeshVertex;

// Only position and UV vary: z is 0, the normal is zero and the colour is opaque white.
DynamicMeshVertex vertex(float x, float y, float u, float v) {
    return DynamicMeshVertex(Vector3<float>(x, y, 0.0f), Vector3<float>(0.0f, 0.0f, 0.0f),
                             Color<float>(1.0f, 1.0f, 1.0f, 1.0f), Vector2<float>(u, v));
}

// A divisor the layout can use: finite and not 0.
bool usable(float divisor) {
    // fmod by 0 gives NaN, and dividing by 0 or by a non-finite size would spread into every
    // coordinate.
    return std::isfinite(divisor) && divisor != 0.0f;
}

} // namespace

void Walls::initialize() {
    engine::ActorBase::initialize();
    world_size = Vector2<float>(0.0f, 0.0f);
    tile_size = Vector2<float>(0.0f, 0.0f);
    speed = 0.0f;
    m_offset = 0.0f;
}

void Walls::created() {
    engine::ActorBase::created();
    engine::ActorAssets* assets = engine::actorAssets();
    // Without an asset source no mesh is set, and tick then stops at its mesh check.
    if (!assets) return;
    setMesh(engine::asActorMesh(
        assets->createDynamicMesh(DynamicMeshVertex::VertexType(false, false, true),
                                  engine::DynamicActorMesh::TriangleList, kVertexCount)));
}

void Walls::tick(float dt) {
    engine::ActorBase::tick(dt);
    const auto* instance = dynamic_cast<const engine::TextureInstance*>(getTexture());
    if (!instance || !instance->getTexture()) return;
    engine::DynamicActorMesh* mesh = engine::asDynamicActorMesh(getMesh().get());
    if (!mesh) return;
    if (!usable(tile_size.y) || !usable(world_size.y)) return;

    // Example: tile height 4, speed 3, dt 0.5 and previous offset 2.5 give sum 4.0, and fmod gives
    // 0; with speed -3 the sum is 1.0 and stays 1.0.
    const float sum = dt * speed + m_offset;
    const float offset =
        static_cast<float>(std::fmod(static_cast<double>(sum), static_cast<double>(tile_size.y)));
    if (!std::isfinite(offset)) return;
    m_offset = offset;

    const float hw = world_size.x * 0.5f;
    const float hh = world_size.y * 0.5f;
    const float tiles = world_size.y / tile_size.y;
    // V covers `tiles` repeats over the height, shifted by the offset: height 20, tile height 4
    // and offset 1 give tiles 5, vlow -0.25 and vhigh 4.75.
    const float vlow = (-m_offset * tiles) / world_size.y;
    const float vhigh = tiles + vlow;
    const float inner = tile_size.x - hw; // inner edge of the left wall
    const float innerRight = hw - tile_size.x;

    const DynamicMeshVertex quads[2][4] = {
        {vertex(-hw, hh, 0.0f, vhigh), vertex(-hw, -hh, 0.0f, vlow), vertex(inner, -hh, 1.0f, vlow),
         vertex(inner, hh, 1.0f, vhigh)},
        {vertex(innerRight, hh, 1.0f, vhigh), vertex(innerRight, -hh, 1.0f, vlow),
         vertex(hw, -hh, 0.0f, vlow), vertex(hw, hh, 0.0f, vhigh)},
    };
    // Corners 0,1,2 and 0,2,3 split each quad into two triangles, 6 vertices per wall, which
    // matches kVertexCount.
    for (const auto& quad : quads)
        for (int corner : {0, 1, 2, 0, 2, 3})
            mesh->add(quad[corner]);
    mesh->flush();
}

} // namespace zv
