#pragma once
// Draws one game per frame with the OpenGL fixed-function pipeline: the
// clear the game asks for, then its scene tree through its scene camera and
// its window tree through its window camera. Each pass walks the tree into
// render items, splits them into an opaque list (solid actors, only when the
// game tests depth) and a blended list, sorts both and draws them through a
// GL state cache.
//
// The host makes one renderer for its GL context and installs it with
// Engine::setRenderer; the frame step then calls render for the game it
// draws, with the context current. Nothing else may change the viewport or
// the blending state behind the renderer's back (it trusts its cache of
// them across frames). Main thread only.

#include <cstdint>
#include <vector>

#include "engine/GameRenderer.h"
#include "engine/math/Color.h"
#include "engine/math/Matrix4.h"
#include "resources/GLStateCache.h"
#include "resources/RenderItem.h"

namespace engine {

class ActorBase;
class ActorMesh;
class Camera;
class Game;
class Mesh;
struct StaticMeshData;
class TextureInstance;

class Renderer : public GameRenderer {
public:
    Renderer();

    // One game: the colour, texture, mesh and depth-test caches are marked
    // stale; depth testing is switched on when the game's clear_depth_on is
    // set and off otherwise (so no depth state carries over from another
    // game); the blend function is set the first time; clear; then the scene
    // pass and the window pass.
    void render(Game& game) override;
    // Null draws nothing.
    void render(Game* game);
    // With clear_color_on: the colour buffer with clear_color, and the depth
    // buffer too when clear_depth_on; else the depth buffer alone when
    // clear_depth_on; else nothing.
    void clear(const Game& game);
    // One pass over the tree under `root` seen through `camera`; nothing
    // when either is null. Sets the viewport (through the cache) and the
    // projection, collects, sorts and draws.
    void renderTree(const Game& game, ActorBase* root, Camera* camera);
    // Draws one item: nothing for a hidden actor; its custom renderer when
    // it has one (GL left neutral first, see CustomRenderer); otherwise, when
    // it has a mesh and an alpha above 0, its matrix, colour, texture and
    // mesh, then the mesh's draw call.
    void drawItem(const RenderItem& item);
    // The mesh through the cache (null unbinds).
    void bindMesh(Mesh* mesh);

    // The view matrix of a pass, the parent matrix of the root's item: the
    // root's local-to-world matrix times, for an orthographic camera,
    // Scale(zoom_factor, zoom_factor, 1), times the camera's world-to-local
    // matrix. Both must be non-null.
    static Matrix4<float> viewMatrix(const ActorBase& root, const Camera& camera);
    // The walk under `actor` (post-order: every actor after its subtree),
    // appending one item per actor that is not null, destroyed or
    // hidden_recursive (such an actor's subtree is skipped too). An item's
    // matrix is `parent` times the actor's local-to-owner matrix, its colour
    // `parentColour` times the actor's colour, clamped; owned actors get
    // these before a SpriteActor's own matrix is scaled by its size. The
    // item goes to `opaque` when `depthOn` and the actor is solid, else to
    // `blended`. Walks with a heap stack: any depth is fine.
    static void collect(bool depthOn, Camera* camera, ActorBase* actor,
                        std::vector<RenderItem>& opaque, std::vector<RenderItem>& blended,
                        const Matrix4<float>& parent, const Color<float>& parentColour);
    // Sorts the lists of a pass: `opaque` by texture when `depthOn`;
    // `blended` by depth for an orthographic camera, by distance otherwise.
    // The orders below decide; a list whose items all have an actor is
    // sorted through small records of their keys and each item moved once.
    static void sortItems(bool depthOn, const Camera* camera, std::vector<RenderItem>& opaque,
                          std::vector<RenderItem>& blended);

    // Orders, true when `a` goes before `b`; false when either has no actor.
    // All three are strict weak orders whatever the matrices hold: a NaN
    // depth or distance counts as +infinity.
    // Same texture (or none on both): by actor address; else by texture
    // address with none first.
    static bool compareByTexture(const RenderItem& a, const RenderItem& b);
    // Smaller z translation (matrix element 11) first; ties by texture.
    static bool compareByDepth(const RenderItem& a, const RenderItem& b);
    // Larger squared distance of the item's origin in view space first
    // (far to near); ties by texture.
    static bool compareByDistance(const RenderItem& a, const RenderItem& b);

    // Runs of consecutive items that show a small static mesh (the sprite
    // quad among them) through the same texture binding are drawn with one
    // call: their vertices transformed on the CPU into one client-side array
    // (position, texture coordinates, colour in bytes) with 16-bit indices,
    // the model-view matrix left at identity. A run whose items share one
    // colour is drawn in that current colour, as each item would be, and
    // leaves the vertices' colours unread; a run of several colours reads
    // them (within half a step of 1/255 of the item's colour). The picture
    // is the one the items would make one by one, in the same order and
    // state. A custom renderer, another kind of mesh, another texture
    // binding or a model-view matrix whose last row is not (0, 0, 0, 1)
    // ends a run (such an item is drawn by itself). On by default; off,
    // every item is drawn by itself.
    // A run of more than kMaxRunItems items is drawn in pieces of that many
    // (the last one shorter), one call each, so that the vertex array stays
    // small whatever the scene.
    void setBatching(bool on) { m_batching = on; }
    static constexpr int64_t kMaxRunItems = 1024;
    // A list made ready while the tree is walked keeps each item's vertices
    // at its place in the list, so a run's indices count from its first
    // item's place: a run spans at most this many places (items drawing
    // nothing between its own included), so that they stay in 16 bits.
    // Apart from that it breaks where it does item by item.
    static constexpr size_t kMaxRunSlots = 16384;

    // Draw calls sent: one per item drawn by itself, one per run drawn
    // together (with the number of items such runs held); and the lists
    // drawn from runs built while the tree was walked (see renderTree in
    // the source).
    struct DrawCounts {
        int64_t itemDraws = 0;
        int64_t batchDraws = 0;
        int64_t batchedItems = 0;
        int64_t listsBuiltWhileCollecting = 0;
    };
    const DrawCounts& drawCounts() const { return m_drawCounts; }
    void resetDrawCounts() { m_drawCounts = DrawCounts(); }

    // The GL state the renderer has sent, with the counts of calls.
    const GLStateCache& stateCache() const { return m_cache; }
    GLStateCache& stateCache() { return m_cache; }

private:
    // The order in which the previous frame drew the lists of a pass (the
    // tree under `root`): the next frame's lists are tried in that order
    // first (see orderByRecords in the source).
    struct SortHint {
        const ActorBase* root = nullptr;
        std::vector<uint32_t> opaque;
        std::vector<uint32_t> blended;
    };
    // What sortItems does, as orders rather than moves: slot i of a sorted
    // list is item opaqueOrder[i] (blendedOrder[i]) of the list as
    // collected. Lists whose items all have an actor are left as they are;
    // another list is sorted in place and its order is the identity. With a
    // hint, its orders are tried first and are then set to these. A list
    // marked `sorted` (opaque first) is known to be in its hint's order
    // already: its order is left empty and its hint as it is.
    static void orderItems(bool depthOn, const Camera* camera, std::vector<RenderItem>& opaque,
                           std::vector<RenderItem>& blended, SortHint* hint,
                           std::vector<uint32_t>& opaqueOrder, std::vector<uint32_t>& blendedOrder,
                           const bool sorted[2]);
    // The hint of the pass over `root`; a pass not among the last two gets
    // an empty one.
    SortHint& hintFor(const ActorBase* root);

    // One vertex of a run, 24 bytes: the position in view space (w is 1:
    // runs take only items whose matrix keeps it so), texture coordinates
    // and the item's colour, each channel in a byte.
    struct BatchVertex {
        float position[3];
        float texCoords[2];
        uint8_t colour[4];
    };
    // A run: how many vertices and indices it has from the start of the
    // arrays it is drawn from, the texture binding it is drawn with, the
    // first item's colour and whether every item has it, and its number of
    // items.
    struct Run {
        size_t vertexCount = 0;
        size_t indexCount = 0;
        const TextureInstance* texture = nullptr;
        GLStateCache::TextureBinding binding;
        Color<float> colour{1.0f, 1.0f, 1.0f, 1.0f};
        bool oneColour = true;
        int64_t items = 0;
    };
    // The mesh of the last item looked at with its batch data (null when it
    // has none): items in a row mostly show one mesh (the sprite quad), so
    // its data is looked up once. A mesh lives as long as the items showing
    // it, that is, through one list of a pass, unless a custom renderer
    // changes things.
    struct LastMesh {
        const ActorMesh* mesh = nullptr;
        const StaticMeshData* data = nullptr;
        // The batch data of `shown`.
        const StaticMeshData* dataOf(const ActorMesh* shown);
        void forget() { *this = LastMesh(); }
    };
    // The run drawList builds, its vertex and index arrays (they only
    // grow), and the mesh of the last item addToRun took.
    struct Runs {
        std::vector<BatchVertex> vertices;
        std::vector<uint16_t> indices;
        Run open;
        LastMesh lastMesh;
    };

    // Each item of a list built while collecting takes kSlotVertices
    // vertices of the list's array, at its place in the order guessed.
    static constexpr size_t kSlotVertices = 4;
    // An item at its place in the guessed order: what it draws (nothing,
    // vertices in a run, or itself alone), with, for a run, its mesh's batch
    // data, its texture instance and the binding that puts into GL (worked
    // out while the instance is in the cache) and its colour; and where it
    // is in the list.
    struct Slot {
        enum Kind : uint8_t { Nothing, Batched, Alone };
        const StaticMeshData* data = nullptr;
        const TextureInstance* texture = nullptr;
        GLStateCache::TextureBinding binding;
        Color<float> colour{1.0f, 1.0f, 1.0f, 1.0f};
        uint32_t item = 0;
        Kind kind = Nothing;
    };
    // A list whose items are made ready to draw while the tree is walked
    // (see renderTree in the source): the order guessed for it (slot i
    // takes item guess[i]; null for the list as collected) and its inverse,
    // whether the items so far are in order there, the slots and their
    // vertices.
    struct Speculation {
        bool inOrder = true;
        const std::vector<uint32_t>* guess = nullptr;
        std::vector<uint32_t> slotOf;
        std::vector<Slot> slots;
        std::vector<BatchVertex> vertices;
        LastMesh lastMesh;
    };

    // Draws the items of `list` in `order` (list[order[0]] first), runs
    // together (when batching is on). An item is copied before it goes to a
    // custom renderer, since that may cause anything, this renderer's lists
    // and orders included, to change.
    void drawList(const std::vector<RenderItem>& list, const std::vector<uint32_t>& order);
    // Adds the item to the open run when it can be drawn in one, ending the
    // run first when its texture binding differs; a hidden item or one with
    // alpha 0 draws nothing and counts as added. False when the item must
    // be drawn by itself.
    bool addToRun(const RenderItem& item);
    // Draws the open run, if any, and empties it.
    void drawRun();
    // Draws `run`, whose vertices and indices start at `vertices` and
    // `indices`, if it has indices.
    void drawRun(const Run& run, const BatchVertex* vertices, const uint16_t* indices);
    // The walk's step for an item just appended to `list` (list `which` of
    // the pass: 0 opaque, 1 blended): checks it against its neighbours in
    // the guessed order that are already collected, and makes it ready to
    // draw; gives up on the list when it is out of order or takes more than
    // kSlotVertices vertices, and on both on a custom renderer.
    void speculate(int which, const std::vector<RenderItem>& list);
    // Draws the first `count` slots of a list made ready while collecting,
    // in order, consecutive items of one texture binding in runs as
    // drawList makes them.
    void drawSlots(const std::vector<RenderItem>& list, const Speculation& speculation,
                   size_t count);

    // A pass's lists as collected, and the orders they are drawn in.
    std::vector<RenderItem> m_opaque;
    std::vector<RenderItem> m_blended;
    std::vector<uint32_t> m_opaqueOrder;
    std::vector<uint32_t> m_blendedOrder;
    // The scene pass and the window pass.
    SortHint m_sortHints[2];
    GLStateCache m_cache;
    bool m_batching = true;
    DrawCounts m_drawCounts;
    // The run drawList builds and draws as it goes.
    Runs m_runs;
    // The opaque and the blended list made ready while collecting, the
    // sort order each is checked against, and whether the pass has an item
    // with a custom renderer.
    Speculation m_speculation[2];
    int m_speculationOrder[2] = {0, 0};
    bool m_customSeen = false;
};

} // namespace engine
