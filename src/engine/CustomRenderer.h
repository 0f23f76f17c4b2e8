#pragma once
// Draws an actor in place of the renderer's default mesh drawing. An actor
// points at one through its `custom_renderer` field without owning it; the
// object must outlive every actor that points at it (or be unset first).
//
// The renderer calls render once per frame for each such actor that is
// collected and not `hidden`, in the actor's place in the draw order, even
// when the item's alpha is 0 or the actor has no mesh. Before the call the
// renderer leaves GL in a neutral state: current colour (0, 0, 0, 0), no
// buffers bound, the vertex, normal, colour and texture-coordinate client
// arrays disabled, 2-D texturing off. No model-view matrix is loaded and the
// matrix mode is whatever the last draw left: select GL_MODELVIEW and load
// the item's matrix (row-major: load it transposed). The renderer trusts the
// colour, texture and buffers to be left neutral, and viewport, blending and
// depth to be left as found. The item is defined by the rendering layer
// (resources/RenderItem.h); implementations include that header.

namespace engine {

struct RenderItem;

class CustomRenderer {
public:
    virtual ~CustomRenderer() = default;
    // Draws `item.actor` with the GL context current; the reference is valid
    // for the call only.
    virtual void render(const RenderItem& item) = 0;
};

} // namespace engine
