#pragma once
// Two vertical wall strips at the left and right edges of a rectangle
// (`world_size`, centred on the actor's origin), each `tile_size.x` wide,
// with a texture tiled every `tile_size.y` along the height that scrolls at
// `speed` units per second. The right strip is the mirror image of the left
// one (U = 0 at both outer edges). How V values beyond 0..1 repeat is the
// texture instance's wrap setting.
//
// Every tick with a texture (whose picture exists) and a fillable mesh
// advances the scroll offset, keeps it below one tile height in magnitude
// (fmod: the sign of the dividend) and writes the 12 vertices of the two
// quads. While `tile_size.y` or `world_size.y` is 0 or not finite, or when
// the new offset would not be finite, the offset stays as it is and the
// mesh keeps its last geometry, so the walls recover once the sizes are set.

#include <cstdint>

#include "engine/ActorBase.h"
#include "engine/math/Vector2.h"

namespace zv {

class Walls : public engine::ActorBase {
    ZV_DECLARE_CLASS()
public:
    static constexpr uint32_t kVertexCount = 12;

    // The actor's initialize (script hook "initialize"), then every field 0.
    void initialize() override;
    // The actor's created (script hook "created"), then a 12-vertex dynamic
    // mesh from the asset source.
    void created() override;
    // The actor's tick, then the scroll and the geometry (see above).
    void tick(float dt) override;

    // The scroll position, in local units; |offset| < tile_size.y.
    float getOffset() const { return m_offset; }

    Vector2<float> world_size{0.0f, 0.0f};
    Vector2<float> tile_size{0.0f, 0.0f};
    float speed = 0.0f;

private:
    float m_offset = 0.0f;
};

} // namespace zv
