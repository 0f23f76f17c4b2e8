#pragma once
// The fixed-function GL state the renderer sets, with the values last sent,
// so that a value that is already in effect is not sent again. Every setter
// sends its GL call only when the value differs from the cached one or the
// cache does not trust that value; counts() tells how many calls were sent.
//
// What persists: the viewport, the blend function and the blending switch
// are trusted across frames (nothing else may change them). The colour, the
// texture binding, the mesh binding and the depth test are trusted only
// until markStale, which the renderer calls at the start of every game it
// draws (the colour also until a draw with per-vertex colours, see
// markColourStale); a stale value is sent on its next use whatever the
// cache holds.
//
// Texture bindings are compared by what a bind puts into GL, not by object:
// plain TextureInstances showing the same texture with the same wrap and
// filter share one binding; any other kind of instance (an animated one
// shows its own frame) binds for itself. Needs the rendering context
// current for every setter; main thread only.

#include <cstdint>

#include "engine/math/Color.h"

namespace engine {

class Mesh;
class TextureInstance;

class GLStateCache {
public:
    // GL calls actually sent through the cache, by kind.
    struct Counts {
        int64_t viewport = 0;
        int64_t blendFunction = 0;
        int64_t blending = 0;
        int64_t depthTest = 0;
        int64_t depthMask = 0;
        int64_t colour = 0;
        int64_t textureBind = 0;    // TextureInstance::bind
        int64_t textureDisable = 0; // glDisable(GL_TEXTURE_2D)
        int64_t meshBind = 0;       // Mesh::bind
        int64_t meshUnbind = 0;     // buffers unbound, client arrays off
        int64_t batchArrays = 0;    // buffers unbound, client arrays set up for batches
    };

    // Viewport (-1, -1, -1, -1), blend function not set, blending off,
    // colour (0, 0, 0, 0), no texture, no mesh, everything stale.
    GLStateCache();

    // The colour, texture, mesh and depth test are sent on their next use.
    void markStale();
    // The colour is sent on its next use: after a draw with a per-vertex
    // colour array, GL leaves the current colour undefined.
    void markColourStale() { m_colourStale = true; }

    // glViewport when any of the four differs from the cache (NaN always
    // differs); each is truncated toward zero, NaN or out of the int range
    // giving 0.
    void setViewport(float x, float y, float width, float height);
    // Source alpha, one minus source alpha; sent the first time only.
    void setBlendFunction();
    void setBlending(bool on);
    // Depth test on or off, with the depth function less-or-equal and the
    // clear depth 1 when on.
    void setDepthTest(bool on);
    // Depth writes; sent every time (the renderer brackets each pass).
    void setDepthMask(bool on);
    // The current colour.
    void setColour(const Color<float>& colour);
    // Binds `instance` (bind, which leaves the matrix mode at GL_TEXTURE);
    // null disables 2-D texturing.
    void setTexture(const TextureInstance* instance);
    // Binds `mesh`; null unbinds the array and element-array buffers and
    // disables the vertex, normal, colour and texture-coordinate arrays.
    void setMesh(Mesh* mesh);
    // Client-side arrays for the renderer's batches instead of a mesh:
    // buffers unbound; the vertex and (texture unit 0) texture-coordinate
    // arrays on, the normal array off, the colour array on when
    // `vertexColours` (else the current colour applies). The caller points
    // the arrays at its data before each draw. The next setMesh binds again.
    void setBatchArrays(bool vertexColours);
    // What a texture bind puts into GL: for a plain instance its texture,
    // wrap and filter; for any other instance the instance itself.
    struct TextureBinding {
        enum Kind { None, Shared, Own };
        Kind kind = None;
        const void* object = nullptr;
        int32_t wrap = 0;
        int32_t filter = 0;
        bool operator==(const TextureBinding& o) const {
            return kind == o.kind && object == o.object && wrap == o.wrap && filter == o.filter;
        }
    };
    // The binding of `instance` (null: no texture).
    static TextureBinding bindingOf(const TextureInstance* instance);
    // Whether two instances put the same binding into GL (null: no texture).
    static bool sameBinding(const TextureInstance* a, const TextureInstance* b) {
        return bindingOf(a) == bindingOf(b);
    }
    // Before a custom renderer: colour (0, 0, 0, 0), no mesh, no texture,
    // each sent unless the cache trusts it to be so already; then nothing is
    // stale (the custom renderer is trusted to leave them as it found them).
    void neutralise();

    const Counts& counts() const { return m_counts; }
    void resetCounts() { m_counts = Counts(); }

private:
    void sendColour(const Color<float>& colour);
    void sendTexture(const TextureInstance* instance, const TextureBinding& key);
    void sendMesh(Mesh* mesh);

    float m_viewport[4] = {-1.0f, -1.0f, -1.0f, -1.0f};
    bool m_blendFunctionSet = false;
    bool m_blending = false;
    bool m_depthTest = false;
    Color<float> m_colour{0.0f, 0.0f, 0.0f, 0.0f};
    TextureBinding m_texture;
    Mesh* m_mesh = nullptr;
    bool m_batchArrays = false; // the mesh slot holds the batch arrays
    bool m_batchColours = false; // with the colour array on
    bool m_colourStale = true;
    bool m_textureStale = true;
    bool m_meshStale = true;
    bool m_depthTestStale = true;
    Counts m_counts;
};

} // namespace engine
